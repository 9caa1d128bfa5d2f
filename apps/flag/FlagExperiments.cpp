/*
 * Turns an experiment's name into a list of runs and works through it in slices. For each run,
 * start() builds a scene, advance() steps its solver and samples the stretch of its edges, and
 * finish() writes the rows, destroys the scene and moves to the next run; a null scene tells
 * advance() to start one. For the convergence experiment the plan is empty, and advance(), done(),
 * progress() and both CSV getters pass to the FlagConvergence in study. Simulated quantities and
 * wall times go to separate texts, because only the former repeat from run to run.
 */
#include "FlagExperiments.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <limits>
#include <utility>

#include "Flag.h"
#include "ParticleSystem.h"
#include "Ticks.h"

namespace {

const char* const experimentNames[] = {"iterations", "step-rate",  "small-steps",
                                       "stiffness-limit", "resolution", "convergence"};
// Must equal the length of experimentNames: name() bounds k with it, while exists() walks the
// array itself.
constexpr int experimentCount = 6;

// A compliance whose stretch, the cloth in the program's wind, is a few
// percent: the program's own, 1/500 m/N (a mean stretch of about 2 % once
// the iterations converge; the pole corner's edges stretch far more).
constexpr double fewPercentCompliance = 0.002;

using Run = FlagExperiment::Run;

// Starts from the method's default values, sets its rate row, then overwrites the named settings,
// so a later entry wins. The method must be one findClothMethod() finds and each name one of its
// settings: a negative row would turn into a huge index in the cast.
Run methodRun(const char* method, double seconds, int rate, double stiffness, const FlagSettings& cloth,
              std::initializer_list<std::pair<const char*, double>> values)
{
    const ClothMethod& m = *findClothMethod(method);
    Run run{&m, cloth, defaultSetup(m).values, seconds, rate, stiffness};
    run.values[static_cast<std::size_t>(m.rateRow)] = rate;
    for (const auto& v : values) {
        run.values[static_cast<std::size_t>(clothSettingRow(m, v.first))] = v.second;
    }
    return run;
}

// The stiffness of 0 means none was chosen: it leaves the stiffness and k_stretch columns of the
// row empty.
Run verletRun(int rate, int passes, double seconds, const FlagSettings& cloth = flagProgramSettings)
{
    return methodRun("verlet", seconds, rate, 0.0, cloth, {{"passes", passes}});
}

Run springRun(int rate, double stiffness, double seconds, const FlagSettings& cloth = flagProgramSettings)
{
    return methodRun("springs", seconds, rate, stiffness, cloth, {{"stiffness", stiffness}});
}

// The VBD flag: the spring flag's material; a run with a stiffness gives its
// springs that stiffness (diagonals 1.2 times it) in place of the default.
Run vbdRun(int rate, double seconds, const FlagSettings& cloth = flagProgramSettings, double stiffness = 0.0)
{
    return methodRun("vbd", seconds, rate, stiffness, cloth, {{"vbd", 1.0}});
}

// XPBD's orders, as the setting's values.
enum XpbdOrder { List = 0, Colours = 1 };

// The compliance setting carries the material. The stiffness names the spring constant the run is
// matched with, and fills the stiffness column and the factor of k_stretch.
Run xpbdRun(int rate, int substeps, int iterations, double compliance, double seconds,
            const FlagSettings& cloth = flagProgramSettings, double stiffness = 0.0, XpbdOrder order = Colours)
{
    return methodRun("xpbd", seconds, rate, stiffness, cloth,
                     {{"xpbd", 1.0},
                      {"substeps", substeps},
                      {"iterations", iterations},
                      {"compliance", compliance},
                      {"order", order}});
}

// A method's default value of a setting.
double defaultOf(const char* method, const char* name)
{
    const ClothMethod& m = *findClothMethod(method);
    return m.settings[static_cast<std::size_t>(clothSettingRow(m, name))].defaultValue;
}

// The order of the pushes is the order of the CSV rows and of results(). A name without a branch
// here, "convergence" among them, gives an empty plan. The defaults are read from the methods'
// settings, so a changed default changes the experiments too.
std::vector<Run> planOf(const std::string& name, bool reduced)
{
    std::vector<Run> runs;
    const FlagSettings& p = flagProgramSettings;
    const int verletRate = static_cast<int>(defaultOf("verlet", "verlet-rate"));
    const int verletPasses = static_cast<int>(defaultOf("verlet", "passes"));
    const int springRate = static_cast<int>(defaultOf("springs", "spring-rate"));
    const double springStiffness = defaultOf("springs", "stiffness");
    const int xpbdRate = static_cast<int>(defaultOf("xpbd", "xpbd-rate"));
    const int xpbdSubsteps = static_cast<int>(defaultOf("xpbd", "substeps"));
    const int xpbdIterations = static_cast<int>(defaultOf("xpbd", "iterations"));
    const double xpbdCompliance = defaultOf("xpbd", "compliance");
    const int vbdRate = static_cast<int>(defaultOf("vbd", "vbd-rate"));
    if (name == "iterations") {
        const double seconds = reduced ? 1.0 : 5.0;
        const std::vector<int> counts = reduced ? std::vector<int>{5, 20, 100} : std::vector<int>{5, 10, 20, 55, 100, 200};
        // XPBD in both orders: Gauss-Seidel's order changes how fast it
        // converges.
        for (const int n : counts) {
            // Five runs per count, 30 in full and 15 reduced. Compliance 0 makes the links rigid,
            // so what stretch remains there comes from stopping the iterations early.
            runs.push_back(verletRun(verletRate, n, seconds));
            runs.push_back(xpbdRun(xpbdRate, 1, n, 0.0, seconds));
            runs.push_back(xpbdRun(xpbdRate, 1, n, fewPercentCompliance, seconds));
            runs.push_back(xpbdRun(xpbdRate, 1, n, 0.0, seconds, p, 0.0, List));
            runs.push_back(xpbdRun(xpbdRate, 1, n, fewPercentCompliance, seconds, p, 0.0, List));
        }
    } else if (name == "step-rate") {
        const double seconds = reduced ? 1.0 : 5.0;
        const std::vector<int> rates = reduced ? std::vector<int>{50, 100, 200} : std::vector<int>{50, 100, 200, 250, 400};
        for (const int rate : rates) {
            runs.push_back(verletRun(rate, verletPasses, seconds));
            runs.push_back(xpbdRun(rate, xpbdSubsteps, xpbdIterations, 0.0, seconds));
            runs.push_back(xpbdRun(rate, xpbdSubsteps, xpbdIterations, fewPercentCompliance, seconds));
        }
    } else if (name == "small-steps") {
        // 55 solves per 0.01 s: substeps x iterations for XPBD, and for the
        // Verlet flag steps per 0.01 s x relaxation passes.
        const double seconds = reduced ? 1.0 : 10.0;
        // Each product is 55. For {5, 11} the Verlet flag runs at five times its default rate with
        // 11 passes, while XPBD keeps its rate and takes 5 substeps of 11 iterations.
        const int splits[][2] = {{1, 55}, {5, 11}, {11, 5}, {55, 1}};
        for (const auto& split : splits) {
            runs.push_back(verletRun(verletRate * split[0], split[1], seconds));
            runs.push_back(xpbdRun(xpbdRate, split[0], split[1], 0.0, seconds));
            if (!reduced) {
                runs.push_back(xpbdRun(xpbdRate, split[0], split[1], xpbdCompliance, seconds));
            }
        }
    } else if (name == "stiffness-limit") {
        // XPBD at each rate with one substep of 11 iterations, at the
        // compliance 1/k of the spring flag's stiffness k, and the VBD
        // flag, its springs of stiffness k, at its default iterations.
        const double seconds = reduced ? 1.0 : 10.0;
        const std::vector<int> rates = reduced ? std::vector<int>{100, 300} : std::vector<int>{100, 200, 300, 500, 1000};
        const std::vector<double> grid = reduced ? std::vector<double>{500.0, 5000.0}
                                                 : std::vector<double>{100.0,  200.0,   500.0,   1000.0, 2000.0,
                                                                       5000.0, 10000.0, 20000.0, 50000.0};
        // The three methods are pushed together for each rate and k, so their rows stand side by
        // side. At k = 500 XPBD gets the compliance 1 / 500 = 0.002 and also k itself, for the
        // stiffness column.
        for (const int rate : rates) {
            for (const double k : grid) {
                runs.push_back(springRun(rate, k, seconds));
                runs.push_back(xpbdRun(rate, 1, 11, 1.0 / k, seconds, p, k));
                runs.push_back(vbdRun(rate, seconds, p, k));
            }
        }
    } else if (name == "resolution") {
        const double seconds = reduced ? 1.0 : 5.0;
        // All pairs keep the ratio 5 to 3, and each one doubles the last in both directions, so
        // the cells grow fourfold: 240, 960, 3840 in full.
        const std::vector<std::pair<int, int>> cells =
            reduced ? std::vector<std::pair<int, int>>{{10, 6}, {20, 12}}
                    : std::vector<std::pair<int, int>>{{20, 12}, {40, 24}, {80, 48}};
        for (const auto& c : cells) {
            const FlagSettings cloth = withCells(p, c.first, c.second);
            runs.push_back(verletRun(verletRate, verletPasses, seconds, cloth));
            runs.push_back(springRun(springRate, springStiffness, seconds, cloth));
            runs.push_back(xpbdRun(xpbdRate, xpbdSubsteps, xpbdIterations, xpbdCompliance, seconds,
                                   cloth));
            runs.push_back(vbdRun(vbdRate, seconds, cloth));
        }
    }
    return runs;
}

// Relative to the rest length, which must not be 0: an edge of rest length 0.05 now 0.051 long
// gives 0.02, one at rest gives 0, and a shortened one is negative, down to -1 when its ends meet.
double stretchOf(const Particle* a, const Particle* b, double restLength)
{
    return a->position.distanceTo(b->position) / restLength - 1.0;
}

// Calls fn(a, b, restLength) for every edge of the solver, in structure order.
template <typename Fn>
void forEachEdge(const ParticleSystem& solver, Fn fn)
{
    // The fixed order matters: start() records the corner's edges by their number in this walk,
    // and advance() finds them again by counting along the same walk.
    const std::size_t count = solver.structureEdgeCount();
    for (std::size_t k = 0; k < count; ++k) {
        const StructureEdge e = solver.structureEdge(k);
        fn(e.a, e.b, e.restLength);
    }
}

void appendNumber(std::string& text, double value)
{
    // No inf or nan in the CSV: their spelling differs between C libraries.
    if (std::isfinite(value)) {
        char buffer[32];
        // 17 significant digits are enough to read the same double back. The longest result, with
        // sign, point and a three-digit exponent, is 24 characters, so the buffer holds it.
        std::snprintf(buffer, sizeof buffer, "%.17g", value);
        text += buffer;
    }
}

// The first eight columns, through seconds, are written by flagExperimentRunKey(), the others by
// finish(), so a column added here needs its field there in the same place. The timing header
// shares those eight.
const char* const csvHeader = "method,compliance,substeps,iterations,rate,stiffness,cells,seconds,bounded,"
                              "stretch_mean,stretch_max,stretch_mean_avg,stretch_max_avg,stretch_max_peak,"
                              "corner_stretch_peak,order,k_stretch\n";
const char* const timingHeader =
    "method,compliance,substeps,iterations,rate,stiffness,cells,seconds,us_per_clock_step,order\n";

// The run's order, for a method that has one: the setting's name of it.
std::string orderOf(const Run& run)
{
    // Methods without this setting get an empty field. Otherwise the value is an index into the
    // setting's stops, so the values of XpbdOrder must follow the order of those stops.
    const int row = clothSettingRow(*run.method, "order");
    if (row < 0) {
        return "";
    }
    const SettingInfo& info = run.method->settings[static_cast<std::size_t>(row)];
    return info.stops[static_cast<std::size_t>(run.values[static_cast<std::size_t>(row)])];
}

}  // namespace

