/*
 * Handles simbench without a command: options that belong to other commands are refused first,
 * then the counts are checked and laid over the defaults of BenchmarkSettings. The terrain is
 * built last, so a usage error costs no loading, and the timing then writes to standard output.
 */
#include <cstdio>
#include <memory>

#include "Benchmark.h"
#include "Commands.h"
#include "Terrain.h"

int benchmarkCommand(const Options& o)
{
    if (o.runFile) {
        return usageError("--run applies to trace, metrics and hash, not to the benchmark");
    }
    if (!o.inputTexts.empty() || !o.fromText.empty()) {
        return usageError("--keys, --set and --from apply to trace, metrics and status, not to the benchmark");
    }
    BenchmarkSettings settings;
    settings.csv = o.csv;
    settings.lanesForced = !o.lanesText.empty();
    long long value = 0;
    if (!o.repeatsText.empty()) {
        if (!readCount("--repeats", o.repeatsText, 1, value)) {
            return exitUsage;
        }
        // Bounded before the cast below: readCount lets through values up to 1000000000000, which
        // an int need not hold.
        if (value > 1000000) {
            return usageError("--repeats is too large, got '" + o.repeatsText + "'");
        }
        settings.repeats = static_cast<int>(value);
    }
    if (!o.stepsText.empty()) {
        if (!readCount("--steps", o.stepsText, 1, value)) {
            return exitUsage;
        }
        settings.steps = value;
    }
    const std::unique_ptr<Terrain> terrain = buildTerrain(o.terrainFile);
    if (!terrain) {
        return exitFailure;
    }
    runBenchmark(settings, terrain.get(), stdout);
    return finishOutput();
}
