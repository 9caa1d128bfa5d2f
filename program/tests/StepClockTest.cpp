#include <cstdint>

#include <gtest/gtest.h>

#include "StepClock.h"
#include "Ticks.h"

namespace {

std::uint32_t fakeNow = 0;
std::uint32_t fakeTicks() { return fakeNow; }

class StepClockTest : public ::testing::Test {
protected:
    void SetUp() override { setTickSource(fakeTicks); }
    void TearDown() override { setTickSource(nullptr); }
};

struct Call {
    std::uint32_t offset;
    int expected;
    std::uint32_t startOffset;
    int stepsTaken;
};

void runTable(std::uint32_t T, const Call* calls, size_t count)
{
    fakeNow = T;
    StepClock clock(200, 4, 1.0);
    clock.restart();
    for (size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(calls[i].offset);
        fakeNow = T + calls[i].offset;
        EXPECT_EQ(clock.dueSteps(), calls[i].expected);
        EXPECT_EQ(clock.startTick, T + calls[i].startOffset);
        EXPECT_EQ(clock.stepsTaken, calls[i].stepsTaken);
    }
}

const Call workedExample[] = {
    {12, 2, 0, 2},  {15, 1, 0, 3},      {15, 0, 0, 3},
    {1015, 4, 980, 7}, {1016, 0, 980, 7}, {1020, 1, 980, 8},
};

TEST_F(StepClockTest, WorkedExample)
{
    runTable(5000, workedExample, sizeof workedExample / sizeof workedExample[0]);
}

TEST_F(StepClockTest, WorkedExampleAcrossTheTickCounterWrap)
{
    // Restarted 10 ms before the 32-bit counter wraps.
    runTable(0xFFFFFFF6u, workedExample, sizeof workedExample / sizeof workedExample[0]);
}

TEST_F(StepClockTest, ConstructorAndRestartReadTheCounter)
{
    fakeNow = 1234;
    StepClock clock(100, 4, 2.0);
    EXPECT_EQ(clock.startTick, 1234u);
    EXPECT_EQ(clock.stepsTaken, 0);
    fakeNow = 2000;
    clock.stepsTaken = 9;
    clock.restart();
    EXPECT_EQ(clock.startTick, 2000u);
    EXPECT_EQ(clock.stepsTaken, 0);
    EXPECT_EQ(clock.stepsPerSecond, 100);
    EXPECT_EQ(clock.maxStepsPerCall, 4);
    EXPECT_EQ(clock.timeScale, 2.0);
}

TEST_F(StepClockTest, FirstStepFallsDueAfterOneStepOfTime)
{
    struct Case {
        int stepsPerSecond;
        double timeScale;
        std::uint32_t firstDueMs;
    } cases[] = {{200, 1.0, 5}, {100, 2.0, 20}, {100, 1.0, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firstDueMs);
        fakeNow = 100;
        StepClock clock(c.stepsPerSecond, 4, c.timeScale);
        clock.restart();
        for (std::uint32_t t = 0; t < c.firstDueMs; ++t) {
            fakeNow = 100 + t;
            EXPECT_EQ(clock.msUntilNextStep(), c.firstDueMs - t);
            ASSERT_EQ(clock.dueSteps(), 0);
        }
        fakeNow = 100 + c.firstDueMs;
        EXPECT_EQ(clock.msUntilNextStep(), 0u);
        EXPECT_EQ(clock.dueSteps(), 1);
        fakeNow = 100 + 2 * c.firstDueMs;
        EXPECT_EQ(clock.dueSteps(), 1);
    }
}

TEST_F(StepClockTest, CapIsExactAndOneMoreDrops)
{
    fakeNow = 0;
    StepClock clock(200, 4, 1.0);
    clock.restart();
    fakeNow = 20;  // exactly 4 due
    EXPECT_EQ(clock.dueSteps(), 4);
    EXPECT_EQ(clock.startTick, 0u);

    StepClock other(200, 4, 1.0);
    other.restart();
    fakeNow = 45;  // 5 due: one dropped, 5 ms forward
    EXPECT_EQ(other.dueSteps(), 4);
    EXPECT_EQ(other.startTick, 25u);
    EXPECT_EQ(other.stepsTaken, 4);
}

TEST_F(StepClockTest, StallDropsStepsWithoutCatchUp)
{
    fakeNow = 0;
    StepClock clock(200, 4, 1.0);
    clock.restart();
    fakeNow = 1000;
    EXPECT_EQ(clock.dueSteps(), 4);
    int total = 0;
    for (std::uint32_t t = 1001; t <= 1100; ++t) {
        fakeNow = t;
        const int due = clock.dueSteps();
        EXPECT_LE(due, 1);
        total += due;
    }
    EXPECT_EQ(total, 20);  // 100 ms at 200 per second
}

TEST_F(StepClockTest, FractionalMillisecondsAreKeptWhenDropping)
{
    // 300 steps per second: a step is 3.33 ms; the truncated startTick
    // leaves the fraction in the elapsed time, so the long-run rate holds.
    fakeNow = 0;
    StepClock clock(300, 4, 1.0);
    clock.restart();
    fakeNow = 1000;
    EXPECT_EQ(clock.dueSteps(), 4);
    long long total = 0;
    for (std::uint32_t t = 1001; t <= 61000; ++t) {
        fakeNow = t;
        total += clock.dueSteps();
    }
    EXPECT_NEAR(static_cast<double>(total), 60.0 * 300.0, 1.0);
}

TEST_F(StepClockTest, ManyHoursAndDaysWithoutDrops)
{
    // Formed in 32 bits, stepsTaken × 1000 × timeScale would turn negative after about
    // 3 hours at 200 steps per second, and the 32-bit elapsed time wraps
    // after 49.7 days. A cap large enough that nothing is dropped, polled
    // every 1000 s, must hand out exactly 200 steps per second throughout.
    const std::uint32_t start = 0xF0000000u;
    fakeNow = start;
    StepClock clock(200, 1000000, 1.0);
    clock.restart();
    long long total = 0;
    const std::uint64_t simulatedMs = 60ull * 24 * 3600 * 1000;  // 60 days
    for (std::uint64_t t = 1000000; t <= simulatedMs; t += 1000000) {
        fakeNow = start + static_cast<std::uint32_t>(t);
        const int due = clock.dueSteps();
        ASSERT_EQ(due, 200000) << "at " << t << " ms";
        total += due;
    }
    EXPECT_EQ(total, static_cast<long long>(simulatedMs / 5));
}

TEST_F(StepClockTest, NormalPollingAroundTheCriticalTimes)
{
    // Polled every 5 ms around the points where the 32-bit product would
    // overflow, where the clock rebases and where the counter wraps.
    const std::uint64_t critical[] = {10737418ull, 0x80000000ull, 0x100000000ull};
    fakeNow = 0;
    StepClock clock(200, 1000000000, 1.0);
    clock.restart();
    std::uint64_t t = 0;
    for (std::uint64_t c : critical) {
        t = c - 1000;
        fakeNow = static_cast<std::uint32_t>(t);
        ASSERT_GT(clock.dueSteps(), 0);
        for (int i = 0; i < 400; ++i) {
            t += 5;
            fakeNow = static_cast<std::uint32_t>(t);
            ASSERT_EQ(clock.dueSteps(), 1) << "at " << t << " ms";
        }
    }
}

TEST_F(StepClockTest, LongIdleGapsLongerThanThreeHours)
{
    // A query only every 4 hours: each time the cap hands out 4 steps and
    // drops the rest, never a negative count.
    fakeNow = 0;
    StepClock clock(200, 4, 1.0);
    clock.restart();
    for (int i = 1; i <= 48; ++i) {
        fakeNow = static_cast<std::uint32_t>(static_cast<std::uint64_t>(i) * 4 * 3600 * 1000);
        EXPECT_EQ(clock.dueSteps(), 4);
        fakeNow += 5;
        EXPECT_EQ(clock.dueSteps(), 1);
    }
}

TEST_F(StepClockTest, RealTickCounterIsMonotonic)
{
    setTickSource(nullptr);
    const std::uint32_t a = tickCount();
    const std::uint32_t b = tickCount();
    EXPECT_LE(static_cast<std::uint32_t>(b - a), 1000u);
}

}  // namespace
