// The glider program's GL-free geometry against what its desktop views send
// to a real GL (every call recorded): a renderer filling vertex buffers
// from GliderGeometry and TerrainGeometry draws the same triangles,
// normals and colours.
#include <memory>
#include <vector>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include "GlRecorder.h"
#include "Glider.h"
#include "GliderGeometry.h"
#include "GliderScene.h"
#include "GliderView.h"
#include "Terrain.h"
#include "TerrainBuilders.h"
#include "TerrainGeometry.h"
#include "TerrainView.h"
#include "VerletSystem.h"

namespace {

std::vector<glrecord::RecordedVertex> recordDraw(Drawable& view)
{
    return glrecord::recordVerticesOf([&view] { view.draw(); });
}

// Compares with exact equality, so the filled buffer must go through the same arithmetic as the
// view. The view's positions are narrowed to float first; normals and colours are compared as
// recorded. A failed ASSERT leaves only this helper, and the caller's loop goes on to the next
// vertex, which is why k is in the message.
void expectSame(const LitVertex& filled, const glrecord::RecordedVertex& sent, std::size_t k)
{
    for (int c = 0; c < 3; ++c) {
        ASSERT_EQ(filled.position[c], static_cast<float>(sent.position[c])) << "vertex " << k;
        ASSERT_EQ(filled.normal[c], sent.normal[c]) << "vertex " << k;
        ASSERT_EQ(filled.colour[c], sent.colour[c]) << "vertex " << k;
    }
}

TEST(GliderGeometry, SailStrapAndPilotAreWhatTheViewSends)
{
    // The scene is given a raw pointer, so the terrain is declared first and is destroyed after
    // it.
    const std::unique_ptr<Terrain> terrain(makeFallbackTerrain(40, 40, 6));
    GliderScene scene(terrain.get());
    // The solver is prepared before the first step; until then the particles have no index in it.
    scene.solver->prepare();
    for (int k = 0; k < 120; ++k) {
        scene.clockStep();  // in flight: the sail bends, every normal differs
    }
    Glider& glider = *scene.glider;
    GliderView view(glider);
    const std::vector<glrecord::RecordedVertex> sent = recordDraw(view);

    // The fill functions receive a bare pointer and no length, so the buffer has to be sized from
    // the vertex count beforehand.
    std::vector<LitVertex> sail(gliderSailVertexCount(glider));
    fillGliderSail(glider, sail.data());
    LitVertex strap[2];
    fillGliderStrap(glider, strap);
    const std::vector<ShapeVertex> sphere = pilotSphereTriangles();

    // The sail's triangles, the strap's line, then the sphere's strips.
    ASSERT_GT(sent.size(), sail.size() + 2);
    // k runs on through the sail and the strap and ends at the first sphere vertex. The size check
    // above keeps sent[k] in range for both loops.
    std::size_t k = 0;
    for (; k < sail.size(); ++k) {
        ASSERT_EQ(sent[k].mode, static_cast<unsigned>(GL_TRIANGLES));
        expectSame(sail[k], sent[k], k);
    }
    for (const LitVertex& end : strap) {
        ASSERT_EQ(sent[k].mode, static_cast<unsigned>(GL_LINES));
        expectSame(end, sent[k], k);
        ++k;
    }
    // The sphere: its strips' triangles, placed on the pilot.
    std::vector<glrecord::RecordedVertex> strips(sent.begin() + static_cast<std::ptrdiff_t>(k), sent.end());
    std::vector<glrecord::RecordedVertex> triangles;
    // Each pass takes one strip: the run [first, end) of vertices that share a primitive number.
    std::size_t first = 0;
    while (first < strips.size()) {
        std::size_t end = first;
        std::vector<int> order;
        while (end < strips.size() && strips[end].primitive == strips[first].primitive) {
            order.push_back(strips[end].index);  // equal indices: the degenerate pole triangles
            ++end;
        }
        std::vector<int> t;
        // The strip's vertex indices, in drawing order, become a plain triangle list, the form
        // pilotSphereTriangles() returns.
        appendStripTriangles(order, t);
        for (int index : t) {
            // Maps an index back to a recorded vertex. The search stays within the current strip
            // and takes the first match, since vertices with equal indices stand for the same
            // point.
            for (std::size_t m = first; m < end; ++m) {
                if (strips[m].index == index) {
                    triangles.push_back(strips[m]);
                    break;
                }
            }
        }
        first = end;
    }
    // Both lists are indexed by m below, so a difference in length has to end the test here.
    ASSERT_EQ(triangles.size(), sphere.size());
    const Vector3& pilot = glider.pilot.position;
    for (std::size_t m = 0; m < sphere.size(); ++m) {
        // The sphere's own triangles are centred on the origin, so the pilot's position is added
        // here. That sum may round differently from the recorded one, hence the tolerance; moving
        // the sphere leaves normals and colours alone, so those must match exactly.
        EXPECT_NEAR(sphere[m].position[0] + pilot.x, triangles[m].position[0], 1e-5);
        EXPECT_NEAR(sphere[m].position[1] + pilot.y, triangles[m].position[1], 1e-5);
        EXPECT_NEAR(sphere[m].position[2] + pilot.z, triangles[m].position[2], 1e-5);
        for (int c = 0; c < 3; ++c) {
            ASSERT_EQ(sphere[m].normal[c], triangles[m].normal[c]);
            ASSERT_EQ(gliderPilotColour[c], triangles[m].colour[c]);
        }
    }
}

TEST(TerrainGeometry, StripsAreWhatTheViewSends)
{
    // A generated terrain, and a level one (no height range: the lowest
    // colour everywhere).
    std::unique_ptr<Terrain> level(new Terrain(7, 5, -3.0, -2.0, 1.0, 0.0));
    // A terrain built by hand needs its normals computed before it is drawn or compared.
    level->computeNormals();
    std::unique_ptr<Terrain> hills(makeFallbackTerrain(12, 9, 6));
    for (const Terrain* terrain : {hills.get(), level.get()}) {
        TerrainView view(*terrain);
        const std::vector<glrecord::RecordedVertex> sent = recordDraw(view);
        // Strips lie back to back in one buffer. The level terrain of 7 x 5 points has 6 strips of
        // 2 x 5 vertices, 60 in all.
        std::vector<LitVertex> filled(static_cast<std::size_t>(terrainStripCount(*terrain)) *
                                      terrainStripVertexCount(*terrain));
        fillTerrainStrips(*terrain, filled.data());
        ASSERT_EQ(sent.size(), filled.size());
        for (std::size_t k = 0; k < filled.size(); ++k) {
            ASSERT_EQ(sent[k].mode, static_cast<unsigned>(GL_TRIANGLE_STRIP));
            // Integer division gives the strip a vertex belongs to: with 10 vertices per strip,
            // vertex 23 is in strip 2. This catches strips that are joined or split differently
            // even when the vertices agree.
            ASSERT_EQ(static_cast<std::size_t>(sent[k].primitive), k / terrainStripVertexCount(*terrain));
            expectSame(filled[k], sent[k], k);
        }
        // The comparison above would pass if both sides had the same wrong colour, so the green of
        // level ground is also checked against its fixed value.
        if (terrain == level.get()) {
            EXPECT_EQ(filled.front().colour[1], 0.3f);
            EXPECT_EQ(filled.back().colour[1], 0.3f);
        }
    }
}

}  // namespace
