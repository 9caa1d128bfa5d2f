/*
 * Measures how fast XPBD and VBD sweeps converge on a single implicit step of the cloth, against a
 * Newton solve of that same step. The constructor builds the VBD flag, and repeated advance()
 * calls carry the work through its phases: blow the flag into a state, solve the reference, sweep
 * XPBD, then sweep VBD. startSolves() sits between the first two and gives both solvers fresh
 * flags in the same state. Rows and timings gather as CSV in two strings. The phases must run in
 * this order, since each row is measured against the reference.
 */
#include "FlagConvergence.h"

#include <cmath>
#include <cstdio>

#include "ClothMethod.h"
#include "Flag.h"
#include "FlagScene.h"
#include "Ticks.h"
#include "VbdSystem.h"
#include "XpbdSystem.h"

namespace {

// The state: the VBD flag after this many clock steps of the program's wind.
constexpr long long stateClockSteps = 100;
// The reference solve's iterations at most (it reaches rounding in far
// fewer).
constexpr int newtonIterations = 50;

// A value that is not finite leaves its field empty, so the row keeps its four columns. Seventeen
// significant digits let a double be read back exactly.
void appendNumber(std::string& text, double value)
{
    // No inf or nan in the CSV: their spelling differs between C libraries.
    if (std::isfinite(value)) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.17g", value);
        text += buffer;
    }
}

// A flag of the program's cloth at the VBD flag's pole.
std::unique_ptr<Flag> programFlag(double poleX)
{
    const FlagSettings& s = flagProgramSettings;
    return std::make_unique<Flag>(s.cellColumns, s.cellRows, poleX, s.poleY, s.poleTopZ, s.width, s.height, s.mass);
}

}  // namespace

// Only sets up; the stepping is left to advance(). The VBD cloth is optional and off by default,
// so its switch is set to 1 here. The downcast holds because the "vbd" entry's build function
// makes a VbdSystem.
FlagConvergence::FlagConvergence(int iterations_)
    : iterations(iterations_), text("method,iteration,residual,error\n"),
      timingText("method,iterations,us_per_iteration\n")
{
    // The VBD flag as the program builds it, at its defaults.
    const ClothMethod& method = *findClothMethod("vbd");
    ClothSetup setup = defaultSetup(method);
    setup.values[static_cast<std::size_t>(clothSettingRow(method, "vbd"))] = 1.0;
    stateFlag = programFlag(method.poleX);
    std::unique_ptr<ParticleSystem> solver = method.build(*stateFlag, flagProgramSettings.gravity, setup.values.data());
    stateSolver.reset(static_cast<VbdSystem*>(solver.release()));
    stateSolver->setWind(flagProgramSettings.wind);
}

FlagConvergence::~FlagConvergence() = default;

// Counts a unit for each clock step, one for the reference and one for each sweep. With 50
// iterations the total is 100 + 1 + 100 = 201, so ten sweeps into VBD it gives (100 + 1 + 50 + 10)
// / 201, about 0.80.
double FlagConvergence::progress() const
{
    const double all = static_cast<double>(stateClockSteps) + 1.0 + 2.0 * iterations;
    double done = static_cast<double>(stateSteps);
    if (phase == Phase::Xpbd) {
        done += 1.0 + iteration;
    } else if (phase == Phase::Vbd) {
        done += 1.0 + iterations + iteration;
    } else if (phase == Phase::Done) {
        done = all;
    }
    return done / all;
}

// Runs once, when the state is reached, and leaves both solvers inside an open step that advance()
// then sweeps. The same step is also written out as plain data for the Newton solve and the
// residuals.
void FlagConvergence::startSolves()
{
    const double gravity = flagProgramSettings.gravity;
    const int rate = flagClockStepsPerSimulatedSecond;
    const double poleX = findClothMethod("vbd")->poleX;
    // The same cloth twice: its links, of compliance 1/k, for XPBD; its
    // springs, undamped, for VBD; both in the state's wind.
    vbdFlag = programFlag(poleX);
    vbd = std::make_unique<VbdSystem>(gravity, rate);
    // The stiffness of 1 is a filler: the loop below copies each spring's own value from the
    // state's solver, matching by index because both were attached in the same order.
    vbdFlag->attachWithSprings(*vbd, 1.0, 0.0);
    for (std::size_t k = 0; k < vbd->springs.size(); ++k) {
        vbd->springs[k].stiffness = stateSolver->springs[k].stiffness;
    }
    xpbdFlag = programFlag(poleX);
    xpbd = std::make_unique<XpbdSystem>(gravity, rate);
    // One substep makes XPBD solve over the whole time step, as VBD does; with more, the two would
    // be solving different problems.
    xpbd->substeps = 1;
    xpbdFlag->attachWithLinks(*xpbd);
    // The links are in the springs' order (the flag adds its edges alike).
    for (const Spring& s : stateSolver->springs) {
        // An edge of 500 N/m becomes 0.002 m/N and a diagonal of 600 N/m about 0.00167, so every
        // link is as compliant as its spring.
        xpbd->linkCompliance.push_back(1.0 / s.stiffness);
    }
    for (ParticleSystem* solver : {static_cast<ParticleSystem*>(vbd.get()), static_cast<ParticleSystem*>(xpbd.get())}) {
        solver->setWind(stateSolver->wind);
        solver->prepare();
    }
    // One solver's saved bytes are loaded into both others, which relies on all three holding the
    // same particles in the same order.
    std::vector<unsigned char> state(stateSolver->stateSize());
    stateSolver->saveState(state.data());
    vbd->restoreState(state.data());
    xpbd->restoreState(state.data());
    // The same target: both predict with the Verlet rule from the same
    // state and held forces, and start from it.
    vbd->beginStep();
    xpbd->beginSubstep();

    step.h = vbd->timeStep;
    step.target = vbd->inertiaTarget();
    const std::size_t n = vbd->particles.size();
    step.mass.resize(n);
    step.moves.assign(n, 1);
    for (std::size_t i = 0; i < n; ++i) {
        step.mass[i] = vbd->particles[i]->mass;
    }
    for (const Anchor& a : vbd->anchors) {
        // Anchored particles are held, so they are marked as not moving, and addRow() leaves them
        // out of the error.
        step.moves[static_cast<std::size_t>(a.particle->index)] = 0;
    }
    for (const Spring& s : vbd->springs) {
        step.springs.push_back(ImplicitStep::Spring{s.a->index, s.b->index, s.restLength, s.stiffness});
    }
}

