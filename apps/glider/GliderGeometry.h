#pragma once

// What the glider program draws, free of GL: the sail's triangles, the hang
// strap and the pilot's sphere, and the sky's colour. GliderView sends it to
// the GL; a renderer with vertex buffers fills them from here (see Mesh.h;
// the terrain is in TerrainGeometry.h).

#include <cstddef>
#include <vector>

#include "Mesh.h"

class Glider;

// The sky: the program's clear colour.
constexpr float gliderClearColour[4] = {0.3f, 0.4f, 0.85f, 0.0f};

constexpr float gliderSailColour[3] = {0.8f, 0.2f, 0.1f};
// The hang strap and the pilot.
constexpr float gliderPilotColour[3] = {0.2f, 0.3f, 0.8f};
// The pilot's sphere, centred on the pilot particle.
constexpr double pilotSphereRadius = 0.3;
constexpr int pilotSphereSlices = 8;
constexpr int pilotSphereStacks = 8;

// Vertices of the sail's rendered triangles: three per triangle.
std::size_t gliderSailVertexCount(const Glider& glider);
// Recomputes the sail normals, as each draw does, and writes the rendered
// triangles in drawing order (Glider::forEachRenderedTriangle) into out
// (gliderSailVertexCount entries). Allocates nothing.
void fillGliderSail(Glider& glider, LitVertex* out);
// The hang strap, a line from the pilot to the hang point. The desktop
// sends no normal for it, so it is lit with the normal still current: that
// of the sail's last vertex (call after fillGliderSail).
void fillGliderStrap(const Glider& glider, LitVertex out[2]);
// The pilot's sphere around the origin, built once; drawn moved to the
// pilot particle's position, in gliderPilotColour.
std::vector<ShapeVertex> pilotSphereTriangles();
