#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ImplicitStep.h"
#include "Vector3.h"

class Flag;
class VbdSystem;
class XpbdSystem;

// The convergence experiment: one implicit Euler step of the cloth in
// tension, solved two ways. The state is the VBD flag's after a second in
// the program's wind (100 steps at its defaults). From it, the same step
// (h = 0.01 s, the same inertia target y from the same held gravity and
// air forces, the same anchors, no ground contact, no damping) is solved
// by XPBD (1 substep, compliance 1/k per link: 1/k structural, 1/(1.2 k)
// diagonal) and by VBD, each from x = y; after every iteration the
// residual |M (x - y) / h^2 - f_elastic(x)| over the free particles
// (ImplicitStep::residual, one function for both) and the distance to the
// reference solution, which projected Newton with a line search finds to
// rounding first (its own iterations are rows too).
//
// CSV: method,iteration,residual,error: the method (newton, xpbd, vbd),
// the iteration (0: at y), the residual in newtons, and |x - x*| over the
// free particles in metres. The same bytes on every target; the solve
// times go to timingCsv().
class FlagConvergence {
public:
    // Up to `iterations` iterations of each method (200; the reduced run 50).
    explicit FlagConvergence(int iterations);
    ~FlagConvergence();

    // Works through at most `units` units (a clock step of the state's run,
    // the reference solve, an iteration of a method); a slice ends with a
    // phase. False once done.
    bool advance(long long units);
    bool done() const { return phase == Phase::Done; }
    double progress() const;
    const std::string& csv() const { return text; }
    // method,iterations,us_per_iteration: the solves alone, without the
    // residuals between iterations.
    const std::string& timingCsv() const { return timingText; }

private:
    enum class Phase { State, Reference, Xpbd, Vbd, Done };

    void startSolves();
    // The positions in the XPBD or the VBD solve (phase Xpbd or Vbd).
    const std::vector<Vector3>& solvePositions(Phase solver);
    void addRow(const char* method, int iteration, const std::vector<Vector3>& x);
    void addTiming(const char* method, int iterations, std::uint64_t nanoseconds);

    int iterations;
    Phase phase = Phase::State;
    long long stateSteps = 0;
    int iteration = 0;
    std::uint64_t solveNanoseconds = 0;
    std::string text;
    std::string timingText;

    std::unique_ptr<Flag> stateFlag;
    std::unique_ptr<VbdSystem> stateSolver;
    std::unique_ptr<Flag> xpbdFlag;
    std::unique_ptr<XpbdSystem> xpbd;
    std::unique_ptr<Flag> vbdFlag;
    std::unique_ptr<VbdSystem> vbd;
    ImplicitStep step;
    std::vector<Vector3> reference;
    std::vector<Vector3> positions;  // scratch: a solve's positions
};
