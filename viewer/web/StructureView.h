#pragma once

#include <vector>

#include "Mesh.h"
#include "Program.h"
#include "WebRenderer.h"

// What the solvers see, drawn over the picture: every particle as a point,
// every link and spring of every part as a 1-pixel line coloured by its
// stretch, the anchored particles marked; optionally the aerodynamic
// triangles' edges and the force each triangle will apply to its corners
// in the next step. Read from the program's parts alone, so a new part
// shows with no change here.
class StructureView {
public:
    // Stretch (length over rest length minus 1) at which the colour scale
    // saturates, either way.
    static constexpr double fullScaleStretch = 0.05;
    // Metres drawn per newton of triangle force.
    static constexpr double forceScale = 0.01;

    // Sizes the buffers for the program's current scene; again after a
    // rebuild that changes the parts. Allocates; draw does not.
    void build(const Program& program, bool withTriangles);
    void draw(WebRenderer& renderer, const Program& program, bool forces);

    // The colour of a stretch on the diverging scale: blue compressed,
    // light grey at rest, red stretched.
    static void stretchColour(double stretch, float rgb[3]);

private:
    bool triangles = false;
    std::vector<LitVertex> lines;
    std::vector<LitVertex> points;
    std::vector<LitVertex> anchors;
    GpuBuffer lineBuffer;
    GpuBuffer pointBuffer;
    GpuBuffer anchorBuffer;
};
