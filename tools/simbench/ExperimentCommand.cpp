#include <climits>
#include <cstddef>
#include <cstdio>
#include <string>

#include "Commands.h"
#include "FlagExperiments.h"
#include "StandardStreams.h"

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
    // A slice ends with a run: each run's cost as it finishes.
    std::size_t said = 0;
    while (experiment.advance(LLONG_MAX / 2)) {
        if (timing) {
            std::fputs(experiment.timingCsv().c_str() + said, stderr);
            said = experiment.timingCsv().size();
        }
    }
    if (timing) {
        std::fputs(experiment.timingCsv().c_str() + said, stderr);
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