// Only for settings the method has, since a missing one gives no usable index. That is why
// flagExperimentRunKey() looks at the method before it asks for a value.
double FlagExperiment::Run::value(const char* name) const
{
    return values[static_cast<std::size_t>(clothSettingRow(*method, name))];
}

// A field that does not apply stays empty but keeps its comma, so the columns line up across
// methods. A full stiffness-limit XPBD run at rate 100 and k = 500 starts with
// xpbd,0.002,1,11,100,500, followed by the cells and 10 for the seconds. The iterations column
// holds the passes for Verlet.
std::string flagExperimentRunKey(const FlagExperiment::Run& run)
{
    const FlagSettings& s = run.settings;
    const std::string method = run.method->method;
    const bool xpbd = method == "xpbd";
    std::string key = method;
    key += ',';
    if (xpbd) {
        appendNumber(key, run.value("compliance"));
    }
    key += ',';
    if (xpbd) {
        key += std::to_string(static_cast<int>(run.value("substeps")));
    }
    key += ',';
    if (method == "verlet") {
        key += std::to_string(static_cast<int>(run.value("passes")));
    } else if (xpbd) {
        key += std::to_string(static_cast<int>(run.value("iterations")));
    } else if (method == "vbd") {
        key += std::to_string(static_cast<int>(run.value("vbd-iterations")));
    }
    key += ',' + std::to_string(run.rate) + ',';
    if (run.stiffness > 0.0) {
        appendNumber(key, run.stiffness);
    }
    key += ',' + std::to_string(s.cellColumns) + 'x' + std::to_string(s.cellRows) + ',';
    appendNumber(key, run.seconds);
    return key;
}