// The VBD positions are returned by reference to the solver's own array, the XPBD ones by way of a
// member that the next such call overwrites. Use the result before sweeping or calling again.
const std::vector<Vector3>& FlagConvergence::solvePositions(Phase solver)
{
    if (solver == Phase::Vbd) {
        return vbd->previousPositions;
    }
    positions.resize(step.target.size());
    for (std::size_t i = 0; i < positions.size(); ++i) {
        positions[i] = xpbd->solvePosition(i);
    }
    return positions;
}

// The error is the root of the summed squared distances to the reference, not a mean: two
// particles off by 0.003 and 0.004 give 0.005. It therefore grows with the size of the cloth.
void FlagConvergence::addRow(const char* method, int at, const std::vector<Vector3>& x)
{
    double distance = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (step.moves[i]) {
            distance += (x[i] - reference[i]).lengthSquared();
        }
    }
    text += std::string(method) + ',' + std::to_string(at) + ',';
    appendNumber(text, step.residual(x));
    text += ',';
    appendNumber(text, std::sqrt(distance));
    text += '\n';
}

// Turns nanoseconds into microseconds per iteration; a count of 0 writes 0.000 instead of dividing
// by it.
void FlagConvergence::addTiming(const char* method, int count, std::uint64_t nanoseconds)
{
    char line[96];
    std::snprintf(line, sizeof line, "%s,%d,%.3f\n", method, count,
                  count > 0 ? static_cast<double>(nanoseconds) * 1e-3 / count : 0.0);
    timingText += line;
}

// Works on one phase per call and returns true while more remains. Units left over at the end of a
// phase are dropped: at 30 per call the state takes four calls, the last using 10. The reference
// is solved whole in one call, whatever the units.
bool FlagConvergence::advance(long long units)
{
    switch (phase) {
    case Phase::State:
        for (; stateSteps < stateClockSteps && units > 0; ++stateSteps, --units) {
            stateSolver->step();
        }
        if (stateSteps == stateClockSteps) {
            startSolves();
            phase = Phase::Reference;
        }
        break;
    case Phase::Reference: {
        // Newton starts from the same target as the sweeps, so the three methods' rows numbered 0
        // are comparable. Its rows are written only after the solve, because their error needs the
        // finished reference.
        reference = step.target;
        std::vector<std::vector<Vector3>> iterates;
        const std::uint64_t start = nanosecondCount();
        step.solve(reference, newtonIterations, iterates);
        addTiming("newton", static_cast<int>(iterates.size()), nanosecondCount() - start);
        addRow("newton", 0, step.target);
        for (std::size_t k = 0; k < iterates.size(); ++k) {
            addRow("newton", static_cast<int>(k) + 1, iterates[k]);
        }
        addRow("xpbd", 0, solvePositions(Phase::Xpbd));
        phase = Phase::Xpbd;
        iteration = 0;
        solveNanoseconds = 0;
        break;
    }
    case Phase::Xpbd:
    case Phase::Vbd: {
        const char* method = phase == Phase::Xpbd ? "xpbd" : "vbd";
        for (; iteration < iterations && units > 0; --units) {
            // The clock covers the sweep alone; the residual and the row's text would otherwise be
            // counted as solver time.
            const std::uint64_t start = nanosecondCount();
            if (phase == Phase::Xpbd) {
                xpbd->sweep(1);
            } else {
                vbd->sweep(1);
            }
            solveNanoseconds += nanosecondCount() - start;
            iteration += 1;
            addRow(method, iteration, solvePositions(phase));
        }
        if (iteration == iterations) {
            addTiming(method, iterations, solveNanoseconds);
            phase = phase == Phase::Xpbd ? Phase::Vbd : Phase::Done;
            if (phase == Phase::Vbd) {
                // The row numbered 0 is VBD's starting point, written before its first sweep, as
                // was done for XPBD at the end of the reference phase.
                addRow("vbd", 0, solvePositions(phase));
            }
            iteration = 0;
            solveNanoseconds = 0;
        }
        break;
    }
    case Phase::Done:
        break;
    }
    return !done();
}
