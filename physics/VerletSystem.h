#pragma once

#include "ParticleSystem.h"

// Position-Verlet solver with rigid links enforced by relaxation. Velocities
// are position differences over the last step.
class VerletSystem : public ParticleSystem {
public:
    static constexpr int relaxationPasses = 55;

    std::vector<RigidLink> links;  // callers may change restLength between steps
    // Between steps: positions one step earlier. During a step: the new
    // positions being computed.
    std::vector<Vector3> previousPositions;
    std::vector<int> linkCounts;

    VerletSystem(double gravity, int stepsPerSecond);
    ~VerletSystem() override;

    // Appends a link and returns its position in links.
    int addLink(const RigidLink& link);

    void computeForces() override;
    void prepare() override;
    void step() override;
    Vector3 velocityOf(const Particle& particle) const override;

    // Moves every particle by offset and leaves all of them at rest.
    void translate(const Vector3& offset);

    // Draws particles, links and triangles with OpenGL. Defined in a separate,
    // GL-linked library so that the solver itself stays free of GL.
    void debugDraw() const;

private:
    Vector3 displacementOf(const Particle& p) const
    {
        return p.position - previousPositions[static_cast<size_t>(p.index)];
    }
    void relaxLinks();
    void applyCorrections();
    void enforceAnchors();
};
