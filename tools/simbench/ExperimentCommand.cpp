#include <climits>
#include <cstdint>
#include <cstdio>
#include <string>

#include "Commands.h"
#include "FlagExperiments.h"
#include "StandardStreams.h"
#include "Ticks.h"

namespace {

// Runs an experiment a run at a time, its CSV to standard output and, with
// timing, each run's cost per clock step to standard error.
int runExperiment(const std::string& name, bool reduced, bool timing)
{
    if (!FlagExperiment::exists(name)) {
        std::string names;
        for (int k = 0; FlagExperiment::name(k); ++k) {
            names += (k == 0 ? "" : ", ") + std::string(FlagExperiment::name(k));
        }
        return usageError("unknown experiment '" + name + "' (" + names + ")");
    }
    setBinaryStandardOutput();
    FlagExperiment experiment(name, reduced);
    if (timing) {
        std::fputs("method,compliance,substeps,iterations,rate,stiffness,cells,seconds,us_per_clock_step\n", stderr);
    }
    for (const FlagExperiment::Run& run : experiment.runs()) {
        const std::uint64_t start = nanosecondCount();
        // One run per call: a slice ends with its run.
        experiment.advance(LLONG_MAX / 2);
        const std::uint64_t end = nanosecondCount();
        if (timing) {
            const double clockSteps = experiment.results().back().clockSteps;
            std::fprintf(stderr, "%s,%.3f\n", flagExperimentRunKey(run).c_str(),
                         static_cast<double>(end - start) * 1e-3 / clockSteps);
        }
    }
    std::fputs(experiment.csv().c_str(), stdout);
    return finishOutput();
}

}  // namespace

int experimentCommand(const Options& o)
{
    if (o.csv || !o.repeatsText.empty() || !o.stepsText.empty() || !o.inputTexts.empty() || !o.fromText.empty() ||
        o.terrainFile || o.runFile) {
        return usageError("experiment takes --reduced and --timing only");
    }
    if (o.positional.size() != 2) {
        return usageError("experiment needs NAME");
    }
    return runExperiment(o.positional[1], o.reduced, o.timing);
}
