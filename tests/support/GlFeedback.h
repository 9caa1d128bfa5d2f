#pragma once

// What a piece of drawing code hands to a real GL, read back in feedback
// mode: window coordinates, depth and colour of every vertex, primitive by
// primitive, before any rasterisation.

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <iosfwd>
#include <vector>

// One vertex as GL_3D_COLOR reports it (RGBA mode).
struct FeedbackVertex {
    float x, y;        // window coordinates, y up, origin at the viewport's corner
    float z;           // depth, 0 at the near plane and 1 at the far one
    float r, g, b, a;  // colour after lighting (the colour given, with lighting off)
};

struct FeedbackPrimitive {
    enum class Kind {
        Point,        // one vertex
        Line,         // two vertices; the GL's line-reset token is a line too
        Polygon,      // three or more vertices, after clipping
        Bitmap,       // one vertex: the raster position of a glBitmap
        Pixels,       // one vertex: the raster position of glDrawPixels or glCopyPixels
        PassThrough,  // no vertices: a marker put there with glPassThrough
    };
    Kind kind;
    std::vector<FeedbackVertex> vertices;
    float marker = 0.0f;  // the value given to glPassThrough
};

std::ostream& operator<<(std::ostream& out, FeedbackPrimitive::Kind kind);

struct Feedback {
    std::vector<FeedbackPrimitive> primitives;  // in the order the GL produced them
    bool overflow = false;                      // the buffer was too small: primitives is empty
    bool stopped = false;                       // reading stopped at a token it does not know,
    float stoppedAt = 0.0f;                     // this one

    // The vertices of every primitive of one kind, in order.
    std::vector<std::vector<FeedbackVertex>> verticesOf(FeedbackPrimitive::Kind kind) const;
    // How many primitives are of none of the expected kinds; an unreadable
    // token counts as one more.
    int countOtherThan(std::initializer_list<FeedbackPrimitive::Kind> expected) const;
};

// Runs `draw` in feedback mode with the current matrices and viewport and
// returns what it produced. Needs a current GL context; `bufferFloats` bounds
// the size of the capture (the default holds some 180 000 triangles).
Feedback captureFeedback(const std::function<void()>& draw, std::size_t bufferFloats = std::size_t{1} << 22);
