#include "FlagExperiments.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "Flag.h"
#include "SpringSystem.h"
#include "VerletSystem.h"
#include "XpbdSystem.h"

namespace {

const char* const experimentNames[] = {"iterations", "step-rate", "small-steps", "stiffness-limit", "resolution"};
constexpr int experimentCount = 5;

// A compliance whose stretch, the cloth in the program's wind, is a few
// percent: the program's own, 1/500 m/N (a mean stretch of about 4 % once
// the iterations converge; the pole corner's edges stretch far more).
constexpr double fewPercentCompliance = 0.002;
// A particle this far from its pole top counts as flown away.
constexpr double boundRadius = 10.0;

using Method = FlagExperiment::Method;
using Run = FlagExperiment::Run;

Run verletRun(int rate, int passes, double seconds, const FlagSettings& cloth = flagProgramSettings)
{
    FlagSettings s = cloth;
    s.verletStepsPerSecond = rate;
    s.verletRelaxationPasses = passes;
    return Run{Method::Verlet, s, seconds, rate, 0.0};
}

Run springRun(int rate, double stiffness, double seconds, const FlagSettings& cloth = flagProgramSettings)
{
    FlagSettings s = cloth;
    s.springStepsPerSecond = rate;
    s.springStiffness = stiffness;
    return Run{Method::Springs, s, seconds, rate, stiffness};
}

Run xpbdRun(int rate, int substeps, int iterations, double compliance, double seconds,
            const FlagSettings& cloth = flagProgramSettings, double stiffness = 0.0)
{
    FlagSettings s = cloth;
    s.xpbd = true;
    s.xpbdStepsPerSecond = rate;
    s.xpbdSubsteps = substeps;
    s.xpbdIterations = iterations;
    s.xpbdCompliance = compliance;
    return Run{Method::Xpbd, s, seconds, rate, stiffness};
}

std::vector<Run> planOf(const std::string& name, bool reduced)
{
    std::vector<Run> runs;
    const FlagSettings& p = flagProgramSettings;
    if (name == "iterations") {
        const double seconds = reduced ? 1.0 : 5.0;
        const std::vector<int> counts = reduced ? std::vector<int>{5, 20, 100} : std::vector<int>{5, 10, 20, 55, 100, 200};
        for (const int n : counts) {
            runs.push_back(verletRun(p.verletStepsPerSecond, n, seconds));
            runs.push_back(xpbdRun(p.xpbdStepsPerSecond, 1, n, 0.0, seconds));
            runs.push_back(xpbdRun(p.xpbdStepsPerSecond, 1, n, fewPercentCompliance, seconds));
        }
    } else if (name == "step-rate") {
        const double seconds = reduced ? 1.0 : 5.0;
        const std::vector<int> rates = reduced ? std::vector<int>{50, 100, 200} : std::vector<int>{50, 100, 200, 250, 400};
        for (const int rate : rates) {
            runs.push_back(verletRun(rate, p.verletRelaxationPasses, seconds));
            runs.push_back(xpbdRun(rate, p.xpbdSubsteps, p.xpbdIterations, 0.0, seconds));
            runs.push_back(xpbdRun(rate, p.xpbdSubsteps, p.xpbdIterations, fewPercentCompliance, seconds));
        }
    } else if (name == "small-steps") {
        // 55 solves per 0.01 s: substeps x iterations for XPBD, and for the
        // Verlet flag steps per 0.01 s x relaxation passes.
        const double seconds = reduced ? 1.0 : 10.0;
        const int splits[][2] = {{1, 55}, {5, 11}, {11, 5}, {55, 1}};
        for (const auto& split : splits) {
            runs.push_back(verletRun(p.verletStepsPerSecond * split[0], split[1], seconds));
            runs.push_back(xpbdRun(p.xpbdStepsPerSecond, split[0], split[1], 0.0, seconds));
            if (!reduced) {
                runs.push_back(xpbdRun(p.xpbdStepsPerSecond, split[0], split[1], p.xpbdCompliance, seconds));
            }
        }
    } else if (name == "stiffness-limit") {
        // XPBD at each rate with one substep of 11 iterations, at the
        // compliance 1/k of the spring flag's stiffness k.
        const double seconds = reduced ? 1.0 : 10.0;
        const std::vector<int> rates = reduced ? std::vector<int>{100, 300} : std::vector<int>{100, 200, 300, 500, 1000};
        const std::vector<double> grid = reduced ? std::vector<double>{500.0, 5000.0}
                                                 : std::vector<double>{100.0,  200.0,   500.0,   1000.0, 2000.0,
                                                                       5000.0, 10000.0, 20000.0, 50000.0};
        for (const int rate : rates) {
            for (const double k : grid) {
                runs.push_back(springRun(rate, k, seconds));
                runs.push_back(xpbdRun(rate, 1, 11, 1.0 / k, seconds, p, k));
            }
        }
    } else if (name == "resolution") {
        const double seconds = reduced ? 1.0 : 5.0;
        const std::vector<std::pair<int, int>> cells =
            reduced ? std::vector<std::pair<int, int>>{{10, 6}, {20, 12}}
                    : std::vector<std::pair<int, int>>{{20, 12}, {40, 24}, {80, 48}};
        for (const auto& c : cells) {
            const FlagSettings cloth = withCells(p, c.first, c.second);
            runs.push_back(verletRun(p.verletStepsPerSecond, p.verletRelaxationPasses, seconds, cloth));
            runs.push_back(springRun(p.springStepsPerSecond, p.springStiffness, seconds, cloth));
            runs.push_back(xpbdRun(p.xpbdStepsPerSecond, p.xpbdSubsteps, p.xpbdIterations, p.xpbdCompliance, seconds,
                                   cloth));
        }
    }
    return runs;
}

ParticleSystem& solverOf(FlagScene& scene, Method method)
{
    switch (method) {
    case Method::Verlet:
        return *scene.verletSystem;
    case Method::Springs:
        return *scene.springSystem;
    case Method::Xpbd:
        break;
    }
    return *scene.xpbdSystem;
}

const Flag& flagOf(const FlagScene& scene, Method method)
{
    switch (method) {
    case Method::Verlet:
        return *scene.flagA;
    case Method::Springs:
        return *scene.flagB;
    case Method::Xpbd:
        break;
    }
    return *scene.flagC;
}

double stretchOf(const Particle* a, const Particle* b, double restLength)
{
    return a->position.distanceTo(b->position) / restLength - 1.0;
}

// Calls fn(a, b, restLength) for every edge of the run's solver, in list order.
template <typename Fn>
void forEachEdge(const FlagScene& scene, Method method, Fn fn)
{
    switch (method) {
    case Method::Verlet:
        for (const RigidLink& l : scene.verletSystem->links) {
            fn(l.a, l.b, l.restLength);
        }
        break;
    case Method::Springs:
        for (const Spring& s : scene.springSystem->springs) {
            fn(s.a, s.b, s.restLength);
        }
        break;
    case Method::Xpbd:
        for (const RigidLink& l : scene.xpbdSystem->links) {
            fn(l.a, l.b, l.restLength);
        }
        break;
    }
}

void appendNumber(std::string& text, double value)
{
    // No inf or nan in the CSV: their spelling differs between C libraries.
    if (std::isfinite(value)) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.17g", value);
        text += buffer;
    }
}

