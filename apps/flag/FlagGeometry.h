#pragma once

// What the flag program draws, free of GL: the cloth's triangles and the
// scenery (ground square and poles). FlagView and PoleAndGround send it to
// the GL; a renderer with vertex buffers fills them from here (see Mesh.h).

#include <cstddef>
#include <vector>

#include "Mesh.h"

class Flag;
struct FlagSettings;

// The flag program never sets a clear colour: the GL default.
constexpr float flagClearColour[4] = {0.0f, 0.0f, 0.0f, 0.0f};

// Vertices of a flag's triangles: three per triangle, two triangles per cell.
std::size_t flagTriangleVertexCount(const Flag& flag);
// Recomputes the flag's vertex normals, as each draw does, and writes its
// triangles in drawing order (Flag::forEachDrawnTriangle), coloured by
// column, into out (flagTriangleVertexCount entries). Allocates nothing.
void fillFlagTriangles(Flag& flag, LitVertex* out);

// The ground square and the two poles the flags hang from.
struct FlagScenery {
    float groundColour[3];
    float groundNormal[3];
    float groundCorners[4][3];  // one polygon, corners in this order
    float poleColour[3];
    // Each pole: a cylinder (as Mesh.h's cylinderTriangles) standing on
    // (poleX[k], poleY, 0) and reaching the top corner of its flag.
    double poleRadius;
    double poleHeight;
    int poleSlices;
    int poleStacks;
    double poleX[2];  // flag A's pole, then flag B's
    double poleY;
};

FlagScenery flagScenery(const FlagSettings& settings);

// The scenery as triangles in drawing order (the ground square as two
// triangles, then flag A's pole, then flag B's): a static buffer, built once.
std::vector<LitVertex> sceneryTriangles(const FlagSettings& settings);

// The third flag's pole at (poleCX, poleY), as the others are drawn: the
// pages draw it while the third flag is on; the desktop has none.
std::vector<LitVertex> thirdPoleTriangles(const FlagSettings& settings);
