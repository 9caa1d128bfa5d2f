#pragma once

// A small WebGL 2 renderer that draws what the desktop draws with OpenGL 1.1
// and its fixed-function lighting: one positional white light placed in
// world coordinates, global ambient 0.2, the vertex colour as ambient and
// diffuse material, two-sided lighting, normalised normals, lighting
// computed per vertex and interpolated (smooth shading). The camera lives in
// the projection matrix, as on the desktop, so lighting happens in world
// coordinates.

#include "Mesh.h"

// A vertex buffer on the GPU with room for a fixed number of vertices.
// Static buffers are filled once; dynamic ones are rewritten in place every
// frame, without allocating.
class GpuBuffer {
public:
    void create(int capacity, bool dynamic);
    // Writes count vertices from vertex `first` on (first + count <=
    // capacity).
    void fill(const LitVertex* vertices, int count, int first = 0);
    void release();

    unsigned vertexArray = 0;
    unsigned buffer = 0;
    int capacity = 0;
};

class WebRenderer {
public:
    // Creates the WebGL 2 context on the canvas (a CSS selector: no alpha,
    // no antialiasing, a depth buffer, the drawing buffer preserved) and the
    // shader program. False if the browser has no WebGL 2.
    bool create(const char* canvasSelector);

    // Viewport, clear of colour and depth, and the projection for the frame.
    void begin(int width, int height, const float clearColour[4], const float projection[16]);
    // The modelview translation (the desktop's glTranslate around a draw).
    void setOffset(float x, float y, float z);
    // mode: GL_TRIANGLES, GL_TRIANGLE_STRIP or GL_LINES.
    void draw(const GpuBuffer& buffer, unsigned mode, int first, int count);
    // Unlit, in the vertex colours (normals unused), with no depth test, so
    // that it lies over whatever the frame holds: GL_LINES (1 pixel wide)
    // or GL_POINTS of pointSize pixels.
    void drawOverlay(const GpuBuffer& buffer, unsigned mode, int first, int count, float pointSize);

private:
    unsigned program = 0;
    int projectionLocation = -1;
    int offsetLocation = -1;
    unsigned overlayProgram = 0;
    int overlayProjectionLocation = -1;
    int overlayPointSizeLocation = -1;
    float frameProjection[16] = {};
};
