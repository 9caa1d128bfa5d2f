#include "FlagProgram.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "Flag.h"
#include "FlagMetrics.h"
#include "SpringSystem.h"
#include "VerletSystem.h"
#include "XpbdSystem.h"

FlagProgram::FlagProgram(const FlagSettings& settings)
    : current(settings), flagScene(std::make_unique<FlagScene>(settings))
{
    resetSteps(view());
}

int FlagProgram::partCount() const { return flagScene->xpbdSystem ? 3 : 2; }

const char* FlagProgram::partName(int part) const
{
    static const char* const names[] = {"links", "springs", "xpbd"};
    return part >= 0 && part < partCount() ? names[part] : "";
}

const ParticleSystem& FlagProgram::partSystem(int part) const
{
    if (part == Links) {
        return *flagScene->verletSystem;
    }
    if (part == Xpbd && flagScene->xpbdSystem) {
        return *flagScene->xpbdSystem;
    }
    return *flagScene->springSystem;
}

void FlagProgram::clockStep(int part)
{
    switch (part) {
    case Links:
        flagScene->verletClockStep();
        break;
    case Springs:
        flagScene->springClockStep();
        break;
    case Xpbd:
        flagScene->xpbdClockStep();
        break;
    default:
        flagScene->clockStep();
        break;
    }
    countStep();
}

namespace {

const char* const settingNames[FlagProgram::settingCount] = {
    "wind",       "passes",      "stiffness",   "xpbd",      "compliance", "substeps",
    "iterations", "verlet-rate", "spring-rate", "xpbd-rate", "cells",
};

// A solver's rate: a whole number of its steps per clock step.
bool acceptsRate(double value)
{
    return value >= flagClockStepsPerSimulatedSecond && value <= 20000.0 && std::floor(value) == value &&
           std::fmod(value, flagClockStepsPerSimulatedSecond) == 0.0;
}

bool wholeIn(double value, double low, double high)
{
    return value >= low && value <= high && std::floor(value) == value;
}

constexpr int maxCells = 200;

// A setting's value in settings built with a wind factor.
double valueIn(const FlagSettings& s, double windFactor, int setting)
{
    switch (setting) {
    case FlagProgram::Wind:
        return windFactor;
    case FlagProgram::Passes:
        return s.verletRelaxationPasses;
    case FlagProgram::Stiffness:
        return s.springStiffness;
    case FlagProgram::ThirdFlag:
        return s.xpbd ? 1.0 : 0.0;
    case FlagProgram::Compliance:
        return s.xpbdCompliance;
    case FlagProgram::Substeps:
        return s.xpbdSubsteps;
    case FlagProgram::Iterations:
        return s.xpbdIterations;
    case FlagProgram::VerletRate:
        return s.verletStepsPerSecond;
    case FlagProgram::SpringRate:
        return s.springStepsPerSecond;
    case FlagProgram::XpbdRate:
        return s.xpbdStepsPerSecond;
    case FlagProgram::Cells:
        return FlagProgram::cellsValue(s.cellColumns, s.cellRows);
    default:
        return 0.0;
    }
}

// What a setting (in its range) changes in the settings a rebuild builds
// from: the one place that maps a setting's value to them.
void putSetting(FlagSettings& s, double& windFactor, int setting, double value)
{
    const int whole = static_cast<int>(value);
    switch (setting) {
    case FlagProgram::Wind:
        // A factor of 1 gives the program's wind exactly.
        windFactor = value;
        s.wind = flagProgramSettings.wind * value;
        break;
    case FlagProgram::Passes:
        s.verletRelaxationPasses = whole;
        break;
    case FlagProgram::Stiffness:
        s.springStiffness = value;
        break;
    case FlagProgram::ThirdFlag:
        s.xpbd = value == 1.0;
        break;
    case FlagProgram::Compliance:
        s.xpbdCompliance = value;
        break;
    case FlagProgram::Substeps:
        s.xpbdSubsteps = whole;
        break;
    case FlagProgram::Iterations:
        s.xpbdIterations = whole;
        break;
    case FlagProgram::VerletRate:
        s.verletStepsPerSecond = whole;
        s.verletStepsPerClockStep = whole / flagClockStepsPerSimulatedSecond;
        break;
    case FlagProgram::SpringRate:
        s.springStepsPerSecond = whole;
        s.springStepsPerClockStep = whole / flagClockStepsPerSimulatedSecond;
        break;
    case FlagProgram::XpbdRate:
        s.xpbdStepsPerSecond = whole;
        s.xpbdStepsPerClockStep = whole / flagClockStepsPerSimulatedSecond;
        break;
    case FlagProgram::Cells: {
        // From the program's cloth each time, so that the size and the total
        // mass stay the program flag's whatever the cells were before.
        const FlagSettings cloth = withCells(flagProgramSettings, whole / 1000, whole % 1000);
        s.cellColumns = cloth.cellColumns;
        s.cellRows = cloth.cellRows;
        s.width = cloth.width;
        s.height = cloth.height;
        s.mass = cloth.mass;
        break;
    }
    default:
        break;
    }
}

}  // namespace

