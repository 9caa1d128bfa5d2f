#pragma once

// What is drawn, free of GL: vertex records in the layout a vertex buffer
// takes, and the two shapes the desktop gets from GLU and GLUT (the flag
// poles' cylinder, the pilot's sphere) built as the same triangles.
//
// How a renderer uses the geometry (this header, FlagGeometry.h,
// GliderGeometry.h, TerrainGeometry.h):
// - Static parts are built once: the flag scenery (sceneryTriangles), the
//   terrain's strips (fillTerrainStrips), the pilot's sphere
//   (solidSphereTriangles, drawn translated to the pilot each frame).
// - Moving parts are filled every frame into arrays the renderer allocated
//   once, sized by the matching count: fillFlagTriangles,
//   fillGliderSail, fillGliderStrap. Nothing there allocates.
// - Every vertex carries a normal and a colour: the renderer lights each
//   vertex as the desktop's fixed-function lighting does (Lighting.h) and
//   interpolates the result across the triangle. The glider's status line
//   is the one thing drawn unlit.
// The desktop views send the same values through GL immediate mode, at the
// precision they always had (doubles for the cloth and the glider, floats
// for the terrain).

#include <cstddef>
#include <vector>

// A lit vertex: position, normal (not necessarily unit length: the GL
// normalises), colour (RGB; alpha is 1).
struct LitVertex {
    float position[3];
    float normal[3];
    float colour[3];
};
static_assert(sizeof(LitVertex) == 9 * sizeof(float), "LitVertex is nine packed floats");

// A vertex of a tessellated shape, before it is placed and coloured.
struct ShapeVertex {
    float position[3];
    float normal[3];
};
static_assert(sizeof(ShapeVertex) == 6 * sizeof(float), "ShapeVertex is six packed floats");

// The side of gluCylinder (GLU_FILL, GLU_SMOOTH normals, GLU_OUTSIDE): a
// cylinder along +z from z = 0 to height, slices around, stacks along, with
// the vertices and normals GLU sends. GLU sends one quad strip per stack;
// here every quad (a, b, d, c) of a strip becomes the triangles (a, b, c)
// and (c, b, d), in strip order: the strip read as a triangle strip.
std::vector<ShapeVertex> cylinderTriangles(double baseRadius, double topRadius, double height, int slices,
                                           int stacks);

// glutSolidSphere centred on the origin: the vertices and normals GLUT
// sends, its triangle strips (one per stack) turned into triangles in strip
// order with their winding kept, the degenerate ones at the poles left out.
std::vector<ShapeVertex> solidSphereTriangles(double radius, int slices, int stacks);

// Triangles of a triangle strip given as vertex indices, in GL's order and
// winding (every other triangle turned round); triangles that repeat an
// index are left out.
void appendStripTriangles(const std::vector<int>& strip, std::vector<int>& triangles);
