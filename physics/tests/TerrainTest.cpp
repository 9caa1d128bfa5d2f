/*
 * Checks the height grid of Terrain: filling on construction, bilinear lookup through heightAt,
 * and the normals and height range left by computeNormals. The tests write heights through
 * height(i, j) or straight into the heights array, so they call computeNormals after those writes
 * and before reading normal values, minHeight or maxHeight. Lookups beyond the grid are expected
 * to give the height at its edge.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "Terrain.h"

namespace {

// 3 x 2 grid, origin (10, 20), cell 2: H(i, j) = 10 * j + i * i.
void fillSample(Terrain& t)
{
    // The i * i term makes the slope differ between cells (0, 1, 4 along a row), so interpolating
    // in the wrong cell changes the result.
    for (int j = 0; j < 2; ++j) {
        for (int i = 0; i < 3; ++i) {
            t.height(i, j) = 10.0 * j + i * i;
        }
    }
}


TEST(Terrain, ConstructorFillsTheGrid)
{
    Terrain t(4, 3, -1.0, -2.0, 0.5, 7.0);
    EXPECT_EQ(t.columns, 4);
    EXPECT_EQ(t.rows, 3);
    EXPECT_EQ(t.normals, nullptr);
    for (size_t k = 0; k < t.pointCount(); ++k) {
        EXPECT_EQ(t.heights[k], 7.0);
    }
}

// The point (13, 21) lies 1.5 cells along x and 0.5 along y, so it averages the corners 1, 4, 11
// and 14 to 7.5. Outside the grid each coordinate is clamped separately: (-100, 22) reads H(0, 1)
// = 10.
TEST(Terrain, HeightAtInterpolatesBilinearly)
{
    Terrain t(3, 2, 10.0, 20.0, 2.0, 0.0);
    fillSample(t);
    struct Case {
        const char* what;
        double x, y, expected;
    } cases[] = {
        {"grid point (0,0)", 10, 20, 0},
        {"grid point (2,1)", 14, 22, 14},
        {"grid point (1,0)", 12, 20, 1},
        {"midpoint along x", 11, 20, 0.5},
        {"midpoint along y", 12, 21, 6},
        {"cell centre", 13, 21, (1 + 4 + 11 + 14) / 4.0},
        {"left of the grid", -100, 22, 10},
        {"right of the grid", 1e9, 20, 4},
        {"below the grid in y", 12, -1e300, 1},
        {"above the grid in y", 14, 500, 14},
        {"far corner", 1e300, 1e300, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_DOUBLE_EQ(t.heightAt(c.x, c.y), c.expected);
    }
}

TEST(Terrain, HeightAtIsContinuousAcrossGridLines)
{
    Terrain t(3, 2, 10.0, 20.0, 2.0, 0.0);
    fillSample(t);
    const double eps = 1e-9;
    // The slope in x is 0.5 left of x = 12 and 1.5 right of it, so the two heights differ by about
    // 2e-9; an index and fraction taken from different cells would differ by far more than 1e-7.
    EXPECT_NEAR(t.heightAt(12 - eps, 20.7), t.heightAt(12 + eps, 20.7), 1e-7);
    EXPECT_NEAR(t.heightAt(12, 20.7), t.heightAt(12 + eps, 20.7), 1e-7);
}

TEST(Terrain, SingleRowOrColumnReadsNoNeighbour)
{
    Terrain row(4, 1, 0.0, 0.0, 1.0, 0.0);
    for (int i = 0; i < 4; ++i) {
        row.height(i, 0) = i;
    }
    // With one row there is no j + 1 to blend with, so y has no effect; x = 1.5 still blends
    // heights 1 and 2.
    EXPECT_EQ(row.heightAt(1.5, 0.0), 1.5);
    EXPECT_EQ(row.heightAt(1.5, 42.0), 1.5);
    EXPECT_EQ(row.heightAt(3.0, -3.0), 3.0);

    Terrain column(1, 3, 0.0, 0.0, 1.0, 0.0);
    for (int j = 0; j < 3; ++j) {
        column.height(0, j) = 2.0 * j;
    }
    EXPECT_EQ(column.heightAt(9.0, 0.5), 1.0);
    EXPECT_EQ(column.heightAt(-9.0, 2.0), 4.0);

    Terrain point(1, 1, 5.0, 5.0, 1.0, 3.25);
    EXPECT_EQ(point.heightAt(0.0, 0.0), 3.25);
}

TEST(Terrain, NonFiniteQueriesStayOnTheGrid)
{
    Terrain t(3, 2, 10.0, 20.0, 2.0, 0.0);
    fillSample(t);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // A NaN coordinate counts as index 0, so (14, NaN) reads H(2, 0) = 4, while infinities go to
    // the edge on their side. Converting either to an integer is undefined in C++, so clamping has
    // to come first.
    EXPECT_EQ(t.heightAt(nan, 20.0), 0.0);
    EXPECT_EQ(t.heightAt(14.0, nan), 4.0);
    EXPECT_EQ(t.heightAt(nan, nan), 0.0);
    EXPECT_EQ(t.heightAt(inf, inf), 14.0);
    EXPECT_EQ(t.heightAt(-inf, inf), 10.0);
    EXPECT_EQ(t.heightAt(inf, -inf), 4.0);
}

TEST(Terrain, NormalsOfLevelGroundPointUp)
{
    Terrain t(4, 3, 0.0, 0.0, 1.0, 2.0);
    t.computeNormals();
    ASSERT_NE(t.normals, nullptr);
    for (size_t k = 0; k < t.pointCount(); ++k) {
        EXPECT_EQ(t.normals[k].x, 0.0);
        EXPECT_EQ(t.normals[k].y, 0.0);
        EXPECT_EQ(t.normals[k].z, 1.0);
    }
    EXPECT_EQ(t.minHeight, 2.0);
    EXPECT_EQ(t.maxHeight, 2.0);
}

TEST(Terrain, NormalsAndRangeOfASlope)
{
    // z = x: every face normal is (-1, 0, 1) / sqrt(2).
    Terrain t(3, 3, 0.0, 0.0, 1.0, 0.0);
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            t.height(i, j) = i;
        }
    }
    t.height(1, 1) = 1.0;
    t.computeNormals();
    for (size_t k = 0; k < t.pointCount(); ++k) {
        // Border points touch fewer faces than the centre, but all faces share one normal, so the
        // same result is due everywhere.
        EXPECT_NEAR(t.normals[k].x, -std::sqrt(0.5), 1e-15);
        EXPECT_NEAR(t.normals[k].y, 0.0, 1e-15);
        EXPECT_NEAR(t.normals[k].z, std::sqrt(0.5), 1e-15);
    }
    EXPECT_EQ(t.minHeight, 0.0);
    EXPECT_EQ(t.maxHeight, 2.0);
}

TEST(Terrain, ComputeNormalsTwiceReusesTheArrayAndMatchesAFreshRun)
{
    Terrain a(5, 4, 0.0, 0.0, 1.5, 0.0);
    Terrain b(5, 4, 0.0, 0.0, 1.5, 0.0);
    a.computeNormals();
    // The first run leaves upward normals in a; if the second added to them instead of starting
    // afresh, a would differ from b, which is computed once.
    const Vector3* first = a.normals;
    for (size_t k = 0; k < a.pointCount(); ++k) {
        a.heights[k] = b.heights[k] = std::sin(0.7 * static_cast<double>(k)) * 3.0;
    }
    a.computeNormals();
    b.computeNormals();
    EXPECT_EQ(a.normals, first);
    for (size_t k = 0; k < a.pointCount(); ++k) {
        EXPECT_EQ(a.normals[k].x, b.normals[k].x);
        EXPECT_EQ(a.normals[k].y, b.normals[k].y);
        EXPECT_EQ(a.normals[k].z, b.normals[k].z);
    }
    EXPECT_EQ(a.minHeight, b.minHeight);
    EXPECT_EQ(a.maxHeight, b.maxHeight);
}

TEST(Terrain, SingleRowOrColumnGetsUpwardNormals)
{
    for (const auto& size : {std::make_pair(5, 1), std::make_pair(1, 5), std::make_pair(1, 1)}) {
        Terrain t(size.first, size.second, 0.0, 0.0, 1.0, 0.0);
        // This tilts the longer strips, yet their normals must stay upward, since a single row or
        // column has no cell to form a face.
        t.heights[0] = -1.0;
        t.computeNormals();
        for (size_t k = 0; k < t.pointCount(); ++k) {
            EXPECT_EQ(t.normals[k].z, 1.0);
            EXPECT_EQ(t.normals[k].x, 0.0);
        }
        EXPECT_EQ(t.minHeight, -1.0);
    }
}

}  // namespace
