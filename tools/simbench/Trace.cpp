#include "Trace.h"

#include "MetricRows.h"
#include "TraceRows.h"

namespace {

// Applies the inputs due at this step; next is the first not yet applied.
void applyDueInputs(Program& program, const InputSchedule& inputs, size_t& next)
{
    const long long step = program.stepCount();
    while (next < inputs.size() && inputs[next].step == step) {
        program.apply(step, inputs[next].input);
        next += 1;
    }
}

// Steps to `last`, calling start() once the inputs of step 0 are applied
// (a setting that shapes the scene has rebuilt it by then), and shown(step)
// at step 0 and after every clock step.
template <typename Start, typename Shown>
bool runShowing(Program& program, int part, long long last, const InputSchedule& inputs, Start start, Shown shown)
{
    size_t next = 0;
    applyDueInputs(program, inputs, next);
    start();
    if (!shown(0LL)) {
        return false;
    }
    for (long long s = 1; s <= last; ++s) {
        program.clockStep(part);
        applyDueInputs(program, inputs, next);
        if (!shown(s)) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool writeTrace(Program& program, int part, long long steps, long long every, std::FILE* out,
                const InputSchedule& inputs)
{
    std::vector<const ParticleSystem*> systems;
    std::fputs(traceHeader, out);
    // Stop at the last printed step: later steps would change nothing shown.
    const long long last = steps - steps % every;
    const auto start = [&] { systems = program.tracedSystems(part); };
    const bool written = runShowing(program, part, last, inputs, start, [&](long long s) {
        if (s % every == 0) {
            writeTraceStep(systems, s, out);
        }
        return !std::ferror(out);
    });
    return written && std::fflush(out) == 0 && !std::ferror(out);
}

bool writeMetrics(Program& program, int part, long long steps, long long every, long long from, std::FILE* out,
                  const InputSchedule& inputs)
{
    const long long last = steps - steps % every;
    const auto start = [&] { writeMetricsHeader(program, part, out); };
    const bool written = runShowing(program, part, last, inputs, start, [&](long long s) {
        if (s >= from && s % every == 0) {
            writeMetricsRow(program, part, out);
        }
        return !std::ferror(out);
    });
    return written && std::fflush(out) == 0 && !std::ferror(out);
}

void runClockSteps(Program& program, int part, long long steps, const InputSchedule& inputs)
{
    runShowing(program, part, steps, inputs, [] {}, [](long long) { return true; });
}
