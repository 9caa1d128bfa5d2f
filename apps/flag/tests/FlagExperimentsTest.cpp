// The experiments' runner: slices give what one go gives, and the reduced
// experiments already show the claims they are about.
#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FlagExperiments.h"

namespace {

// The csv must match character for character, so where a slice happens to end must leave no trace
// in the results. One name is an experiment made of runs, the other a single step solved by
// iterations, so both kinds of work are cut into slices.
TEST(FlagExperiments, SlicesGiveTheCsvOfOneGoAndProgressGrowsToOne)
{
    for (const char* name : {"small-steps", "convergence"}) {
        SCOPED_TRACE(name);
        FlagExperiment whole(name, true);
        // advance returns true while work is left, so the empty loop runs the experiment to its
        // end however much one call takes on.
        while (whole.advance(1000000)) {
        }
        FlagExperiment sliced(name, true);
        double last = sliced.progress();
        EXPECT_EQ(last, 0.0);
        int slices = 0;
        while (sliced.advance(7)) {
            EXPECT_GE(sliced.progress(), last);
            last = sliced.progress();
            slices += 1;
        }
        // The call that finishes the work returns false and is not counted. 14 slices of 7 cover
        // only 98 of 100 units, hence the bound.
        EXPECT_GT(slices, 14) << "a slice of 7 clock steps or iterations does not finish a run of 100";
        EXPECT_EQ(sliced.progress(), 1.0);
        EXPECT_EQ(sliced.csv(), whole.csv());
        // The convergence experiment has no runs, so for it both sizes are 0.
        EXPECT_EQ(whole.results().size(), whole.runs().size());
        EXPECT_FALSE(sliced.advance(7)) << "nothing left";
    }
}

TEST(FlagExperiments, NamesAndUnknownNames)
{
    int count = 0;
    // name(k) gives null past the last experiment, which ends the loop.
    for (int k = 0; FlagExperiment::name(k); ++k) {
        const std::string name = FlagExperiment::name(k);
        EXPECT_TRUE(FlagExperiment::exists(name));
        // The convergence experiment is one step solved, not runs.
        EXPECT_EQ(FlagExperiment(name, true).runs().empty(), name == "convergence");
        count += 1;
    }
    EXPECT_EQ(count, 6);
    EXPECT_FALSE(FlagExperiment::exists("iteration"));
}

// The convergence experiment's rows of one method: iteration -> residual,
// error.
struct Convergence {
    // The index is the iteration number, which convergenceRows checks as it fills the vectors:
    // residual[50] is the residual after 50 iterations.
    std::vector<double> residual;
    std::vector<double> error;
};

// A wrong header is only reported and parsing goes on. A field that is no number makes stoul or
// stod throw, which fails the test that called.
std::map<std::string, Convergence> convergenceRows(const std::string& csv)
{
    std::map<std::string, Convergence> rows;
    std::istringstream in(csv);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "method,iteration,residual,error");
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string method, iteration, residual, error;
        std::getline(fields, method, ',');
        std::getline(fields, iteration, ',');
        std::getline(fields, residual, ',');
        std::getline(fields, error, ',');
        Convergence& c = rows[method];
        // The size before the push is the iteration expected next: a method's first row must say
        // 0, its second 1. A gap, a repeat or a wrong order shows up here with its row.
        EXPECT_EQ(std::stoul(iteration), c.residual.size()) << line;
        c.residual.push_back(std::stod(residual));
        c.error.push_back(std::stod(error));
    }
    return rows;
}

TEST(FlagExperiments, VbdConvergesToTheImplicitStepWhereXpbdLevelsOff)
{
    FlagExperiment e("convergence", true);
    while (e.advance(1000000)) {
    }
    std::map<std::string, Convergence> rows = convergenceRows(e.csv());
    // The sizes are asserted, not just expected: operator[] on the map adds an empty entry for a
    // missing name, and the vector indexing below checks no range.
    ASSERT_EQ(rows.size(), 3u);
    const Convergence& newton = rows["newton"];
    const Convergence& xpbd = rows["xpbd"];
    const Convergence& vbd = rows["vbd"];
    ASSERT_EQ(xpbd.residual.size(), 51u) << "iterations 0 to 50";
    ASSERT_EQ(vbd.residual.size(), 51u);
    // The same step from the same start: y.
    EXPECT_EQ(xpbd.residual[0], newton.residual[0]);
    EXPECT_EQ(vbd.residual[0], newton.residual[0]);
    EXPECT_GT(newton.residual[0], 1.0);
    // The reference reaches rounding: its residual a millionth of the
    // start's and less, the iterate of its smallest the reference itself.
    const double rounding = *std::min_element(newton.residual.begin(), newton.residual.end());
    EXPECT_LT(rounding, 1e-6 * newton.residual[0]);
    EXPECT_EQ(*std::min_element(newton.error.begin(), newton.error.end()), 0.0);
    // VBD falls on; XPBD drops the springs' geometric stiffness and levels
    // off far above rounding, short of the step's solution.
    EXPECT_LT(vbd.residual[50], 1e-2 * vbd.residual[0]);
    EXPECT_LT(vbd.residual[50], xpbd.residual[50]);
    EXPECT_GT(xpbd.residual[50], 1e3 * rounding);
    EXPECT_NEAR(xpbd.residual[50], xpbd.residual[40], 0.01 * xpbd.residual[40]) << "level";
    EXPECT_LT(vbd.error[50], xpbd.error[50]);
}

TEST(FlagExperiments, TheSpringFlagFliesApartAtASlowRateWhereXpbdAndVbdHold)
{
    FlagExperiment e("stiffness-limit", true);
    while (e.advance(1000000)) {
    }
    // results()[k] belongs to runs()[k], so one index walks both.
    for (std::size_t k = 0; k < e.runs().size(); ++k) {
        const FlagExperiment::Run& run = e.runs()[k];
        const bool bounded = e.results()[k].bounded;
        if (std::string(run.method->method) != "springs") {
            EXPECT_TRUE(bounded) << flagExperimentRunKey(run);
        } else if (run.stiffness == 500.0) {
            // Unbounded at 100 steps per second, bounded at 300.
            EXPECT_EQ(bounded, run.rate >= 300) << flagExperimentRunKey(run);
        }
    }
    // This is the row of rate 100, stiffness 500 and 20x12 cells. The newline is part of the
    // search, so the empty fields must be the last ones of the row.
    EXPECT_NE(e.csv().find("springs,,,,100,500,20x12,1,0,,,,,,,,\n"), std::string::npos)
        << "an unbounded run prints no stretch:\n"
        << e.csv();
}

TEST(FlagExperiments, SmallStepsStretchTheXpbdFlagLessThanManyIterations)
{
    FlagExperiment e("small-steps", true);
    while (e.advance(1000000)) {
    }
    // A negative value means the run was not met. The asserts after the loop then fail instead of
    // comparing a stretch that was never measured.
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