const char* FlagExperiment::name(int k) { return k >= 0 && k < experimentCount ? experimentNames[k] : nullptr; }

bool FlagExperiment::exists(const std::string& name)
{
    for (const char* n : experimentNames) {
        if (name == n) {
            return true;
        }
    }
    return false;
}

FlagExperiment::FlagExperiment(const std::string& name, bool reduced)
    : study(name == "convergence" ? std::make_unique<FlagConvergence>(reduced ? 50 : 200) : nullptr),
      plan(planOf(name, reduced)), text(csvHeader), timingText(timingHeader)
{
    // Summed in clock steps, not solver steps, so a run weighs by its simulated time whatever its
    // rate: the 30 full runs of 5 s in "iterations" make 15000.
    for (const Run& r : plan) {
        stepsInAll += r.seconds * flagClockStepsPerSimulatedSecond;
    }
}

FlagExperiment::~FlagExperiment() = default;

const std::string& FlagExperiment::csv() const { return study ? study->csv() : text; }

const std::string& FlagExperiment::timingCsv() const { return study ? study->timingCsv() : timingText; }

bool FlagExperiment::done() const { return study ? study->done() : current >= plan.size(); }

double FlagExperiment::progress() const
{
    if (study) {
        return study->progress();
    }
    // An empty plan has no steps in all and counts as complete, which also avoids 0 / 0.
    return stepsInAll > 0.0 ? stepsDone / stepsInAll : 1.0;
}

