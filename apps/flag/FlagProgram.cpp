#include "FlagProgram.h"

#include <cmath>

#include "Flag.h"
#include "SpringSystem.h"
#include "VerletSystem.h"

FlagProgram::FlagProgram(const FlagSettings& settings)
    : current(settings), flagScene(std::make_unique<FlagScene>(settings))
{
    resetSteps(view());
}

const char* FlagProgram::partName(int part) const { return part == Links ? "links" : "springs"; }

const ParticleSystem& FlagProgram::partSystem(int part) const
{
    if (part == Links) {
        return *flagScene->verletSystem;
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
    default:
        flagScene->clockStep();
        break;
    }
    countStep();
}

const char* FlagProgram::settingName(int setting) const
{
    static const char* const names[] = {"wind", "passes", "stiffness"};
    return setting >= 0 && setting < 3 ? names[setting] : nullptr;
}

double FlagProgram::settingValue(int setting) const
{
    switch (setting) {
    case Wind:
        return windFactor;
    case Passes:
        return current.verletRelaxationPasses;
    case Stiffness:
        return current.springStiffness;
    default:
        return 0.0;
    }
}

bool FlagProgram::acceptsSetting(int setting, double value) const
{
    switch (setting) {
    case Wind:
        return value >= 0.0 && value <= 3.0;
    case Passes:
        return value >= 1.0 && value <= 200.0 && std::floor(value) == value;
    case Stiffness:
        return value >= 50.0 && value <= 2000.0;
    default:
        return false;
    }
}

void FlagProgram::applySetting(int setting, double value)
{
    switch (setting) {
    case Wind:
        setWindFactor(value);
        break;
    case Passes:
        current.verletRelaxationPasses = static_cast<int>(value);
        flagScene->verletSystem->relaxationPasses = current.verletRelaxationPasses;
        break;
    case Stiffness:
        current.springStiffness = value;
        flagScene->setSpringStiffness(value);
        break;
    default:
        break;
    }
}

void FlagProgram::setWindFactor(double factor)
{
    // A factor of 1 gives the program's wind exactly.
    windFactor = factor;
    current.wind = flagProgramSettings.wind * factor;
    flagScene->setWind(current.wind);
}

const ProgramView& FlagProgram::view() const { return flagProgramView; }

ClockSettings FlagProgram::clockSettings() const
{
    return ClockSettings{current.clockStepsPerSecond, current.maxStepsPerCall, current.timeScale};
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

// The state: step count and camera target; the settings in force (wind
// factor and wind, passes, stiffness), from which the solvers' wind, passes
// and spring stiffnesses follow; flag A's positions and the Verlet solver's
// previous positions; flag B's positions and the spring solver's velocities.
// Forces and the relaxation's scratch arrays are rewritten by every step.
std::size_t FlagProgram::stateSize() const
{
    const FlagScene& s = *flagScene;
    return baseStateSize + sizeof(double) + sizeof(Vector3) + sizeof(int) + sizeof(double) + 2 * positionsSize(*s.verletSystem) +
           2 * positionsSize(*s.springSystem);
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
    FlagScene& s = *flagScene;
    s.setWind(current.wind);
    s.verletSystem->relaxationPasses = current.verletRelaxationPasses;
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
}
