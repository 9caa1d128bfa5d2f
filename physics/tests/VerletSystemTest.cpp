#include <cmath>

#include <gtest/gtest.h>

#include "ExpectVector.h"
#include "SolverFixtures.h"
#include "Terrain.h"
#include "VerletSystem.h"

namespace {

TEST(VerletSystem, FreeFallFromRest)
{
    ParticlePool pool;
    VerletSystem v(9.81, 100);
    Particle* p = pool.addTo(v, 0, 0, 1);
    v.prepare();
    expectVector(v.velocityOf(*p), 0, 0, 0);
    v.step();
    // With dt = 1.0 / 100 and each operation rounded to double (Python:
    // float.hex): z = 1 + -9.81 * (dt * dt), the double nearest to 0.999019;
    // the velocity (z - 1) * (1 / dt), about -0.09810000000000096.
    EXPECT_EQ(p->position.z, 0x1.ff7f6b1a2a4dbp-1);
    EXPECT_DOUBLE_EQ(p->position.z, 1.0 - 9.81 / 1e4);
    EXPECT_EQ(v.velocityOf(*p).z, -0x1.91d14e3bcd3a0p-4);
    EXPECT_NEAR(v.velocityOf(*p).z, -9.81 / 100, 1e-15);
    EXPECT_EQ(v.previousPositions[0].z, 1.0);
}

struct LinkCase {
    double massA;
    double massB;
    double expectedAx;
    double expectedBx;
};

TEST(VerletSystem, LoneLinkIsRestoredInInverseMassProportion)
{
    const LinkCase cases[] = {{1, 1, 0.5, 1.5}, {1, 3, 0.75, 1.75}};
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.massB);
        ParticlePool pool;
        VerletSystem v(0.0, 100);
        Particle* a = pool.addTo(v, 0, 0, 1, c.massA);
        Particle* b = pool.addTo(v, 2, 0, 1, c.massB);
        RigidLink link(a, b);
        link.restLength = 1.0;
        EXPECT_EQ(v.addLink(link), 0);
        v.prepare();
        EXPECT_EQ(v.linkCounts[0], 1);
        v.step();
        expectVector(a->position, c.expectedAx, 0, 1);
        expectVector(b->position, c.expectedBx, 0, 1);
    }
}

TEST(VerletSystem, ParticleInTwoLinksMovesByTheMeanCorrection)
{
    // The centre particle sits between two heavy ends, 3 from the left and 1
    // from the right, both links of rest length 2. Each link alone would put
    // it at x = -1, so the mean of the two corrections lands there in the
    // first pass; their sum would throw it to -2 and then oscillate between
    // -2 and 0 for all 55 passes.
    ParticlePool pool;
    VerletSystem v(0.0, 100);
    Particle* left = pool.addTo(v, -3, 0, 0, 1e9);
    Particle* centre = pool.addTo(v, 0, 0, 0, 1.0);
    Particle* right = pool.addTo(v, 1, 0, 0, 1e9);
    RigidLink l1(left, centre);
    l1.restLength = 2.0;
    RigidLink l2(centre, right);
    l2.restLength = 2.0;
    v.addLink(l1);
    v.addLink(l2);
    v.prepare();
    v.step();
    EXPECT_NEAR(centre->position.x, -1.0, 1e-6);
}

TEST(VerletSystem, RelaxationPassesSetHowFarTheLinksAreRestored)
{
    // Three particles 2 apart in a row, both links of rest length 1. Each
    // pass the centre stays (its two corrections cancel) and each end moves
    // by half its link's excess, so after k passes both links measure
    // 1 + 2^-k.
    struct Case {
        int passes;
        double length;
    };
    const Case cases[] = {{0, 2.0}, {1, 1.5}, {2, 1.25}, {10, 1.0 + 1.0 / 1024}, {55, 1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.passes);
        ParticlePool pool;
        VerletSystem v(0.0, 100);
        Particle* a = pool.addTo(v, 0, 0, 1);
        Particle* b = pool.addTo(v, 2, 0, 1);
        Particle* d = pool.addTo(v, 4, 0, 1);
        EXPECT_EQ(v.relaxationPasses, 55);
        v.relaxationPasses = c.passes;
        RigidLink ab(a, b);
        ab.restLength = 1.0;
        RigidLink bd(b, d);
        bd.restLength = 1.0;
        v.addLink(ab);
        v.addLink(bd);
        v.prepare();
        v.step();
        EXPECT_NEAR(a->position.distanceTo(b->position), c.length, 1e-12);
        EXPECT_NEAR(b->position.distanceTo(d->position), c.length, 1e-12);
        expectVector(b->position, 2, 0, 1);
    }
}

