#pragma once

#include <memory>

#include "Vector3.h"

class Flag;
class SpringSystem;
class VerletSystem;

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
};

extern const FlagSettings flagProgramSettings;

// The flag program's two flags and two solvers, built and prepared: flag A
// on the Verlet solver with rigid links, flag B on the spring solver. Owns
// all four objects.
struct FlagScene {
    std::unique_ptr<Flag> flagA;
    std::unique_ptr<VerletSystem> verletSystem;
    std::unique_ptr<SpringSystem> springSystem;
    std::unique_ptr<Flag> flagB;

    explicit FlagScene(const FlagSettings& settings = flagProgramSettings);
    ~FlagScene();
    FlagScene(const FlagScene&) = delete;
    FlagScene& operator=(const FlagScene&) = delete;

    // One tick of the step clock: one Verlet step, then the spring steps.
    void clockStep();
    // The halves of a clock step, for tracing one flag alone.
    void verletClockStep();
    void springClockStep();

    // Changes to the running scene (the web page's controls): the same wind
    // on both solvers; the spring flag's base stiffness.
    void setWind(const Vector3& wind);
    void setSpringStiffness(double stiffness);

private:
    int springStepsPerClockStep;
};
