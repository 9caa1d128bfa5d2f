// The flag program as the front ends drive it: settings by name and value
// text, inputs at a step, rebuilds, and saved state that gives the same
// bits as the run it came from.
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

TEST(FlagProgram, SettingValuesFromText)
{
    const FlagProgram program;
    struct Case {
        const char* name;
        const char* text;
        bool accepted;
        double value;
    };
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

TEST(FlagProgram, SettingsReachTheSolversAndOutliveARebuild)
{
    FlagProgram program;
    steps(program, 3);
    ASSERT_TRUE(program.apply(3, setting(program, "wind", "0.5")));
    ASSERT_TRUE(program.apply(3, setting(program, "passes", "20")));
    ASSERT_TRUE(program.apply(3, setting(program, "stiffness", "800")));

    auto check = [](const FlagProgram& p) {
        const FlagScene& s = p.scene();
        const Vector3 wind = flagProgramSettings.wind * 0.5;
        expectVector(s.verletSystem->wind, wind.x, wind.y, wind.z);
        expectVector(s.springSystem->wind, wind.x, wind.y, wind.z);
        EXPECT_EQ(s.verletSystem->relaxationPasses, 20);
        for (const Spring& spring : s.springSystem->springs) {
            EXPECT_TRUE(spring.stiffness == 800.0 || spring.stiffness == Flag::diagonalStiffnessFactor * 800.0);
        }
        EXPECT_EQ(p.settingValue(FlagProgram::Wind), 0.5);
        EXPECT_EQ(p.settingValue(FlagProgram::Passes), 20.0);
        EXPECT_EQ(p.settingValue(FlagProgram::Stiffness), 800.0);
    };
    check(program);
    program.rebuild();
    EXPECT_EQ(program.stepCount(), 0);
    check(program);
    // A rebuild gives the start-up state with those settings.
    FlagSettings changed = flagProgramSettings;
    changed.wind = flagProgramSettings.wind * 0.5;
    changed.verletRelaxationPasses = 20;
    changed.springStiffness = 800.0;
    const FlagProgram fresh(changed);
    EXPECT_EQ(programBits(program), programBits(fresh));
}

TEST(FlagProgram, InputsApplyOnlyAtTheCurrentStep)
{
    FlagProgram program;
    steps(program, 2);
    const ProgramInput wind = setting(program, "wind", "2");
    EXPECT_FALSE(program.apply(1, wind));
    EXPECT_FALSE(program.apply(3, wind));
    EXPECT_EQ(program.settingValue(FlagProgram::Wind), 1.0);
    EXPECT_FALSE(program.apply(2, ProgramInput{ProgramInput::Kind::Setting, 9, 1.0}));
    EXPECT_FALSE(program.apply(2, ProgramInput{ProgramInput::Kind::Setting, FlagProgram::Wind, 4.0}));
    EXPECT_FALSE(program.apply(2, ProgramInput{ProgramInput::Kind::Key, 0, 0.0}));
    EXPECT_EQ(program.settingValue(FlagProgram::Wind), 1.0);
    EXPECT_TRUE(program.apply(2, wind));
    EXPECT_EQ(program.settingValue(FlagProgram::Wind), 2.0);
}

TEST(FlagProgram, PartsStepAloneAsTheWholeStepsThem)
{
    FlagProgram whole;
    FlagProgram links;
    FlagProgram springs;
    steps(whole, 20);
    for (int k = 0; k < 20; ++k) {
        links.clockStep(FlagProgram::Links);
        springs.clockStep(FlagProgram::Springs);
    }
    EXPECT_EQ(links.stepCount(), 20);
    EXPECT_EQ(std::string(whole.partName(FlagProgram::Links)), "links");
    EXPECT_EQ(std::string(whole.partName(FlagProgram::Springs)), "springs");
    const std::vector<const ParticleSystem*> all = whole.tracedSystems();
    ASSERT_EQ(all.size(), 2u);
    for (std::size_t k = 0; k < all[0]->particles.size(); ++k) {
        const Vector3& a = links.partSystem(FlagProgram::Links).particles[k]->position;
        const Vector3& b = springs.partSystem(FlagProgram::Springs).particles[k]->position;
        expectVector(all[0]->particles[k]->position, a.x, a.y, a.z);
        expectVector(all[1]->particles[k]->position, b.x, b.y, b.z);
    }
    EXPECT_EQ(whole.cameraTarget()[0], 0.0f);
    EXPECT_EQ(whole.cameraTarget()[2], 0.0f);
}

FlagSettings withThirdFlag()
{
    FlagSettings s = flagProgramSettings;
    s.xpbd = true;
    return s;
}

// The bits of one part's particles.
std::vector<std::uint64_t> partBits(const Program& program, int part)
{
    std::vector<std::uint64_t> bits;
    appendParticleBits(program.partSystem(part), bits);
    return bits;
}

TEST(FlagProgram, TheThirdFlagComesAndGoesWithARebuildAndLeavesTheOthersAlone)
{
    const FlagProgram plain;
    EXPECT_EQ(plain.partCount(), 2) << "off by default";
    EXPECT_EQ(plain.scene().xpbdSystem, nullptr);

    FlagProgram program;
    steps(program, 7);
    ASSERT_TRUE(program.apply(7, setting(program, "xpbd", "1")));
    EXPECT_EQ(program.stepCount(), 0) << "the switch starts again at step 0";
    ASSERT_EQ(program.partCount(), 3);
    EXPECT_EQ(std::string(program.partName(FlagProgram::Xpbd)), "xpbd");
    const XpbdSystem& xpbd = *program.scene().xpbdSystem;
    EXPECT_EQ(xpbd.particles.size(), 273u);
    EXPECT_EQ(xpbd.links.size(), 992u);
    EXPECT_EQ(xpbd.substeps, 5);
    EXPECT_EQ(xpbd.iterations, 11);
    EXPECT_EQ(xpbd.compliance, 0.002);
    expectVector(program.scene().flagC->at(0, 0).position, 4.0, 0.0, 2.5);
    const Vector3 wind = program.scene().verletSystem->wind;
    expectVector(xpbd.wind, wind.x, wind.y, wind.z);

    // Flags A and B move as without it; the whole steps the third flag as
    // the part alone does.
    FlagProgram alone(withThirdFlag());
    FlagProgram reference;
    steps(program, 30);
    steps(reference, 30);
    for (int k = 0; k < 30; ++k) {
        alone.clockStep(FlagProgram::Xpbd);
    }
    EXPECT_EQ(partBits(program, FlagProgram::Links), partBits(reference, FlagProgram::Links));
    EXPECT_EQ(partBits(program, FlagProgram::Springs), partBits(reference, FlagProgram::Springs));
    EXPECT_EQ(partBits(program, FlagProgram::Xpbd), partBits(alone, FlagProgram::Xpbd));

    // Off again: the program's scene and bits from step 0.
    ASSERT_TRUE(program.apply(30, setting(program, "xpbd", "0")));
    EXPECT_EQ(program.partCount(), 2);
    steps(program, 30);
    EXPECT_EQ(programBits(program), programBits(reference));
}

TEST(FlagProgram, XpbdSettingsReachTheSolverWhileRunningAndOutliveARebuild)
{
    FlagProgram program(withThirdFlag());
    steps(program, 4);
    ASSERT_TRUE(program.apply(4, setting(program, "compliance", "1e-5")));
    ASSERT_TRUE(program.apply(4, setting(program, "substeps", "11")));
    ASSERT_TRUE(program.apply(4, setting(program, "iterations", "5")));
    EXPECT_EQ(program.stepCount(), 4) << "these do not shape the scene";
    auto check = [](const FlagProgram& p) {
        const XpbdSystem& x = *p.scene().xpbdSystem;
        EXPECT_EQ(x.compliance, 1e-5);
        EXPECT_EQ(x.substeps, 11);
        EXPECT_EQ(x.iterations, 5);
        EXPECT_EQ(p.settingValue(FlagProgram::Compliance), 1e-5);
        EXPECT_EQ(p.settingValue(FlagProgram::Substeps), 11.0);
        EXPECT_EQ(p.settingValue(FlagProgram::Iterations), 5.0);
    };
    check(program);
    program.rebuild();
    check(program);
    // Also when the third flag is switched off and on again.
    ASSERT_TRUE(program.apply(0, setting(program, "xpbd", "0")));
    ASSERT_TRUE(program.apply(0, setting(program, "xpbd", "1")));
    check(program);
}

TEST(FlagProgram, RatesAreSolverStepsPerClockStep)
{
    FlagProgram program(withThirdFlag());
    ASSERT_TRUE(program.apply(0, setting(program, "verlet-rate", "200")));
    ASSERT_TRUE(program.apply(0, setting(program, "spring-rate", "2000")));
    ASSERT_TRUE(program.apply(0, setting(program, "xpbd-rate", "300")));
    EXPECT_TRUE(program.settingShapesScene(FlagProgram::XpbdRate));
    EXPECT_FALSE(program.settingShapesScene(FlagProgram::Compliance));
    EXPECT_EQ(program.settingValue(FlagProgram::XpbdRate), 300.0);
    EXPECT_EQ(program.clockSettings().stepSeconds, 0.01) << "the clock step stays 0.01 s";

    // The same motion as the solvers stepped by hand at those rates.
    FlagSettings s = withThirdFlag();
    s.verletStepsPerSecond = 200;
    s.springStepsPerSecond = 2000;
    s.xpbdStepsPerSecond = 300;
    FlagScene scene(s);
    EXPECT_EQ(program.partSystem(FlagProgram::Xpbd).timeStep, scene.xpbdSystem->timeStep);
    steps(program, 5);
    for (int k = 0; k < 5; ++k) {
        for (int j = 0; j < 2; ++j) {
            scene.verletSystem->step();
        }
        for (int j = 0; j < 20; ++j) {
            scene.springSystem->step();
        }
        for (int j = 0; j < 3; ++j) {
            scene.xpbdSystem->step();
        }
    }
    const std::vector<const ParticleSystem*> solvers = {scene.verletSystem.get(), scene.springSystem.get(),
                                                        scene.xpbdSystem.get()};
    for (int part = 0; part < 3; ++part) {
        std::vector<std::uint64_t> expected;
        appendParticleBits(*solvers[static_cast<std::size_t>(part)], expected);
        EXPECT_EQ(partBits(program, part), expected) << program.partName(part);
    }
}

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
    extentAndMass(*plain.scene().flagA, across0, down0, mass0);

    FlagProgram program(withThirdFlag());
    for (const char* cells : {"80x48", "10x6", "20x12"}) {
        steps(program, 2);
        ASSERT_TRUE(program.apply(program.stepCount(), setting(program, "cells", cells))) << cells;
        EXPECT_EQ(program.stepCount(), 0);
        const FlagScene& s = program.scene();
        for (const Flag* f : {s.flagA.get(), s.flagB.get(), s.flagC.get()}) {
            double across = 0.0, down = 0.0, mass = 0.0;
            extentAndMass(*f, across, down, mass);
            EXPECT_NEAR(across, across0, 1e-12) << cells;
            EXPECT_NEAR(down, down0, 1e-12) << cells;
            EXPECT_NEAR(mass, mass0, 1e-12) << cells;
        }
    }
    // The program's own cells: its own cloth, bit for bit.
    steps(program, 10);
    FlagProgram reference(withThirdFlag());
    steps(reference, 10);
    EXPECT_EQ(programBits(program), programBits(reference));
    EXPECT_EQ(program.scene().flagA->particles.size(), 273u);
}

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
    steps(replay, 5);
    replay.restoreState(saved.data());
    EXPECT_EQ(replay.stepCount(), 50);
    EXPECT_EQ(replay.settingValue(FlagProgram::Stiffness), 1200.0);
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
    FlagProgram run(withThirdFlag());
    steps(run, 30);
    ASSERT_TRUE(run.apply(30, setting(run, "compliance", "1e-4")));
    ASSERT_TRUE(run.apply(30, setting(run, "iterations", "20")));
    steps(run, 10);
    std::vector<unsigned char> saved(run.stateSize());
    run.saveState(saved.data());
    EXPECT_EQ(saved.size(), FlagProgram().stateSize() + 2 * 273 * sizeof(Vector3)) << "positions and previous ones";
    steps(run, 40);

    FlagProgram replay(withThirdFlag());
    steps(replay, 3);
    replay.restoreState(saved.data());
    EXPECT_EQ(replay.scene().xpbdSystem->compliance, 1e-4);
    EXPECT_EQ(replay.scene().xpbdSystem->iterations, 20);
    steps(replay, 40);
    EXPECT_EQ(programBits(replay), programBits(run));
}

