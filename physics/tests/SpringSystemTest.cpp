#include <cmath>

#include <gtest/gtest.h>

#include "ExpectVector.h"
#include "SolverFixtures.h"
#include "SpringSystem.h"
#include "Terrain.h"

namespace {

TEST(SpringSystem, FreeFallMovesWithTheNewVelocity)
{
    ParticlePool pool;
    SpringSystem s(9.81, 1000);
    Particle* p = pool.addTo(s, 0, 0, 1);
    s.prepare();
    expectVector(s.velocityOf(*p), 0, 0, 0);
    s.step();
    // vz = -9.81 * (1.0 / 1000), and z = 1 + vz * (1.0 / 1000), each operation
    // rounded to double (Python: float.hex); they are the doubles nearest to
    // -0.00981 and 0.99999019.
    expectVector(s.velocityOf(*p), 0, 0, -0x1.41743e963dc49p-7);
    EXPECT_EQ(p->position.z, 0x1.fffeb6d4bddcfp-1);
    EXPECT_DOUBLE_EQ(p->position.z, 1.0 - 9.81 / 1e6);
    expectVector(s.forces[0], 0, 0, 0);  // cleared for the next step
}

// One spring between a and b, no gravity: the force on a after
// computeForces; b always receives the opposite.
struct SpringCase {
    const char* name;
    Vector3 a, b;            // positions when the spring is made
    double restLength;       // < 0: the length at construction
    double stiffness, damping;
    Vector3 velocityA, velocityB;
    bool collapse;           // a moved onto b after construction
    Vector3 expectedOnA;
};

TEST(SpringSystem, SpringForceOnBothEnds)
{
    const SpringCase cases[] = {
        // L = 1, rest 0.5: F = 100 * 0.5 along d = a - b; a is pulled down.
        {"stretched spring pulls its ends", {0, 0, 1}, {0, 0, 0}, 0.5, 100.0, 0.0, {}, {}, false, {0, 0, -50}},
        {"at rest with equal velocities", {0, 0, 1}, {1, 2, 3}, -1, 100.0, 5.0, {1, -2, 3}, {1, -2, 3}, false,
         {0, 0, 0}},
        // f = (2 / 1) * dot((7, 0, 3), (0, 0, 1)) = 6: the sideways part does not count.
        {"damping acts only along the spring", {0, 0, 1}, {0, 0, 0}, -1, 100.0, 2.0, {7, 0, 3}, {}, false,
         {0, 0, -6}},
        {"coincident ends give no force", {1, 1, 1}, {0, 0, 0}, -1, 100.0, 1.0, {}, {}, true, {0, 0, 0}},
    };
    for (const SpringCase& c : cases) {
        SCOPED_TRACE(c.name);
        ParticlePool pool;
        SpringSystem s(0.0, 1000);
        Particle* a = pool.addTo(s, c.a.x, c.a.y, c.a.z);
        Particle* b = pool.addTo(s, c.b.x, c.b.y, c.b.z);
        Spring spring(a, b, c.stiffness, c.damping);
        if (c.restLength >= 0) {
            spring.restLength = c.restLength;
        }
        s.addSpring(spring);
        s.prepare();
        s.velocities[0] = c.velocityA;
        s.velocities[1] = c.velocityB;
        if (c.collapse) {
            a->position = b->position;
        }
        s.computeForces();
        expectVector(s.forces[0], c.expectedOnA.x, c.expectedOnA.y, c.expectedOnA.z);
        expectVector(s.forces[1], -c.expectedOnA.x, -c.expectedOnA.y, -c.expectedOnA.z);
    }
}

struct TriangleCase {
    const char* name;
    int order[3];
    Vector3 wind;
    double expectedZ;
};

// The drag force on each corner of a unit right triangle (|n| = 1) when the
// air crosses it at |s|: -dragCoefficient * s * |s|.
// s = 2: -4 * 1.294217666 (exact: times a power of two), which is also the
// double nearest to -5.176870664.
const double kDragAtTwo = -0x1.4b51d955601d9p+2;
// s = -3: (1.294217666 * -3) * -3, each product rounded (Python: float.hex).
const double kDragAtMinusThree = 0x1.74bc14800c214p+3;

TEST(SpringSystem, TriangleDragOpposesNormalMotionWhateverTheCornerOrder)
{
    const TriangleCase cases[] = {
        {"abc, wind down", {0, 1, 2}, Vector3(0, 0, -2), kDragAtTwo},
        {"acb, wind down", {0, 2, 1}, Vector3(0, 0, -2), kDragAtTwo},
        {"bca, wind down", {1, 2, 0}, Vector3(0, 0, -2), kDragAtTwo},
        {"abc, wind up", {0, 1, 2}, Vector3(0, 0, 3), kDragAtMinusThree},
        {"abc, wind in plane", {0, 1, 2}, Vector3(4, -1, 0), 0.0},
    };
    for (const TriangleCase& c : cases) {
        SCOPED_TRACE(c.name);
        ParticlePool pool;
        SpringSystem s(0.0, 1000);
        Particle* corners[3] = {pool.addTo(s, 0, 0, 0), pool.addTo(s, 1, 0, 0), pool.addTo(s, 0, 1, 0)};
        s.addTriangle(AeroTriangle(corners[c.order[0]], corners[c.order[1]], corners[c.order[2]]));
        s.setWind(c.wind);
        s.prepare();
        s.computeForces();
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(s.forces[static_cast<size_t>(i)].x, 0.0);
            EXPECT_EQ(s.forces[static_cast<size_t>(i)].y, 0.0);
            EXPECT_EQ(s.forces[static_cast<size_t>(i)].z, c.expectedZ);
        }
    }
}

