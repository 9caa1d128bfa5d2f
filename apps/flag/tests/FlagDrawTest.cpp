// What FlagView::draw hands to a real GL (Mesa under Xvfb), read back in
// feedback mode: primitives, vertex order and vertex colours.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include <GL/glut.h>
#include <gtest/gtest.h>

#include "Flag.h"
#include "FlagView.h"
#include "GlFeedback.h"

namespace {

// Draws in feedback mode and returns the polygons; `otherTokens` counts
// whatever else came out.
std::vector<std::vector<FeedbackVertex>> capturePolygons(Flag& flag, int& otherTokens)
{
    FlagView view(flag);
    const Feedback feedback = captureFeedback([&view] { view.draw(); });
    EXPECT_FALSE(feedback.overflow) << "feedback buffer overflow";
    otherTokens = feedback.countOtherThan({FeedbackPrimitive::Kind::Polygon});
    return feedback.verticesOf(FeedbackPrimitive::Kind::Polygon);
}

class FlagDraw : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Looking at the plane y = 0 from -y: window x follows world x,
        // window y follows world z. One world unit is 200 pixels.
        glViewport(0, 0, 400, 400);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-0.5, 1.5, 1.0, 3.0, -3.0, 3.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glRotated(-90.0, 1.0, 0.0, 0.0);  // (x, y, z) -> (x, z, -y)
        glDisable(GL_LIGHTING);           // feedback then shows the colours as given
        glDisable(GL_CULL_FACE);
    }

    static float windowX(double x) { return static_cast<float>((x + 0.5) * 200.0); }
    static float windowY(double z) { return static_cast<float>((z - 1.0) * 200.0); }
};

TEST_F(FlagDraw, TwoTrianglesPerCellWithColumnColours)
{
    Flag flag(20, 12, 0, 0, 2.5, 1.25, 0.75, 0.027);
    int others = 0;
    const auto polygons = capturePolygons(flag, others);
    EXPECT_EQ(others, 0);
    ASSERT_EQ(polygons.size(), 480u);

    size_t k = 0;
    for (int i = 0; i < 12; ++i) {
        for (int j = 0; j < 20; ++j) {
            // (T, U, V), then (W, V, U): row and column of each corner.
            const int corners[2][3][2] = {{{i, j}, {i + 1, j}, {i, j + 1}}, {{i + 1, j + 1}, {i, j + 1}, {i + 1, j}}};
            for (const auto& triangle : corners) {
                const std::vector<FeedbackVertex>& poly = polygons[k++];
                ASSERT_EQ(poly.size(), 3u);
                // Feedback may start a polygon at another vertex; the cyclic
                // order (and so the facing) is what must match.
                auto matches = [&](size_t offset) {
                    for (size_t c = 0; c < 3; ++c) {
                        const Particle& p = flag.at(triangle[c][0], triangle[c][1]);
                        const FeedbackVertex& v = poly[(c + offset) % 3];
                        if (std::fabs(v.x - windowX(p.position.x)) > 1e-3f ||
                            std::fabs(v.y - windowY(p.position.z)) > 1e-3f) {
                            return false;
                        }
                    }
                    return true;
                };
                size_t offset = 0;
                while (offset < 3 && !matches(offset)) {
                    ++offset;
                }
                ASSERT_LT(offset, 3u) << "cell " << i << "," << j << ": corners or their order differ";
                for (size_t c = 0; c < 3; ++c) {
                    SCOPED_TRACE(::testing::Message() << "cell " << i << "," << j << " corner " << c);
                    // Colour by column, in single precision.
                    const int column = triangle[c][1];
                    const float red = 0.7f * static_cast<float>(column) / 21.0f;
                    const FeedbackVertex& v = poly[(c + offset) % 3];
                    EXPECT_FLOAT_EQ(v.r, red);
                    EXPECT_FLOAT_EQ(v.g, 0.7f - red);
                    EXPECT_FLOAT_EQ(v.b, 0.3f);
                }
            }
        }
    }
    // The pole edge is green, the far edge almost (0.7, 0, 0.3).
    float minRed = 1.0f;
    float maxRed = 0.0f;
    for (const auto& poly : polygons) {
        for (const FeedbackVertex& v : poly) {
            minRed = std::min(minRed, v.r);
            maxRed = std::max(maxRed, v.r);
        }
    }
    EXPECT_EQ(minRed, 0.0f);
    EXPECT_NEAR(maxRed, 0.7 * 20 / 21, 1e-6);

    // The last vertex given was U of the last cell, with the undisturbed
    // normal.
    GLfloat normal[3];
    glGetFloatv(GL_CURRENT_NORMAL, normal);
    EXPECT_NEAR(normal[0], 0.0f, 1e-7);
    EXPECT_FLOAT_EQ(normal[1], -1.0f);
    EXPECT_NEAR(normal[2], 0.0f, 1e-7);
}

TEST_F(FlagDraw, NothingWithoutCells)
{
    for (int nm : {0, 1}) {
        Flag flag(nm == 0 ? 0 : 20, nm == 0 ? 12 : 0, 0, 0, 2.5, 1.25, 0.75, 0.027);
        int others = 0;
        EXPECT_TRUE(capturePolygons(flag, others).empty());
        EXPECT_EQ(others, 0);
    }
}

}  // namespace
