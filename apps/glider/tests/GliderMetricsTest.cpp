// The flight's measurements, and their CSV row, on states worked out by hand.
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Glider.h"
#include "GliderMetrics.h"
#include "GliderProgram.h"
#include "MetricRows.h"
#include "Terrain.h"
#include "VerletSystem.h"
#include "WrittenText.h"

namespace {

// Header line and one data row for the state as it stands; nothing is stepped, so a test can
// change the state and call this again.
std::string metricsCsv(const Program& program)
{
    return writtenText([&program](std::FILE* f) {
        writeMetricsHeader(program, Program::allParts, f);
        writeMetricsRow(program, Program::allParts, f);
    });
}

struct GliderMetricsTest : ::testing::Test {
    // Declared before the program, whose initialiser takes this pointer; members are also
    // destroyed in reverse order, so the terrain outlives the program.
    std::unique_ptr<Terrain> terrain{makeProgramFallbackTerrain()};
    GliderProgram program{terrain.get()};

    // The pilot moving by d over the last step.
    void pilotMoved(const Vector3& d)
    {
        // Velocity in the solver is the difference between the present and the previous position,
        // so setting the previous one is enough to give the pilot a speed. Call this after any
        // change to the pilot's position, or that change would count as movement too.
        VerletSystem& solver = *program.scene().solver;
        const Particle& pilot = program.scene().glider->pilot;
        solver.previousPositions[static_cast<std::size_t>(pilot.index)] = pilot.position - d;
    }
};

TEST_F(GliderMetricsTest, HeightAboveTheGroundSpeedsAndDistance)
{
    // Taken before the pilot is displaced by (3, -4), so the horizontal distance from the start is
    // 5.
    const Vector3 start = program.scene().glider->pilot.position;
    program.scene().glider->pilot.position = start + Vector3(3.0, -4.0, 0.0);
    // 0.06 m forward and 0.02 m down in 0.01 s: 6 m/s over 2 m/s sinking.
    pilotMoved(Vector3(0.0, -0.06, -0.02));
    const GliderMeasures m = measureGlider(program.scene(), *terrain, start);
    const Vector3& p = program.scene().glider->pilot.position;
    EXPECT_EQ(m.height, p.z - terrain->heightAt(p.x, p.y));
    EXPECT_NEAR(m.airspeed, std::sqrt(6.0 * 6.0 + 2.0 * 2.0), 1e-9);
    // Sinking counts as positive, and the glide ratio is forward speed over sink rate: 6 / 2 = 3.
    EXPECT_NEAR(m.sinkRate, 2.0, 1e-9);
    EXPECT_NEAR(m.glideRatio, 3.0, 1e-9);
    EXPECT_NEAR(m.distance, 5.0, 1e-12);
}

TEST_F(GliderMetricsTest, NoGlideRatioWhileClimbingOrLevel)
{
    // The 54 characters end inside the word "distance", so whatever follows in the header is left
    // open.
    EXPECT_EQ(metricsCsv(program).substr(0, 54), "step,time,height,airspeed,sink_rate,glide_ratio,distan");
    // At rest: sinking at +0 (never printed as -0), no ratio.
    std::string rows = metricsCsv(program);
    std::string row = rows.substr(rows.find('\n') + 1);
    EXPECT_EQ(row.substr(0, 4), "0,0,");
    // Airspeed 0, sink rate 0, an empty glide ratio and distance 0. A "-0" in either speed would
    // break the match.
    EXPECT_NE(row.find(",0,0,,0\n"), std::string::npos) << row;
    pilotMoved(Vector3(0.0, -0.06, 0.01));
    // The measure itself is NaN, while the CSV shows it as an empty field.
    EXPECT_TRUE(std::isnan(measureGlider(program.scene(), *terrain, program.scene().glider->pilot.position).glideRatio));
    rows = metricsCsv(program);
    row = rows.substr(rows.find('\n') + 1);
    // Fields: step, time, height, airspeed, sink_rate, glide_ratio, distance.
    std::vector<std::string> fields;
    std::size_t begin = 0;
    // Only text that ends in a comma becomes a field, so the last column, distance, is not
    // collected: seven columns give six entries.
    for (std::size_t comma = row.find(','); comma != std::string::npos; comma = row.find(',', begin)) {
        fields.push_back(row.substr(begin, comma - begin));
        begin = comma + 1;
    }
    ASSERT_EQ(fields.size(), 6u) << row;
    // The pilot rose 0.01 m in a 0.01 s step, which is a sink rate of -1.
    EXPECT_NEAR(std::stod(fields[4]), -1.0, 1e-9) << "climbing at 1 m/s";
    EXPECT_EQ(fields[5], "") << "no ratio while climbing: " << row;
    EXPECT_EQ(row.find("nan"), std::string::npos);
    EXPECT_EQ(row.find("inf"), std::string::npos);
}

}  // namespace
