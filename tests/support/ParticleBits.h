#pragma once

// A solver's state as bits, for comparing two runs bit for bit: positions
// and the solver's velocities as the bits of the doubles (so that -0 and 0
// differ, and NaN equals itself).

#include <cstdint>
#include <cstring>
#include <vector>

#include "ParticleSystem.h"

inline std::uint64_t bitsOf(double v)
{
    std::uint64_t b = 0;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// Every particle's position and velocity, in the solver's order.
inline void appendParticleBits(const ParticleSystem& system, std::vector<std::uint64_t>& bits)
{
    for (const Particle* p : system.particles) {
        const Vector3 v = system.velocityOf(*p);
        for (const double d : {p->position.x, p->position.y, p->position.z, v.x, v.y, v.z}) {
            bits.push_back(bitsOf(d));
        }
    }
}
