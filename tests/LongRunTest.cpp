// Abuse of the glider the way a user at the keyboard can abuse it: tens of
// thousands of weight shifts while it flies, then F1.
#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "Glider.h"
#include "GliderControls.h"
#include "GliderScene.h"
#include "StatusLine.h"
#include "Terrain.h"
#include "VerletSystem.h"

namespace {

bool finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

TEST(LongRun, TenThousandPressesOfEachArrowThenReset)
{
    Terrain* terrain = makeProgramFallbackTerrain();
    GliderScene scene(terrain);
    Glider& glider = *scene.glider;
    VerletSystem& system = *scene.solver;
    system.prepare();

    // Left, Up, Right, Down, pressed as the program's keys press them;
    // 10,000 presses of each while 60 simulated seconds pass.
    const GliderKey keys[4] = {GliderKey::Left, GliderKey::Up, GliderKey::Right, GliderKey::Down};
    int steps = 0;
    char line[statusLineSize];
    for (const GliderKey key : keys) {
        for (int press = 0; press < 10000; ++press) {
            applyGliderKey(scene, key);
            if (press % 20 == 0 || press == 9999) {
                for (int s = 0; s < 3 && steps < 6000; ++s, ++steps) {
                    system.step();
                }
                const size_t n = formatSceneStatusLine(line, sizeof line, scene, *terrain, steps);
                ASSERT_LT(n, sizeof line);
                ASSERT_EQ(std::strlen(line), n);
            }
        }
    }
    EXPECT_EQ(steps, 6000);
    // The four directions cancel out (up to rounding of the sums).
    EXPECT_NEAR(glider.pilotRest.x, 0.0, 1e-9);
    EXPECT_NEAR(glider.pilotRest.y, 150.2, 1e-9);

    applyGliderKey(scene, GliderKey::F1);
    for (const Particle* p : system.particles) {
        ASSERT_TRUE(finite(p->position));
        const Vector3 v = system.velocityOf(*p);
        EXPECT_EQ(v.x, 0.0);
        EXPECT_EQ(v.y, 0.0);
        EXPECT_EQ(v.z, 0.0);
    }
    EXPECT_EQ(glider.hangPoint.position.x, 0.0);
    EXPECT_EQ(glider.hangPoint.position.y, 150.0);
    EXPECT_EQ(glider.hangPoint.position.z, 135.0);

    // And it flies again from there.
    for (int s = 0; s < 500; ++s) {
        system.step();
    }
    for (const Particle* p : system.particles) {
        ASSERT_TRUE(finite(p->position));
    }
    delete terrain;
}

}  // namespace
