/*
 * Formats particle positions and velocities as CSV rows, either printed or hashed. Both functions
 * walk the systems in the given order and share formatRow, so a change to the row format or the
 * order changes trace and hash together.
 */
#include "TraceRows.h"

#include "ParticleSystem.h"

const char traceHeader[] = "step,particle,x,y,z,vx,vy,vz\n";

namespace {

// One row, as both the trace and the hash see it; its length.
int formatRow(char* row, std::size_t size, long long step, std::size_t number, const Particle& p, const Vector3& v)
{
    // snprintf returns the length the full row needs, even if it was cut, so the hash loop relies
    // on rowSize holding any row.
    return std::snprintf(row, size, "%lld,%zu,%.17g,%.17g,%.17g,%.17g,%.17g,%.17g\n", step, number, p.position.x,
                         p.position.y, p.position.z, v.x, v.y, v.z);
}

// Long enough for any row: 8 numbers of at most 24 characters and the
// separators.
constexpr std::size_t rowSize = 256;

}  // namespace

std::uint64_t traceStepHash(const std::vector<const ParticleSystem*>& systems, long long step)
{
    // The FNV-1a offset basis, also the result when there are no particles.
    std::uint64_t hash = 14695981039346656037ULL;
    char row[rowSize];
    std::size_t number = 0;
    for (const ParticleSystem* system : systems) {
        for (const Particle* p : system->particles) {
            const int length = formatRow(row, sizeof row, step, number, *p, system->velocityOf(*p));
            for (int k = 0; k < length; ++k) {
                hash ^= static_cast<unsigned char>(row[k]);
                hash *= 1099511628211ULL;
            }
            number += 1;
        }
    }
    return hash;
}

void writeTraceStep(const std::vector<const ParticleSystem*>& systems, long long step, std::FILE* out)
{
    size_t number = 0;
    for (const ParticleSystem* system : systems) {
        for (const Particle* p : system->particles) {
            char row[rowSize];
            formatRow(row, sizeof row, step, number, *p, system->velocityOf(*p));
            std::fputs(row, out);
            // Not reset per system: after a system of 3 particles, the next one starts at number
            // 3.
            number += 1;
        }
    }
}
