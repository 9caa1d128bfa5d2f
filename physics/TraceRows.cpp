#include "TraceRows.h"

#include "ParticleSystem.h"

const char traceHeader[] = "step,particle,x,y,z,vx,vy,vz\n";

void writeTraceStep(const std::vector<const ParticleSystem*>& systems, long long step, std::FILE* out)
{
    size_t number = 0;
    for (const ParticleSystem* system : systems) {
        for (const Particle* p : system->particles) {
            const Vector3 v = system->velocityOf(*p);
            std::fprintf(out, "%lld,%zu,%.17g,%.17g,%.17g,%.17g,%.17g,%.17g\n", step, number, p->position.x,
                         p->position.y, p->position.z, v.x, v.y, v.z);
            number += 1;
        }
    }
}
