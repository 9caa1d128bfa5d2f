#pragma once

#include "Drawable.h"

class Glider;

// Draws a Glider (a model free of GL): the sail as lit triangles, the hang
// strap as a line and the pilot as a sphere. Holds the glider without
// owning it.
class GliderView : public Drawable {
public:
    explicit GliderView(Glider& model) : glider(model) {}
    virtual ~GliderView() = default;

    // Recomputes the sail normals, then draws.
    void draw() override;

    Glider& glider;
};
