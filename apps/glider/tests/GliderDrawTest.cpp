// What the terrain and glider views hand to a real GL (Mesa under Xvfb),
// read back in feedback mode: primitives, vertex order, positions, colours.
#include <cmath>
#include <cstdio>
#include <vector>

#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include "GlFeedback.h"
#include "Glider.h"
#include "GliderView.h"
#include "Terrain.h"
#include "TerrainView.h"

namespace {

struct Capture {
    std::vector<std::vector<FeedbackVertex>> polygons;
    std::vector<std::vector<FeedbackVertex>> lines;
    int otherTokens = 0;
    bool overflow = false;
};

// Draws in feedback mode: polygons and lines apart, anything else counted.
template <typename Draw>
Capture capture(Draw draw)
{
    using Kind = FeedbackPrimitive::Kind;
    const Feedback feedback = captureFeedback(draw);
    Capture c;
    c.polygons = feedback.verticesOf(Kind::Polygon);
    c.lines = feedback.verticesOf(Kind::Line);
    c.otherTokens = feedback.countOtherThan({Kind::Polygon, Kind::Line});
    c.overflow = feedback.overflow;
    return c;
}

bool finite(const FeedbackVertex& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.r) &&
           std::isfinite(v.g) && std::isfinite(v.b);
}

class GliderDraw : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Seen from above: window x and y are world x and y (one unit per
        // pixel), depth 0.5 - z / 200.
        glViewport(0, 0, 400, 400);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0.0, 400.0, 0.0, 400.0, -100.0, 100.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_LIGHTING);  // feedback then shows the colours as given
        glDisable(GL_CULL_FACE);
    }
};

// 3 columns x 4 rows at origin (10, 20), cells of 30.
Terrain* sampleTerrain()
{
    Terrain* t = new Terrain(3, 4, 10.0, 20.0, 30.0, 0.0);
    const double h[4][3] = {{0, 5, 10}, {2, 4, 6}, {-8, 0, 8}, {1, 1, 40}};
    for (int j = 0; j < 4; ++j) {
        for (int i = 0; i < 3; ++i) {
            t->height(i, j) = h[j][i];
        }
    }
    t->computeNormals();
    return t;
}

TEST_F(GliderDraw, TerrainIsOneStripPerColumnOfCells)
{
    Terrain* t = sampleTerrain();
    TerrainView view(*t);
    const Capture c = capture([&view] { view.draw(); });
    ASSERT_FALSE(c.overflow);
    EXPECT_EQ(c.otherTokens, 0);
    EXPECT_TRUE(c.lines.empty());
    // Two strips of 2 x 4 vertices: 6 triangles each.
    ASSERT_EQ(c.polygons.size(), 12u);

    // Strip i alternates P(i, j), P(i + 1, j): its first triangle is
    // P(0,0), P(1,0), P(0,1), cutting each cell along SE-NW.
    auto expectVertex = [&t](const FeedbackVertex& v, int i, int j) {
        EXPECT_FLOAT_EQ(v.x, static_cast<float>(10.0 + 30.0 * i));
        EXPECT_FLOAT_EQ(v.y, static_cast<float>(20.0 + 30.0 * j));
        EXPECT_NEAR(v.z, 0.5 - t->height(i, j) / 200.0, 1e-5);
    };
    for (int strip = 0; strip < 2; ++strip) {
        for (int k = 0; k < 6; ++k) {
            SCOPED_TRACE("strip " + std::to_string(strip) + " triangle " + std::to_string(k));
            const std::vector<FeedbackVertex>& tri = c.polygons[static_cast<size_t>(strip * 6 + k)];
            ASSERT_EQ(tri.size(), 3u);
            // Vertex n of a strip is P(strip + n % 2, n / 2); GL keeps the
            // winding by swapping the first two of every odd triangle.
            int n[3] = {k, k + 1, k + 2};
            if (k % 2 == 1) {
                std::swap(n[0], n[1]);
            }
            for (int m = 0; m < 3; ++m) {
                expectVertex(tri[static_cast<size_t>(m)], strip + n[m] % 2, n[m] / 2);
            }
        }
    }

    // Colours: red and blue 0.5, green 0.3 at the lowest point (-8) to 1.0
    // at the highest (40), linear in between.
    for (const std::vector<FeedbackVertex>& tri : c.polygons) {
        for (const FeedbackVertex& v : tri) {
            EXPECT_FLOAT_EQ(v.r, 0.5f);
            EXPECT_FLOAT_EQ(v.b, 0.5f);
            const double h = (0.5 - v.z) * 200.0;
            EXPECT_NEAR(v.g, 0.3 + 0.7 * (h + 8.0) / 48.0, 1e-4);
        }
    }
    auto greenAt = [&c](float x, float y) {
        for (const std::vector<FeedbackVertex>& tri : c.polygons) {
            for (const FeedbackVertex& v : tri) {
                if (std::fabs(v.x - x) < 1e-3f && std::fabs(v.y - y) < 1e-3f) {
                    return v.g;
                }
            }
        }
        return -1.0f;
    };
    EXPECT_NEAR(greenAt(10.0f, 80.0f), 0.3f, 1e-6);  // H(0, 2) = -8
    EXPECT_NEAR(greenAt(70.0f, 110.0f), 1.0f, 1e-6); // H(2, 3) = 40
    delete t;
}

