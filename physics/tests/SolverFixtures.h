#pragma once

#include <deque>

#include "Particle.h"

// Owns particles for a test scene; a deque so that pointers stay valid.
struct ParticlePool {
    std::deque<Particle> particles;

    Particle* add(double x, double y, double z, double mass = 1.0)
    {
        particles.emplace_back();
        Particle& p = particles.back();
        p.position = Vector3(x, y, z);
        p.mass = mass;
        return &p;
    }
};
