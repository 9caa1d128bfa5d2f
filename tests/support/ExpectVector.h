#pragma once

#include <gtest/gtest.h>

#include "Vector3.h"

// Expects v to be (x, y, z) exactly: each component is compared with ==, so
// a result one rounding away fails (and 0.0 matches -0.0).
inline void expectVector(const Vector3& v, double x, double y, double z)
{
    EXPECT_EQ(v.x, x);
    EXPECT_EQ(v.y, y);
    EXPECT_EQ(v.z, z);
}
