#pragma once

#include "LinkRelaxation.h"
#include "ParticleSystem.h"

// Position-Verlet solver with rigid links enforced by relaxation. Velocities
// are position differences over the last step.
class VerletSystem : public ParticleSystem {
public:
    // Links, like particles and the other elements (ParticleSystem.h), are
    // added before prepare, which counts them and sizes the work arrays from
    // the list; a link added later takes no part in the relaxation until the
    // next prepare. Callers may change a link's restLength between steps.
    std::vector<RigidLink> links;
    // Between steps: positions one step earlier. During a step: the new
    // positions being computed.
    std::vector<Vector3> previousPositions;
    std::vector<int> linkCounts;  // links touching each particle, counted by prepare
    // Relaxation passes per step: more passes hold the links closer to their
    // rest lengths and cost time in proportion. Read at every step.
    int relaxationPasses = 55;

    VerletSystem(double gravity, int stepsPerSecond);
    ~VerletSystem() override;

    // Appends a link and returns its position in links.
    int addLink(const RigidLink& link);

    void computeForces() override;
    void prepare() override;
    void step() override;
    Vector3 velocityOf(const Particle& particle) const override;
    std::size_t structureEdgeCount() const override { return links.size() + springs.size(); }
    StructureEdge structureEdge(std::size_t k) const override;
    bool nextTriangleForce(std::size_t k, Vector3& force) const override;

    // Moves every particle by offset and leaves all of them at rest.
    void translate(const Vector3& offset);

    // Draws particles, links and triangles with OpenGL. Defined in a separate,
    // GL-linked library so that the solver itself stays free of GL.
    void debugDraw() const;

private:
    void loadRelaxation();
    void relax();

    // What the relaxation passes read of every link, copied into flat arrays
    // so that the passes follow no pointers (LinkRelaxation.h). prepare sizes
    // them; every step reloads them from links, so a restLength that a
    // caller changed between steps is used from the next step on.
    std::vector<int> linkEndA;
    std::vector<int> linkEndB;
    std::vector<double> linkRestLength;
    std::vector<double> linkInverseMassSum;
    std::vector<double> linkMassA;
    std::vector<double> linkMassB;
    std::vector<unsigned char> linkEqualMasses;
    // 1 / linkCounts[i], or 0 for a particle without links.
    std::vector<double> correctionScale;
    // During the relaxation: the new positions and the pass's corrections.
    std::vector<relaxation::Slot> relaxPositions;
    std::vector<relaxation::Slot> relaxCorrections;
};