TEST(VerletSystem, AnchorWinsOverLinksAndForces)
{
    ParticlePool pool;
    VerletSystem v(9.81, 100);
    Particle* held = pool.addTo(v, 0, 0, 2);
    Particle* free1 = pool.addTo(v, 1, 0, 2);
    v.addAnchor(Anchor(held));
    v.addLink(RigidLink(held, free1));
    v.setWind(Vector3(9, 0.5, 0.2));
    v.prepare();
    for (int i = 0; i < 50; ++i) {
        v.step();
        expectVector(held->position, 0, 0, 2);
    }
    EXPECT_NEAR(held->position.distanceTo(free1->position), 1.0, 1e-9);
}

TEST(VerletSystem, GroundStopsParticleCompletely)
{
    Terrain terrain(3, 3, -1.0, -1.0, 1.0, 0.0);
    terrain.height(1, 1) = 0.5;
    ParticlePool pool;
    VerletSystem v(0.0, 100);
    Particle* p = pool.addTo(v, 0, 0, 0.52);
    v.setTerrain(&terrain);
    v.prepare();
    v.previousPositions[0] = Vector3(-0.001, 0, 0.55);  // moving down and along x
    v.step();
    EXPECT_EQ(p->position.z, terrain.heightAt(p->position.x, p->position.y));
    EXPECT_EQ(p->position.x, 2.0 * 0.0 - -0.001);
    expectVector(v.velocityOf(*p), 0, 0, 0);
}

TEST(VerletSystem, GroundWithoutTerrainIsThePlaneAndIgnoresGroundPassesThrough)
{
    ParticlePool pool;
    VerletSystem v(9.81, 100);
    Particle* p = pool.addTo(v, 0, 0, 0.0);
    Particle* ghost = pool.addTo(v, 1, 0, 0.0);
    ghost->ignoresGround = true;
    v.prepare();
    for (int i = 0; i < 10; ++i) {
        v.step();
    }
    EXPECT_EQ(p->position.z, 0.0);
    EXPECT_LT(ghost->position.z, -0.04);
    EXPECT_LT(v.velocityOf(*ghost).z, 0.0);
}

TEST(VerletSystem, TranslateMovesEverythingAndStopsIt)
{
    ParticlePool pool;
    VerletSystem v(9.81, 100);
    Particle* a = pool.addTo(v, 0, 0, 5);
    Particle* b = pool.addTo(v, 1, 0, 5);
    v.addLink(RigidLink(a, b));
    v.prepare();
    v.step();
    v.step();
    const Vector3 before = a->position;
    v.translate(Vector3(1, 2, 3));
    expectVector(a->position, before.x + 1, before.y + 2, before.z + 3);
    expectVector(v.velocityOf(*a), 0, 0, 0);
    expectVector(v.velocityOf(*b), 0, 0, 0);
}

TEST(VerletSystem, RestLengthChangesTakeEffectNextStep)
{
    ParticlePool pool;
    VerletSystem v(0.0, 100);
    Particle* a = pool.addTo(v, 0, 0, 1);
    Particle* b = pool.addTo(v, 1, 0, 1);
    EXPECT_EQ(v.addLink(RigidLink(a, b)), 0);
    EXPECT_EQ(v.addLink(RigidLink(a, b)), 1);
    EXPECT_EQ(v.addLink(RigidLink(b, a)), 2);
    v.prepare();
    for (RigidLink& l : v.links) {
        l.restLength = 0.5;
    }
    v.step();
    EXPECT_NEAR(a->position.distanceTo(b->position), 0.5, 1e-12);
}

TEST(VerletSystem, TriangleDragUsesDisplacementsOverTheStep)
{
    // Corners moving down at 2 m/s in still air: the same force as the
    // spring solver's example with a wind of (0, 0, -2)... but opposed:
    // motion down means air from below, force upwards.
    ParticlePool pool;
    VerletSystem v(0.0, 100);
    Particle* a = pool.addTo(v, 0, 0, 0, 1.0);
    Particle* b = pool.addTo(v, 1, 0, 0, 1.0);
    Particle* c = pool.addTo(v, 0, 1, 0, 1.0);
    v.addTriangle(AeroTriangle(a, c, b));
    v.prepare();
    for (size_t i = 0; i < 3; ++i) {
        v.previousPositions[i].z = 0.02;
    }
    v.computeForces();
    // n = (0, 0, -1) for (a, c, b). The summed displacements
    // (-0.02 + -0.02) + -0.02, divided by (1.0 / 100) * 3, give exactly -2
    // (Python: float.hex shows the significand 0x1.eb851eb851eb8 for both), so
    // s = 2 and each corner receives 4 * 1.294217666 (exact: times a power of
    // two), the double nearest to 5.176870664.
    for (const Vector3& f : v.forces) {
        EXPECT_EQ(f.x, 0.0);
        EXPECT_EQ(f.y, 0.0);
        EXPECT_EQ(f.z, 0x1.4b51d955601d9p+2);
    }
}

