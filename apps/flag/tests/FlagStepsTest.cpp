// The flag program's idle stepping against a fake tick counter: how many
// clock steps run, and that each is one Verlet and ten spring steps.
#include <cstdint>
#include <memory>

#include <gtest/gtest.h>

#include "Flag.h"
#include "FlagSteps.h"
#include "SpringSystem.h"
#include "StepClock.h"
#include "Ticks.h"
#include "VerletSystem.h"

namespace {

std::uint32_t fakeNow = 0;
std::uint32_t fakeTicks() { return fakeNow; }

// The program's two flags and solvers.
struct Scene {
    Flag flagA{20, 12, 0, 0, 2.5, 1.25, 0.75, 0.027};
    Flag flagB{20, 12, 2, 0, 2.5, 1.25, 0.75, 0.027};
    VerletSystem verlet{9.81, 100};
    SpringSystem springs{9.81, 1000};

    Scene()
    {
        verlet.setWind(Vector3(9, 0.5, 0.2));
        flagA.attachWithLinks(verlet);
        flagB.attachWithSprings(springs, 500, 0.1);
        springs.setWind(Vector3(9, 0.5, 0.2));
        verlet.prepare();
        springs.prepare();
    }
    // Advances the reference by whole clock steps, directly.
    void steps(int k)
    {
        for (int i = 0; i < k; ++i) {
            verlet.step();
        }
        for (int i = 0; i < k * 10; ++i) {
            springs.step();
        }
    }
};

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
    const auto program = std::make_unique<Scene>();
    const auto reference = std::make_unique<Scene>();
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
        EXPECT_EQ(runDueSteps(clock, program->verlet, program->springs), c.expected);
        total += c.expected;
        reference->steps(c.expected);
        // Bit-identical to k Verlet and 10 k spring steps taken directly.
        expectSame(program->flagA, reference->flagA);
        expectSame(program->flagB, reference->flagB);
    }
    EXPECT_EQ(total, 6);
}

}  // namespace
