#pragma once

// What a program shows of its state, for comparing two runs bit for bit:
// every traced particle's position and the solver's velocity for it, as
// the bits of the doubles (so that -0 and 0 differ, and NaN equals itself).

#include <cstdint>
#include <cstring>
#include <vector>

#include "ParticleSystem.h"
#include "Program.h"

inline std::vector<std::uint64_t> programBits(const Program& program)
{
    std::vector<std::uint64_t> bits;
    auto add = [&bits](double v) {
        std::uint64_t b = 0;
        std::memcpy(&b, &v, sizeof b);
        bits.push_back(b);
    };
    for (const ParticleSystem* system : program.tracedSystems()) {
        for (const Particle* p : system->particles) {
            const Vector3 v = system->velocityOf(*p);
            add(p->position.x);
            add(p->position.y);
            add(p->position.z);
            add(v.x);
            add(v.y);
            add(v.z);
        }
    }
    bits.push_back(static_cast<std::uint64_t>(program.stepCount()));
    for (int k = 0; k < 3; ++k) {
        std::uint32_t t = 0;
        std::memcpy(&t, &program.cameraTarget()[k], sizeof t);
        bits.push_back(t);
    }
    return bits;
}
