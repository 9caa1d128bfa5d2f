// The cylinder and sphere meshes against what GLU's gluCylinder and GLUT's
// glutSolidSphere really send to the GL: every vertex and normal, bit for
// bit, in drawing order (recorded by intercepting the library's GL calls),
// and the triangles the GL makes of them (read back in feedback mode).
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <GL/freeglut.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include "GlFeedback.h"
#include "GlRecorder.h"
#include "Mesh.h"

namespace {

// The strips a library call sent: each a list of vertices with the normal
// current at each.
struct Strips {
    std::vector<GLenum> modes;
    std::vector<std::vector<ShapeVertex>> strips;
};

Strips recordStrips(const std::function<void()>& draw)
{
    Strips out;
    int primitive = -1;
    for (const glrecord::RecordedVertex& r : glrecord::recordVerticesOf(draw)) {
        if (r.primitive != primitive) {
            primitive = r.primitive;
            out.modes.push_back(r.mode);
            out.strips.emplace_back();
        }
        ShapeVertex v{};
        for (int c = 0; c < 3; ++c) {
            v.position[c] = static_cast<float>(r.position[c]);
            v.normal[c] = r.normal[c];
        }
        out.strips.back().push_back(v);
    }
    return out;
}

// The triangles of recorded strips, turned as Mesh.h says.
std::vector<ShapeVertex> triangles(const Strips& s)
{
    std::vector<ShapeVertex> out;
    for (const std::vector<ShapeVertex>& strip : s.strips) {
        std::vector<int> order;
        for (std::size_t k = 0; k < strip.size(); ++k) {
            // Equal vertices share an index, so that a strip through a pole
            // makes the same degenerate triangles it makes in the GL.
            int same = static_cast<int>(k);
            for (std::size_t m = 0; m < k; ++m) {
                if (std::memcmp(&strip[m], &strip[k], sizeof(ShapeVertex)) == 0) {
                    same = static_cast<int>(m);
                    break;
                }
            }
            order.push_back(same);
        }
        std::vector<int> t;
        appendStripTriangles(order, t);
        for (int index : t) {
            out.push_back(strip[static_cast<std::size_t>(index)]);
        }
    }
    return out;
}

void expectSameVertices(const std::vector<ShapeVertex>& mesh, const std::vector<ShapeVertex>& sent)
{
    ASSERT_EQ(mesh.size(), sent.size());
    for (std::size_t k = 0; k < mesh.size(); ++k) {
        for (int c = 0; c < 3; ++c) {
            ASSERT_EQ(mesh[k].position[c], sent[k].position[c]) << "vertex " << k << " coordinate " << c;
            ASSERT_EQ(mesh[k].normal[c], sent[k].normal[c]) << "vertex " << k << " normal " << c << std::hexfloat << ": " << mesh[k].normal[c] << " against " << sent[k].normal[c];
        }
    }
}

struct CylinderCase {
    double base, top, height;
    int slices, stacks;
};

TEST(Shapes, CylinderIsWhatGluCylinderSends)
{
    // The flag poles, and a cone with an odd slice count for the general case.
    for (const CylinderCase& c : {CylinderCase{0.03, 0.03, 2.5, 20, 2}, CylinderCase{0.5, 0.2, 1.0, 7, 3}}) {
        SCOPED_TRACE(c.slices);
        GLUquadric* quadric = gluNewQuadric();
        const Strips sent = recordStrips([&] { gluCylinder(quadric, c.base, c.top, c.height, c.slices, c.stacks); });
        gluDeleteQuadric(quadric);
        ASSERT_EQ(sent.strips.size(), static_cast<std::size_t>(c.stacks));
        for (GLenum mode : sent.modes) {
            EXPECT_EQ(mode, static_cast<GLenum>(GL_QUAD_STRIP));
        }
        const std::vector<ShapeVertex> mesh = cylinderTriangles(c.base, c.top, c.height, c.slices, c.stacks);
        EXPECT_EQ(mesh.size(), static_cast<std::size_t>(6 * c.slices * c.stacks));
        expectSameVertices(mesh, triangles(sent));
    }
}

TEST(Shapes, SphereIsWhatGlutSolidSphereSends)
{
    // The pilot, and an uneven sphere.
    for (const CylinderCase& c : {CylinderCase{0.3, 0, 0, 8, 8}, CylinderCase{1.5, 0, 0, 5, 3}}) {
        SCOPED_TRACE(c.slices);
        const Strips sent = recordStrips([&] { glutSolidSphere(c.base, c.slices, c.stacks); });
        ASSERT_EQ(sent.strips.size(), static_cast<std::size_t>(c.stacks));
        for (GLenum mode : sent.modes) {
            EXPECT_EQ(mode, static_cast<GLenum>(GL_TRIANGLE_STRIP));
        }
        const std::vector<ShapeVertex> mesh = solidSphereTriangles(c.base, c.slices, c.stacks);
        // Two triangles per quad of the middle stacks, one per slice at each pole.
        EXPECT_EQ(mesh.size(), static_cast<std::size_t>(3 * (2 * c.slices * (c.stacks - 2) + 2 * c.slices)));
        expectSameVertices(mesh, triangles(sent));
    }
}

// Window coordinates of the mesh's triangles under the current matrices, as
// the GL would put them, against the GL's own triangles from the shape.
TEST(Shapes, TheGlMakesTheSameTrianglesOfTheSphere)
{
    glViewport(0, 0, 400, 400);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1.0, 1.0, -1.0, 1.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotated(30.0, 1.0, 0.2, 0.0);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);

    const Feedback fromGlut = captureFeedback([] { glutSolidSphere(0.9, 8, 8); });
    const std::vector<ShapeVertex> mesh = solidSphereTriangles(0.9, 8, 8);
    const Feedback fromMesh = captureFeedback([&mesh] {
        glBegin(GL_TRIANGLES);
        for (const ShapeVertex& v : mesh) {
            glVertex3f(v.position[0], v.position[1], v.position[2]);
        }
        glEnd();
    });
    // The strips' triangles at the poles that have no area are left out of
    // the mesh: nothing is drawn of them.
    std::vector<std::vector<FeedbackVertex>> glut;
    for (const std::vector<FeedbackVertex>& t : fromGlut.verticesOf(FeedbackPrimitive::Kind::Polygon)) {
        auto at = [&t](std::size_t a, std::size_t b) { return t[a].x == t[b].x && t[a].y == t[b].y && t[a].z == t[b].z; };
        if (t.size() != 3 || !(at(0, 1) || at(1, 2) || at(0, 2))) {
            glut.push_back(t);
        }
    }
    const auto ours = fromMesh.verticesOf(FeedbackPrimitive::Kind::Polygon);
    ASSERT_EQ(glut.size(), mesh.size() / 3);
    ASSERT_EQ(ours.size(), glut.size());
    for (std::size_t k = 0; k < glut.size(); ++k) {
        ASSERT_EQ(glut[k].size(), 3u);
        ASSERT_EQ(ours[k].size(), 3u);
        // The same corners in the same cyclic order (the same facing).
        bool same = false;
        for (std::size_t offset = 0; offset < 3 && !same; ++offset) {
            same = true;
            for (std::size_t c = 0; c < 3; ++c) {
                const FeedbackVertex& a = glut[k][c];
                const FeedbackVertex& b = ours[k][(c + offset) % 3];
                same = same && a.x == b.x && a.y == b.y && a.z == b.z;
            }
        }
        EXPECT_TRUE(same) << "triangle " << k;
    }
}

}  // namespace
