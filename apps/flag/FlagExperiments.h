#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FlagConvergence.h"
#include "FlagScene.h"

// Experiments that set the flag's cloth methods side by side: each is
// a list of runs, one flag on one solver in the program's wind for a few
// simulated seconds, and gives one CSV row of simulated quantities per run,
// the same bytes on every target. Runs advance in slices of clock steps so
// that a page can run an experiment without blocking; simbench runs them
// whole.
//
//   iterations       stretch against the passes or iterations per step
//   step-rate        stretch against the solvers' steps per second
//   small-steps      55 constraint solves per 0.01 s split into substeps
//   stiffness-limit  the spring flag bounded or not, against XPBD at the
//                    matching compliance, per step rate and stiffness
//   resolution       the same cloth at three cell counts
//   convergence      one implicit step solved by XPBD and by VBD, the
//                    residual after each iteration (FlagConvergence.h: a
//                    CSV of its own, and no runs)
//
// The reduced size of each is a few cases over a short run, for the tests
// and the page.
class FlagExperiment {
public:
    // One run: which flag, built how, for how long.
    struct Run {
        const ClothMethod* method;  // in flagClothMethods()
        FlagSettings settings;
        std::vector<double> values;  // one per row of the method's settings
        double seconds;
        // The steps per second of the run's solver: its whole steps over
        // `seconds`, measured about every 0.01 s of simulated time.
        int rate;
        double stiffness;  // springs, and the XPBD run it is matched with; 0: none

        // The value of the method's setting of that name.
        double value(const char* name) const;
    };

    // What a run gives.
    struct Result {
        bool bounded;               // finite and within 10 m of the pole throughout
        double stretchMean;         // at the end of the run
        double stretchMax;          // at the end of the run
        double stretchMeanAverage;  // stretch_mean averaged over the run's last second's samples
        double stretchMaxAverage;   // stretch_max likewise
        double stretchMaxPeak;      // largest stretch_max over the run's last second
        double cornerStretchPeak;   // largest stretch of the pole-top corner's edges over the run
        double clockSteps;          // 0.01 s clock steps stepped (fewer if the cloth flew apart)
    };

    // The experiments' names, in order; null past the last.
    static const char* name(int k);
    static bool exists(const std::string& name);

    FlagExperiment(const std::string& name, bool reduced);
    ~FlagExperiment();

    const std::vector<Run>& runs() const { return plan; }
    // The CSV header and the rows of the runs finished so far.
    const std::string& csv() const;
    // What the runs finished so far cost, as CSV: each run's key, its wall
    // time over the clock steps it covered (to flying apart), the
    // measurements included, and its order. Not the same bytes twice.
    const std::string& timingCsv() const;

    // Advances by at most `clockSteps` clock steps of the current run (a run
    // finishes within the slice that reaches its end); false once every run
    // is done.
    bool advance(long long clockSteps);
    bool done() const;
    // Clock steps done over clock steps in all, 0 to 1.
    double progress() const;

    // The finished runs' results, in run order.
    const std::vector<Result>& results() const { return finished; }

private:
    void start();
    void finish();

    std::unique_ptr<FlagConvergence> study;  // the convergence experiment's
    std::vector<Run> plan;
    std::vector<Result> finished;
    std::string text;
    std::string timingText;
    std::size_t current = 0;
    double stepsDone = 0.0;
    double stepsInAll = 0.0;
    // The run in progress.
    std::unique_ptr<FlagScene> scene;
    long long solverStep = 0;
    long long solverSteps = 0;
    int sampleEvery = 1;
    Result result{};
    std::vector<int> cornerEdges;
    long long lastSecondSamples = 0;
    std::uint64_t runNanoseconds = 0;
};

// Writes a run's CSV fields that say what it was (method, compliance,
// substeps, iterations, rate, stiffness, cells, seconds), for a timing table
// keyed like the CSV.
std::string flagExperimentRunKey(const FlagExperiment::Run& run);