const char* methodName(Method m)
{
    switch (m) {
    case Method::Verlet:
        return "verlet";
    case Method::Springs:
        return "springs";
    case Method::Xpbd:
        break;
    }
    return "xpbd";
}

const char* const csvHeader = "method,compliance,substeps,iterations,rate,stiffness,cells,seconds,bounded,"
                              "stretch_mean,stretch_max,stretch_mean_avg,stretch_max_avg,stretch_max_peak,"
                              "corner_stretch_peak\n";

}  // namespace

std::string flagExperimentRunKey(const FlagExperiment::Run& run)
{
    const FlagSettings& s = run.settings;
    std::string key = methodName(run.method);
    key += ',';
    if (run.method == Method::Xpbd) {
        appendNumber(key, s.xpbdCompliance);
    }
    key += ',';
    if (run.method == Method::Xpbd) {
        key += std::to_string(s.xpbdSubsteps);
    }
    key += ',';
    if (run.method == Method::Verlet) {
        key += std::to_string(s.verletRelaxationPasses);
    } else if (run.method == Method::Xpbd) {
        key += std::to_string(s.xpbdIterations);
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

FlagExperiment::FlagExperiment(const std::string& name, bool reduced) : plan(planOf(name, reduced)), text(csvHeader)
{
    for (const Run& r : plan) {
        stepsInAll += r.seconds * flagClockStepsPerSimulatedSecond;
    }
}

double FlagExperiment::progress() const { return stepsInAll > 0.0 ? stepsDone / stepsInAll : 1.0; }

void FlagExperiment::start()
{
    const Run& run = plan[current];
    scene = std::make_unique<FlagScene>(run.settings);
    solverStep = 0;
    solverSteps = std::llround(run.seconds * run.rate);
    // About every 0.01 s of simulated time, and after the last step.
    sampleEvery = run.rate > flagClockStepsPerSimulatedSecond ? run.rate / flagClockStepsPerSimulatedSecond : 1;
    result = Result{};
    result.bounded = true;
    result.stretchMaxPeak = -1.0;
    result.cornerStretchPeak = -1.0;
    result.clockSteps = run.seconds * flagClockStepsPerSimulatedSecond;
    lastSecondSamples = 0;
    cornerEdges.clear();
    const Particle* corner = &flagOf(*scene, run.method).at(0, 0);
    int k = 0;
    forEachEdge(*scene, run.method, [&](const Particle* a, const Particle* b, double) {
        if (a == corner || b == corner) {
            cornerEdges.push_back(k);
        }
        k += 1;
    });
}

bool FlagExperiment::advance(long long clockSteps)
{
    while (!done() && clockSteps > 0) {
        if (!scene) {
            start();
        }
        const Run& run = plan[current];
        ParticleSystem& solver = solverOf(*scene, run.method);
        const Flag& flag = flagOf(*scene, run.method);
        const Vector3 pole(flag.at(0, 0).position);
        const long long lastSecondFrom = solverSteps - run.rate;
        // "As many as it takes" (a huge clockSteps) must not overflow.
        long long budget = clockSteps > std::numeric_limits<long long>::max() / run.rate
                               ? std::numeric_limits<long long>::max()
                               : clockSteps * run.rate / flagClockStepsPerSimulatedSecond;
        if (budget < 1) {
            budget = 1;
        }
        const long long before = solverStep;
        while (solverStep < solverSteps && budget > 0) {
            solver.step();
            solverStep += 1;
            budget -= 1;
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
            forEachEdge(*scene, run.method, [&](const Particle* a, const Particle* b, double rest) {
                const double stretch = stretchOf(a, b, rest);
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
            bool bounded = true;
            for (const Particle* p : solver.particles) {
                const double d = p->position.distanceTo(pole);
                if (!(d <= boundRadius)) {
                    bounded = false;
                }
            }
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
                result.clockSteps = static_cast<double>(solverStep) * flagClockStepsPerSimulatedSecond / run.rate;
                solverStep = solverSteps;
            }
        }
        const long long stepped = solverStep - before;
        const double covered = static_cast<double>(stepped) * flagClockStepsPerSimulatedSecond / run.rate;
        clockSteps -= static_cast<long long>(std::ceil(covered));
        stepsDone += covered;
        if (solverStep >= solverSteps) {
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
    for (std::size_t k = 0; k <= current; ++k) {
        stepsDone += plan[k].seconds * flagClockStepsPerSimulatedSecond;
    }
    text += flagExperimentRunKey(run);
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
        text += ",,,,,";
    }
    text += '\n';
    finished.push_back(result);
    scene.reset();
    current += 1;
}