// The settings a run, a link or a command line may combine are held to a
// budget of solver work per clock step, counted, never timed.
TEST(FlagProgram, WorkIsCountedFromTheSettingsAndHeldToTheBudget)
{
    FlagSettings s = flagProgramSettings;
    // 992 edges; per edge 1 x (55 + 5) Verlet and 10 x 6 spring solves.
    EXPECT_EQ(flagClockStepWork(s), 119040);
    s.xpbd = true;
    EXPECT_EQ(flagClockStepWork(s), 119040 + 992 * 5 * (5 * 11 + 3));
    EXPECT_EQ(flagClockStepWork(withCells(flagProgramSettings, 200, 200)), (4 * 40000 + 400) * 120);

    // Taken: the defaults, and every page control at either end alone (the
    // third flag's with it on), up to simbench's own ranges.
    struct Case {
        std::vector<std::pair<const char*, const char*>> settings;
        bool fits;
    };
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
        // Refused: the products the budget is for.
        {{{"cells", "200x200"}}, false},
        {{{"xpbd", "1"}, {"substeps", "50"}, {"iterations", "100"}}, false},
        {{{"verlet-rate", "20000"}, {"passes", "200"}}, false},
        {{{"xpbd", "1"}, {"xpbd-rate", "20000"}}, false},
        {{{"xpbd", "1"}, {"cells", "120x120"}}, false},
    };
    for (const Case& c : cases) {
        FlagProgram program;
        std::vector<ProgramInput> inputs;
        std::string label;
        for (const auto& [name, text] : c.settings) {
            inputs.push_back(setting(program, name, text));
            label += std::string(name) + "=" + text + " ";
        }
        std::string why;
        EXPECT_EQ(program.applySettings(inputs, &why), c.fits) << label << why;
        if (!c.fits) {
            EXPECT_NE(why.find("more than the budget of 14000000"), std::string::npos) << why;
            EXPECT_EQ(program.settingValue(FlagProgram::Cells), FlagProgram::cellsValue(20, 12))
                << "a refused combination changes nothing";
        }
    }

    // The message names the settings that make the work, with their values.
    FlagProgram program;
    std::string why;
    EXPECT_FALSE(program.inputFits(setting(program, "cells", "200x200"), &why));
    EXPECT_EQ(why, "cells 200x200, verlet-rate 100, passes 55, spring-rate 1000 ask for 19248000 solves per "
                   "clock step, more than the budget of 14000000");
}

