#pragma once

#include <memory>
#include <vector>

#include "ClothMethod.h"
#include "Vector3.h"

class Flag;
class ParticleSystem;

// What every cloth of the flag scene shares: the cloth's size, cells and
// mass, where the poles stand, the wind, gravity and the program's step
// clock. The program, its tests and the benchmark all build from
// flagProgramSettings, so a change here reaches each of them and the trace
// checksums see it. Each cloth's own settings (its method's, ClothMethod.h)
// are in its method's setting rows.
struct FlagSettings {
    // Every flag: columns x rows cells, hung from its pole's top.
    int cellColumns;
    int cellRows;
    double poleTopZ;
    double width;
    double height;
    double mass;
    double poleY;
    Vector3 wind;
    double gravity;
    // The program's step clock.
    int clockStepsPerSecond;
    int maxStepsPerCall;
    double timeScale;
};

// One clock step is this much simulated time; a solver's rate is a whole
// number of its steps per clock step.
constexpr int flagClockStepsPerSimulatedSecond = 100;

// The settings for a cloth of other cell counts: the same size and the same
// total mass as the program's flag (which spaces its particles by point
// counts and gives each the mass argument times rows / columns). The
// program's own cell counts give back `settings` unchanged.
FlagSettings withCells(const FlagSettings& settings, int cellColumns, int cellRows);

extern const FlagSettings flagProgramSettings;

// One cloth to build: its method and a value for each of the method's
// setting rows.
struct ClothSetup {
    const ClothMethod* method;
    std::vector<double> values;
};

// A method's cloth with every setting at its default.
ClothSetup defaultSetup(const ClothMethod& method);
// The cloths of the desktop program: every method that is not optional, at
// its defaults, in list order.
std::vector<ClothSetup> defaultCloths(const std::vector<ClothMethod>& methods = flagClothMethods());

// A cloth has flown apart once a position is not finite or lies more than
// this far from its pole top (the flag's anchored particle 0): the
// experiments' rule and the scene's, checked after every solver step.
constexpr double clothBoundRadius = 10.0;
bool clothBounded(const Flag& flag);

// A flag on a solver of its own, built and prepared.
struct Cloth {
    const ClothMethod* method;
    // The solver before the flag: the flag, whose particles the solver
    // points to, goes first.
    std::unique_ptr<ParticleSystem> solver;
    std::unique_ptr<Flag> flag;
    int stepsPerClockStep;
    // The clock step in which the cloth flew apart, -1 while it holds. From
    // then on it stays as it was before that clock step, its last bounded
    // state: no position of it is ever inf or NaN, so traces and hashes,
    // whose NaN bits differ between processors, stay the same everywhere.
    long long divergedAt = -1;
    std::vector<unsigned char> beforeStep;  // the solver's state at the clock step's start

    // One tick of the step clock, the clock step `step`: the solver's steps
    // of 0.01 s in all, each checked; a cloth that flies apart goes back to
    // where the clock step started and stays there.
    void clockStep(long long step);
};

// The flag program's cloths, one flag and one solver each, in the order of
// the setups; each shares nothing with another, so each can be stepped
// alone.
struct FlagScene {
    std::vector<Cloth> cloths;

    // The desktop program's scene: defaultCloths() on flagProgramSettings.
    FlagScene();
    FlagScene(const FlagSettings& settings, const std::vector<ClothSetup>& setups);
    ~FlagScene();
    FlagScene(const FlagScene&) = delete;
    FlagScene& operator=(const FlagScene&) = delete;

    // One tick of the step clock, the clock step `step`: every cloth's, in
    // order.
    void clockStep(long long step = 0);
    // The cloth of that method, or null if the scene has none.
    const Cloth* clothOf(const ClothMethod& method) const;

    // Changes to the running scene (the web page's controls): the same wind
    // on every solver.
    void setWind(const Vector3& wind);
};