void FlagExperiment::start()
{
    const Run& run = plan[current];
    scene = std::make_unique<FlagScene>(run.settings, std::vector<ClothSetup>{ClothSetup{run.method, run.values}});
    Cloth& cloth = scene->cloths.front();
    // A stiffness for a method of springs without a stiffness setting (the
    // VBD flag, of the spring flag's default material): its springs take it.
    if (run.stiffness > 0.0 && clothSettingRow(*run.method, "stiffness") < 0 && !cloth.solver->springs.empty()) {
        cloth.flag->setSpringStiffness(*cloth.solver, run.stiffness);
    }
    solverStep = 0;
    // Rounded to a whole number of steps: 10 s at rate 300 is 3000.
    solverSteps = std::llround(run.seconds * run.rate);
    // About every 0.01 s of simulated time, and after the last step.
    sampleEvery = run.rate > flagClockStepsPerSimulatedSecond ? run.rate / flagClockStepsPerSimulatedSecond : 1;
    result = Result{};
    result.bounded = true;
    // No stretch is below -1, so the first sample replaces these starting values even when the
    // edges are shorter than at rest.
    result.stretchMaxPeak = -1.0;
    result.cornerStretchPeak = -1.0;
    result.clockSteps = run.seconds * flagClockStepsPerSimulatedSecond;
    lastSecondSamples = 0;
    runNanoseconds = 0;
    cornerEdges.clear();
    // Edges are matched to the corner by particle address. Their numbers are collected in
    // ascending order, which lets advance() find them with a single cursor.
    const Particle* corner = &scene->cloths.front().flag->at(0, 0);
    int k = 0;
    forEachEdge(*scene->cloths.front().solver, [&](const Particle* a, const Particle* b, double) {
        if (a == corner || b == corner) {
            cornerEdges.push_back(k);
        }
        k += 1;
    });
}

