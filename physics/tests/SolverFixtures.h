#pragma once

#include <deque>

#include "Particle.h"
#include "ParticleSystem.h"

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

    // A new particle, already added to the system: the set-up that nearly
    // every solver test starts with.
    Particle* addTo(ParticleSystem& system, double x, double y, double z, double mass = 1.0)
    {
        Particle* p = add(x, y, z, mass);
        system.addParticle(p);
        return p;
    }
};
