#pragma once

#include "Drawable.h"

class Terrain;

// Draws a Terrain (a plain grid, free of GL) as lit triangle strips whose
// green rises with height. Holds the terrain without owning it.
class TerrainView : public Drawable {
public:
    explicit TerrainView(const Terrain& grid) : terrain(grid) {}
    virtual ~TerrainView() = default;

    // One GL_TRIANGLE_STRIP per column of cells, 2 * rows vertices each, in
    // immediate mode. Needs the terrain's normals (computeNormals). Green
    // runs from 0.3 at the lowest point to 1.0 at the highest; a level
    // terrain takes the lowest colour everywhere.
    void draw() override;

    const Terrain& terrain;

private:
    float colourScale() const;
};
