#include "Trace.h"

#include "TraceRows.h"

namespace {

// Presses the keys due at this step; next is the first key not yet pressed.
void pressDueKeys(Program& program, const KeySchedule& keys, size_t& next)
{
    const long long step = program.stepCount();
    while (next < keys.size() && keys[next].step == step) {
        program.apply(step, ProgramInput{ProgramInput::Kind::Key, program.findKey(keys[next].key), 0.0});
        next += 1;
    }
}

}  // namespace

bool writeTrace(Program& program, int part, long long steps, long long every, std::FILE* out,
                const KeySchedule& keys)
{
    size_t nextKey = 0;
    pressDueKeys(program, keys, nextKey);
    const std::vector<const ParticleSystem*> systems = program.tracedSystems(part);
    std::fputs(traceHeader, out);
    writeTraceStep(systems, 0, out);
    // Stop at the last printed step: later steps would change nothing shown.
    const long long last = steps - steps % every;
    for (long long s = 1; s <= last; ++s) {
        program.clockStep(part);
        pressDueKeys(program, keys, nextKey);
        if (s % every == 0) {
            writeTraceStep(systems, s, out);
            if (std::ferror(out)) {
                return false;
            }
        }
    }
    return std::fflush(out) == 0 && !std::ferror(out);
}

void runClockSteps(Program& program, long long steps, const KeySchedule& keys)
{
    size_t nextKey = 0;
    pressDueKeys(program, keys, nextKey);
    for (long long s = 1; s <= steps; ++s) {
        program.clockStep();
        pressDueKeys(program, keys, nextKey);
    }
}
