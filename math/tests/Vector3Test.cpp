/*
 * Pins down the arithmetic of Vector3 through small hand-checkable cases, each test building its
 * own values, so they share no state and run in any order. Beyond plain results the tests fix the
 * rounding: whether a division goes through a reciprocal changes the last bit, and exact
 * comparisons with EXPECT_EQ hold that choice in place.
 */
#include "Vector3.h"

#include <cmath>

#include <gtest/gtest.h>

#include "ExpectVector.h"

namespace {

TEST(Vector3, ConstructorsAndBasicArithmetic)
{
    expectVector(Vector3(), 0, 0, 0);
    // The two-point form runs from the first to the second: (2-1, 3-1, 4-1) = (1, 2, 3).
    expectVector(Vector3(Vector3(1, 1, 1), Vector3(2, 3, 4)), 1, 2, 3);
    expectVector(Vector3(1, 2, 3) + Vector3(4, 5, 6), 5, 7, 9);
    expectVector(Vector3(1, 2, 3) - Vector3(4, 5, 6), -3, -3, -3);
    expectVector(Vector3(1, 2, 3) * 2.0, 2, 4, 6);

    Vector3 a(1, 2, 3);
    Vector3& r = (a += Vector3(1, 1, 1));
    // Compares addresses: += must return the object itself, not a copy.
    EXPECT_EQ(&r, &a);
    expectVector(a, 2, 3, 4);
    a -= Vector3(2, 2, 2);
    expectVector(a, 0, 1, 2);
    a *= 3.0;
    expectVector(a, 0, 3, 6);
}

TEST(Vector3, CrossIsRightHanded)
{
    expectVector(Vector3(1, 0, 0).cross(Vector3(0, 1, 0)), 0, 0, 1);
    expectVector(Vector3(0, 1, 0).cross(Vector3(1, 0, 0)), 0, 0, -1);
    expectVector(Vector3(2, -3, 5).cross(Vector3(2, -3, 5)), 0, 0, 0);
    expectVector(Vector3(0, 1, 0).cross(Vector3(0, 0, 1)), 1, 0, 0);
}

TEST(Vector3, LengthsAndDistances)
{
    EXPECT_EQ(Vector3(3, 0, 4).length(), 5.0);
    EXPECT_EQ(Vector3(3, 0, 4).lengthSquared(), 25.0);
    // The difference is (3, 4, 0), so the distance is exactly 5 in both directions.
    EXPECT_EQ(Vector3(1, 2, 3).distanceTo(Vector3(4, 6, 3)), 5.0);
    EXPECT_EQ(Vector3(4, 6, 3).distanceTo(Vector3(1, 2, 3)), 5.0);
    EXPECT_EQ(Vector3(1, 2, 3).dot(Vector3(4, -5, 6)), 12.0);
}

TEST(Vector3, NormalizeMultipliesByTheReciprocal)
{
    Vector3 v(3, 0, 4);
    v.normalize();
    // 3 * (1/5) is one ulp above 0.6; three divisions would give 0.6 exactly.
    EXPECT_EQ(v.x, 3.0 * (1.0 / 5.0));
    EXPECT_EQ(v.z, 4.0 * (1.0 / 5.0));
    EXPECT_DOUBLE_EQ(v.x, 0.6);
    EXPECT_DOUBLE_EQ(v.z, 0.8);
    EXPECT_EQ(v.y, 0.0);

    // A zero length is not special-cased: 0 times the infinite reciprocal is NaN in each
    // component.
    Vector3 zero;
    zero.normalize();
    EXPECT_TRUE(std::isnan(zero.x) && std::isnan(zero.y) && std::isnan(zero.z));
}

TEST(Vector3, TheTwoDivisionsRoundDifferently)
{
    // 1/2 is exact in binary, so both divisions agree here; the divisor 3 below separates them.
    Vector3 half = Vector3(1, 2, 3) / 2.0;
    Vector3 halfInPlace(1, 2, 3);
    halfInPlace /= 2.0;
    expectVector(half, 0.5, 1, 1.5);
    expectVector(halfInPlace, 0.5, 1, 1.5);

    // New-vector division multiplies by 1/s, in-place divides.
    const Vector3 a(1, 2, 5);
    const Vector3 byReciprocal = a / 3.0;
    Vector3 divided = a;
    divided /= 3.0;
    const double r = 1.0 / 3.0;
    expectVector(byReciprocal, 1 * r, 2 * r, 5 * r);
    expectVector(divided, 1 / 3.0, 2 / 3.0, 5 / 3.0);
    EXPECT_NE(byReciprocal.z, divided.z);  // 5 * (1/3) != 5 / 3 in double
}

}  // namespace