TEST(FlagProgram, AnInputOverTheBudgetIsRefusedAndSettingsTogetherMayFitWhereOneAtATimeWouldNot)
{
    FlagProgram program(withThirdFlag());
    steps(program, 5);
    ASSERT_TRUE(program.apply(5, setting(program, "substeps", "50")));
    const std::vector<std::uint64_t> before = programBits(program);
    // Within its range, but not with the substeps in force.
    const ProgramInput iterations = setting(program, "iterations", "100");
    EXPECT_FALSE(program.apply(5, iterations));
    EXPECT_EQ(program.settingValue(FlagProgram::Iterations), 11.0);
    EXPECT_EQ(programBits(program), before);
    ASSERT_TRUE(program.apply(5, setting(program, "substeps", "5")));
    EXPECT_TRUE(program.apply(5, iterations));

    // A fine cloth at a high rate with one pass: over the budget at the
    // default 55 passes, so only together.
    FlagProgram fine;
    const std::vector<ProgramInput> together = {setting(fine, "cells", "100x60"), setting(fine, "verlet-rate", "2000"),
                                                setting(fine, "passes", "1")};
    EXPECT_TRUE(fine.inputFits(together[0]));
    ASSERT_TRUE(fine.apply(0, together[0]));
    EXPECT_FALSE(fine.inputFits(together[1]));
    EXPECT_TRUE(fine.applySettings(together));
    EXPECT_EQ(fine.settings().verletStepsPerClockStep, 20);
    EXPECT_EQ(fine.scene().verletSystem->relaxationPasses, 1);
}

TEST(FlagProgram, EveryExperimentsRunsFitTheBudget)
{
    for (int k = 0; FlagExperiment::name(k); ++k) {
        for (const bool reduced : {true, false}) {
            const FlagExperiment experiment(FlagExperiment::name(k), reduced);
            for (const FlagExperiment::Run& run : experiment.runs()) {
                EXPECT_TRUE(flagWorkFits(run.settings))
                    << FlagExperiment::name(k) << ": " << flagExperimentRunKey(run) << " asks for "
                    << flagClockStepWork(run.settings);
            }
        }
    }
}

}  // namespace
