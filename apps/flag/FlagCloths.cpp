/*
 * Builds the list of cloth solvers that the flag program offers, and the helpers that look entries
 * up and weigh their cost. Each entry pairs its setting rows with plain functions that build the
 * solver, change it while it runs, measure its energy and price its work. Those functions receive
 * one array of doubles, indexed by the entry's own row enum, so enum and rows must stay in the
 * same order. The generic helpers at the end reach a solver only through an entry's rows and
 * function pointers. The list is the one shared state, made on first use and handed out as const.
 */
#include <cstdio>
#include <utility>

#include "ClothMethod.h"
#include "Flag.h"
#include "FlagScene.h"
#include "SpringSystem.h"
#include "VbdSystem.h"
#include "VerletSystem.h"
#include "XpbdSystem.h"

// The flag program's cloth methods. Each entry is one solver and its
// settings; the scene, the program, the pages, simbench and the
// experiments take everything else from the list.

namespace {

using Kind = SettingInfo::Kind;

// A solver's rate: a whole number of its steps per 0.01 s clock step. The
// page's slider picks from `stops`, each within the work budget with the
// other settings at their defaults.
SettingInfo rateRow(const char* name, const char* label, const char* part, int defaultRate,
                    std::vector<const char*> stops)
{
    // Multiples of 100 come out as whole steps per clock step: 1000 gives 10. A rate of 150 would
    // lose its half step in the integer division of steps() and clothStepsPerClockStep().
    return SettingInfo{name, label, "steps/s", Kind::Number, 100.0, 20000.0, 100.0, std::move(stops), 100.0,
                       static_cast<double>(defaultRate), true, true, part,
                       "solver steps per simulated second, a whole number per 0.01 s clock step: a new run"};
}

// Verlet: rigid links held by relaxation passes.
enum VerletRow { VerletRate, Passes };

// The links go in before prepare(), so the solver is prepared with the whole cloth in place. The
// solver keeps pointers to the flag's particles, so the flag must outlive the solver returned
// here, as with the other build functions.
std::unique_ptr<ParticleSystem> buildVerlet(Flag& flag, double gravity, const double* values)
{
    auto solver = std::make_unique<VerletSystem>(gravity, static_cast<int>(values[VerletRate]));
    solver->relaxationPasses = static_cast<int>(values[Passes]);
    flag.attachWithLinks(*solver);
    solver->prepare();
    return solver;
}

// Only the passes can change in a running solver. A new rate shapes the scene and is met by
// building again, so that row is ignored here. The cast is unchecked: the solver must be one that
// buildVerlet made.
void setVerlet(ParticleSystem& solver, const Flag&, int row, double value)
{
    if (row == Passes) {
        static_cast<VerletSystem&>(solver).relaxationPasses = static_cast<int>(value);
    }
}

// Springs: the explicit mass-spring solver, diagonals 1.2 times stiffer.
enum SpringRow { SpringRate, Stiffness };
// The VBD flag is built from this constant, not from the spring flag's setting, so moving that
// setting leaves the VBD flag as it was. The "stiffness" row in makeMethods() writes its default
// as its own 500.0; the two must be changed together to keep the materials alike.
constexpr double springStiffness = 500.0;  // the default, N/m
constexpr double springDamping = 0.1;

// Stiffness comes from the settings, while the damping is fixed for all springs and has no row.
std::unique_ptr<ParticleSystem> buildSprings(Flag& flag, double gravity, const double* values)
{
    auto solver = std::make_unique<SpringSystem>(gravity, static_cast<int>(values[SpringRate]));
    flag.attachWithSprings(*solver, values[Stiffness], springDamping);
    solver->prepare();
    return solver;
}

// The flag does the work because only its grid tells a diagonal from a cell edge: it compares the
// rows and columns of a spring's two ends. It finds them by pointer offset, so this must be the
// flag the solver was built on.
void setSprings(ParticleSystem& solver, const Flag& flag, int row, double value)
{
    if (row == Stiffness) {
        flag.setSpringStiffness(solver, value);
    }
}

// Sums k/2 times the squared change of length, so a squeezed spring counts like a stretched one.
// At 500 N/m, a spring 0.01 m off its rest length holds 0.5 * 500 * 0.0001 = 0.025 J. Diagonals
// need no special case, as their stiffness already carries the 1.2. It reads only the springs, so
// it serves the VBD flag too.
double springEnergy(const ParticleSystem& solver)
{
    double e = 0.0;
    for (const Spring& s : solver.springs) {
        const double extension = s.a->position.distanceTo(s.b->position) - s.restLength;
        e += 0.5 * s.stiffness * extension * extension;
    }
    return e;
}

// XPBD: the same links as distance constraints of a compliance, with
// substeps.
enum XpbdRow { XpbdSwitch, Compliance, Substeps, Iterations, Order, XpbdRate };

// A choice arrives as the index of its option in the "order" row: 0 is "list", 1 is "colours".
// xpbdWork() makes the same test against 0, and the two must agree or the cost is counted for the
// wrong order.
XpbdSystem::Order xpbdOrder(double value) { return value == 0.0 ? XpbdSystem::Order::List : XpbdSystem::Order::Colours; }

// All the solver's settings are written before the links are attached and prepare() runs. The
// compliance is one value for the whole cloth, diagonals included, unlike the springs' stiffness.
std::unique_ptr<ParticleSystem> buildXpbd(Flag& flag, double gravity, const double* values)
{
    auto solver = std::make_unique<XpbdSystem>(gravity, static_cast<int>(values[XpbdRate]));
    solver->compliance = values[Compliance];
    solver->substeps = static_cast<int>(values[Substeps]);
    solver->iterations = static_cast<int>(values[Iterations]);
    solver->order = xpbdOrder(values[Order]);
    flag.attachWithLinks(*solver);
    solver->prepare();
    return solver;
}

// The substeps go through setSubsteps() because the solver is already prepared; buildXpbd() can
// still write the field directly. The switch and the rate match no branch, since both shape the
// scene and need a new build.
void setXpbd(ParticleSystem& solver, const Flag&, int row, double value)
{
    XpbdSystem& xpbd = static_cast<XpbdSystem&>(solver);
    if (row == Compliance) {
        xpbd.compliance = value;
    } else if (row == Substeps) {
        xpbd.setSubsteps(static_cast<int>(value));
    } else if (row == Iterations) {
        xpbd.iterations = static_cast<int>(value);
    } else if (row == Order) {
        xpbd.order = xpbdOrder(value);
    }
}

// This cloth is attached with links and has no springs, so springEnergy() would return 0 for it;
// the solver has to sum its own links.
double xpbdEnergy(const ParticleSystem& solver) { return static_cast<const XpbdSystem&>(solver).elasticEnergy(); }

// Substeps come first, then iterations: the defaults give " (5 x 11)". The leading space lets
// clothStepLabel() append the text as it is.
std::string xpbdDetail(const double* values)
{
    char text[48];
    std::snprintf(text, sizeof text, " (%d x %d)", static_cast<int>(values[Substeps]),
                  static_cast<int>(values[Iterations]));
    return text;
}

// Relative costs per edge, in solves (one Verlet link relaxed once),
// measured (docs/performance.md): a Verlet step's prediction, forces and
// hand-over; a spring step; an XPBD substep's own work and each of its
// iterations, in list order (link after link, in the plain scalar code)
// or colour by colour (in vector lanes); a VBD step's own work and each of
// its iterations (a particle's Newton step for each end of the edge).
constexpr long long verletStepWork = 5;
constexpr long long springStepWork = 6;
constexpr long long xpbdSubstepWork = 3;
constexpr long long xpbdListIterationWork = 5;
constexpr long long xpbdColourIterationWork = 2;
constexpr long long vbdStepWork = 6;
constexpr long long vbdIterationWork = 5;

// Solver steps in one clock step, the factor that turns a cost per step into a cost per clock
// step. It must divide as clothStepsPerClockStep() does, or the work and the step labels would
// disagree.
long long steps(const double* values, int rateRow)
{
    return static_cast<long long>(values[rateRow]) / flagClockStepsPerSimulatedSecond;
}

// At the defaults this is 1 step * (55 passes + 5) = 60 solves per edge.
long long verletWork(const double* values)
{
    return steps(values, VerletRate) * (static_cast<long long>(values[Passes]) + verletStepWork);
}

// At the default rate this is 10 steps * 6 = 60 solves per edge, the same as the Verlet flag's
// default. Stiffness changes no cost, so it is not among this cloth's work rows.
long long springWork(const double* values) { return steps(values, SpringRate) * springStepWork; }

// Each substep pays its own fixed work plus its iterations. The defaults in colour order cost 1 *
// 5 * (2 * 11 + 3) = 125 solves per edge; in list order the same settings cost 5 * (5 * 11 + 3) =
// 290. The switch is not read, so the result is the cost of the cloth as if it were on.
long long xpbdWork(const double* values)
{
    const long long iteration = values[Order] == 0.0 ? xpbdListIterationWork : xpbdColourIterationWork;
    return steps(values, XpbdRate) * static_cast<long long>(values[Substeps]) *
           (iteration * static_cast<long long>(values[Iterations]) + xpbdSubstepWork);
}

// VBD: the spring flag's material (its springs at the default stiffness,
// diagonals 1.2 times stiffer, and their damping) in an implicit Euler
// step, solved by vertex block descent.
enum VbdRow { VbdSwitch, VbdIterations, VbdRate };

// Takes no stiffness from the settings, as the VBD rows have none. Attaching through the same call
// as the spring flag gives both the same edges in the same order.
std::unique_ptr<ParticleSystem> buildVbd(Flag& flag, double gravity, const double* values)
{
    auto solver = std::make_unique<VbdSystem>(gravity, static_cast<int>(values[VbdRate]));
    solver->iterations = static_cast<int>(values[VbdIterations]);
    flag.attachWithSprings(*solver, springStiffness, springDamping);
    solver->prepare();
    return solver;
}

void setVbd(ParticleSystem& solver, const Flag&, int row, double value)
{
    if (row == VbdIterations) {
        static_cast<VbdSystem&>(solver).iterations = static_cast<int>(value);
    }
}

std::string vbdDetail(const double* values)
{
    char text[48];
    std::snprintf(text, sizeof text, " (%d iterations)", static_cast<int>(values[VbdIterations]));
    return text;
}

// At the defaults this is 1 step * (5 * 20 + 6) = 106 solves per edge.
long long vbdWork(const double* values)
{
    return steps(values, VbdRate) * (vbdIterationWork * static_cast<long long>(values[VbdIterations]) + vbdStepWork);
}

// The settings of each entry must be listed in the order of its enum, because values[Passes] and
// the like index by position. A row inserted in the middle needs its enum name at the same place.
// An optional cloth's switch has to stay first, with a default of 0.
std::vector<ClothMethod> makeMethods()
{
    std::vector<ClothMethod> methods;
    methods.push_back(ClothMethod{
        "links", "verlet", "Verlet flag", "rigid links moved by position Verlet with relaxation passes", "#1f5fbf", "Verlet", 0.0, false, VerletRate,
        {
            rateRow("verlet-rate", "Verlet steps per second", "links", 100,
                    {"100", "200", "300", "500", "1000", "2000", "5000", "10000", "20000"}),
            SettingInfo{"passes", "Verlet relaxation passes", "", Kind::Number, 1.0, 200.0, 1.0, {}, 1.0, 55.0, false,
                        true, "links", "relaxation passes per Verlet step: more hold the links closer to their length"},
        },
        buildVerlet, setVerlet, nullptr, nullptr, verletWork, {VerletRate, Passes},
        "rigid links: the stretch stays near 0 with enough relaxation passes and grows as the passes or the steps "
        "per second fall; the links hold no elastic energy"});
    methods.push_back(ClothMethod{
        "springs", "springs", "spring flag", "damped springs moved by the explicit mass-spring solver", "#d9480f", "spring", 2.0, false, SpringRate,
        {
            rateRow("spring-rate", "Spring steps per second", "springs", 1000,
                    {"100", "200", "300", "500", "1000", "2000", "5000", "10000", "20000"}),
            SettingInfo{"stiffness", "Spring stiffness", "N/m", Kind::Number, 50.0, 20000.0, 0.0,
                        {"50", "100", "200", "300", "500", "750", "1000", "1500", "2000", "3000", "5000", "10000",
                         "20000"},
                        0.0, 500.0, false, true, "springs",
                        "the springs' base stiffness; the cell diagonals' are 1.2 times it"},
        },
        buildSprings, setSprings, springEnergy, nullptr, springWork, {SpringRate},
        "springs: stiffer springs stretch less, but an explicit step holds only a stiffness small enough for its "
        "step rate; raise the stiffness or lower the spring steps per second until the flag flies apart"});
    // The compliance row's default of 0.002 m/N is the inverse of the spring flag's default 500
    // N/m, so the two cloths start out comparable along the cell edges.
    methods.push_back(ClothMethod{
        "xpbd", "xpbd", "XPBD flag", "distance constraints of a compliance, moved by XPBD with substeps", "#2b8a3e", "XPBD", 4.0, true, XpbdRate,
        {
            SettingInfo{"xpbd", "third flag: XPBD", "", Kind::Switch, 0.0, 1.0, 1.0, {}, 1.0, 0.0, true, true, "xpbd",
                        "adds the third flag, on the XPBD solver, at x = 4; its particles are numbered on after the others'"},
            SettingInfo{"compliance", "XPBD compliance", "m/N", Kind::Number, 0.0, 1.0, 0.0,
                        {"0", "1e-7", "1e-6", "1e-5", "0.0001", "0.0002", "0.0005", "0.001", "0.002", "0.005", "0.01",
                         "0.02", "0.05", "0.1"},
                        0.0, 0.002, false, true, "xpbd",
                        "the links' compliance α, the inverse of a stiffness: 0 is rigid, 0.002 = 1/500 the spring flag's"},
            SettingInfo{"substeps", "XPBD substeps", "", Kind::Number, 1.0, 100.0, 1.0, {}, 1.0, 5.0, false, true,
                        "xpbd", "substeps per XPBD step, each with its own prediction and constraint solve"},
            SettingInfo{"iterations", "XPBD iterations", "", Kind::Number, 1.0, 200.0, 1.0, {}, 1.0, 11.0, false, true,
                        "xpbd", "Gauss–Seidel passes over the constraints per substep"},
            // Runs saved before the order was a setting swept the list.
            SettingInfo{"order", "XPBD order", "", Kind::Choice, 0.0, 1.0, 1.0, {"list", "colours"}, 1.0, 1.0, false,
                        true, "xpbd",
                        "the links' order in a pass: the list's, or colour by colour (links of a colour share no "
                        "particle), in vector lanes",
                        "list"},
            rateRow("xpbd-rate", "XPBD steps per second", "xpbd", 100, {"100", "200", "300", "500", "1000", "2000", "4000"}),
        },
        buildXpbd, setXpbd, xpbdEnergy, xpbdDetail, xpbdWork, {XpbdSwitch, XpbdRate, Substeps, Iterations, Order},
        "compliant constraints: the compliance sets how far they give (0: rigid); with few substeps or iterations "
        "the cloth is softer than its compliance, and substeps stiffen it more than iterations do"});
    methods.push_back(ClothMethod{
        "vbd", "vbd", "VBD flag", "the spring flag's damped springs in an implicit Euler step, solved by vertex block descent",
        "#ae3ec9", "VBD", 6.0, true, VbdRate,
        {
            SettingInfo{"vbd", "fourth flag: VBD", "", Kind::Switch, 0.0, 1.0, 1.0, {}, 1.0, 0.0, true, true, "vbd",
                        "adds the fourth flag, the spring flag's material on the vertex block descent solver, at x = 6"},
            SettingInfo{"vbd-iterations", "VBD iterations", "", Kind::Number, 1.0, 200.0, 1.0, {}, 1.0, 20.0, false, true,
                        "vbd", "passes over the particles per step, a Newton step on each particle's own forces"},
            rateRow("vbd-rate", "VBD steps per second", "vbd", 100, {"100", "200", "300", "500", "1000"}),
        },
        buildVbd, setVbd, springEnergy, vbdDetail, vbdWork, {VbdSwitch, VbdRate, VbdIterations},
        "the spring flag's springs, implicit: it stays bounded at stiffnesses and step rates where the spring flag "
        "flies apart, and with few iterations it moves softer and more damped than the spring flag"});
    return methods;
}

}  // namespace