TEST_F(GliderDraw, DegenerateTerrainsDrawWithoutNaN)
{
    const struct {
        const char* what;
        int columns, rows;
        double height;
        size_t triangles;
    } cases[] = {
        {"level", 4, 3, 7.0, 12},
        {"single point", 1, 1, 3.0, 0},
        {"single row", 5, 1, 3.0, 0},
        {"single column", 1, 5, 3.0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Terrain t(c.columns, c.rows, 50.0, 50.0, 10.0, c.height);
        t.computeNormals();
        TerrainView view(t);
        const Capture cap = capture([&view] { view.draw(); });
        EXPECT_EQ(cap.polygons.size(), c.triangles);
        EXPECT_EQ(cap.otherTokens, 0);
        for (const std::vector<FeedbackVertex>& tri : cap.polygons) {
            for (const FeedbackVertex& v : tri) {
                EXPECT_TRUE(finite(v));
                EXPECT_FLOAT_EQ(v.g, 0.3f);  // level ground: the lowest colour
            }
        }
        // The current normal and colour after drawing are finite too.
        GLfloat normal[4], colour[4];
        glGetFloatv(GL_CURRENT_NORMAL, normal);
        glGetFloatv(GL_CURRENT_COLOR, colour);
        for (int k = 0; k < 3; ++k) {
            EXPECT_TRUE(std::isfinite(normal[k]));
            EXPECT_TRUE(std::isfinite(colour[k]));
        }
    }
}

TEST_F(GliderDraw, GliderDrawsSailStrapAndPilot)
{
    // A glider lying in view: hang point at (200, 200, 0), wide enough to
    // be many pixels across.
    Glider g(Vector3(200.0, 200.0, 0.0), 100.0, 60.0, 8, 15.0, 45.0);
    GliderView view(g);
    const Capture c = capture([&view] { view.draw(); });
    ASSERT_FALSE(c.overflow);

    size_t sail = 0;
    size_t sphere = 0;
    for (const std::vector<FeedbackVertex>& tri : c.polygons) {
        const FeedbackVertex& v = tri[0];
        if (std::fabs(v.r - 0.8f) < 1e-6f && std::fabs(v.g - 0.2f) < 1e-6f && std::fabs(v.b - 0.1f) < 1e-6f) {
            ++sail;
        } else if (std::fabs(v.r - 0.2f) < 1e-6f && std::fabs(v.g - 0.3f) < 1e-6f && std::fabs(v.b - 0.8f) < 1e-6f) {
            ++sphere;
        }
    }
    EXPECT_EQ(sail, 64u);
    EXPECT_EQ(sail + sphere, c.polygons.size());
    EXPECT_GT(sphere, 0u);

    // The first rendered triangle is nose, (1, 0), (2, 1), in that order.
    const std::vector<FeedbackVertex>& first = c.polygons[0];
    EXPECT_NEAR(first[0].x, g.sail(0, 0).position.x, 1e-3);
    EXPECT_NEAR(first[0].y, g.sail(0, 0).position.y, 1e-3);
    EXPECT_NEAR(first[1].x, g.sail(1, 0).position.x, 1e-3);
    EXPECT_NEAR(first[2].x, g.sail(2, 1).position.x, 1e-3);
    EXPECT_NEAR(first[2].y, g.sail(2, 1).position.y, 1e-3);

    // One strap from the pilot to the hang point, in the strap colour.
    ASSERT_EQ(c.lines.size(), 1u);
    EXPECT_NEAR(c.lines[0][0].x, g.pilot.position.x, 1e-3);
    EXPECT_NEAR(c.lines[0][0].y, g.pilot.position.y, 1e-3);
    EXPECT_NEAR(c.lines[0][1].x, g.hangPoint.position.x, 1e-3);
    EXPECT_NEAR(c.lines[0][1].y, g.hangPoint.position.y, 1e-3);
    EXPECT_FLOAT_EQ(c.lines[0][0].b, 0.8f);

    // The modelview matrix is left as found.
    GLdouble m[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    for (int k = 0; k < 16; ++k) {
        EXPECT_EQ(m[k], (k % 5 == 0) ? 1.0 : 0.0);
    }
}

}  // namespace
