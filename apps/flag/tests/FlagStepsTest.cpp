// The flag program's idle stepping against a fake tick counter: how many
// clock steps run, and that each is one Verlet and ten spring steps.
#include <cstdint>
#include <memory>

#include <gtest/gtest.h>

#include "Flag.h"
#include "FlagScene.h"
#include "SpringSystem.h"
#include "StepClock.h"
#include "Ticks.h"
#include "VerletSystem.h"

namespace {

std::uint32_t fakeNow = 0;
std::uint32_t fakeTicks() { return fakeNow; }

// Advances a reference scene by whole clock steps, directly on its solvers.
void stepDirectly(FlagScene& scene, int k)
{
    for (int i = 0; i < k; ++i) {
        scene.cloths[0].solver->step();
    }
    for (int i = 0; i < k * 10; ++i) {
        scene.cloths[1].solver->step();
    }
}

void expectSame(const Flag& a, const Flag& b)
{
    for (size_t i = 0; i < a.particles.size(); ++i) {
        ASSERT_EQ(a.particles[i].position.x, b.particles[i].position.x) << i;
        ASSERT_EQ(a.particles[i].position.y, b.particles[i].position.y) << i;
        ASSERT_EQ(a.particles[i].position.z, b.particles[i].position.z) << i;
    }
}

class FlagSteps : public ::testing::Test {
protected:
    void SetUp() override { setTickSource(fakeTicks); }
    void TearDown() override { setTickSource(nullptr); }
};

TEST_F(FlagSteps, RunsTheDueClockStepsOnBothSolvers)
{
    const auto program = std::make_unique<FlagScene>();
    const auto reference = std::make_unique<FlagScene>();
    fakeNow = 5000;
    StepClock clock(200, 4, 1.0);
    clock.restart();

    struct Call {
        std::uint32_t at;  // ms after the restart
        int expected;
    } calls[] = {
        {0, 0},     // right after the restart: nothing due, nothing moves
        {4, 0},     // the first step falls due at 5 ms
        {12, 2},
        {12, 0},
        {1015, 4},  // a stall: at most 4, the rest dropped
        {1016, 0},
    };
    int total = 0;
    for (const Call& c : calls) {
        SCOPED_TRACE(c.at);
        fakeNow = 5000 + c.at;
        EXPECT_EQ(runDueSteps(clock, 1, [&] { program->clockStep(); }), c.expected);
        total += c.expected;
        stepDirectly(*reference, c.expected);
        // Bit-identical to k Verlet and 10 k spring steps taken directly.
        expectSame(*program->cloths[0].flag, *reference->cloths[0].flag);
        expectSame(*program->cloths[1].flag, *reference->cloths[1].flag);
    }
    EXPECT_EQ(total, 6);
}

}  // namespace
