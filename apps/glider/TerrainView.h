#pragma once

#include <vector>

#include "Drawable.h"
#include "Mesh.h"

class Terrain;

// Draws a Terrain (a plain grid, free of GL) as lit triangle strips whose
// green rises with height (TerrainGeometry.h). Holds the terrain without
// owning it.
class TerrainView : public Drawable {
public:
    explicit TerrainView(const Terrain& grid);
    virtual ~TerrainView() = default;

    // One GL_TRIANGLE_STRIP per column of cells, 2 * rows vertices each, in
    // immediate mode. Needs the terrain's normals (computeNormals).
    void draw() override;

    const Terrain& terrain;

private:
    std::vector<LitVertex> strip;  // one strip at a time, allocated once
};