long long flagClockStepWork(const FlagSettings& s)
{
    // Relative costs per edge, in solves (one Verlet link relaxation).
    constexpr long long verletStep = 5;
    constexpr long long springStep = 6;
    constexpr long long xpbdSubstep = 3;
    constexpr long long xpbdIteration = 5;
    const long long c = s.cellColumns;
    const long long r = s.cellRows;
    const long long edges = 4 * c * r + c + r;
    long long perEdge = s.verletStepsPerClockStep * (s.verletRelaxationPasses + verletStep) +
                        s.springStepsPerClockStep * springStep;
    if (s.xpbd) {
        perEdge += static_cast<long long>(s.xpbdStepsPerClockStep) * s.xpbdSubsteps *
                   (xpbdIteration * s.xpbdIterations + xpbdSubstep);
    }
    return edges * perEdge;
}

const char* FlagProgram::settingName(int setting) const
{
    return setting >= 0 && setting < settingCount ? settingNames[setting] : nullptr;
}

double FlagProgram::settingValue(int setting) const { return valueIn(current, windFactor, setting); }

double FlagProgram::settingDefault(int setting) const { return valueIn(flagProgramSettings, 1.0, setting); }

FlagSettings FlagProgram::settingsWith(const double* values)
{
    FlagSettings s = flagProgramSettings;
    double factor = 1.0;
    for (int k = 0; k < settingCount; ++k) {
        putSetting(s, factor, k, values[k]);
    }
    return s;
}

bool FlagProgram::settingsFit(const double* values, std::string* why) const
{
    const FlagSettings s = settingsWith(values);
    const long long work = flagClockStepWork(s);
    if (work <= flagClockStepWorkBudget) {
        return true;
    }
    if (why) {
        // The settings that make the work, with the values asked for; the
        // third flag's only while it is there.
        static const Setting named[] = {Cells, VerletRate, Passes, SpringRate, ThirdFlag, XpbdRate, Substeps, Iterations};
        const int count = s.xpbd ? 8 : 4;
        *why = "";
        for (int n = 0; n < count; ++n) {
            char text[32];
            settingText(named[n], values[named[n]], text, sizeof text);
            *why += (n == 0 ? "" : ", ") + std::string(settingNames[named[n]]) + " " + text;
        }
        *why += " ask for " + std::to_string(work) + " solves per clock step, more than the budget of " +
                std::to_string(flagClockStepWorkBudget);
    }
    return false;
}

bool FlagProgram::settingShapesScene(int setting) const
{
    return setting == ThirdFlag || setting == VerletRate || setting == SpringRate || setting == XpbdRate ||
           setting == Cells;
}

void FlagProgram::settingText(int setting, double value, char* text, std::size_t size) const
{
    if (setting != Cells) {
        Program::settingText(setting, value, text, size);
        return;
    }
    const long long whole = static_cast<long long>(value);
    std::snprintf(text, size, "%lldx%lld", whole / 1000, whole % 1000);
}

