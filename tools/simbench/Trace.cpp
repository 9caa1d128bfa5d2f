#include "Trace.h"

#include "Scenes.h"
#include "TraceRows.h"

namespace {

// Presses the keys due at this step; next is the first key not yet pressed.
void pressDueKeys(Scene& scene, const KeySchedule& keys, size_t& next, long long step)
{
    while (next < keys.size() && keys[next].step == step) {
        scene.pressKey(keys[next].key);
        next += 1;
    }
}

}  // namespace

bool writeTrace(Scene& scene, long long steps, long long every, std::FILE* out, const KeySchedule& keys)
{
    size_t nextKey = 0;
    pressDueKeys(scene, keys, nextKey, 0);
    const std::vector<const ParticleSystem*> systems = scene.tracedSystems();
    std::fputs(traceHeader, out);
    writeTraceStep(systems, 0, out);
    // Stop at the last printed step: later steps would change nothing shown.
    const long long last = steps - steps % every;
    for (long long s = 1; s <= last; ++s) {
        scene.clockStep();
        pressDueKeys(scene, keys, nextKey, s);
        if (s % every == 0) {
            writeTraceStep(systems, s, out);
            if (std::ferror(out)) {
                return false;
            }
        }
    }
    return std::fflush(out) == 0 && !std::ferror(out);
}

void runClockSteps(Scene& scene, long long steps, const KeySchedule& keys)
{
    size_t nextKey = 0;
    pressDueKeys(scene, keys, nextKey, 0);
    for (long long s = 1; s <= steps; ++s) {
        scene.clockStep();
        pressDueKeys(scene, keys, nextKey, s);
    }
}
