// The experiments' runner: slices give what one go gives, and the reduced
// experiments already show the claims they are about.
#include <string>

#include <gtest/gtest.h>

#include "FlagExperiments.h"

namespace {

TEST(FlagExperiments, SlicesGiveTheCsvOfOneGoAndProgressGrowsToOne)
{
    FlagExperiment whole("small-steps", true);
    while (whole.advance(1000000)) {
    }
    FlagExperiment sliced("small-steps", true);
    double last = sliced.progress();
    EXPECT_EQ(last, 0.0);
    int slices = 0;
    while (sliced.advance(7)) {
        EXPECT_GE(sliced.progress(), last);
        last = sliced.progress();
        slices += 1;
    }
    EXPECT_GT(slices, 100) << "a slice of 7 clock steps does not finish a run of 100";
    EXPECT_EQ(sliced.progress(), 1.0);
    EXPECT_EQ(sliced.csv(), whole.csv());
    EXPECT_EQ(whole.results().size(), whole.runs().size());
    EXPECT_FALSE(sliced.advance(7)) << "nothing left";
}

TEST(FlagExperiments, NamesAndUnknownNames)
{
    int count = 0;
    for (int k = 0; FlagExperiment::name(k); ++k) {
        EXPECT_TRUE(FlagExperiment::exists(FlagExperiment::name(k)));
        EXPECT_FALSE(FlagExperiment(FlagExperiment::name(k), true).runs().empty());
        count += 1;
    }
    EXPECT_EQ(count, 5);
    EXPECT_FALSE(FlagExperiment::exists("iteration"));
}

TEST(FlagExperiments, TheSpringFlagFliesApartAtASlowRateWhereXpbdHolds)
{
    FlagExperiment e("stiffness-limit", true);
    while (e.advance(1000000)) {
    }
    for (std::size_t k = 0; k < e.runs().size(); ++k) {
        const FlagExperiment::Run& run = e.runs()[k];
        const bool bounded = e.results()[k].bounded;
        if (std::string(run.method->method) == "xpbd") {
            EXPECT_TRUE(bounded) << flagExperimentRunKey(run);
        } else if (run.stiffness == 500.0) {
            // Unbounded at 100 steps per second, bounded at 300.
            EXPECT_EQ(bounded, run.rate >= 300) << flagExperimentRunKey(run);
        }
    }
    EXPECT_NE(e.csv().find("springs,,,,100,500,20x12,1,0,,,,,,,\n"), std::string::npos)
        << "an unbounded run prints no stretch:\n"
        << e.csv();
}

TEST(FlagExperiments, SmallStepsStretchTheXpbdFlagLessThanManyIterations)
{
    FlagExperiment e("small-steps", true);
    while (e.advance(1000000)) {
    }
    double oneStep = -1.0;
    double manySubsteps = -1.0;
    for (std::size_t k = 0; k < e.runs().size(); ++k) {
        const FlagExperiment::Run& run = e.runs()[k];
        if (std::string(run.method->method) != "xpbd") {
            continue;
        }
        if (run.value("substeps") == 1) {
            oneStep = e.results()[k].stretchMaxPeak;
        } else if (run.value("substeps") == 55) {
            manySubsteps = e.results()[k].stretchMaxPeak;
        }
    }
    ASSERT_GT(oneStep, 0.0);
    ASSERT_GT(manySubsteps, 0.0);
    EXPECT_LT(manySubsteps, oneStep / 2.0) << "55 x 1 against 1 x 55";
}

}  // namespace
