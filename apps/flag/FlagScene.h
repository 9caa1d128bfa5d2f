#pragma once

#include <memory>

#include "Vector3.h"

class Flag;
class SpringSystem;
class VerletSystem;
class XpbdSystem;

// Every setting of the flag program's scene. The program, its tests and the
// benchmark all build from flagProgramSettings, so a change here reaches
// each of them and the trace checksums see it.
struct FlagSettings {
    // Both flags: columns x rows cells, hung from the pole top.
    int cellColumns;
    int cellRows;
    double poleTopZ;
    double width;
    double height;
    double mass;
    double poleAX;  // flag A: rigid links, Verlet solver
    double poleBX;  // flag B: damped springs, spring solver
    double poleY;
    Vector3 wind;
    double gravity;
    int verletStepsPerSecond;
    int verletRelaxationPasses;
    int springStepsPerSecond;
    double springStiffness;
    double springDamping;
    // What one clock step runs: one Verlet step and this many spring steps,
    // the same simulated time on both.
    int springStepsPerClockStep;
    // The program's step clock.
    int clockStepsPerSecond;
    int maxStepsPerCall;
    double timeScale;
    // Verlet steps per clock step: verletStepsPerSecond / 100.
    int verletStepsPerClockStep;
    // The optional third flag, off in the desktop program: the same cloth
    // on the XPBD solver at its own pole, in the same wind.
    bool xpbd;
    double poleCX;
    int xpbdStepsPerSecond;
    int xpbdStepsPerClockStep;
    int xpbdSubsteps;
    int xpbdIterations;
    double xpbdCompliance;  // m/N; 0 is rigid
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

// The flag program's two flags and two solvers, built and prepared: flag A
// on the Verlet solver with rigid links, flag B on the spring solver. Owns
// all four objects.
struct FlagScene {
    std::unique_ptr<Flag> flagA;
    std::unique_ptr<VerletSystem> verletSystem;
    std::unique_ptr<SpringSystem> springSystem;
    std::unique_ptr<Flag> flagB;
    // Null unless settings.xpbd.
    std::unique_ptr<Flag> flagC;
    std::unique_ptr<XpbdSystem> xpbdSystem;

    explicit FlagScene(const FlagSettings& settings = flagProgramSettings);
    ~FlagScene();
    FlagScene(const FlagScene&) = delete;
    FlagScene& operator=(const FlagScene&) = delete;

    // One tick of the step clock: the Verlet steps, the spring steps, then
    // the XPBD steps if the third flag is there.
    void clockStep();
    // The parts of a clock step, for tracing one flag alone.
    void verletClockStep();
    void springClockStep();
    void xpbdClockStep();

    // Changes to the running scene (the web page's controls): the same wind
    // on every solver; the spring flag's base stiffness; the XPBD solver's
    // compliance, substeps and iterations.
    void setWind(const Vector3& wind);
    void setSpringStiffness(double stiffness);
    void setXpbdSolver(double compliance, int substeps, int iterations);

private:
    int verletStepsPerClockStep;
    int springStepsPerClockStep;
    int xpbdStepsPerClockStep;
};
