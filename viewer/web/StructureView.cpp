/*
 * Draws the particle systems of a program's parts as coloured lines and points over the scene.
 * Building counts the vertices of all parts and sizes three arrays and their GPU buffers, for
 * lines, particles and anchors. Each draw then writes the current positions into those arrays,
 * uploads the part of them it used and hands the buffers to the renderer. Drawing writes by index
 * without checking the sizes, so the structure must be built first, and again whenever the scene's
 * parts, links, triangles, particles or anchors change in number.
 */
#include "StructureView.h"

#include <GLES3/gl3.h>

#include "ParticleSystem.h"

namespace {

const float restColour[3] = {0.85f, 0.85f, 0.85f};
const float compressedColour[3] = {0.15f, 0.35f, 1.0f};
const float stretchedColour[3] = {1.0f, 0.1f, 0.05f};
const float triangleColour[3] = {0.0f, 0.8f, 0.7f};
const float forceColour[3] = {1.0f, 0.9f, 0.0f};
const float particleColour[3] = {0.0f, 0.0f, 0.0f};
const float anchorColour[3] = {1.0f, 0.0f, 1.0f};

LitVertex vertexAt(const Vector3& p, const float rgb[3])
{
    return LitVertex{{static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)},
                     {0.0f, 0.0f, 1.0f},
                     {rgb[0], rgb[1], rgb[2]}};
}

// The most line vertices draw() can write for one system, so the two must be changed together.
// With 10 links and 4 triangles it is 20 + 24 + 8 = 52, or 20 without triangles.
std::size_t lineVertexCount(const ParticleSystem& s, bool triangles)
{
    std::size_t n = 2 * s.structureEdgeCount();
    if (triangles) {
        n += 6 * s.triangles.size() + 2 * s.triangles.size();  // edges, then forces
    }
    return n;
}

// Keeps a buffer that is large enough, so buffers grow but do not shrink: with a capacity of 100,
// a count of 80 changes nothing, while 120 releases it and creates a larger one. A vertexArray of
// 0 marks a buffer not yet created, with nothing to release.
void replaceBuffer(GpuBuffer& buffer, std::size_t count)
{
    if (buffer.vertexArray != 0) {
        if (static_cast<std::size_t>(buffer.capacity) >= count) {
            return;
        }
        buffer.release();
    }
    buffer.create(static_cast<int>(count), true);
}

}  // namespace

void StructureView::stretchColour(double stretch, float rgb[3])
{
    double t = stretch / fullScaleStretch;
    // Held to -1..1, so that a link beyond full scale keeps the end colour instead of running past
    // it. At half of full scale, stretched, the mix is 0.925, 0.475, 0.45.
    t = t > 1.0 ? 1.0 : (t < -1.0 ? -1.0 : t);
    const float* end = t < 0.0 ? compressedColour : stretchedColour;
    const float w = static_cast<float>(t < 0.0 ? -t : t);
    for (int c = 0; c < 3; ++c) {
        rgb[c] = restColour[c] + (end[c] - restColour[c]) * w;
    }
}

void StructureView::build(const Program& program, bool withTriangles)
{
    // Kept for draw(), which must write triangles just when room was counted for them here.
    triangles = withTriangles;
    std::size_t lineCount = 0;
    std::size_t pointCount = 0;
    std::size_t anchorCount = 0;
    for (int part = 0; part < program.partCount(); ++part) {
        const ParticleSystem& s = program.partSystem(part);
        lineCount += lineVertexCount(s, triangles);
        pointCount += s.particles.size();
        anchorCount += s.anchors.size();
    }
    lines.resize(lineCount);
    points.resize(pointCount);
    anchors.resize(anchorCount);
    replaceBuffer(lineBuffer, lineCount);
    replaceBuffer(pointBuffer, pointCount);
    replaceBuffer(anchorBuffer, anchorCount);
}

void StructureView::draw(WebRenderer& renderer, const Program& program, bool forces)
{
    // These run on across the parts, so that all parts share one buffer of each sort and take one
    // draw call for it.
    std::size_t l = 0;
    std::size_t p = 0;
    std::size_t a = 0;
    for (int part = 0; part < program.partCount(); ++part) {
        const ParticleSystem& s = program.partSystem(part);
        // The triangles first, so that the links lie over their edges.
        if (triangles) {
            for (const AeroTriangle& t : s.triangles) {
                const Vector3* corners[3] = {&t.a->position, &t.b->position, &t.c->position};
                for (int k = 0; k < 3; ++k) {
                    lines[l++] = vertexAt(*corners[k], triangleColour);
                    lines[l++] = vertexAt(*corners[(k + 1) % 3], triangleColour);
                }
            }
        }
        const std::size_t edges = s.structureEdgeCount();
        for (std::size_t k = 0; k < edges; ++k) {
            const StructureEdge e = s.structureEdge(k);
            float rgb[3];
            // Length over rest length, less one: 1.1 over 1.0 gives 0.1, and a shortened link
            // gives a negative value. The rest length must not be zero.
            stretchColour(e.a->position.distanceTo(e.b->position) / e.restLength - 1.0, rgb);
            lines[l++] = vertexAt(e.a->position, rgb);
            lines[l++] = vertexAt(e.b->position, rgb);
        }
        if (triangles && forces) {
            for (std::size_t k = 0; k < s.triangles.size(); ++k) {
                const AeroTriangle& t = s.triangles[k];
                Vector3 f;
                // A triangle without a force writes no line, so l can end below the size of the
                // array.
                if (!s.nextTriangleForce(k, f)) {
                    continue;
                }
                // From the centroid, the force on one corner.
                Vector3 centre = t.a->position + t.b->position + t.c->position;
                centre /= 3.0;
                lines[l++] = vertexAt(centre, forceColour);
                lines[l++] = vertexAt(centre + f * forceScale, forceColour);
            }
        }
        for (const Particle* q : s.particles) {
            points[p++] = vertexAt(q->position, particleColour);
        }
        for (const Anchor& anchor : s.anchors) {
            anchors[a++] = vertexAt(anchor.particle->position, anchorColour);
        }
    }
    // The counts written, not the array sizes: with forces hidden or skipped, the tail still holds
    // vertices of an earlier draw.
    lineBuffer.fill(lines.data(), static_cast<int>(l));
    pointBuffer.fill(points.data(), static_cast<int>(p));
    anchorBuffer.fill(anchors.data(), static_cast<int>(a));
    renderer.drawOverlay(lineBuffer, GL_LINES, 0, static_cast<int>(l), 1.0f);
    renderer.drawOverlay(pointBuffer, GL_POINTS, 0, static_cast<int>(p), 3.0f);
    renderer.drawOverlay(anchorBuffer, GL_POINTS, 0, static_cast<int>(a), 7.0f);
}
