/*
 * Pins down the exact text of the glider's status line, first from plain numbers and then from a
 * running scene. A helper formats into a buffer of statusLineSize and hands back a string, so
 * cases compare whole lines. One test feeds values far too wide for the buffer to check the cut,
 * and the last builds scenes from different settings to check that the line follows them.
 */
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "GliderScene.h"
#include "StatusLine.h"
#include "Terrain.h"
#include "VerletSystem.h"

namespace {

// Each call also checks that the returned length matches the terminated text. The speed is passed
// in separately, not worked out here from vel.
std::string format(int steps, double h, const Vector3& pos, const Vector3& vel, double speed)
{
    char buffer[statusLineSize];
    // One step is 1/100 s in the glider program.
    const size_t n = formatStatusLine(buffer, sizeof buffer, steps, 0.01, h, pos, vel, speed);
    EXPECT_EQ(n, std::strlen(buffer));
    return buffer;
}

TEST(StatusLine, ShowsTimeHeightPositionVelocityAndSpeed)
{
    // The values sit on rounding edges: 250 steps of 0.01 s give 2.50, the exact ties -1.25 and
    // -7.75 go to the even digit (-1.2 and -7.8), and -0.04 keeps its sign as -0.0.
    const struct {
        const char* what;
        int steps;
        double h;
        Vector3 pos, vel;
        double speed;
        const char* expected;
    } cases[] = {
        {"start", 0, 25.5, {0.0, 150.2, 134.6}, {0.0, 0.0, 0.0}, 0.0,
         "Time=0.00 Terrain=25.5 Pos=(0.0, 150.2, 134.6) Vel=(0.0, 0.0, 0.0)  Speed=0.0"},
        {"after 250 steps", 250, 2.34, {-1.25, 140.04, 99.96}, {0.3, -0.04, -7.75}, 7.756,
         "Time=2.50 Terrain=2.3 Pos=(-1.2, 140.0, 100.0) Vel=(0.3, -0.0, -7.8)  Speed=7.8"},
        {"long run", 123456, -12.0, {-250.0, 245.0, -12.0}, {0.0, 0.0, 0.0}, 0.0,
         "Time=1234.56 Terrain=-12.0 Pos=(-250.0, 245.0, -12.0) Vel=(0.0, 0.0, 0.0)  Speed=0.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(format(c.steps, c.h, c.pos, c.vel, c.speed), c.expected);
    }
}

TEST(StatusLine, DivergedStateIsCutToTheBuffer)
{
    // Each %0.1lf of 1e300 is 303 characters: the full line would run to
    // about 2,800.
    const double huge = 1e300;
    const Vector3 far(huge, -huge, huge);
    // The eight extra bytes hold '#' and lie beyond the size passed to the formatter, so a write
    // past the limit shows up as a changed byte.
    char buffer[statusLineSize + 8];
    std::memset(buffer, '#', sizeof buffer);
    const size_t n = formatStatusLine(buffer, statusLineSize, 7, 0.01, huge, far, far, huge);
    // On a cut line the result is the number of characters stored, not the length the full line
    // would have had.
    EXPECT_EQ(n, statusLineSize - 1);
    EXPECT_EQ(buffer[statusLineSize - 1], '\0');
    for (size_t k = statusLineSize; k < sizeof buffer; ++k) {
        EXPECT_EQ(buffer[k], '#') << "written past the buffer at " << k;
    }
    EXPECT_EQ(std::string(buffer).rfind("Time=0.07 Terrain=1000000000", 0), 0u);

    // Non-finite values print as words and fit.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(format(1, nan, {inf, -inf, nan}, {0.0, 0.0, 0.0}, inf),
              "Time=0.01 Terrain=nan Pos=(inf, -inf, nan) Vel=(0.0, 0.0, 0.0)  Speed=inf");
}

// The line of a running scene reads the scene's own settings: its time
// step, where its pilot is, the ground under him.
TEST(StatusLine, SceneLineFollowsTheSettings)
{
    Terrain flat(2, 2, -1000.0, -1000.0, 2000.0, 1.5);
    const struct {
        const char* what;
        GliderSettings settings;
        const char* expected;
    } cases[] = {
        {"the program's", gliderProgramSettings,
         "Time=0.03 Terrain=1.5 Pos=(0.0, 150.2, 134.6) Vel=(0.0, 0.0, 0.0)  Speed=0.0"},
        {"50 steps per second, another start", [] {
             // At 50 steps per second, 3 steps read 0.06 s instead of 0.03. The expected position
             // differs from startPosition by (0, 0.2, -0.4), since the line shows the pilot and
             // not the start point itself.
             GliderSettings s = gliderProgramSettings;
             s.stepsPerSecond = 50;
             s.startPosition = Vector3(10.0, -20.0, 30.0);
             return s;
         }(),
         "Time=0.06 Terrain=1.5 Pos=(10.0, -19.8, 29.6) Vel=(0.0, 0.0, 0.0)  Speed=0.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GliderScene scene(&flat, c.settings);
        scene.solver->prepare();
        char buffer[statusLineSize];
        const size_t n = formatSceneStatusLine(buffer, sizeof buffer, scene, flat, 3);
        EXPECT_EQ(n, std::strlen(buffer));
        EXPECT_EQ(std::string(buffer), c.expected);
    }
}

}  // namespace
