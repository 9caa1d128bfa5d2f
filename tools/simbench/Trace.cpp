#include "Trace.h"

#include "Scenes.h"
#include "TraceRows.h"

bool writeTrace(Scene& scene, long long steps, long long every, std::FILE* out)
{
    const std::vector<const ParticleSystem*> systems = scene.tracedSystems();
    std::fputs(traceHeader, out);
    writeTraceStep(systems, 0, out);
    // Stop at the last printed step: later steps would change nothing shown.
    const long long last = steps - steps % every;
    for (long long s = 1; s <= last; ++s) {
        scene.clockStep();
        if (s % every == 0) {
            writeTraceStep(systems, s, out);
            if (std::ferror(out)) {
                return false;
            }
        }
    }
    return std::fflush(out) == 0 && !std::ferror(out);
}
