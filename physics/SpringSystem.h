#pragma once

#include "ParticleSystem.h"

// Explicit mass-spring solver (semi-implicit Euler) with one velocity per
// particle.
class SpringSystem : public ParticleSystem {
public:
    std::vector<Vector3> velocities;

    SpringSystem(double gravity, int stepsPerSecond);
    ~SpringSystem() override;

    void computeForces() override;
    void prepare() override;
    void step() override;
    Vector3 velocityOf(const Particle& particle) const override;

    // Positions, then velocities.
    std::size_t stateSize() const override;
    unsigned char* saveState(unsigned char* storage) const override;
    const unsigned char* restoreState(const unsigned char* storage) override;
};
