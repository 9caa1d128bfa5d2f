#pragma once

#include <cstdint>
#include <deque>

#include <gtest/gtest.h>

#include "Particle.h"
#include "ParticleBits.h"
#include "ParticleSystem.h"
#include "VerletSystem.h"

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

// Three free particles under gravity, wind and a triangle's air force, one
// of them starting just above the ground, stepped by `system` (made at 100
// steps per second) and by the Verlet solver: no links or springs, so a
// solver whose step moves a free particle as the Verlet solver's does must
// give the same bits, ground contact included.
template <typename System>
void expectFreeParticlesMoveAsVerlet(System& system)
{
    ParticlePool pv;
    ParticlePool px;
    VerletSystem verlet(system.gravity, 100);
    const Vector3 corners[] = {{0.0, 0.0, 1.0}, {0.3, 0.1, 1.2}, {0.1, 0.4, 0.004}};
    const double masses[] = {0.1, 0.2, 0.15};
    Particle* v[3];
    Particle* x[3];
    for (int k = 0; k < 3; ++k) {
        v[k] = pv.addTo(verlet, corners[k].x, corners[k].y, corners[k].z, masses[k]);
        x[k] = px.addTo(system, corners[k].x, corners[k].y, corners[k].z, masses[k]);
    }
    verlet.addTriangle(AeroTriangle(v[0], v[1], v[2]));
    system.addTriangle(AeroTriangle(x[0], x[1], x[2]));
    verlet.setWind(Vector3(9.0, 0.5, 0.2));
    system.setWind(Vector3(9.0, 0.5, 0.2));
    verlet.prepare();
    system.prepare();
    for (int step = 0; step < 150; ++step) {
        verlet.step();
        system.step();
        for (int k = 0; k < 3; ++k) {
            ASSERT_EQ(bitsOf(x[k]->position.x), bitsOf(v[k]->position.x)) << "step " << step;
            ASSERT_EQ(bitsOf(x[k]->position.y), bitsOf(v[k]->position.y)) << "step " << step;
            ASSERT_EQ(bitsOf(x[k]->position.z), bitsOf(v[k]->position.z)) << "step " << step;
            const Vector3 a = system.velocityOf(*x[k]);
            const Vector3 b = verlet.velocityOf(*v[k]);
            ASSERT_EQ(bitsOf(a.z), bitsOf(b.z)) << "step " << step;
        }
    }
    EXPECT_EQ(x[2]->position.z, 0.0) << "the low particle lies on the ground";
}
