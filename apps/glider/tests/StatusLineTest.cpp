#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "StatusLine.h"

namespace {

std::string format(int steps, double h, const Vector3& pos, const Vector3& vel, double speed)
{
    char buffer[statusLineSize];
    const size_t n = formatStatusLine(buffer, sizeof buffer, steps, h, pos, vel, speed);
    EXPECT_EQ(n, std::strlen(buffer));
    return buffer;
}

TEST(StatusLine, ShowsTimeHeightPositionVelocityAndSpeed)
{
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
    char buffer[statusLineSize + 8];
    std::memset(buffer, '#', sizeof buffer);
    const size_t n = formatStatusLine(buffer, statusLineSize, 7, huge, far, far, huge);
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

}  // namespace