TEST(SpringSystem, TriangleUsesMeanCornerVelocity)
{
    ParticlePool pool;
    SpringSystem s(0.0, 1000);
    Particle* a = pool.addTo(s, 0, 0, 0);
    Particle* b = pool.addTo(s, 1, 0, 0);
    Particle* c = pool.addTo(s, 0, 1, 0);
    s.addTriangle(AeroTriangle(a, b, c));
    s.prepare();
    s.velocities[0] = Vector3(0, 0, 1);
    s.velocities[1] = Vector3(0, 0, 2);
    s.velocities[2] = Vector3(0, 0, 4);
    s.computeForces();
    // s = 7.0 / 3 rounded; (-1.294217666 * s) * s, each operation rounded
    // (Python: float.hex). Multiplying by s * s instead ends one ulp lower.
    const double expected = -0x1.c2f684426d7dap+2;
    EXPECT_EQ(s.forces[0].z, expected);
    EXPECT_EQ(s.forces[1].z, expected);
    EXPECT_EQ(s.forces[2].z, expected);
}

TEST(SpringSystem, CollinearTriangleIsSkipped)
{
    ParticlePool pool;
    SpringSystem s(0.0, 1000);
    Particle* a = pool.addTo(s, 0, 0, 0);
    Particle* b = pool.addTo(s, 1, 1, 1);
    Particle* c = pool.addTo(s, 2, 2, 2);
    s.addTriangle(AeroTriangle(a, b, c));
    s.setWind(Vector3(1, -3, 2));
    s.prepare();
    s.computeForces();
    for (const Vector3& f : s.forces) {
        expectVector(f, 0, 0, 0);
    }
}

TEST(SpringSystem, GroundContactStopsVerticalAndDampsHorizontal)
{
    // Exactly at the ground after the update counts as contact.
    ParticlePool pool;
    SpringSystem s(0.0, 1000);
    Particle* p = pool.addTo(s, 0, 0, 0);
    p->ignoresGround = true;  // this solver does not consult the flag
    s.prepare();
    s.velocities[0] = Vector3(2, -1, 0);
    s.step();
    EXPECT_EQ(p->position.z, 0.0);
    EXPECT_EQ(p->position.x, 2.0 * (1.0 / 1000));
    expectVector(s.velocityOf(*p), 2 * 0.979, -1 * 0.979, 0);

    // Falling below z = 0 without terrain: back on the plane.
    s.velocities[0] = Vector3(0, 0, -5);
    p->position = Vector3(0, 0, 0.001);
    s.step();
    EXPECT_EQ(p->position.z, 0.0);
    EXPECT_EQ(s.velocityOf(*p).z, 0.0);
}

TEST(SpringSystem, GroundContactUsesTheTerrain)
{
    Terrain terrain(2, 2, -1.0, -1.0, 2.0, 3.0);
    ParticlePool pool;
    SpringSystem s(9.81, 1000);
    Particle* p = pool.addTo(s, 0, 0, 3.0005);
    s.setTerrain(&terrain);
    s.prepare();
    for (int i = 0; i < 20; ++i) {
        s.step();
    }
    EXPECT_EQ(p->position.z, 3.0);
    EXPECT_EQ(s.velocityOf(*p).z, 0.0);
}

TEST(SpringSystem, AnchoredParticleEndsOnItsTargetAtRest)
{
    ParticlePool pool;
    SpringSystem s(9.81, 1000);
    Particle* held = pool.addTo(s, 0, 0, -1);  // below the ground: anchors win
    Particle* other = pool.addTo(s, 1, 0, 0);
    s.addAnchor(Anchor(held));
    s.addSpring(Spring(held, other, 500.0, 0.1));
    s.setWind(Vector3(9, 0.5, 0.2));
    s.prepare();
    other->position = Vector3(3, 0, 2);
    for (int i = 0; i < 5; ++i) {
        s.step();
        expectVector(held->position, 0, 0, -1);
        expectVector(s.velocityOf(*held), 0, 0, 0);
    }
}

TEST(SpringSystem, SecondPrepareRestartsFromRest)
{
    ParticlePool pool;
    SpringSystem s(9.81, 1000);
    Particle* p = pool.addTo(s, 0, 0, 10);
    s.prepare();
    s.step();
    s.step();
    EXPECT_LT(s.velocityOf(*p).z, 0.0);
    Particle* q = pool.addTo(s, 5, 0, 10);
    s.prepare();
    EXPECT_EQ(q->index, 1);
    expectVector(s.velocityOf(*p), 0, 0, 0);
    ASSERT_EQ(s.velocities.size(), 2u);
}

}  // namespace