bool FlagProgram::parseValue(int setting, const char* text, double& value) const
{
    if (setting != Cells) {
        return Program::parseValue(setting, text, value);
    }
    // "CxR": two whole decimal numbers of at most three digits.
    int counts[2] = {0, 0};
    const char* p = text;
    for (int k = 0; k < 2; ++k) {
        const std::size_t digits = std::strspn(p, "0123456789");
        if (digits == 0 || digits > 3) {
            return false;
        }
        for (std::size_t d = 0; d < digits; ++d) {
            counts[k] = counts[k] * 10 + (p[d] - '0');
        }
        p += digits;
        if (k == 0 && *p++ != 'x') {
            return false;
        }
    }
    if (*p != '\0') {
        return false;
    }
    value = cellsValue(counts[0], counts[1]);
    return true;
}

bool FlagProgram::acceptsSetting(int setting, double value) const
{
    switch (setting) {
    case Wind:
        return value >= 0.0 && value <= 3.0;
    case Passes:
        return wholeIn(value, 1.0, 200.0);
    case Stiffness:
        return value >= 50.0 && value <= 2000.0;
    case ThirdFlag:
        return value == 0.0 || value == 1.0;
    case Compliance:
        return value >= 0.0 && value <= 1.0;
    case Substeps:
        return wholeIn(value, 1.0, 100.0);
    case Iterations:
        return wholeIn(value, 1.0, 200.0);
    case VerletRate:
    case SpringRate:
    case XpbdRate:
        return acceptsRate(value);
    case Cells: {
        if (!wholeIn(value, 0.0, cellsValue(maxCells, maxCells))) {
            return false;
        }
        const double columns = std::floor(value / 1000.0);
        const double rows = value - columns * 1000.0;
        return columns >= 1.0 && columns <= maxCells && rows >= 1.0 && rows <= maxCells;
    }
    default:
        return false;
    }
}

void FlagProgram::applySetting(int setting, double value)
{
    putSetting(current, windFactor, setting, value);
    if (settingShapesScene(setting)) {
        rebuild();
        return;
    }
    switch (setting) {
    case Wind:
        flagScene->setWind(current.wind);
        break;
    case Passes:
        flagScene->verletSystem->relaxationPasses = current.verletRelaxationPasses;
        break;
    case Stiffness:
        flagScene->setSpringStiffness(current.springStiffness);
        break;
    case Compliance:
    case Substeps:
    case Iterations:
        flagScene->setXpbdSolver(current.xpbdCompliance, current.xpbdSubsteps, current.xpbdIterations);
        break;
    default:
        break;
    }
}

namespace {

const MetricInfo flagMetrics[] = {
    {"stretch_max", ""}, {"stretch_mean", ""}, {"corner_z", "m"},
    {"kinetic", "J"},    {"potential", "J"},   {"elastic", "J"},
};

}  // namespace

int FlagProgram::metricCount(int part) const { return part == Links ? 5 : 6; }

MetricInfo FlagProgram::metricInfo(int part, int metric) const
{
    if (metric < 0 || metric >= metricCount(part)) {
        return MetricInfo{"", ""};
    }
    return flagMetrics[metric];
}

void FlagProgram::measure(int part, double* values) const
{
    const FlagScene& s = *flagScene;
    FlagMeasures m{};
    if (part == Springs) {
        m = measureSpringFlag(*s.flagB, *s.springSystem);
    } else if (part == Xpbd && s.xpbdSystem) {
        m = measureXpbdFlag(*s.flagC, *s.xpbdSystem);
    } else {
        m = measureLinkFlag(*s.flagA, *s.verletSystem);
    }
    values[0] = m.stretchMax;
    values[1] = m.stretchMean;
    values[2] = m.cornerZ;
    values[3] = m.kinetic;
    values[4] = m.potential;
    if (part != Links) {
        values[5] = m.elastic;
    }
}

const ProgramView& FlagProgram::view() const { return flagProgramView; }

ClockSettings FlagProgram::clockSettings() const
{
    return ClockSettings{current.clockStepsPerSecond, current.maxStepsPerCall, current.timeScale,
                         1.0 / static_cast<double>(flagClockStepsPerSimulatedSecond)};
}