// The static is built once, on the first call, and never changed after that, so references and
// pointers into the list stay valid while the program runs.
const std::vector<ClothMethod>& flagClothMethods()
{
    static const std::vector<ClothMethod> methods = makeMethods();
    return methods;
}

// Compares the text of `method`, not of `name`: "verlet" finds the entry whose name is "links",
// while "links" finds nothing. The argument must not be null.
const ClothMethod* findClothMethod(const char* method)
{
    for (const ClothMethod& m : flagClothMethods()) {
        if (std::string(m.method) == method) {
            return &m;
        }
    }
    return nullptr;
}

// The index found is also the place of that setting in the values array. Callers must rule out -1
// before they use it as an index.
int clothSettingRow(const ClothMethod& method, const char* name)
{
    for (std::size_t k = 0; k < method.settings.size(); ++k) {
        if (std::string(method.settings[k].name) == name) {
            return static_cast<int>(k);
        }
    }
    return -1;
}

int clothStepsPerClockStep(const ClothMethod& method, const double* values)
{
    return static_cast<int>(values[method.rateRow]) / flagClockStepsPerSimulatedSecond;
}

// The edges are C(R + 1) across, R(C + 1) down and 2CR diagonals. A cloth of 10 x 5 cells has 60 +
// 55 + 100 = 215 of them, and at 60 solves per edge a clock step costs 12900. The counts are
// widened first so that the products are not formed in int.
long long clothClockStepWork(const ClothMethod& method, const double* values, int cellColumns, int cellRows)
{
    const long long c = cellColumns;
    const long long r = cellRows;
    return (4 * c * r + c + r) * method.workPerEdge(values);
}

// The plural follows the step count alone; the detail, where a method has one, comes after it.
std::string clothStepLabel(const ClothMethod& method, const double* values)
{
    const int steps = clothStepsPerClockStep(method, values);
    std::string label = std::to_string(steps) + ' ' + method.stepName + (steps == 1 ? " step" : " steps");
    if (method.stepDetail) {
        label += method.stepDetail(values);
    }
    return label;
}
