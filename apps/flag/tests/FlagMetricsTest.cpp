// The flag's measurements on states whose values can be worked out by hand.
#include <cmath>

#include <gtest/gtest.h>

#include "Flag.h"
#include "FlagMetrics.h"
#include "FlagProgram.h"
#include "SpringSystem.h"
#include "VerletSystem.h"
#include "XpbdSystem.h"

namespace {

// The measures of the scene's cloth k, as the program takes them.
FlagMeasures measureCloth(const FlagScene& scene, std::size_t k)
{
    const Cloth& cloth = scene.cloths[k];
    return measureFlag(*cloth.flag, *cloth.solver, cloth.method->elasticEnergy);
}

// Applies a setting by name at step 0.
void set(FlagProgram& program, const char* name, const char* text)
{
    ProgramInput input{};
    ASSERT_TRUE(program.parseSetting(name, text, input)) << name;
    ASSERT_TRUE(program.apply(program.stepCount(), input)) << name;
}

TEST(FlagMetrics, AFlagAtRestHasNoStretchNoMotionAndItsWeightTimesHeight)
{
    const FlagProgram program;
    const FlagScene& s = program.scene();
    for (const FlagMeasures& m : {measureCloth(s, 0), measureCloth(s, 1)}) {
        EXPECT_EQ(m.stretchMax, 0.0);
        EXPECT_EQ(m.stretchMean, 0.0);
        EXPECT_EQ(m.kinetic, 0.0);
        EXPECT_EQ(m.elastic, 0.0);
        EXPECT_EQ(m.cornerZ, s.cloths[0].flag->at(12, 20).position.z);
        double potential = 0.0;
        for (const Particle& p : s.cloths[0].flag->particles) {
            potential += p.mass * 9.81 * p.position.z;
        }
        EXPECT_DOUBLE_EQ(m.potential, potential);
    }
    EXPECT_NEAR(s.cloths[0].flag->at(12, 20).position.z, 2.5 - 0.75 * 12 / 13, 1e-15) << "the free lower corner";
}

TEST(FlagMetrics, AStretchedEdgeAndItsSpringEnergy)
{
    FlagProgram program;
    FlagScene& s = program.scene();
    // The free lower corner pulled 0.01 m away from the pole: its one
    // horizontal edge, to (12, 19), gets the largest stretch.
    const double cell = s.cloths[1].flag->at(12, 20).position.x - s.cloths[1].flag->at(12, 19).position.x;
    s.cloths[0].flag->at(12, 20).position.x += 0.01;
    s.cloths[1].flag->at(12, 20).position.x += 0.01;
    const FlagMeasures links = measureCloth(s, 0);
    const FlagMeasures springs = measureCloth(s, 1);
    EXPECT_NEAR(links.stretchMax, 0.01 / cell, 1e-12);
    EXPECT_NEAR(springs.stretchMax, 0.01 / cell, 1e-12);
    EXPECT_GT(links.stretchMean, 0.0);
    EXPECT_LT(links.stretchMean, links.stretchMax / 100.0) << "one edge of 992 and two diagonals";
    // The corner's three springs: the horizontal one (500 N/m), the vertical
    // one (unchanged length to first order) and the diagonal (600 N/m).
    double elastic = 0.0;
    for (const Spring& sp : s.cloths[1].solver->springs) {
        const double x = sp.a->position.distanceTo(sp.b->position) - sp.restLength;
        elastic += 0.5 * sp.stiffness * x * x;
    }
    EXPECT_EQ(springs.elastic, elastic);
    EXPECT_NEAR(springs.elastic, 0.5 * 500.0 * 0.01 * 0.01, 0.5 * 600.0 * 0.01 * 0.01);
    EXPECT_EQ(links.elastic, 0.0) << "rigid links hold no energy";
}

TEST(FlagMetrics, TheXpbdFlagsComplianceEnergy)
{
    FlagProgram program;
    set(program, "xpbd", "1");
    set(program, "compliance", "0.004");
    FlagScene& s = program.scene();
    ASSERT_EQ(s.cloths.size(), 3u);
    const XpbdSystem& xpbd = static_cast<const XpbdSystem&>(*s.cloths[2].solver);
    const double cell = s.cloths[2].flag->at(12, 20).position.x - s.cloths[2].flag->at(12, 19).position.x;
    s.cloths[2].flag->at(12, 20).position.x += 0.01;
    const FlagMeasures m = measureCloth(s, 2);
    EXPECT_NEAR(m.stretchMax, 0.01 / cell, 1e-12);
    // The corner's three edges: to (12, 19) stretched by 0.01, to (11, 19)
    // and to (11, 20) by their new lengths over the rest lengths flag A
    // still has.
    const Vector3& corner = s.cloths[2].flag->at(12, 20).position;
    double expected = 0.01 * 0.01 / (2.0 * 0.004);
    for (const int column : {19, 20}) {
        const double rest = s.cloths[0].flag->at(12, 20).position.distanceTo(s.cloths[0].flag->at(11, column).position);
        const double c = corner.distanceTo(s.cloths[2].flag->at(11, column).position) - rest;
        expected += c * c / (2.0 * 0.004);
    }
    EXPECT_NEAR(m.elastic, expected, 1e-6 * expected);
    EXPECT_EQ(m.elastic, xpbd.elasticEnergy());

    set(program, "compliance", "0");
    EXPECT_EQ(measureCloth(s, 2).elastic, 0.0) << "rigid links hold no energy";
}

TEST(FlagMetrics, AFallingFlagsKineticEnergy)
{
    // Every particle of flag A one step below where it was: 1 m/s
    // downwards, so the kinetic energy is half the flag's mass.
    FlagProgram program;
    FlagScene& s = program.scene();
    double mass = 0.0;
    VerletSystem& verlet = static_cast<VerletSystem&>(*s.cloths[0].solver);
    for (std::size_t i = 0; i < verlet.particles.size(); ++i) {
        verlet.previousPositions[i].z += 0.01;
        mass += verlet.particles[i]->mass;
    }
    EXPECT_NEAR(measureCloth(s, 0).kinetic, 0.5 * mass, 1e-12);
}

// The mean stretch is signed: a compressed edge counts negative, so a
// flag whose free corner is pushed towards the pole has a mean below 0 (a
// mean of |stretch| would be above it). The corner's three edges, worked
// out from the grid's spacings: across dx, down dz.
TEST(FlagMetrics, ACompressedEdgeCountsNegativeInTheMean)
{
    FlagProgram program;
    FlagScene& s = program.scene();
    Flag& flag = *s.cloths[0].flag;
    const double dx = flag.at(12, 20).position.x - flag.at(12, 19).position.x;
    const double dz = flag.at(11, 20).position.z - flag.at(12, 20).position.z;
    flag.at(12, 20).position.x -= 0.01;
    const FlagMeasures m = measureCloth(s, 0);
    const double across = (dx - 0.01) / dx - 1.0;                                          // to (12, 19)
    const double down = std::sqrt(0.01 * 0.01 + dz * dz) / dz - 1.0;                       // to (11, 20)
    const double diagonal = std::hypot(dx - 0.01, dz) / std::hypot(dx, dz) - 1.0;          // to (11, 19)
    EXPECT_NEAR(m.stretchMean, (across + down + diagonal) / 992.0, 1e-15);
    EXPECT_LT(m.stretchMean, 0.0);
    EXPECT_NEAR(m.stretchMax, down, 1e-15) << "the vertical edge, a little longer";
}

// Each energy's zero: kinetic at rest, elastic at the rest lengths,
// potential on the ground plane z = 0, so that lifting the flag by 1 m adds
// its weight times 1 m.
TEST(FlagMetrics, EachEnergysZero)
{
    FlagProgram program;
    FlagScene& s = program.scene();
    const FlagMeasures before = measureCloth(s, 1);
    double mass = 0.0;
    for (Particle& p : s.cloths[1].flag->particles) {
        p.position.z += 1.0;
        mass += p.mass;
    }
    // The solver's velocities are its own: a lift moves no particle's.
    const FlagMeasures lifted = measureCloth(s, 1);
    EXPECT_NEAR(lifted.potential - before.potential, mass * 9.81, 1e-12);
    EXPECT_EQ(lifted.kinetic, 0.0);
    EXPECT_NEAR(lifted.elastic, 0.0, 1e-20) << "the same lengths, but for the rounding of the lift";
    for (Particle& p : s.cloths[1].flag->particles) {
        p.position.z = 0.0;
    }
    EXPECT_EQ(measureCloth(s, 1).potential, 0.0);
}

}  // namespace
