#pragma once

// What the flag program draws, free of GL: the cloth's triangles and the
// scenery (ground square and poles). FlagView and PoleAndGround send it to
// the GL; a renderer with vertex buffers fills them from here (see Mesh.h).

#include <cstddef>
#include <vector>

#include "ClothMethod.h"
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

// The ground square and the poles of the flags that are always there.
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
    std::vector<double> poleX;  // the methods' that are not optional, in list order
    double poleY;
};

FlagScenery flagScenery(const FlagSettings& settings, const std::vector<ClothMethod>& methods = flagClothMethods());

// The scenery as triangles in drawing order (the ground square as two
// triangles, then the poles in list order): a static buffer, built once.
std::vector<LitVertex> sceneryTriangles(const FlagSettings& settings,
                                        const std::vector<ClothMethod>& methods = flagClothMethods());

// An optional cloth's pole at (poleX, poleY), as the others are drawn: the
// pages draw it while that cloth is on; the desktop has none.
std::vector<LitVertex> poleTriangles(const FlagSettings& settings, double poleX);
