/*
 * Runs a drawing callback in OpenGL's feedback mode and decodes the floats it leaves into a list
 * of primitives. captureFeedback needs a current GL context and fills a Feedback, which verticesOf
 * and countOtherThan then query. A buffer that was too small sets overflow and yields no
 * primitives; an unknown token sets stopped and keeps those decoded before it.
 */
#include "GlFeedback.h"

#include <ostream>

#include <GL/gl.h>

std::ostream& operator<<(std::ostream& out, FeedbackPrimitive::Kind kind)
{
    switch (kind) {
    case FeedbackPrimitive::Kind::Point:
        return out << "point";
    case FeedbackPrimitive::Kind::Line:
        return out << "line";
    case FeedbackPrimitive::Kind::Polygon:
        return out << "polygon";
    case FeedbackPrimitive::Kind::Bitmap:
        return out << "bitmap";
    case FeedbackPrimitive::Kind::Pixels:
        return out << "pixels";
    case FeedbackPrimitive::Kind::PassThrough:
        return out << "pass-through";
    }
    // Reached just by a value outside the named kinds, which is printed as its number.
    return out << "kind " << static_cast<int>(kind);
}

std::vector<std::vector<FeedbackVertex>> Feedback::verticesOf(FeedbackPrimitive::Kind kind) const
{
    std::vector<std::vector<FeedbackVertex>> out;
    for (const FeedbackPrimitive& p : primitives) {
        if (p.kind == kind) {
            out.push_back(p.vertices);
        }
    }
    return out;
}

int Feedback::countOtherThan(std::initializer_list<FeedbackPrimitive::Kind> expected) const
{
    // A capture that stopped early counts as one unexpected item, so its unread rest cannot pass
    // as a result of 0.
    int n = stopped ? 1 : 0;
    for (const FeedbackPrimitive& p : primitives) {
        bool isExpected = false;
        for (FeedbackPrimitive::Kind kind : expected) {
            isExpected = isExpected || p.kind == kind;
        }
        n += isExpected ? 0 : 1;
    }
    return n;
}

Feedback captureFeedback(const std::function<void()>& draw, std::size_t bufferFloats)
{
    // Kept alive between calls: the GL holds on to the pointer.
    static std::vector<GLfloat> buffer;
    // The buffer grows and is never shrunk. The GL is still told bufferFloats, so a small request
    // overflows at its own limit even after a larger one.
    if (buffer.size() < bufferFloats) {
        buffer.resize(bufferFloats);
    }
    // Must come before the switch to GL_FEEDBACK, which the GL refuses without a buffer.
    glFeedbackBuffer(static_cast<GLsizei>(bufferFloats), GL_3D_COLOR, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    // Leaving feedback mode returns the number of floats written, or a negative number if they did
    // not fit.
    const GLint used = glRenderMode(GL_RENDER);

    Feedback result;
    if (used < 0) {
        result.overflow = true;
        return result;
    }
    const std::size_t end = static_cast<std::size_t>(used);
    std::size_t i = 0;
    auto vertices = [&](FeedbackPrimitive& p, std::size_t n) {
        // A GL_3D_COLOR vertex is seven floats: x, y, z and four of colour. The test against end
        // keeps a cut-off record from reading past what was written, so p may get fewer than n
        // vertices. The shared i moves on for the main loop.
        for (std::size_t k = 0; k < n && i + 7 <= end; ++k, i += 7) {
            const GLfloat* f = &buffer[i];
            p.vertices.push_back({f[0], f[1], f[2], f[3], f[4], f[5], f[6]});
        }
    };
    using Kind = FeedbackPrimitive::Kind;
    while (i < end) {
        const GLfloat token = buffer[i++];
        FeedbackPrimitive p{Kind::Point, {}};
        // Tokens are small whole numbers; anything else would not convert.
        const GLenum known = token >= 0.0f && token < 65536.0f ? static_cast<GLenum>(token) : GL_NONE;
        switch (known) {
        case GL_POINT_TOKEN:
            vertices(p, 1);
            break;
        case GL_LINE_TOKEN:
        case GL_LINE_RESET_TOKEN:
            p.kind = Kind::Line;
            vertices(p, 2);
            break;
        case GL_POLYGON_TOKEN:
            p.kind = Kind::Polygon;
            if (i < end) {
                // A polygon's token is followed by its vertex count: a triangle takes 1 + 1 + 3 *
                // 7 = 23 floats.
                vertices(p, static_cast<std::size_t>(buffer[i++]));
            }
            break;
        case GL_BITMAP_TOKEN:
            p.kind = Kind::Bitmap;
            vertices(p, 1);
            break;
        case GL_DRAW_PIXEL_TOKEN:
        case GL_COPY_PIXEL_TOKEN:
            p.kind = Kind::Pixels;
            vertices(p, 1);
            break;
        case GL_PASS_THROUGH_TOKEN:
            p.kind = Kind::PassThrough;
            if (i < end) {
                // A pass-through token carries one float, the caller's marker, and no vertices.
                p.marker = buffer[i++];
            }
            break;
        default:
            // The length of whatever follows is unknown: nothing after it can
            // be read.
            result.stopped = true;
            result.stoppedAt = token;
            return result;
        }
        result.primitives.push_back(p);
    }
    return result;
}