bool FlagExperiment::advance(long long clockSteps)
{
    if (study) {
        return study->advance(clockSteps);
    }
    while (!done() && clockSteps > 0) {
        if (!scene) {
            start();
        }
        const Run& run = plan[current];
        ParticleSystem& solver = *scene->cloths.front().solver;
        const Flag& flag = *scene->cloths.front().flag;
        // Samples after this step belong to the last second. A 5 s run at rate 100 averages steps
        // 401 to 500; in a 1 s run this is 0 and every sample counts.
        const long long lastSecondFrom = solverSteps - run.rate;
        // "As many as it takes" (a huge clockSteps) must not overflow.
        long long budget = clockSteps > std::numeric_limits<long long>::max() / run.rate
                               ? std::numeric_limits<long long>::max()
                               : clockSteps * run.rate / flagClockStepsPerSimulatedSecond;
        // At rate 50 one clock step is half a solver step and rounds to 0; without this minimum
        // the loop would never move on.
        if (budget < 1) {
            budget = 1;
        }
        const long long before = solverStep;
        // Read after start(), so building the scene is not part of the cost.
        const std::uint64_t sliceStart = nanosecondCount();
        while (solverStep < solverSteps && budget > 0) {
            solver.step();
            solverStep += 1;
            budget -= 1;
            // Rate 1000 is sampled at every 10th step, rate 250 at every 2nd (250 / 100 rounded
            // down) and rate 50 at each step. The last step is always measured, as the end-of-run
            // stretches come from it.
            if (solverStep % sampleEvery != 0 && solverStep != solverSteps) {
                continue;
            }
            // The measurements of this sample.
            double largest = 0.0;
            double sum = 0.0;
            double cornerLargest = -1.0;
            bool first = true;
            std::size_t nextCorner = 0;
            int k = 0;
            forEachEdge(solver, [&](const Particle* a, const Particle* b, double rest) {
                const double stretch = stretchOf(a, b, rest);
                // The first edge is taken whatever its sign; otherwise a cloth with all its edges
                // shortened would report 0 as its largest stretch.
                if (first || stretch > largest) {
                    largest = stretch;
                    first = false;
                }
                sum += stretch;
                if (nextCorner < cornerEdges.size() && cornerEdges[nextCorner] == k) {
                    cornerLargest = std::fmax(cornerLargest, stretch);
                    nextCorner += 1;
                }
                k += 1;
            });
            const bool bounded = clothBounded(flag);
            result.stretchMean = first ? 0.0 : sum / static_cast<double>(k);
            result.stretchMax = largest;
            result.cornerStretchPeak = std::fmax(result.cornerStretchPeak, cornerLargest);
            if (solverStep > lastSecondFrom) {
                result.stretchMaxPeak = std::fmax(result.stretchMaxPeak, largest);
                result.stretchMeanAverage += result.stretchMean;
                result.stretchMaxAverage += largest;
                lastSecondSamples += 1;
            }
            if (!bounded) {
                // Nothing more to learn once the cloth has flown apart.
                result.bounded = false;
                // Computed before solverStep jumps to the end, because the cost per clock step
                // must be divided by the steps really taken: flying apart seen at step 50 of rate
                // 500 gives 50 * 100 / 500 = 10.
                result.clockSteps = static_cast<double>(solverStep) * flagClockStepsPerSimulatedSecond / run.rate;
                solverStep = solverSteps;
            }
        }
        runNanoseconds += nanosecondCount() - sliceStart;
        const long long stepped = solverStep - before;
        const double covered = static_cast<double>(stepped) * flagClockStepsPerSimulatedSecond / run.rate;
        // Rounded up so that a slice always uses up some of its allowance. At rate 250 one clock
        // step allows 2 solver steps, which cover 0.8 and count as 1.
        clockSteps -= static_cast<long long>(std::ceil(covered));
        stepsDone += covered;
        if (solverStep >= solverSteps) {
            // This destroys the scene that solver and flag refer to, so neither may be used after
            // it.
            finish();
            // A slice ends with a run, so that a caller can time runs apart.
            break;
        }
    }
    return !done();
}

