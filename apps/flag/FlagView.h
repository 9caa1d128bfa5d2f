#pragma once

#include "Drawable.h"

class Flag;

// Draws a Flag (cloth free of GL) as lit triangles coloured by column.
// Holds the flag without owning it.
class FlagView : public Drawable {
public:
    explicit FlagView(Flag& cloth) : flag(cloth) {}
    virtual ~FlagView() = default;

    // Recomputes the flag's vertex normals, then sends two GL_POLYGON
    // triangles per cell with per-vertex normals and column colours.
    void draw() override;

    Flag& flag;
};
