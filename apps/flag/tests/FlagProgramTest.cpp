// The flag program as the front ends drive it: settings by name and value
// text, inputs at a step, rebuilds, and saved state that gives the same
// bits as the run it came from.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ExpectVector.h"
#include "Flag.h"
#include "FlagExperiments.h"
#include "FlagProgram.h"
#include "ProgramState.h"
#include "SpringSystem.h"
#include "VerletSystem.h"
#include "XpbdSystem.h"

namespace {

// Parses only; nothing changes in the program until the input goes to apply or applySettings. A
// refused text fails the test but does not stop it, and the zeroed input is returned.
ProgramInput setting(const Program& program, const char* name, const char* text)
{
    ProgramInput input{};
    EXPECT_TRUE(program.parseSetting(name, text, input)) << name << "=" << text;
    return input;
}

void steps(Program& program, int n)
{
    for (int k = 0; k < n; ++k) {
        program.clockStep();
    }
}

// The parts of the flag program with its third flag on.
enum Part { Links = 0, Springs = 1, Xpbd = 2 };

// The casts are unchecked: they hold because the cloths stand in the order of Part. xpbdOf also
// needs the third flag to be on, or there is no cloth at its index. The spring flag needs no cast,
// since its springs are reached through ParticleSystem.
const VerletSystem& verletOf(const FlagScene& s) { return static_cast<const VerletSystem&>(*s.cloths[Links].solver); }
const ParticleSystem& springsOf(const FlagScene& s) { return *s.cloths[Springs].solver; }
const XpbdSystem& xpbdOf(const FlagScene& s) { return static_cast<const XpbdSystem&>(*s.cloths[Xpbd].solver); }

// The bits of one part's particles.
std::vector<std::uint64_t> partBits(const Program& program, int part)
{
    // Comparing bits leaves no tolerance: two runs agree only if they did the same arithmetic in
    // the same order, or happened to round alike.
    std::vector<std::uint64_t> bits;
    appendParticleBits(program.partSystem(part), bits);
    return bits;
}

// Switches the third flag on at the current step.
void addThirdFlag(FlagProgram& program)
{
    // The switch rebuilds the scene, so the program is at step 0 afterwards. A failed ASSERT
    // returns from this helper only; the calling test goes on.
    ASSERT_TRUE(program.apply(program.stepCount(), setting(program, "xpbd", "1")));
}

// parseSetting is where text from outside is checked: the name, the form of the number, the range,
// and whole numbers where a setting needs them. The cases sit on both sides of these limits.
TEST(FlagProgram, SettingValuesFromText)
{
    const FlagProgram program;
    // For a refused text the value is not looked at; the 0.0 only fills the column.
    struct Case {
        const char* name;
        const char* text;
        bool accepted;
        double value;
    };
    // A choice such as order has the position of its word as value: list is 0, colours is 1. Cells
    // pack two numbers into one value, columns times 1000 plus rows: 40x24 gives 40 * 1000 + 24 =
    // 40024. That packed number is itself refused as text. A rate must be a multiple of 100, so
    // 250, which would be 2.5 steps per clock step, is refused.
    const Case cases[] = {
        {"wind", "0.05", true, 0.05},
        {"wind", "0", true, 0.0},
        {"wind", "3", true, 3.0},
        {"wind", "3.01", false, 0.0},
        {"wind", "-0.5", false, 0.0},
        {"passes", "55", true, 55.0},
        {"passes", "1", true, 1.0},
        {"passes", "0", false, 0.0},
        {"passes", "2.5", false, 0.0},
        {"passes", "201", false, 0.0},
        {"stiffness", "500", true, 500.0},
        {"stiffness", "1e3", true, 1000.0},
        {"stiffness", "49", false, 0.0},
        // Only plain decimal text: what a slider gives.
        {"stiffness", "", false, 0.0},
        {"stiffness", " 500", false, 0.0},
        {"stiffness", "500N", false, 0.0},
        {"stiffness", "0x1f4", false, 0.0},
        {"stiffness", "inf", false, 0.0},
        {"stiffness", "nan", false, 0.0},
        {"gravity", "9.81", false, 0.0},
        {"xpbd", "1", true, 1.0},
        {"xpbd", "0", true, 0.0},
        {"xpbd", "0.5", false, 0.0},
        {"xpbd", "2", false, 0.0},
        {"compliance", "0", true, 0.0},
        {"compliance", "1e-6", true, 1e-6},
        {"compliance", "0.002", true, 0.002},
        {"compliance", "-1e-6", false, 0.0},
        {"compliance", "1.5", false, 0.0},
        {"substeps", "55", true, 55.0},
        {"substeps", "0", false, 0.0},
        {"substeps", "1.5", false, 0.0},
        {"iterations", "200", true, 200.0},
        {"iterations", "201", false, 0.0},
        {"order", "list", true, 0.0},
        {"order", "colours", true, 1.0},
        {"order", "colors", false, 0.0},
        {"order", "1", false, 0.0},
        {"order", "List", false, 0.0},
        // A rate is a whole number of steps per 0.01 s clock step.
        {"verlet-rate", "300", true, 300.0},
        {"spring-rate", "1000", true, 1000.0},
        {"xpbd-rate", "100", true, 100.0},
        {"verlet-rate", "50", false, 0.0},
        {"spring-rate", "250", false, 0.0},
        {"xpbd-rate", "100.5", false, 0.0},
        {"xpbd-rate", "20100", false, 0.0},
        {"cells", "40x24", true, 40024.0},
        {"cells", "1x1", true, 1001.0},
        {"cells", "200x200", true, 200200.0},
        {"cells", "201x5", false, 0.0},
        {"cells", "0x5", false, 0.0},
        {"cells", "40x", false, 0.0},
        {"cells", "x24", false, 0.0},
        {"cells", "40*24", false, 0.0},
        {"cells", "40x24x2", false, 0.0},
        {"cells", "40024", false, 0.0},
        {"cells", "0040x24", false, 0.0},
    };
    for (const Case& c : cases) {
        // Filled with a kind and an id that no setting has, so that the checks below can tell a
        // written input from an untouched one.
        ProgramInput input{ProgramInput::Kind::Key, -7, -7.0};
        EXPECT_EQ(program.parseSetting(c.name, c.text, input), c.accepted) << c.name << "=" << c.text;
        if (c.accepted) {
            EXPECT_EQ(input.kind, ProgramInput::Kind::Setting);
            EXPECT_EQ(input.id, program.findSetting(c.name));
            EXPECT_EQ(input.value, c.value) << c.name << "=" << c.text;
        } else {
            EXPECT_EQ(input.id, -7) << "a refused value leaves the input alone";
        }
    }
    EXPECT_EQ(program.keyName(0), nullptr) << "the flag program has no keys";
    EXPECT_EQ(program.findKey("up"), -1);
}

// A setting has to arrive in two places: in the running solver at once, and in the stored values
// from which a rebuild makes new solvers. The same check before and after the rebuild covers both.
TEST(FlagProgram, SettingsReachTheSolversAndOutliveARebuild)
{
    FlagProgram program;
    steps(program, 3);
    // All three inputs go in at step 3. That works only because none of these settings rebuilds
    // the scene; one that did would set the step back to 0 and the next apply would be refused.
    ASSERT_TRUE(program.apply(3, setting(program, "wind", "0.5")));
    ASSERT_TRUE(program.apply(3, setting(program, "passes", "20")));
    ASSERT_TRUE(program.apply(3, setting(program, "stiffness", "800")));

    auto check = [](const FlagProgram& p) {
        const FlagScene& s = p.scene();
        // The wind setting is a factor on the program's own wind vector, 1 by default, so 0.5
        // halves each component for both solvers.
        const Vector3 wind = flagProgramSettings.wind * 0.5;
        expectVector(verletOf(s).wind, wind.x, wind.y, wind.z);
        expectVector(springsOf(s).wind, wind.x, wind.y, wind.z);
        EXPECT_EQ(verletOf(s).relaxationPasses, 20);
        for (const Spring& spring : springsOf(s).springs) {
            // The stiffness setting is that of the edges along the grid. The diagonals follow it
            // by a fixed factor, so a change has to rescale both kinds.
            EXPECT_TRUE(spring.stiffness == 800.0 || spring.stiffness == Flag::diagonalStiffnessFactor * 800.0);
        }
        EXPECT_EQ(p.settingValue(p.findSetting("wind")), 0.5);
        EXPECT_EQ(p.settingValue(p.findSetting("passes")), 20.0);
        EXPECT_EQ(p.settingValue(p.findSetting("stiffness")), 800.0);
    };
    check(program);
    program.rebuild();
    EXPECT_EQ(program.stepCount(), 0);
    check(program);
    // A rebuild gives the start-up state with those settings: a scene built
    // with them, its solvers never stepped.
    FlagSettings changed = flagProgramSettings;
    changed.wind = flagProgramSettings.wind * 0.5;
    std::vector<ClothSetup> setups = defaultCloths();
    // values is indexed by the row of the setting within its own method, not by the program's
    // setting id, so the row is looked up by name.
    setups[Links].values[static_cast<std::size_t>(clothSettingRow(*setups[Links].method, "passes"))] = 20;
    setups[Springs].values[static_cast<std::size_t>(clothSettingRow(*setups[Springs].method, "stiffness"))] = 800;
    const FlagScene fresh(changed, setups);
    // Only the two default flags are compared, as the third is off here. Equal bits also show that
    // the rebuild keeps nothing of the three steps taken before it.
    for (int part = Links; part <= Springs; ++part) {
        std::vector<std::uint64_t> expected;
        appendParticleBits(*fresh.cloths[static_cast<std::size_t>(part)].solver, expected);
        EXPECT_EQ(partBits(program, part), expected);
    }
}

// An input carries no step of its own; the caller names the step it is meant for, and apply takes
// it only if the program stands there. A replay that has slipped by one step is thus refused, not
// applied in the wrong place.
TEST(FlagProgram, InputsApplyOnlyAtTheCurrentStep)
{
    FlagProgram program;
    steps(program, 2);
    const ProgramInput wind = setting(program, "wind", "2");
    EXPECT_FALSE(program.apply(1, wind));
    EXPECT_FALSE(program.apply(3, wind));
    const int windId = program.findSetting("wind");
    EXPECT_EQ(program.settingValue(windId), 1.0);
    // These inputs are built by hand and so skip parseSetting. apply has to check them itself: an
    // id one past the last setting, a wind of 4 above its maximum of 3, and a key in a program
    // without keys.
    EXPECT_FALSE(program.apply(2, ProgramInput{ProgramInput::Kind::Setting, program.settingCount(), 1.0}));
    EXPECT_FALSE(program.apply(2, ProgramInput{ProgramInput::Kind::Setting, windId, 4.0}));
    EXPECT_FALSE(program.apply(2, ProgramInput{ProgramInput::Kind::Key, 0, 0.0}));
    EXPECT_EQ(program.settingValue(windId), 1.0);
    EXPECT_TRUE(program.apply(2, wind));
    EXPECT_EQ(program.settingValue(windId), 2.0);
}

// clockStep with a part steps that flag alone, and still counts as a clock step of the program.
// Equal positions after 20 steps show that the flags do not act on each other.
TEST(FlagProgram, PartsStepAloneAsTheWholeStepsThem)
{
    FlagProgram whole;
    FlagProgram links;
    FlagProgram springs;
    steps(whole, 20);
    for (int k = 0; k < 20; ++k) {
        links.clockStep(Links);
        springs.clockStep(Springs);
    }
    EXPECT_EQ(links.stepCount(), 20);
    EXPECT_EQ(std::string(whole.partName(Links)), "links");
    EXPECT_EQ(std::string(whole.partName(Springs)), "springs");
    // The traced systems come in the order of the parts, links first; the loop below relies on
    // that.
    const std::vector<const ParticleSystem*> all = whole.tracedSystems();
    ASSERT_EQ(all.size(), 2u);
    for (std::size_t k = 0; k < all[0]->particles.size(); ++k) {
        const Vector3& a = links.partSystem(Links).particles[k]->position;
        const Vector3& b = springs.partSystem(Springs).particles[k]->position;
        expectVector(all[0]->particles[k]->position, a.x, a.y, a.z);
        expectVector(all[1]->particles[k]->position, b.x, b.y, b.z);
    }
    EXPECT_EQ(whole.cameraTarget()[0], 0.0f);
    EXPECT_EQ(whole.cameraTarget()[2], 0.0f);
}

TEST(FlagProgram, TheThirdFlagComesAndGoesWithARebuildAndLeavesTheOthersAlone)
{
    const FlagProgram plain;
    EXPECT_EQ(plain.partCount(), 2) << "off by default";
    EXPECT_EQ(plain.scene().cloths.size(), 2u);

    FlagProgram program;
    // Some steps first, so that the step count of 0 after the switch shows a restart and not a
    // program that never ran.
    steps(program, 7);
    ASSERT_TRUE(program.apply(7, setting(program, "xpbd", "1")));
    EXPECT_EQ(program.stepCount(), 0) << "the switch starts again at step 0";
    ASSERT_EQ(program.partCount(), 3);
    EXPECT_EQ(std::string(program.partName(Xpbd)), "xpbd");
    const XpbdSystem& xpbd = xpbdOf(program.scene());
    // 20 x 12 cells have 21 x 13 = 273 particles. The links are 13 * 20 = 260 across, 12 * 21 =
    // 252 down and two diagonals in each of the 240 cells, 480, together 992.
    EXPECT_EQ(xpbd.particles.size(), 273u);
    EXPECT_EQ(xpbd.links.size(), 992u);
    // 5 substeps of 11 iterations give 55 sweeps over the links per clock step, as many as the
    // default 55 passes of the Verlet flag.
    EXPECT_EQ(xpbd.substeps, 5);
    EXPECT_EQ(xpbd.iterations, 11);
    EXPECT_EQ(xpbd.compliance, 0.002);
    expectVector(program.scene().cloths[Xpbd].flag->at(0, 0).position, 4.0, 0.0, 2.5);
    const Vector3 wind = verletOf(program.scene()).wind;
    expectVector(xpbd.wind, wind.x, wind.y, wind.z);

    // Flags A and B move as without it; the whole steps the third flag as
    // the part alone does.
    FlagProgram alone;
    addThirdFlag(alone);
    FlagProgram reference;
    steps(program, 30);
    steps(reference, 30);
    // Only the third flag is stepped here; the other two stay in their start-up state, which must
    // make no difference to it.
    for (int k = 0; k < 30; ++k) {
        alone.clockStep(Xpbd);
    }
    EXPECT_EQ(partBits(program, Links), partBits(reference, Links));
    EXPECT_EQ(partBits(program, Springs), partBits(reference, Springs));
    EXPECT_EQ(partBits(program, Xpbd), partBits(alone, Xpbd));

    // Off again: the program's scene and bits from step 0.
    ASSERT_TRUE(program.apply(30, setting(program, "xpbd", "0")));
    EXPECT_EQ(program.partCount(), 2);
    steps(program, 30);
    // reference has stood at step 30 since the comparison above, so the program, back at 0 after
    // the switch, needs 30 steps to reach the same point.
    EXPECT_EQ(programBits(program), programBits(reference));
}

// Unlike the switch of the third flag, these settings go into the solver that is already running:
// the step count stays at 4 and the cloth keeps its motion.
TEST(FlagProgram, XpbdSettingsReachTheSolverWhileRunningAndOutliveARebuild)
{
    FlagProgram program;
    addThirdFlag(program);
    steps(program, 4);
    ASSERT_TRUE(program.apply(4, setting(program, "compliance", "1e-5")));
    ASSERT_TRUE(program.apply(4, setting(program, "substeps", "11")));
    ASSERT_TRUE(program.apply(4, setting(program, "iterations", "5")));
    ASSERT_TRUE(program.apply(4, setting(program, "order", "list")));
    EXPECT_EQ(program.stepCount(), 4) << "these do not shape the scene";
    auto check = [](const FlagProgram& p) {
        const XpbdSystem& x = xpbdOf(p.scene());
        EXPECT_EQ(x.compliance, 1e-5);
        EXPECT_EQ(x.substeps, 11);
        EXPECT_EQ(x.iterations, 5);
        EXPECT_EQ(x.order, XpbdSystem::Order::List);
        EXPECT_EQ(p.settingValue(p.findSetting("compliance")), 1e-5);
        EXPECT_EQ(p.settingValue(p.findSetting("substeps")), 11.0);
        EXPECT_EQ(p.settingValue(p.findSetting("iterations")), 5.0);
        EXPECT_EQ(p.settingValue(p.findSetting("order")), 0.0);
    };
    check(program);
    program.rebuild();
    check(program);
    // Also when the third flag is switched off and on again.
    ASSERT_TRUE(program.apply(0, setting(program, "xpbd", "0")));
    ASSERT_TRUE(program.apply(0, setting(program, "xpbd", "1")));
    check(program);
}

TEST(FlagProgram, TheXpbdFlagsLinksFallIntoEightColours)
{
    // The greedy colouring in list order: 8 colours, none of whose links
    // share a particle, swept by default.
    FlagProgram program;
    addThirdFlag(program);
    const XpbdSystem& x = xpbdOf(program.scene());
    EXPECT_EQ(x.order, XpbdSystem::Order::Colours);
    // An inner particle has 8 links, four along the grid and four diagonals, and no two of them
    // may share a colour, so fewer than 8 colours cannot do. The assert also guards the indexing
    // of sizes below.
    ASSERT_EQ(x.colourCount(), 8);
    std::vector<int> sizes(8, 0);
    for (std::size_t k = 0; k < x.links.size(); ++k) {
        sizes[static_cast<std::size_t>(x.colourOf(k))] += 1;
    }
    // The sizes add up to the 992 links. They depend on the order of the link list, so building
    // the links in another order may change them, and with them the bits of the colour sweep.
    EXPECT_EQ(sizes, (std::vector<int>{136, 136, 126, 116, 126, 120, 118, 114}));
}

// A rate changes how often a solver steps within one clock step and how long its step is. The
// clock step itself stays, so flags at different rates keep the same time.
TEST(FlagProgram, RatesAreSolverStepsPerClockStep)
{
    FlagProgram program;
    addThirdFlag(program);
    // Each rate shapes the scene and rebuilds it, so the step is 0 again for the next input.
    ASSERT_TRUE(program.apply(0, setting(program, "verlet-rate", "200")));
    ASSERT_TRUE(program.apply(0, setting(program, "spring-rate", "2000")));
    ASSERT_TRUE(program.apply(0, setting(program, "xpbd-rate", "300")));
    EXPECT_TRUE(program.settingShapesScene(program.findSetting("xpbd-rate")));
    EXPECT_FALSE(program.settingShapesScene(program.findSetting("compliance")));
    EXPECT_EQ(program.settingValue(program.findSetting("xpbd-rate")), 300.0);
    EXPECT_EQ(program.clockSettings().stepSeconds, 0.01) << "the clock step stays 0.01 s";

    // The same motion as the solvers stepped by hand at those rates.
    std::vector<ClothSetup> setups = program.clothSetups();
    const FlagScene scene(flagProgramSettings, setups);
    EXPECT_EQ(program.partSystem(Xpbd).timeStep, scene.cloths[Xpbd].solver->timeStep);
    // Compared exactly: the solver's step is one over the rate. Working it out as 0.01 / 3 need
    // not round to the same number.
    EXPECT_EQ(scene.cloths[Xpbd].solver->timeStep, 1.0 / 300);
    steps(program, 5);
    // The rate over the 100 clock steps of a second: 200 gives 2, 2000 gives 20 and 300 gives 3.
    const int perClockStep[] = {2, 20, 3};
    for (int k = 0; k < 5; ++k) {
        for (int part = 0; part < 3; ++part) {
            for (int j = 0; j < perClockStep[part]; ++j) {
                scene.cloths[static_cast<std::size_t>(part)].solver->step();
            }
        }
    }
    for (int part = 0; part < 3; ++part) {
        std::vector<std::uint64_t> expected;
        appendParticleBits(*scene.cloths[static_cast<std::size_t>(part)].solver, expected);
        EXPECT_EQ(partBits(program, part), expected) << program.partName(part);
    }
}

// Finer or coarser cells must change only the resolution. The sizes are measured between corner
// particles and the masses summed, so both the spacing and the mass of a particle have to follow
// the cell counts.
TEST(FlagProgram, CellsKeepTheClothsSizeAndTotalMass)
{
    auto extentAndMass = [](const Flag& f, double& across, double& down, double& mass) {
        across = f.at(0, f.columns - 1).position.x - f.at(0, 0).position.x;
        down = f.at(0, 0).position.z - f.at(f.rows - 1, 0).position.z;
        mass = 0.0;
        for (const Particle& p : f.particles) {
            mass += p.mass;
        }
    };
    const FlagProgram plain;
    double across0 = 0.0, down0 = 0.0, mass0 = 0.0;
    extentAndMass(*plain.scene().cloths[Links].flag, across0, down0, mass0);

    FlagProgram program;
    addThirdFlag(program);
    // The program's own 20x12 comes last, after two other grids, so that the bit comparison below
    // starts from a cloth that was really rebuilt to that size.
    for (const char* cells : {"80x48", "10x6", "20x12"}) {
        // Moves the program off step 0, so that the step count checked after the input shows the
        // rebuild.
        steps(program, 2);
        ASSERT_TRUE(program.apply(program.stepCount(), setting(program, "cells", cells))) << cells;
        EXPECT_EQ(program.stepCount(), 0);
        const FlagScene& s = program.scene();
        ASSERT_EQ(s.cloths.size(), 3u);
        for (const Cloth& cloth : s.cloths) {
            const Flag* f = cloth.flag.get();
            double across = 0.0, down = 0.0, mass = 0.0;
            extentAndMass(*f, across, down, mass);
            EXPECT_NEAR(across, across0, 1e-12) << cells;
            EXPECT_NEAR(down, down0, 1e-12) << cells;
            EXPECT_NEAR(mass, mass0, 1e-12) << cells;
        }
    }
    // The program's own cells: its own cloth, bit for bit.
    steps(program, 10);
    FlagProgram reference;
    addThirdFlag(reference);
    steps(reference, 10);
    EXPECT_EQ(programBits(program), programBits(reference));
    EXPECT_EQ(program.scene().cloths[Links].flag->particles.size(), 273u);
}

// The state is taken at step 50, ten steps after the settings changed. From there the run and the
// replay both go 60 steps on and must meet at step 110 with equal bits.
TEST(FlagProgram, SavedStateGivesTheSameBitsAsTheRunItCameFrom)
{
    FlagProgram run;
    steps(run, 40);
    ASSERT_TRUE(run.apply(40, setting(run, "stiffness", "1200")));
    ASSERT_TRUE(run.apply(40, setting(run, "wind", "1.7")));
    steps(run, 10);
    std::vector<unsigned char> saved(run.stateSize());
    run.saveState(saved.data());
    steps(run, 60);

    // Restored into a program built with the start-up settings, which the
    // saved state then overrides.
    FlagProgram replay;
    // The replay is moved to a step and a state of its own first, so that anything the restore
    // failed to overwrite would show in the comparison.
    steps(replay, 5);
    replay.restoreState(saved.data());
    EXPECT_EQ(replay.stepCount(), 50);
    EXPECT_EQ(replay.settingValue(replay.findSetting("stiffness")), 1200.0);
    steps(replay, 60);
    EXPECT_EQ(programBits(replay), programBits(run));

    // Saving again gives the same bytes: nothing outside the state matters.
    std::vector<unsigned char> again(run.stateSize());
    std::vector<unsigned char> fromReplay(replay.stateSize());
    run.saveState(again.data());
    replay.saveState(fromReplay.data());
    EXPECT_EQ(again, fromReplay);
}

TEST(FlagProgram, SavedStateHoldsTheThirdFlag)
{
    FlagProgram run;
    addThirdFlag(run);
    steps(run, 30);
    ASSERT_TRUE(run.apply(30, setting(run, "compliance", "1e-4")));
    ASSERT_TRUE(run.apply(30, setting(run, "iterations", "20")));
    steps(run, 10);
    std::vector<unsigned char> saved(run.stateSize());
    run.saveState(saved.data());
    // The third flag adds only its own motion. The values of its settings add nothing to the size,
    // so they are part of the state even while the flag is off.
    EXPECT_EQ(saved.size(), FlagProgram().stateSize() + sizeof(long long) + 2 * 273 * sizeof(Vector3))
        << "its clock step of divergence, positions and previous ones";
    steps(run, 40);

    FlagProgram replay;
    // The size of the state depends on the flags that are on, so the third flag is switched on
    // before restoring.
    addThirdFlag(replay);
    steps(replay, 3);
    replay.restoreState(saved.data());
    EXPECT_EQ(xpbdOf(replay.scene()).compliance, 1e-4);
    EXPECT_EQ(xpbdOf(replay.scene()).iterations, 20);
    steps(replay, 40);
    EXPECT_EQ(programBits(replay), programBits(run));
}

// More substeps mid-run keep the XPBD flag's motion: its kinetic energy
// goes on from one clock step to the next as it did before the change
// (reusing the old substep's displacement over the new one gave 100.9 J
// after 3.90 J).
TEST(FlagProgram, TheXpbdFlagKeepsItsEnergyAcrossASubstepChange)
{
    FlagProgram program;
    addThirdFlag(program);
    steps(program, 199);
    double before[Program::maxMetrics];
    program.measure(Xpbd, before);
    // The substep shrinks from 0.01 / 5 = 0.002 s to 0.01 / 25 = 0.0004 s. The solver keeps
    // previous positions, not velocities, so these have to be moved to a fifth of the old
    // displacement. Left as they were, they would mean 5 times the speed and 25 times the energy,
    // 97.5 J from 3.90 J.
    ASSERT_TRUE(program.apply(199, setting(program, "substeps", "25")));
    double kept[Program::maxMetrics];
    program.measure(Xpbd, kept);
    // Metric 3 is the kinetic energy. No step lies between the two measurements, so only the
    // rounding of the change may separate them.
    EXPECT_NEAR(kept[3], before[3], 1e-9 * before[3]) << "the kinetic energy as the velocities give it";
    steps(program, 1);
    double after[Program::maxMetrics];
    program.measure(Xpbd, after);
    // One clock step of real motion changes the energy a little, so a factor of two either way is
    // allowed; it is still far from the factor of 25.
    EXPECT_GT(after[3], 0.5 * before[3]);
    EXPECT_LT(after[3], 2.0 * before[3]);
}

// The spring flag at 100 steps per second flies apart (the experiments'
// stiffness limit): it stops at its last bounded state in the clock step it
// does, says which, and the other flag and the saved state go on unharmed.
TEST(FlagProgram, AFlagThatFliesApartStopsAtItsLastBoundedState)
{
    FlagProgram program;
    ASSERT_TRUE(program.apply(0, setting(program, "spring-rate", "100")));
    // Runs beside the program with default settings, to show what the links flag does when its
    // neighbour does not fly apart.
    FlagProgram reference;
    long long diverged = -1;
    std::vector<std::uint64_t> frozen;
    std::vector<unsigned char> saved;
    // Counting from 1 makes k the number of clock steps done after each call, the number
    // partDivergedAt reports.
    for (int k = 1; k <= 300; ++k) {
        program.clockStep();
        reference.clockStep();
        // Saved while the flag is still bounded; the assert after the loop makes sure that it flew
        // apart later than step 3.
        if (k == 3) {
            saved.resize(program.stateSize());
            program.saveState(saved.data());
        }
        // Taken once, at the first clock step that reports it. The loop goes on to 300, so that
        // later movement of the stopped flag would show against these bits.
        if (diverged < 0 && program.partDivergedAt(Springs) >= 0) {
            diverged = program.partDivergedAt(Springs);
            EXPECT_EQ(diverged, k) << "the clock step in which it flew apart";
            frozen = partBits(program, Springs);
        }
    }
    ASSERT_GT(diverged, 3);
    EXPECT_EQ(partBits(program, Springs), frozen) << "it stands still from then on";
    for (const Particle* p : program.partSystem(Springs).particles) {
        ASSERT_TRUE(std::isfinite(p->position.x) && std::isfinite(p->position.y) && std::isfinite(p->position.z));
    }
    EXPECT_TRUE(clothBounded(*program.scene().cloths[Springs].flag));
    EXPECT_EQ(program.partDivergedAt(Links), -1);
    EXPECT_EQ(partBits(program, Links), partBits(reference, Links)) << "the other flag goes on as it would";

    // Restored from before, the same clock step again.
    program.restoreState(saved.data());
    // The restore also takes back the mark that the flag has flown apart, otherwise it would stand
    // still from step 3 on.
    EXPECT_EQ(program.partDivergedAt(Springs), -1);
    while (program.stepCount() < 300) {
        program.clockStep();
    }
    EXPECT_EQ(program.partDivergedAt(Springs), diverged);
    EXPECT_EQ(partBits(program, Springs), frozen);
}

// The settings a run, a link or a command line may combine are held to a
// budget of solver work per clock step, counted, never timed.
TEST(FlagProgram, WorkIsCountedFromTheSettingsAndHeldToTheBudget)
{
    // The work of the settings in force, some of them at other values.
    auto workWith = [](std::initializer_list<std::pair<const char*, const char*>> changes) {
        FlagProgram program;
        // Starts from every setting's value in force and replaces the named ones. Nothing is
        // applied, so the work can also be asked for combinations that apply would refuse.
        double values[Program::maxSettings];
        for (int k = 0; k < program.settingCount(); ++k) {
            values[k] = program.settingValue(k);
        }
        for (const auto& [name, text] : changes) {
            values[program.findSetting(name)] = setting(program, name, text).value;
        }
        return program.clockStepWork(values);
    };
    // 992 edges; per edge 1 x (55 + 5) Verlet and 10 x 6 spring solves;
    // XPBD 5 substeps of 3 and 11 iterations of 2 each in colour order, of 5
    // in list order; VBD 1 step of 6 and 20 iterations of 5.
    EXPECT_EQ(workWith({}), 119040);
    // The third flag adds 992 * 5 * 25 = 124000 solves, which makes 243040 in all.
    EXPECT_EQ(workWith({{"xpbd", "1"}}), 119040 + 992 * 5 * (2 * 11 + 3));
    EXPECT_EQ(workWith({{"xpbd", "1"}, {"order", "list"}}), 119040 + 992 * 5 * (5 * 11 + 3));
    EXPECT_EQ(workWith({{"vbd", "1"}}), 119040 + 992 * (5 * 20 + 6));
    // C x R cells have 4CR + C + R edges, here 160400, each with the 60 + 60 solves of the two
    // default flags. That makes 19248000, the number in the message checked below.
    EXPECT_EQ(workWith({{"cells", "200x200"}}), (4 * 40000 + 400) * 120);

    // Taken: the defaults, and every page control at either end alone (the
    // third flag's with it on), up to simbench's own ranges.
    struct Case {
        std::vector<std::pair<const char*, const char*>> settings;
        bool fits;
    };
    // Some cases lie close to the limit. 170x170 has 115940 edges and asks for 13912800 solves,
    // just under 14000000. 50 substeps of 100 iterations cost 992 * 50 * 203 = 10068800 in colour
    // order, which fits, but 992 * 50 * 503 = 24948800 in list order, which does not.
    const std::vector<Case> cases = {
        {{}, true},
        {{{"passes", "200"}}, true},
        {{{"wind", "3"}, {"stiffness", "2000"}}, true},
        {{{"xpbd", "1"}, {"substeps", "100"}}, true},
        {{{"xpbd", "1"}, {"iterations", "200"}}, true},
        {{{"xpbd", "1"}, {"compliance", "0"}, {"substeps", "1"}, {"iterations", "1"}}, true},
        {{{"verlet-rate", "20000"}}, true},
        {{{"spring-rate", "20000"}}, true},
        {{{"xpbd", "1"}, {"xpbd-rate", "2000"}}, true},
        {{{"cells", "170x170"}}, true},
        {{{"xpbd", "1"}, {"cells", "80x48"}}, true},
        {{{"xpbd", "1"}, {"order", "list"}, {"substeps", "100"}}, true},
        {{{"xpbd", "1"}, {"order", "list"}, {"iterations", "200"}}, true},
        {{{"xpbd", "1"}, {"substeps", "50"}, {"iterations", "100"}}, true},
        {{{"vbd", "1"}, {"vbd-iterations", "200"}}, true},
        {{{"vbd", "1"}, {"vbd-rate", "2000"}}, true},
        {{{"vbd", "1"}, {"xpbd", "1"}, {"cells", "60x36"}}, true},
        // Refused: the products the budget is for.
        {{{"cells", "200x200"}}, false},
        {{{"xpbd", "1"}, {"order", "list"}, {"substeps", "50"}, {"iterations", "100"}}, false},
        {{{"xpbd", "1"}, {"substeps", "100"}, {"iterations", "100"}}, false},
        {{{"vbd", "1"}, {"vbd-rate", "20000"}}, false},
        {{{"verlet-rate", "20000"}, {"passes", "200"}}, false},
        {{{"xpbd", "1"}, {"xpbd-rate", "20000"}}, false},
        {{{"xpbd", "1"}, {"cells", "120x120"}}, false},
    };
    for (const Case& c : cases) {
        // A new program for each case, since a case that fits changes its settings.
        FlagProgram program;
        std::vector<ProgramInput> inputs;
        std::string label;
        for (const auto& [name, text] : c.settings) {
            inputs.push_back(setting(program, name, text));
            label += std::string(name) + "=" + text + " ";
        }
        std::string why;
        // The inputs are weighed together: the budget is held against the work of the whole
        // combination, not of each input in turn.
        EXPECT_EQ(program.applySettings(inputs, &why), c.fits) << label << why;
        if (!c.fits) {
            EXPECT_NE(why.find("more than the budget of 14000000"), std::string::npos) << why;
            EXPECT_EQ(program.settingValue(program.findSetting("cells")), FlagProgram::cellsValue(20, 12))
                << "a refused combination changes nothing";
        }
    }

    // The message names the settings that make the work, with their values.
    FlagProgram program;
    std::string why;
    // inputFits answers without applying. The message names no setting of the optional flags, as
    // they are off and make no work.
    EXPECT_FALSE(program.inputFits(setting(program, "cells", "200x200"), &why));
    EXPECT_EQ(why, "cells 200x200, verlet-rate 100, passes 55, spring-rate 1000 ask for 19248000 solves per "
                   "clock step, more than the budget of 14000000");
}

// Whatever a person does with one control, the others at their defaults,
// the work budget takes it: every stop of a logarithmic slider, either end
// of a linear one, a switch on; an optional part's controls with the part on.
TEST(FlagProgram, EveryPageControlAloneFitsTheBudgetAtEveryValueItOffers)
{
    const FlagProgram reference;
    for (int id = 0; id < reference.settingCount(); ++id) {
        const SettingInfo& info = reference.settingTable()[static_cast<std::size_t>(id)];
        // A setting without a control on the page may have a range whose end is over the budget,
        // such as cells 200x200, so it is left out.
        if (!info.control) {
            continue;
        }
        std::vector<std::string> texts;
        for (const char* stop : info.stops) {
            texts.push_back(stop);
        }
        if (texts.empty()) {
            // Without stops the two ends are tried. They are printed by settingText and parsed
            // again below, so this also checks that the program accepts the text it writes for its
            // own limits.
            char text[32];
            reference.settingText(id, info.minimum, text, sizeof text);
            texts.push_back(text);
            reference.settingText(id, info.maximum, text, sizeof text);
            texts.push_back(text);
        }
        for (const std::string& text : texts) {
            FlagProgram program;
            std::vector<ProgramInput> inputs;
            // The switch of the optional part the setting belongs to.
            for (int other = 0; other < program.settingCount(); ++other) {
                const SettingInfo& o = program.settingTable()[static_cast<std::size_t>(other)];
                // A setting with an empty part belongs to no optional flag and needs no switch.
                // The switch itself is left out by its id, so that its own values are tried and
                // not set on beforehand.
                if (other != id && o.kind == SettingInfo::Kind::Switch && std::string(o.part) == info.part &&
                    info.part[0] != '\0') {
                    inputs.push_back(setting(program, o.name, "1"));
                }
            }
            inputs.push_back(setting(program, info.name, text.c_str()));
            std::string why;
            EXPECT_TRUE(program.applySettings(inputs, &why)) << info.name << "=" << text << ": " << why;
        }
    }
}

TEST(FlagProgram, AnInputOverTheBudgetIsRefusedAndSettingsTogetherMayFitWhereOneAtATimeWouldNot)
{
    FlagProgram program;
    addThirdFlag(program);
    steps(program, 5);
    // 100 substeps with the default 11 iterations cost 992 * 100 * 25 = 2480000 solves and fit.
    // With 100 iterations they would cost 992 * 100 * 203 = 20137600, so the next input is
    // refused.
    ASSERT_TRUE(program.apply(5, setting(program, "substeps", "100")));
    const std::vector<std::uint64_t> before = programBits(program);
    // Within its range, but not with the substeps in force.
    const ProgramInput iterations = setting(program, "iterations", "100");
    EXPECT_FALSE(program.apply(5, iterations));
    EXPECT_EQ(program.settingValue(program.findSetting("iterations")), 11.0);
    // The refused input must not have touched the motion either, so all bits are compared and not
    // only the setting.
    EXPECT_EQ(programBits(program), before);
    ASSERT_TRUE(program.apply(5, setting(program, "substeps", "5")));
    // The same input as refused above, at the same step: with 5 substeps it costs 992 * 5 * 203 =
    // 1006880.
    EXPECT_TRUE(program.apply(5, iterations));

    // A fine cloth at a high rate with one pass: over the budget at the
    // default 55 passes, so only together.
    FlagProgram fine;
    // 100x60 cells have 24160 edges. At 20 Verlet steps per clock step and 55 passes each edge
    // costs 20 * 60 + 60 = 1260 solves, 30441600 in all. With one pass it is 20 * 6 + 60 = 180, or
    // 4348800.
    const std::vector<ProgramInput> together = {setting(fine, "cells", "100x60"), setting(fine, "verlet-rate", "2000"),
                                                setting(fine, "passes", "1")};
    EXPECT_TRUE(fine.inputFits(together[0]));
    ASSERT_TRUE(fine.apply(0, together[0]));
    EXPECT_FALSE(fine.inputFits(together[1]));
    // applySettings takes the cells again although they are already in force, and judges the rate
    // with the single pass given after it.
    EXPECT_TRUE(fine.applySettings(together));
    EXPECT_EQ(fine.scene().cloths[Links].stepsPerClockStep, 20);
    EXPECT_EQ(verletOf(fine.scene()).relaxationPasses, 1);
}

// The experiments build their cloths from setups of their own, not through applySettings, so their
// work is held against the budget here. Each run is counted for its one cloth.
TEST(FlagProgram, EveryExperimentsRunsFitTheBudget)
{
    for (int k = 0; FlagExperiment::name(k); ++k) {
        // The full experiments are covered as well. Their runs are listed on construction, so none
        // has to be stepped to know its work.
        for (const bool reduced : {true, false}) {
            const FlagExperiment experiment(FlagExperiment::name(k), reduced);
            for (const FlagExperiment::Run& run : experiment.runs()) {
                const long long work =
                    clothClockStepWork(*run.method, run.values.data(), run.settings.cellColumns, run.settings.cellRows);
                EXPECT_LE(work, FlagProgram::workBudget)
                    << FlagExperiment::name(k) << ": " << flagExperimentRunKey(run) << " asks for " << work;
            }
        }
    }
}

}  // namespace
