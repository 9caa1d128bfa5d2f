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

TEST(FlagMetrics, AFlagAtRestHasNoStretchNoMotionAndItsWeightTimesHeight)
{
    const FlagProgram program;
    const FlagScene& s = program.scene();
    for (const FlagMeasures& m :
         {measureLinkFlag(*s.flagA, *s.verletSystem), measureSpringFlag(*s.flagB, *s.springSystem)}) {
        EXPECT_EQ(m.stretchMax, 0.0);
        EXPECT_EQ(m.stretchMean, 0.0);
        EXPECT_EQ(m.kinetic, 0.0);
        EXPECT_EQ(m.elastic, 0.0);
        EXPECT_EQ(m.cornerZ, s.flagA->at(12, 20).position.z);
        double potential = 0.0;
        for (const Particle& p : s.flagA->particles) {
            potential += p.mass * 9.81 * p.position.z;
        }
        EXPECT_DOUBLE_EQ(m.potential, potential);
    }
    EXPECT_NEAR(s.flagA->at(12, 20).position.z, 2.5 - 0.75 * 12 / 13, 1e-15) << "the free lower corner";
}

TEST(FlagMetrics, AStretchedEdgeAndItsSpringEnergy)
{
    FlagProgram program;
    FlagScene& s = program.scene();
    // The free lower corner pulled 0.01 m away from the pole: its one
    // horizontal edge, to (12, 19), gets the largest stretch.
    const double cell = s.flagB->at(12, 20).position.x - s.flagB->at(12, 19).position.x;
    s.flagA->at(12, 20).position.x += 0.01;
    s.flagB->at(12, 20).position.x += 0.01;
    const FlagMeasures links = measureLinkFlag(*s.flagA, *s.verletSystem);
    const FlagMeasures springs = measureSpringFlag(*s.flagB, *s.springSystem);
    EXPECT_NEAR(links.stretchMax, 0.01 / cell, 1e-12);
    EXPECT_NEAR(springs.stretchMax, 0.01 / cell, 1e-12);
    EXPECT_GT(links.stretchMean, 0.0);
    EXPECT_LT(links.stretchMean, links.stretchMax / 100.0) << "one edge of 992 and two diagonals";
    // The corner's three springs: the horizontal one (500 N/m), the vertical
    // one (unchanged length to first order) and the diagonal (600 N/m).
    double elastic = 0.0;
    for (const Spring& sp : s.springSystem->springs) {
        const double x = sp.a->position.distanceTo(sp.b->position) - sp.restLength;
        elastic += 0.5 * sp.stiffness * x * x;
    }
    EXPECT_EQ(springs.elastic, elastic);
    EXPECT_NEAR(springs.elastic, 0.5 * 500.0 * 0.01 * 0.01, 0.5 * 600.0 * 0.01 * 0.01);
    EXPECT_EQ(links.elastic, 0.0) << "rigid links hold no energy";
}

TEST(FlagMetrics, TheXpbdFlagsComplianceEnergy)
{
    FlagSettings settings = flagProgramSettings;
    settings.xpbd = true;
    settings.xpbdCompliance = 0.004;
    FlagProgram program(settings);
    FlagScene& s = program.scene();
    const double cell = s.flagC->at(12, 20).position.x - s.flagC->at(12, 19).position.x;
    s.flagC->at(12, 20).position.x += 0.01;
    const FlagMeasures m = measureXpbdFlag(*s.flagC, *s.xpbdSystem);
    EXPECT_NEAR(m.stretchMax, 0.01 / cell, 1e-12);
    // The corner's three edges: to (12, 19) stretched by 0.01, to (11, 19)
    // and to (11, 20) by their new lengths over the rest lengths flag A
    // still has.
    const Vector3& corner = s.flagC->at(12, 20).position;
    double expected = 0.01 * 0.01 / (2.0 * 0.004);
    for (const int column : {19, 20}) {
        const double rest = s.flagA->at(12, 20).position.distanceTo(s.flagA->at(11, column).position);
        const double c = corner.distanceTo(s.flagC->at(11, column).position) - rest;
        expected += c * c / (2.0 * 0.004);
    }
    EXPECT_NEAR(m.elastic, expected, 1e-6 * expected);
    EXPECT_EQ(m.elastic, s.xpbdSystem->elasticEnergy());

    ASSERT_TRUE(program.apply(0, ProgramInput{ProgramInput::Kind::Setting, FlagProgram::Compliance, 0.0}));
    EXPECT_EQ(measureXpbdFlag(*s.flagC, *s.xpbdSystem).elastic, 0.0) << "rigid links hold no energy";
}

TEST(FlagMetrics, AFallingFlagsKineticEnergy)
{
    // Every particle of flag A one step below where it was: 1 m/s
    // downwards, so the kinetic energy is half the flag's mass.
    FlagProgram program;
    FlagScene& s = program.scene();
    double mass = 0.0;
    for (std::size_t i = 0; i < s.verletSystem->particles.size(); ++i) {
        s.verletSystem->previousPositions[i].z += 0.01;
        mass += s.verletSystem->particles[i]->mass;
    }
    EXPECT_NEAR(measureLinkFlag(*s.flagA, *s.verletSystem).kinetic, 0.5 * mass, 1e-12);
}

}  // namespace
