// The flag program as the front ends drive it: settings by name and value
// text, inputs at a step, rebuilds, and saved state that gives the same
// bits as the run it came from.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ExpectVector.h"
#include "Flag.h"
#include "FlagProgram.h"
#include "ProgramState.h"
#include "SpringSystem.h"
#include "VerletSystem.h"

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

}  // namespace
