// The plots' window of measurements against the rows simbench prints of a
// straight run: the ring, a seek back, and the CSV it writes.
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "FlagProgram.h"
#include "MetricRows.h"
#include "MetricsWindow.h"
#include "WrittenText.h"

namespace {

std::string windowText(const MetricsWindow& window, const Program& program, int every, long long from, long long last)
{
    return writtenText([&](std::FILE* out) { window.write(program, every, from, last, out); });
}

// The rows of a straight run from step 0, every `every`-th from `from` to `last`.
std::string straightRows(int every, long long from, long long last)
{
    return writtenText([&](std::FILE* out) {
        FlagProgram p;
        writeMetricsHeader(p, Program::allParts, out);
        for (long long s = 0; s <= last; ++s) {
            if (s >= from && s % every == 0) {
                writeMetricsRow(p, Program::allParts, out);
            }
            p.clockStep();
        }
    });
}

TEST(MetricsWindow, HoldsTheNewestStepsOfAStraightRunInARing)
{
    FlagProgram program;
    MetricsWindow window;
    window.start(program, 0.5);  // 51 rows of 0.01 s
    window.record(program);
    EXPECT_EQ(window.capacity(), 51);
    EXPECT_EQ(window.width(), 11) << "5 measures of the Verlet flag, 6 of the spring flag";
    for (int k = 0; k < 130; ++k) {
        program.clockStep();
        window.record(program);
    }
    EXPECT_EQ(window.first(), 80);
    EXPECT_EQ(window.last(), 130);
    EXPECT_EQ(windowText(window, program, 5, 0, 130), straightRows(5, 80, 130));
    EXPECT_EQ(windowText(window, program, 1, 100, 120), straightRows(1, 100, 120));
}

TEST(MetricsWindow, KeepsTheRowsASeekBackLeavesAndStartsAgainAfterAJumpAhead)
{
    FlagProgram program;
    MetricsWindow window;
    window.start(program, 1.0);
    window.record(program);
    for (int k = 0; k < 40; ++k) {
        program.clockStep();
        window.record(program);
    }
    // The state of step 10 again, as a seek back restores it: the rows up
    // to 10 are still the run's, those after it go.
    FlagProgram back;
    for (int k = 0; k < 10; ++k) {
        back.clockStep();
    }
    window.record(back);
    EXPECT_EQ(window.first(), 0);
    EXPECT_EQ(window.last(), 10);
    for (int k = 0; k < 5; ++k) {
        back.clockStep();
        window.record(back);
    }
    EXPECT_EQ(windowText(window, back, 1, 0, 15), straightRows(1, 0, 15));

    // A jump ahead past the newest row: the rows start again there.
    for (int k = 0; k < 20; ++k) {
        back.clockStep();
    }
    window.record(back);
    EXPECT_EQ(window.first(), 35);
    EXPECT_EQ(windowText(window, back, 1, 0, 35), straightRows(1, 35, 35));

    const int generation = window.generation();
    window.start(back, 1.0);
    EXPECT_EQ(window.generation(), generation + 1);
}

}  // namespace
