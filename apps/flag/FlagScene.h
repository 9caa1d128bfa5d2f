#pragma once

class Flag;
class SpringSystem;
class VerletSystem;

// The flag program's two flags and two solvers, built in the program's
// start-up order and prepared: flag A (pole at x = 0) on the Verlet solver
// with rigid links, flag B (pole at x = 2) on the spring solver. Shared by
// the program, its tests and the benchmark, so that all of them run the
// same scene. Owns all four objects.
struct FlagScene {
    Flag* flagA;
    VerletSystem* verletSystem;
    SpringSystem* springSystem;
    Flag* flagB;

    FlagScene();
    ~FlagScene();
    FlagScene(const FlagScene&) = delete;
    FlagScene& operator=(const FlagScene&) = delete;

    // One tick of the step clock, 0.01 s of simulated time for both: one
    // Verlet step, then ten spring steps.
    void clockStep();
};
