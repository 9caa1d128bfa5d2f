#pragma once

#include "ParticleSystem.h"

// What the position-based solvers share: rigid links, and positions one
// step of length velocityStep() earlier, from which every velocity is
// (position - previous) / velocityStep(). The solvers differ in how a step
// moves the particles and holds the links (or, the VBD solver, its
// springs).
class LinkSystem : public ParticleSystem {
public:
    // Links, like particles and the other elements (ParticleSystem.h), are
    // added before prepare; one added later takes no part until the next
    // prepare. Callers may change a link's restLength between steps.
    std::vector<RigidLink> links;
    // Between steps: positions one step earlier. During a step: the new
    // positions being computed.
    std::vector<Vector3> previousPositions;

    LinkSystem(double gravity, int stepsPerSecond);
    ~LinkSystem() override;

    // Appends a link and returns its position in links.
    int addLink(const RigidLink& link);

    // Gravity, then the springs' and triangles' forces from the velocities.
    void computeForces() override;
    // Numbers the particles; every particle starts at rest.
    void prepare() override;
    Vector3 velocityOf(const Particle& particle) const override;

    // The links first, in list order, then the springs.
    std::size_t structureEdgeCount() const override { return links.size() + springs.size(); }
    StructureEdge structureEdge(std::size_t k) const override;
    // The next step's first force evaluation reads the same previous
    // positions.
    bool nextTriangleForce(std::size_t k, Vector3& force) const override;

    // Positions, then previous positions.
    std::size_t stateSize() const override;
    unsigned char* saveState(unsigned char* storage) const override;
    const unsigned char* restoreState(const unsigned char* storage) override;

    // The length of time between previousPositions and the positions: a
    // step, or a substep.
    virtual double velocityStep() const = 0;

protected:
    // After velocityStep() changed from hOld to hNew: every previous position
    // moves to x - (x - x_prev) hNew / hOld, so that every velocity the solver
    // reads from them stays what it was.
    void keepVelocities(double hOld, double hNew);
};
