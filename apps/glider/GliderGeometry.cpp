/*
 * Turns the glider's particles into float vertices for a renderer. fillGliderSail refreshes the
 * normals and must come before fillGliderStrap, which borrows one of them.
 */
#include "GliderGeometry.h"

#include "Glider.h"

namespace {

LitVertex litVertex(const Vector3& position, const Vector3& normal, const float colour[3])
{
    return LitVertex{{static_cast<float>(position.x), static_cast<float>(position.y), static_cast<float>(position.z)},
                     {static_cast<float>(normal.x), static_cast<float>(normal.y), static_cast<float>(normal.z)},
                     {colour[0], colour[1], colour[2]}};
}

// The sail vertex drawn last: the third corner of the last rendered triangle.
std::size_t lastSailVertex(const Glider& glider)
{
    // Each call overwrites the last, leaving sail(n, n): index 14 for 4 rows.
    std::size_t last = 0;
    glider.forEachRenderedTriangle([&last](std::size_t, std::size_t, std::size_t c) { last = c; });
    return last;
}

}  // namespace

std::size_t gliderSailVertexCount(const Glider& glider)
{
    // Two triangles per rhombus of rows 0 .. n - 2, one per trailing-edge cell.
    const std::size_t n = static_cast<std::size_t>(glider.rows);
    // For n = 4: 1 + 2 + 3 rhombi make 12 triangles and the trailing edge adds 4, so 16 = n * n
    // triangles and 48 vertices.
    return 3 * n * n;
}

void fillGliderSail(Glider& glider, LitVertex* out)
{
    glider.computeSailNormals();
    const Glider& g = glider;
    // out is captured by reference so that it keeps advancing from one triangle to the next.
    g.forEachRenderedTriangle([&g, &out](std::size_t a, std::size_t b, std::size_t c) {
        for (std::size_t k : {a, b, c}) {
            *out++ = litVertex(g.sailParticles[k].position, g.normals[k], gliderSailColour);
        }
    });
}

void fillGliderStrap(const Glider& glider, LitVertex out[2])
{
    const Vector3& normal = glider.normals[lastSailVertex(glider)];
    out[0] = litVertex(glider.pilot.position, normal, gliderPilotColour);
    out[1] = litVertex(glider.hangPoint.position, normal, gliderPilotColour);
}

std::vector<ShapeVertex> pilotSphereTriangles()
{
    return solidSphereTriangles(pilotSphereRadius, pilotSphereSlices, pilotSphereStacks);
}
