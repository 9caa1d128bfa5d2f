// The glider program as the front ends drive it: keys by name at a step,
// the camera target and status line after the steps, rebuilds, and saved
// state that gives the same bits as the run it came from.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Glider.h"
#include "GliderProgram.h"
#include "ProgramState.h"
#include "StatusLine.h"
#include "Terrain.h"
#include "VerletSystem.h"

namespace {

struct GliderProgramTest : ::testing::Test {
    // Shared by the programs a test creates; they hold a raw pointer to it, so it must outlive
    // them.
    std::unique_ptr<Terrain> terrain{makeProgramFallbackTerrain()};

    // Looks the key up by name and applies it at the program's current step, the step for which
    // apply() accepts input. A failed ASSERT returns from this helper only, not from the test.
    static void press(Program& program, const char* name)
    {
        const int key = program.findKey(name);
        ASSERT_GE(key, 0) << name;
        ASSERT_TRUE(program.apply(program.stepCount(), ProgramInput{ProgramInput::Kind::Key, key, 0.0}));
    }
    static void steps(Program& program, int n)
    {
        for (int k = 0; k < n; ++k) {
            program.clockStep();
        }
    }
};

TEST_F(GliderProgramTest, KeysByNameInTheOrderOfTheArrowsAndF1)
{
    GliderProgram program(terrain.get());
    const char* const names[] = {"up", "down", "left", "right", "f1"};
    // In the same order as the names above; the loop pairs them by position.
    const GliderKey keys[] = {GliderKey::Up, GliderKey::Down, GliderKey::Left, GliderKey::Right, GliderKey::F1};
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(program.findKey(names[k]), GliderProgram::keyIndex(keys[k]));
    }
    // Names are matched by case, and an unknown one gives -1. The index just past the last key has
    // no name, and the program offers no settings.
    EXPECT_EQ(program.findKey("F1"), -1);
    EXPECT_EQ(program.keyName(5), nullptr);
    EXPECT_EQ(program.settingName(0), nullptr);

    const Vector3 rest = program.scene().glider->pilotRest;
    press(program, "left");
    press(program, "up");
    const Vector3 moved = program.scene().glider->pilotRest;
    // Left moves the rest point towards +x and up moves it towards -y. Each is a single addition
    // to the same starting value, so exact equality holds.
    EXPECT_EQ(moved.x, rest.x + gliderProgramSettings.sideShift);
    EXPECT_EQ(moved.y, rest.y - gliderProgramSettings.foreAftShift);
    // A key for another step changes nothing.
    EXPECT_FALSE(program.apply(1, ProgramInput{ProgramInput::Kind::Key, 0, 0.0}));
    EXPECT_EQ(program.scene().glider->pilotRest.y, moved.y);
}

TEST_F(GliderProgramTest, CameraFollowsThePilotAndTheStatusLineCountsSteps)
{
    GliderProgram program(terrain.get());
    // Until the first step the target's height is the view's fixed one; after that the target is
    // the pilot's position.
    EXPECT_EQ(program.cameraTarget()[2], gliderProgramView.targetZ);
    char line[statusLineSize];
    program.statusLine(line, sizeof line);
    // rfind with position 0 matches only at the start of the line, so this is a prefix test.
    EXPECT_EQ(std::string(line).rfind("Time=0.00 ", 0), 0u) << line;

    // 250 steps of 0.01 s give the 2.50 expected in the status line below.
    steps(program, 250);
    const Vector3& pilot = program.scene().glider->pilot.position;
    EXPECT_EQ(program.cameraTarget()[0], static_cast<float>(pilot.x));
    EXPECT_EQ(program.cameraTarget()[1], static_cast<float>(pilot.y));
    EXPECT_EQ(program.cameraTarget()[2], static_cast<float>(pilot.z));
    // F1 keeps the step count.
    press(program, "f1");
    program.statusLine(line, sizeof line);
    EXPECT_EQ(std::string(line).rfind("Time=2.50 ", 0), 0u) << line;

    program.rebuild();
    EXPECT_EQ(program.stepCount(), 0);
    EXPECT_EQ(program.cameraTarget()[2], gliderProgramView.targetZ);
    // Compares the whole saved state with that of a new program on the same terrain, so anything
    // that rebuild() left over from the flight would show up.
    EXPECT_EQ(programBits(program), programBits(GliderProgram(terrain.get())));
}

TEST_F(GliderProgramTest, UnpreparedUntilAsked)
{
    // Without preparation the pilot is not yet registered in the solver, which its index of -1
    // shows.
    GliderProgram program(terrain.get(), GliderProgram::Start::Unprepared);
    EXPECT_EQ(program.scene().glider->pilot.index, -1);
    program.prepare();
    EXPECT_GE(program.scene().glider->pilot.index, 0);
}

TEST_F(GliderProgramTest, SavedStateGivesTheSameBitsAsTheRunItCameFrom)
{
    GliderProgram run(terrain.get());
    press(run, "down");
    press(run, "down");
    steps(run, 120);
    // Pressed after the last step before saving, so the saved state has to carry a shift that no
    // step has used yet.
    press(run, "left");
    // saveState() writes through a bare pointer, so the buffer must hold stateSize() bytes.
    std::vector<unsigned char> saved(run.stateSize());
    run.saveState(saved.data());
    press(run, "right");
    steps(run, 200);

    GliderProgram replay(terrain.get());
    // Seven steps make the replay's state differ from both a new program and the saved one, so
    // restoreState() has to replace it, step count included.
    steps(replay, 7);
    replay.restoreState(saved.data());
    EXPECT_EQ(replay.stepCount(), 120);
    // This key came after the save in the first run, so it has to be repeated at the same step,
    // 120, for the two runs to agree.
    press(replay, "right");
    steps(replay, 200);
    EXPECT_EQ(programBits(replay), programBits(run));
    char a[statusLineSize];
    char b[statusLineSize];
    run.statusLine(a, sizeof a);
    replay.statusLine(b, sizeof b);
    EXPECT_STREQ(a, b);
}

}  // namespace
