/*
 * Steps a run and prints rows as it goes, giving up at the first output error. Both writers use
 * one loop that shows step 0 before stepping, and pass it a callback that picks the steps to
 * print.
 */
#include "Trace.h"

#include "MetricRows.h"
#include "TraceRows.h"

namespace {

// shown(step) at the run's step 0 and after every clock step to `last`.
template <typename Shown>
bool runShowing(Run& run, long long last, Shown shown)
{
    if (!shown(0LL)) {
        return false;
    }
    for (long long s = 1; s <= last; ++s) {
        run.step();
        if (!shown(s)) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool writeTrace(Run& run, const Program& program, int part, long long steps, long long every, std::FILE* out)
{
    const std::vector<const ParticleSystem*> systems = program.tracedSystems(part);
    std::fputs(traceHeader, out);
    // Stop at the last printed step: later steps would change nothing shown.
    const long long last = steps - steps % every;
    // With steps 10 and every 4, last is 8 and the rows are 0, 4 and 8; every must not be zero.
    const bool written = runShowing(run, last, [&](long long s) {
        if (s % every == 0) {
            writeTraceStep(systems, s, out);
        }
        return !std::ferror(out);
    });
    // Buffered rows may fail only when flushed, so success waits for that.
    return written && std::fflush(out) == 0 && !std::ferror(out);
}

bool writeMetrics(Run& run, const Program& program, int part, long long steps, long long every, long long from,
                  std::FILE* out)
{
    const long long last = steps - steps % every;
    writeMetricsHeader(program, part, out);
    const bool written = runShowing(run, last, [&](long long s) {
        // Steps before from are still run, just not printed: from 5 with every 4 starts at row 8.
        if (s >= from && s % every == 0) {
            writeMetricsRow(program, part, out);
        }
        return !std::ferror(out);
    });
    return written && std::fflush(out) == 0 && !std::ferror(out);
}

void runClockSteps(Run& run, long long steps)
{
    // steps is a total, not an addition: a run already there is left alone.
    while (run.currentStep() < steps) {
        run.step();
    }
}
