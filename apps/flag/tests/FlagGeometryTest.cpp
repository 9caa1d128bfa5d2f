// The flag program's GL-free geometry against what its desktop views send
// to a real GL (every call recorded): a renderer filling vertex buffers
// from FlagGeometry draws the same triangles, normals and colours.
#include <algorithm>
#include <cmath>
#include <vector>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include "Flag.h"
#include "FlagGeometry.h"
#include "FlagScene.h"
#include "FlagView.h"
#include "GlRecorder.h"
#include "PoleAndGround.h"

namespace {

std::vector<glrecord::RecordedVertex> recordDraw(Drawable& view)
{
    return glrecord::recordVerticesOf([&view] { view.draw(); });
}

// The triangles the GL makes of recorded primitives: polygons as fans,
// quad strips and triangle strips as Mesh.h turns them.
std::vector<glrecord::RecordedVertex> trianglesOf(const std::vector<glrecord::RecordedVertex>& sent)
{
    std::vector<glrecord::RecordedVertex> out;
    std::size_t first = 0;
    while (first < sent.size()) {
        std::size_t end = first;
        while (end < sent.size() && sent[end].primitive == sent[first].primitive) {
            ++end;
        }
        std::vector<int> order;
        for (std::size_t k = first; k < end; ++k) {
            order.push_back(static_cast<int>(k - first));
        }
        std::vector<int> triangles;
        if (sent[first].mode == GL_POLYGON) {
            for (std::size_t k = 2; k < order.size(); ++k) {
                triangles.insert(triangles.end(), {0, static_cast<int>(k) - 1, static_cast<int>(k)});
            }
        } else {
            appendStripTriangles(order, triangles);
        }
        for (int t : triangles) {
            out.push_back(sent[first + static_cast<std::size_t>(t)]);
        }
        first = end;
    }
    return out;
}

// Positions to float as the GL takes them (a translation in the modelview
// is applied in float there: 1e-6 m is far below a pixel).
void expectSame(const std::vector<LitVertex>& filled, const std::vector<glrecord::RecordedVertex>& sent,
                double positionTolerance)
{
    ASSERT_EQ(filled.size(), sent.size());
    for (std::size_t k = 0; k < filled.size(); ++k) {
        for (int c = 0; c < 3; ++c) {
            if (positionTolerance == 0.0) {
                ASSERT_EQ(filled[k].position[c], static_cast<float>(sent[k].position[c])) << "vertex " << k;
            } else {
                ASSERT_NEAR(filled[k].position[c], sent[k].position[c], positionTolerance) << "vertex " << k;
            }
            ASSERT_EQ(filled[k].normal[c], sent[k].normal[c]) << "vertex " << k;
            ASSERT_EQ(filled[k].colour[c], sent[k].colour[c]) << "vertex " << k;
        }
    }
}

TEST(FlagGeometry, FlagTrianglesAreWhatTheViewSends)
{
    FlagScene scene;
    for (int k = 0; k < 60; ++k) {
        scene.clockStep();  // a cloth in the wind: normals and places all differ
    }
    for (Cloth& cloth : scene.cloths) {
        Flag* flag = cloth.flag.get();
        FlagView view(*flag);
        const std::vector<glrecord::RecordedVertex> sent = recordDraw(view);
        for (const glrecord::RecordedVertex& v : sent) {
            ASSERT_EQ(v.mode, static_cast<unsigned>(GL_POLYGON));
        }
        std::vector<LitVertex> filled(flagTriangleVertexCount(*flag));
        fillFlagTriangles(*flag, filled.data());
        expectSame(filled, trianglesOf(sent), 0.0);
    }
}

TEST(FlagGeometry, SceneryIsWhatTheViewSendsAndFollowsTheSettings)
{
    FlagSettings moved = flagProgramSettings;
    moved.poleTopZ = 2.6;
    moved.poleY = 0.25;
    std::vector<ClothMethod> movedMethods = flagClothMethods();
    movedMethods[0].poleX = 0.5;
    movedMethods[1].poleX = 3.0;
    const std::pair<const FlagSettings*, const std::vector<ClothMethod>*> cases[] = {
        {&flagProgramSettings, &flagClothMethods()},
        {&moved, &movedMethods},
    };
    for (const auto& [settings, methods] : cases) {
        SCOPED_TRACE(settings->poleTopZ);
        PoleAndGround view(*settings, *methods);
        const std::vector<glrecord::RecordedVertex> sent = trianglesOf(recordDraw(view));
        expectSame(sceneryTriangles(*settings, *methods), sent, 1e-6);

        // The poles the desktop draws stand on their places and reach the
        // flags' top corners.
        double top[2] = {-1.0, -1.0};
        for (std::size_t k = 6; k < sent.size(); ++k) {
            const int pole = k < 6 + (sent.size() - 6) / 2 ? 0 : 1;
            top[pole] = std::max(top[pole], sent[k].position[2]);
            const double poleX = (*methods)[static_cast<std::size_t>(pole)].poleX;
            EXPECT_NEAR(std::hypot(sent[k].position[0] - poleX, sent[k].position[1] - settings->poleY), 0.03, 1e-6);
        }
        // GLU sends single precision.
        EXPECT_EQ(static_cast<float>(top[0]), static_cast<float>(settings->poleTopZ));
        EXPECT_EQ(static_cast<float>(top[1]), static_cast<float>(settings->poleTopZ));

        // The pages' pole of an optional cloth is the same cylinder at its place.
        const std::vector<LitVertex> third = poleTriangles(*settings, 4.0);
        ASSERT_EQ(third.size(), (sent.size() - 6) / 2);
        for (const LitVertex& v : third) {
            EXPECT_NEAR(std::hypot(v.position[0] - 4.0, v.position[1] - settings->poleY), 0.03, 1e-6);
            EXPECT_LE(v.position[2], static_cast<float>(settings->poleTopZ));
        }
    }
}

}  // namespace
