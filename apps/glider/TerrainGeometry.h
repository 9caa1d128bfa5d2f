#pragma once

// What the terrain looks like, free of GL: one triangle strip per column of
// cells, green rising with height. TerrainView sends it to the GL strip by
// strip; a renderer with vertex buffers fills all strips once.

#include <cstddef>

#include "Mesh.h"

class Terrain;

// Green per metre above the lowest point: 0.7 over the whole height range,
// so green runs from 0.3 at the lowest point to 1.0 at the highest. A level
// terrain has no range to spread the colours over and takes the lowest
// colour everywhere (0.7 / 0 would make every colour NaN).
float terrainColourScale(const Terrain& terrain);

// Strip i joins grid columns i and i + 1: columns - 1 strips.
int terrainStripCount(const Terrain& terrain);
// Vertices of one strip: for each row j, P(i, j), then P(i + 1, j).
std::size_t terrainStripVertexCount(const Terrain& terrain);
// Writes strip `strip` (terrainStripVertexCount entries), with the colour
// scale of terrainColourScale. Allocates nothing.
void fillTerrainStrip(const Terrain& terrain, float colourScale, int strip, LitVertex* out);
// Every strip, one after the other (terrainStripCount x
// terrainStripVertexCount entries): each is drawn as its own strip.
void fillTerrainStrips(const Terrain& terrain, LitVertex* out);
