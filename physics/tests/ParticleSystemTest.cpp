/*
 * Checks the behaviour that the spring and Verlet solvers share: what records copy at
 * construction, the constructor defaults, the numbering done by prepare, the gravity pass and
 * empty systems. Comparisons are exact where the expected value is representable in binary or
 * formed by the same arithmetic as the tested one.
 */
#include <gtest/gtest.h>

#include "Particle.h"
#include "SolverFixtures.h"
#include "SpringSystem.h"
#include "VerletSystem.h"

namespace {

Particle at(double x, double y, double z, double mass = 1.0)
{
    Particle p;
    p.position = Vector3(x, y, z);
    p.mass = mass;
    return p;
}

TEST(ParticleSystem, RecordsCaptureStateAtConstruction)
{
    Particle fresh;
    EXPECT_EQ(fresh.index, -1);
    EXPECT_EQ(fresh.mass, 0.0);
    EXPECT_FALSE(fresh.ignoresGround);
    EXPECT_EQ(fresh.position.x, 0.0);
    EXPECT_EQ(fresh.position.z, 0.0);

    Particle p = at(1, 2, 3);
    // The anchor copies the position as its target, so moving p afterwards must leave the target
    // at (1, 2, 3).
    Anchor anchor(&p);
    p.position = Vector3(9, 9, 9);
    EXPECT_EQ(anchor.target.x, 1.0);
    EXPECT_EQ(anchor.target.y, 2.0);
    EXPECT_EQ(anchor.target.z, 3.0);
    EXPECT_EQ(anchor.particle, &p);

    // Offsets of 3 and 4 give a distance of exactly 5, and masses 2 and 4 give 1/2 + 1/4 = 0.75.
    Particle a = at(0, 0, 0, 2.0), b = at(0, 3, 4, 4.0);
    const Spring spring(&a, &b, 100.0, 0.5);
    EXPECT_EQ(spring.restLength, 5.0);
    EXPECT_EQ(spring.stiffness, 100.0);
    EXPECT_EQ(spring.damping, 0.5);
    const RigidLink link(&a, &b);
    EXPECT_EQ(link.restLength, 5.0);
    EXPECT_EQ(link.inverseMassSum, 0.75);
}

TEST(ParticleSystem, ConstructorSetsTimeStepAndDefaults)
{
    VerletSystem v(9.81, 100);
    SpringSystem s(9.80665, 1000);
    EXPECT_EQ(v.timeStep, 1.0 / 100);
    EXPECT_EQ(s.timeStep, 1.0 / 1000);
    EXPECT_EQ(s.gravity, 9.80665);
    EXPECT_EQ(v.dragCoefficient, 1.294217666);
    EXPECT_EQ(v.terrain, nullptr);
    EXPECT_EQ(v.wind.x, 0.0);
    EXPECT_TRUE(v.forces.empty());
}

TEST(ParticleSystem, PrepareNumbersParticlesAndZeroesForces)
{
    ParticlePool pool;
    SpringSystem s(9.81, 100);
    Particle* p = pool.addTo(s, 0, 0, 1);
    Particle* q = pool.addTo(s, 0, 0, 2);
    Particle* r = pool.addTo(s, 0, 0, 3);
    // Adding a particle does not number it; prepare does, in the order of adding.
    EXPECT_EQ(p->index, -1);
    s.prepare();
    EXPECT_EQ(p->index, 0);
    EXPECT_EQ(q->index, 1);
    EXPECT_EQ(r->index, 2);
    ASSERT_EQ(s.forces.size(), 3u);
    for (const Vector3& f : s.forces) {
        EXPECT_EQ(f.lengthSquared(), 0.0);
    }
}

// Exposes the base's gravity pass on its own.
class GravityOnly : public SpringSystem {
public:
    using SpringSystem::SpringSystem;
    // The qualified name bypasses virtual dispatch, so no override can add other forces.
    void baseForces() { ParticleSystem::computeForces(); }
};

TEST(ParticleSystem, BaseComputeForcesAddsGravityOnly)
{
    ParticlePool pool;
    GravityOnly s(9.81, 100);
    pool.addTo(s, 0, 0, 1, 0.5);
    s.prepare();
    // Non-zero starting forces tell adding from overwriting: x and y must survive, and z becomes 3
    // - 0.5 * 9.81 = -1.905.
    s.forces[0] = Vector3(1, 2, 3);
    s.baseForces();
    EXPECT_EQ(s.forces[0].x, 1.0);
    EXPECT_EQ(s.forces[0].y, 2.0);
    EXPECT_EQ(s.forces[0].z, 3.0 - 0.5 * 9.81);
    EXPECT_DOUBLE_EQ(s.forces[0].z, 3.0 - 4.905);
}

TEST(ParticleSystem, EmptySystemsPrepareAndStep)
{
    SpringSystem s(9.81, 1000);
    VerletSystem v(9.81, 100);
    s.prepare();
    v.prepare();
    // Without particles or links, a step must run through and leave the arrays empty.
    s.step();
    v.step();
    EXPECT_TRUE(s.forces.empty());
    EXPECT_TRUE(v.previousPositions.empty());
}

}  // namespace
