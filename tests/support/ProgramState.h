#pragma once

// What a program shows of its state, for comparing two runs bit for bit.

#include <cstdint>
#include <cstring>
#include <vector>

#include "ParticleBits.h"
#include "Program.h"

// Every traced particle, then the step count and the camera target.
inline std::vector<std::uint64_t> programBits(const Program& program)
{
    std::vector<std::uint64_t> bits;
    for (const ParticleSystem* system : program.tracedSystems()) {
        appendParticleBits(*system, bits);
    }
    bits.push_back(static_cast<std::uint64_t>(program.stepCount()));
    for (int k = 0; k < 3; ++k) {
        std::uint32_t t = 0;
        std::memcpy(&t, &program.cameraTarget()[k], sizeof t);
        bits.push_back(t);
    }
    return bits;
}