void FlagProgram::rebuild()
{
    flagScene.reset();
    flagScene = std::make_unique<FlagScene>(current);
    resetSteps(view());
}

namespace {

std::size_t positionsSize(const ParticleSystem& system) { return system.particles.size() * sizeof(Vector3); }

}  // namespace

// The state: step count and camera target; the settings in force that do
// not shape the scene (wind factor and wind, passes, stiffness, compliance,
// substeps, iterations), from which the solvers' wind, passes, spring
// stiffnesses and XPBD parameters follow; flag A's positions and the Verlet
// solver's previous positions; flag B's positions and the spring solver's
// velocities; flag C's positions and the XPBD solver's previous positions,
// if it is there. Forces, the relaxation's scratch arrays and the XPBD
// multipliers are rewritten by every step.
std::size_t FlagProgram::stateSize() const
{
    const FlagScene& s = *flagScene;
    std::size_t size = baseStateSize + sizeof(double) + sizeof(Vector3) + sizeof(int) + sizeof(double) +
                       sizeof(double) + 2 * sizeof(int) + 2 * positionsSize(*s.verletSystem) +
                       2 * positionsSize(*s.springSystem);
    if (s.xpbdSystem) {
        size += 2 * positionsSize(*s.xpbdSystem);
    }
    return size;
}

void FlagProgram::saveState(unsigned char* storage) const
{
    using programstate::put;
    const FlagScene& s = *flagScene;
    unsigned char* p = saveBase(storage);
    p = put(p, windFactor);
    p = put(p, current.wind);
    p = put(p, current.verletRelaxationPasses);
    p = put(p, current.springStiffness);
    p = put(p, current.xpbdCompliance);
    p = put(p, current.xpbdSubsteps);
    p = put(p, current.xpbdIterations);
    for (const Particle* particle : s.verletSystem->particles) {
        p = put(p, particle->position);
    }
    for (const Vector3& v : s.verletSystem->previousPositions) {
        p = put(p, v);
    }
    for (const Particle* particle : s.springSystem->particles) {
        p = put(p, particle->position);
    }
    for (const Vector3& v : s.springSystem->velocities) {
        p = put(p, v);
    }
    if (s.xpbdSystem) {
        for (const Particle* particle : s.xpbdSystem->particles) {
            p = put(p, particle->position);
        }
        for (const Vector3& v : s.xpbdSystem->previousPositions) {
            p = put(p, v);
        }
    }
}

void FlagProgram::restoreState(const unsigned char* storage)
{
    using programstate::get;
    const unsigned char* p = restoreBase(storage);
    double stiffness = 0.0;
    p = get(p, windFactor);
    p = get(p, current.wind);
    p = get(p, current.verletRelaxationPasses);
    p = get(p, stiffness);
    p = get(p, current.xpbdCompliance);
    p = get(p, current.xpbdSubsteps);
    p = get(p, current.xpbdIterations);
    FlagScene& s = *flagScene;
    s.setWind(current.wind);
    s.verletSystem->relaxationPasses = current.verletRelaxationPasses;
    s.setXpbdSolver(current.xpbdCompliance, current.xpbdSubsteps, current.xpbdIterations);
    // The springs always hold what the stiffness in force gives them.
    if (stiffness != current.springStiffness) {
        applySetting(Stiffness, stiffness);
    }
    for (Particle* particle : s.verletSystem->particles) {
        p = get(p, particle->position);
    }
    for (Vector3& v : s.verletSystem->previousPositions) {
        p = get(p, v);
    }
    for (Particle* particle : s.springSystem->particles) {
        p = get(p, particle->position);
    }
    for (Vector3& v : s.springSystem->velocities) {
        p = get(p, v);
    }
    if (s.xpbdSystem) {
        for (Particle* particle : s.xpbdSystem->particles) {
            p = get(p, particle->position);
        }
        for (Vector3& v : s.xpbdSystem->previousPositions) {
            p = get(p, v);
        }
    }
}
