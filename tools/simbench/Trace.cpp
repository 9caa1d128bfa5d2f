#include "Trace.h"

#include "ParticleSystem.h"
#include "Scenes.h"

namespace {

// Each solver's particles in its own order, numbered on across solvers.
void writeStep(const std::vector<const ParticleSystem*>& systems, long long step, std::FILE* out)
{
    size_t number = 0;
    for (const ParticleSystem* system : systems) {
        for (const Particle* p : system->particles) {
            const Vector3 v = system->velocityOf(*p);
            // %.17g round-trips every double, so equal text means equal bits.
            std::fprintf(out, "%lld,%zu,%.17g,%.17g,%.17g,%.17g,%.17g,%.17g\n", step, number, p->position.x,
                         p->position.y, p->position.z, v.x, v.y, v.z);
            number += 1;
        }
    }
}

}  // namespace

bool writeTrace(Scene& scene, long long steps, long long every, std::FILE* out)
{
    const std::vector<const ParticleSystem*> systems = scene.tracedSystems();
    std::fputs("step,particle,x,y,z,vx,vy,vz\n", out);
    writeStep(systems, 0, out);
    // Stop at the last printed step: later steps would change nothing shown.
    const long long last = steps - steps % every;
    for (long long s = 1; s <= last; ++s) {
        scene.clockStep();
        if (s % every == 0) {
            writeStep(systems, s, out);
            if (std::ferror(out)) {
                return false;
            }
        }
    }
    return std::fflush(out) == 0 && !std::ferror(out);
}
