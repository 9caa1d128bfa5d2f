#pragma once

#include "LinkRelaxation.h"
#include "LinkSystem.h"

// Position-Verlet solver with rigid links enforced by relaxation. Velocities
// are position differences over the last step.
class VerletSystem : public LinkSystem {
public:
    std::vector<int> linkCounts;  // links touching each particle, counted by prepare
    // Relaxation passes per step: more passes hold the links closer to their
    // rest lengths and cost time in proportion. Read at every step.
    int relaxationPasses = 55;

    VerletSystem(double gravity, int stepsPerSecond);
    ~VerletSystem() override;

    // Counts the links and sizes the work arrays from the list.
    void prepare() override;
    void step() override;
    double velocityStep() const override { return timeStep; }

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
