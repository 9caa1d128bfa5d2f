// A run of each program, rewound and replayed: every seek gives the bits of
// a straight run with the same inputs, whatever checkpoints thinning left.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FlagProgram.h"
#include "GliderProgram.h"
#include "CountedAllocations.h"
#include "ProgramState.h"
#include "Run.h"
#include "Terrain.h"

namespace {

// An input by name, as a front end gives it: a key, or a setting's text.
struct Scripted {
    long long step;
    const char* name;
    const char* text;  // null for a key
};

ProgramInput resolve(const Program& program, const Scripted& s)
{
    ProgramInput input{};
    if (!s.text) {
        input = ProgramInput{ProgramInput::Kind::Key, program.findKey(s.name), 0.0};
        EXPECT_GE(input.id, 0) << s.name;
    } else {
        EXPECT_TRUE(program.parseSetting(s.name, s.text, input)) << s.name << "=" << s.text;
    }
    return input;
}

// The bits of a fresh program fed the inputs in order, at each wanted step.
std::map<long long, std::vector<std::uint64_t>> straightRun(Program& program, const std::vector<Scripted>& script,
                                                             const std::vector<long long>& wanted)
{
    std::map<long long, std::vector<std::uint64_t>> bits;
    long long last = 0;
    for (long long w : wanted) {
        last = w > last ? w : last;
    }
    std::size_t next = 0;
    for (long long s = 0;; ++s) {
        while (next < script.size() && script[next].step == s) {
            EXPECT_TRUE(program.apply(s, resolve(program, script[next])));
            ++next;
        }
        for (long long w : wanted) {
            if (w == s) {
                bits[s] = programBits(program);
            }
        }
        if (s == last) {
            break;
        }
        program.clockStep();
    }
    return bits;
}

// Takes the run to `end` through the front end's calls: an input at its
// step, a step at a time.
void live(::Run& run, const Program& program, const std::vector<Scripted>& script, long long end)
{
    std::size_t next = 0;
    while (true) {
        while (next < script.size() && script[next].step == run.currentStep()) {
            ASSERT_TRUE(run.input(resolve(program, script[next]), script[next].text));
            ++next;
        }
        if (run.currentStep() == end) {
            return;
        }
        run.step();
    }
}

struct Subject {
    const char* name;
    std::unique_ptr<Terrain> terrain;
    std::unique_ptr<Program> (*make)(const Terrain*);
    std::vector<Scripted> script;
};

std::vector<Subject> subjects()
{
    std::vector<Subject> all;
    all.push_back(Subject{"flag",
                          nullptr,
                          [](const Terrain*) -> std::unique_ptr<Program> { return std::make_unique<FlagProgram>(); },
                          {{0, "wind", "1.5"},
                           {37, "stiffness", "800"},
                           {150, "passes", "20"},
                           {150, "wind", "0.25"},
                           {420, "wind", "2.95"}}});
    all.push_back(Subject{"glider",
                          std::unique_ptr<Terrain>(makeProgramFallbackTerrain()),
                          [](const Terrain* t) -> std::unique_ptr<Program> { return std::make_unique<GliderProgram>(t); },
                          // Shifts of one step in an order whose sums round
                          // differently in another.
                          {{0, "down", nullptr},
                           {0, "down", nullptr},
                           {0, "down", nullptr},
                           {0, "down", nullptr},
                           {120, "left", nullptr},
                           {120, "up", nullptr},
                           {120, "left", nullptr},
                           {300, "right", nullptr},
                           {410, "f1", nullptr},
                           {411, "up", nullptr}}});
    return all;
}

TEST(Runs, SeeksBackAndForthGiveTheBitsOfAStraightRun)
{
    for (Subject& subject : subjects()) {
        SCOPED_TRACE(subject.name);
        std::unique_ptr<Program> program = subject.make(subject.terrain.get());
        // Four slots over six checkpoints: thinning runs.
        ::Run run(*program, 4);
        live(run, *program, subject.script, 600);
        EXPECT_EQ(run.end(), 600);
        EXPECT_EQ(run.checkpointCount(), 4);
        EXPECT_EQ(run.checkpointStep(0), 0);
        EXPECT_EQ(run.checkpointStep(3), 600);

        // Backwards, forwards from behind, onto checkpoints and inputs,
        // across thinned gaps, and on beyond the end.
        const std::vector<long long> targets = {599, 0, 150, 149, 151, 37, 36, 400, 600, 250, 120, 421, 1, 750};
        std::unique_ptr<Program> fresh = subject.make(subject.terrain.get());
        const auto reference = straightRun(*fresh, subject.script, targets);
        for (long long t : targets) {
            run.seek(t);
            ASSERT_EQ(run.currentStep(), t);
            EXPECT_EQ(programBits(*program), reference.at(t)) << "after seeking to " << t;
        }
        EXPECT_EQ(run.end(), 750);
        run.seek(300);
        run.stepBack();
        run.stepBack();
        std::unique_ptr<Program> again = subject.make(subject.terrain.get());
        EXPECT_EQ(programBits(*program), straightRun(*again, subject.script, {298}).at(298));
        run.seek(0);
        run.stepBack();
        EXPECT_EQ(run.currentStep(), 0);
    }
}

TEST(Runs, AnInputAfterSeekingBackTruncatesTheRunThere)
{
    for (Subject& subject : subjects()) {
        SCOPED_TRACE(subject.name);
        std::unique_ptr<Program> program = subject.make(subject.terrain.get());
        ::Run run(*program, 5);
        live(run, *program, subject.script, 500);
        const std::size_t logged = run.inputs().size();

        // Back to a step whose inputs were applied: they stay, the new one
        // goes after them, everything later goes.
        std::vector<Scripted> changed;
        for (const Scripted& s : subject.script) {
            if (s.step <= 120) {
                changed.push_back(s);
            }
        }
        const Scripted extra = std::strcmp(subject.name, "flag") == 0 ? Scripted{120, "stiffness", "1500"}
                                                                     : Scripted{120, "right", nullptr};
        changed.push_back(extra);
        run.seek(120);
        ASSERT_TRUE(run.input(resolve(*program, extra), extra.text));
        EXPECT_EQ(run.end(), 120);
        EXPECT_LT(run.inputs().size(), logged);
        EXPECT_EQ(run.inputs().back().step, 120);
        for (int k = 0; k < run.checkpointCount(); ++k) {
            EXPECT_LE(run.checkpointStep(k), 120);
        }

        // On from there, with a later input, then back again.
        changed.push_back(Scripted{200, extra.name, extra.text});
        live(run, *program, {changed.back()}, 200);
        run.seek(450);
        std::unique_ptr<Program> fresh = subject.make(subject.terrain.get());
        const auto reference = straightRun(*fresh, changed, {120, 199, 200, 450});
        EXPECT_EQ(programBits(*program), reference.at(450));
        for (long long t : {199LL, 120LL, 200LL}) {
            run.seek(t);
            EXPECT_EQ(programBits(*program), reference.at(t)) << "after seeking to " << t;
        }
    }
}

TEST(Runs, RefusedInputsChangeNothing)
{
    FlagProgram program;
    ::Run run(program);
    live(run, program, {{0, "wind", "2"}}, 10);
    ProgramInput wind{};
    ASSERT_TRUE(program.parseSetting("wind", "1", wind));
    const std::vector<std::uint64_t> before = programBits(program);
    // A text too long to keep, and a value out of range.
    EXPECT_FALSE(run.input(wind, "1.000000000000000000000000000000000"));
    wind.value = 7.0;
    EXPECT_FALSE(run.input(wind, "7"));
    EXPECT_EQ(programBits(program), before);
    EXPECT_EQ(run.inputs().size(), 1u);
    // A setting's text is kept as given.
    wind.value = 0.5;
    ASSERT_TRUE(run.input(wind, "0.50"));
    EXPECT_STREQ(run.inputs().back().text, "0.50");
}

TEST(Runs, ARecordedRunReplaysToTheSameBits)
{
    for (Subject& subject : subjects()) {
        SCOPED_TRACE(subject.name);
        std::unique_ptr<Program> program = subject.make(subject.terrain.get());
        ::Run run(*program);
        live(run, *program, subject.script, 450);
        const std::vector<std::uint64_t> bits = programBits(*program);

        // Another program whose settings were moved, and its run, replaying
        // the first run's record.
        std::unique_ptr<Program> other = subject.make(subject.terrain.get());
        ::Run replay(*other);
        if (other->findSetting("wind") >= 0) {
            ProgramInput in{};
            ASSERT_TRUE(other->parseSetting("wind", "0.1", in));
            ASSERT_TRUE(replay.input(in, "0.1"));
            replay.step();
            replay.start();
        }
        ASSERT_TRUE(replay.start(run.settings(), run.inputs(), run.end()));
        EXPECT_EQ(replay.end(), 450);
        replay.seek(450);
        EXPECT_EQ(programBits(*other), bits);
        replay.seek(17);
        run.seek(17);
        EXPECT_EQ(programBits(*other), programBits(*program));

        // Out of order, or a setting refused: a plain new run instead.
        std::vector<RunInput> disordered = run.inputs();
        if (disordered.size() > 1) {
            std::swap(disordered.front(), disordered.back());
            EXPECT_FALSE(replay.start(run.settings(), disordered, run.end()));
            EXPECT_TRUE(replay.inputs().empty());
        }
        EXPECT_FALSE(replay.start({RunSetting{99, "1"}}, {}, 0));
    }
}

TEST(Runs, CheckpointsThinOutWithAgeAndStayWithinTheirSlots)
{
    std::unique_ptr<Terrain> terrain(makeProgramFallbackTerrain());
    GliderProgram program(terrain.get());
    ::Run run(program, 12);
    for (int k = 0; k < 20000; ++k) {
        run.step();
    }
    ASSERT_EQ(run.checkpointCount(), 12);
    EXPECT_EQ(run.checkpointStep(0), 0);
    EXPECT_EQ(run.checkpointStep(11), 20000);
    // The gaps widen towards the start: recent steps are close to a
    // checkpoint, old ones further.
    const long long newest = run.checkpointStep(11) - run.checkpointStep(10);
    const long long oldest = run.checkpointStep(1) - run.checkpointStep(0);
    EXPECT_LE(newest, 200);
    EXPECT_GT(oldest, 4 * newest);
    for (int k = 1; k < 12; ++k) {
        EXPECT_GT(run.checkpointStep(k), run.checkpointStep(k - 1));
        EXPECT_EQ(run.checkpointStep(k) % ::Run::defaultCheckpointInterval, 0);
    }
}

TEST(Runs, SteppingAndSeekingAllocateNothing)
{
    FlagProgram program;
    ::Run run(program, 8);
    ProgramInput wind{};
    ASSERT_TRUE(program.parseSetting("wind", "2", wind));
    const long long before = countedAllocations();
    for (int k = 0; k < 1500; ++k) {
        run.step();
        if (k % 100 == 50) {
            ASSERT_TRUE(run.input(wind, "2"));
        }
    }
    run.seek(333);
    run.stepBack();
    run.seek(1200);
    EXPECT_EQ(countedAllocations() - before, 0);
}

// A setting that shapes the scene, given as an input at step 0, is a
// starting setting: the checkpoints are sized for the scene it builds
// (a 1 x 1 cloth's slots would be overrun by a 24 x 16 cloth's state).
TEST(Runs, AStepZeroInputThatShapesTheSceneStartsTheRunWithIt)
{
    FlagProgram program;
    ::Run run(program, 5);
    const std::vector<Scripted> script = {{0, "wind", "0.5"}, {0, "cells", "24x16"}, {0, "passes", "30"},
                                          {120, "wind", "2"}, {260, "stiffness", "900"}};
    std::vector<RunInput> log;
    for (const Scripted& s : script) {
        RunInput r{s.step, resolve(program, s), {}};
        std::snprintf(r.text, sizeof r.text, "%s", s.text);
        log.push_back(r);
    }
    const int cells = program.findSetting("cells");
    ASSERT_TRUE(run.start({RunSetting{cells, "1x1"}}, log, 300));
    EXPECT_EQ(program.settings().cellColumns, 24);
    EXPECT_EQ(run.checkpointBytes(), 5 * program.stateSize());
    EXPECT_EQ(run.settings()[static_cast<std::size_t>(cells)].text, std::string("1x1"))
        << "the run's own settings, as given";

    const std::vector<long long> targets = {300, 150, 0, 233, 120, 119, 260, 7, 300};
    FlagProgram straight;
    const auto reference = straightRun(straight, script, targets);
    for (long long t : targets) {
        run.seek(t);
        ASSERT_EQ(run.currentStep(), t);
        EXPECT_EQ(programBits(program), reference.at(t)) << "after seeking to " << t;
    }
}

// After step 0 such an input would rebuild the scene under the run: a
// recorded run with one is refused, and a plain run starts instead.
TEST(Runs, ALaterInputThatShapesTheSceneIsRefused)
{
    FlagProgram program;
    ::Run run(program);
    for (const auto& [name, text] : {std::make_pair("cells", "40x40"), std::make_pair("xpbd", "1"),
                                     std::make_pair("spring-rate", "2000")}) {
        RunInput later{50, resolve(program, {50, name, text}), {}};
        EXPECT_FALSE(run.start({RunSetting{program.findSetting("cells"), "1x1"}}, {later}, 150)) << name;
        EXPECT_TRUE(run.inputs().empty());
        EXPECT_EQ(run.end(), 0);
        run.seek(150);
        EXPECT_EQ(run.checkpointBytes(), 256 * program.stateSize());
    }
}

// A scene with a large state gets fewer checkpoint slots, within the
// memory bound, and still seeks to the bits of a straight run.
TEST(Runs, CheckpointsOfALargeStateStayWithinTheirMemory)
{
    FlagProgram program;
    ASSERT_TRUE(program.apply(0, resolve(program, {0, "cells", "150x150"})));
    ::Run run(program);
    const std::size_t state = program.stateSize();
    EXPECT_GT(state * ::Run::defaultCheckpointSlots, ::Run::checkpointMemory);
    EXPECT_EQ(run.checkpointSlots(), static_cast<int>(::Run::checkpointMemory / state));
    EXPECT_LE(run.checkpointBytes(), ::Run::checkpointMemory);
    EXPECT_EQ(run.checkpointBytes(), state * static_cast<std::size_t>(run.checkpointSlots()));

    // Back to the program's cloth: all the slots again.
    ASSERT_TRUE(run.input(resolve(program, {0, "cells", "20x12"}), "20x12"));
    EXPECT_EQ(run.checkpointSlots(), ::Run::defaultCheckpointSlots);
}

}  // namespace