void FlagExperiment::finish()
{
    const Run& run = plan[current];
    // A run cut short by its cloth flying apart counts its whole length.
    stepsDone = 0.0;
    // Added up from the plan in the constructor's order, so rounding errors from the slices do not
    // pile up and progress() ends at exactly 1.
    for (std::size_t k = 0; k <= current; ++k) {
        stepsDone += plan[k].seconds * flagClockStepsPerSimulatedSecond;
    }
    text += flagExperimentRunKey(run);
    // No samples exist here if the cloth flew apart before its last second; the sums then stay 0.
    if (lastSecondSamples > 0) {
        result.stretchMeanAverage /= static_cast<double>(lastSecondSamples);
        result.stretchMaxAverage /= static_cast<double>(lastSecondSamples);
    }
    text += result.bounded ? ",1," : ",0,";
    if (result.bounded) {
        appendNumber(text, result.stretchMean);
        text += ',';
        appendNumber(text, result.stretchMax);
        text += ',';
        appendNumber(text, result.stretchMeanAverage);
        text += ',';
        appendNumber(text, result.stretchMaxAverage);
        text += ',';
        appendNumber(text, result.stretchMaxPeak);
        text += ',';
        appendNumber(text, result.cornerStretchPeak);
    } else {
        // Five commas make the same six fields as the branch above, left empty.
        text += ",,,,,";
    }
    text += ',' + orderOf(run) + ',';
    // The stiffness times the mean stretch: under the same wind and weight,
    // the same for every method whose material is that stiffness.
    if (result.bounded && run.stiffness > 0.0) {
        // For example, a stiffness of 500 with a mean stretch of 0.02 gives 10.
        appendNumber(text, run.stiffness * result.stretchMeanAverage);
    }
    text += '\n';
    char cost[32];
    // Nanoseconds to microseconds, per clock step: 2000000 ns over 500 steps is 4.000.
    std::snprintf(cost, sizeof cost, ",%.3f,", static_cast<double>(runNanoseconds) * 1e-3 / result.clockSteps);
    timingText += flagExperimentRunKey(run) + cost + orderOf(run) + '\n';
    finished.push_back(result);
    // An empty scene makes the next advance() call start() for the run that current then points
    // to.
    scene.reset();
    current += 1;
}
