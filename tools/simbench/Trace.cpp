#include "Trace.h"

#include "ParticleSystem.h"
#include "Scenes.h"

namespace {

void writeStep(const ParticleSystem& system, long long step, std::FILE* out)
{
    const size_t n = system.particles.size();
    for (size_t i = 0; i < n; ++i) {
        const Particle& p = *system.particles[i];
        const Vector3 v = system.velocityOf(p);
        // %.17g round-trips every double, so equal text means equal bits.
        std::fprintf(out, "%lld,%zu,%.17g,%.17g,%.17g,%.17g,%.17g,%.17g\n", step, i, p.position.x, p.position.y,
                     p.position.z, v.x, v.y, v.z);
    }
}

}  // namespace

bool writeTrace(Scene& scene, long long steps, long long every, std::FILE* out)
{
    const ParticleSystem& system = scene.tracedSystem();
    std::fputs("step,particle,x,y,z,vx,vy,vz\n", out);
    writeStep(system, 0, out);
    // Stop at the last printed step: later steps would change nothing shown.
    const long long last = steps - steps % every;
    for (long long s = 1; s <= last; ++s) {
        scene.clockStep();
        if (s % every == 0) {
            writeStep(system, s, out);
            if (std::ferror(out)) {
                return false;
            }
        }
    }
    return std::fflush(out) == 0 && !std::ferror(out);
}