TEST(VerletSystem, CoincidentLinkEndsStayFinite)
{
    ParticlePool pool;
    VerletSystem v(9.81, 100);
    Particle* a = pool.addTo(v, 0, 0, 1);
    Particle* b = pool.addTo(v, 1, 0, 1);
    Particle* c = pool.addTo(v, 2, 0, 1);
    v.addLink(RigidLink(a, b));
    v.addLink(RigidLink(b, c));
    v.addSpring(Spring(a, b, 10.0, 1.0));
    v.prepare();
    b->position = a->position;
    v.previousPositions[1] = a->position;
    v.step();
    for (Particle* p : {a, b, c}) {
        EXPECT_TRUE(std::isfinite(p->position.x) && std::isfinite(p->position.y) && std::isfinite(p->position.z));
    }
}

TEST(VerletSystem, SecondPrepareRecountsAndRestarts)
{
    ParticlePool pool;
    VerletSystem v(9.81, 100);
    Particle* a = pool.addTo(v, 0, 0, 3);
    Particle* b = pool.addTo(v, 1, 0, 3);
    v.prepare();
    v.step();
    v.addLink(RigidLink(a, b));
    v.prepare();
    EXPECT_EQ(v.linkCounts[0], 1);
    EXPECT_EQ(v.linkCounts[1], 1);
    expectVector(v.velocityOf(*a), 0, 0, 0);
}

TEST(VerletSystem, LinkAddedAfterPrepareWaitsForTheNextPrepare)
{
    ParticlePool pool;
    VerletSystem v(0.0, 100);
    Particle* a = pool.addTo(v, 0, 0, 1);
    Particle* b = pool.addTo(v, 2, 0, 1);
    v.prepare();
    RigidLink link(a, b);
    link.restLength = 1.0;
    v.addLink(link);
    v.step();
    expectVector(a->position, 0, 0, 1);
    expectVector(b->position, 2, 0, 1);
    v.prepare();
    v.step();
    expectVector(a->position, 0.5, 0, 1);
    expectVector(b->position, 1.5, 0, 1);
}

// What a view of the structure reads: the links in list order, then the
// springs; and the force a triangle will add in the next step, to the bit.
TEST(VerletSystem, StructureViewSeesLinksSpringsAndTheNextTriangleForce)
{
    ParticlePool pool;
    VerletSystem v(9.81, 100);
    Particle* a = pool.addTo(v, 0, 0, 1, 0.5);
    Particle* b = pool.addTo(v, 1, 0, 1.2, 0.5);
    Particle* c = pool.addTo(v, 0, 1, 0.9, 0.5);
    v.addLink(RigidLink(a, b));
    v.addSpring(Spring(b, c, 100.0, 0.1));
    v.addTriangle(AeroTriangle(a, b, c));
    v.setWind(Vector3(3, -1, 0.5));
    v.prepare();
    ASSERT_EQ(v.structureEdgeCount(), 2u);
    EXPECT_EQ(v.structureEdge(0).a, a);
    EXPECT_EQ(v.structureEdge(0).b, b);
    EXPECT_EQ(v.structureEdge(0).restLength, v.links[0].restLength);
    EXPECT_EQ(v.structureEdge(1).a, b);
    EXPECT_EQ(v.structureEdge(1).restLength, v.springs[0].restLength);

    v.step();  // moving corners: the force depends on their velocity
    Vector3 next;
    ASSERT_TRUE(v.nextTriangleForce(0, next));
    EXPECT_NE(next.x, 0.0);
    // The next step's forces: gravity, then the spring, then the triangle.
    // Particle a has no spring, so its force is gravity plus the triangle's.
    v.computeForces();
    const Vector3 f = v.forces[static_cast<size_t>(a->index)];
    EXPECT_EQ(f.x, next.x);
    EXPECT_EQ(f.y, next.y);
    EXPECT_EQ(f.z, -(a->mass * 9.81) + next.z);
}

}  // namespace
