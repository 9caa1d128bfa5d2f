/*
 * Draws lit vertex buffers and unlit overlays into a WebGL 2 canvas, using two shader programs
 * that read the same vertex layout. WebRenderer::create must succeed first, since it makes the
 * context current that every other GL call here relies on, GpuBuffer's included. A frame starts
 * with begin, which clears, sets the projection and zeroes the offset; setOffset, draw and
 * drawOverlay then follow in painting order. The lit program stays current between calls: begin
 * and setOffset write its uniforms without selecting it, so drawOverlay has to put it back.
 */
#include "WebRenderer.h"

#include <cstddef>
#include <cstdio>

#include <GLES3/gl3.h>
#include <emscripten/html5.h>

#include "Lighting.h"

namespace {

// Fixed-function lighting of the desktop, per vertex (Lighting.h). The
// light was placed under an identity modelview, so it is in the world
// coordinates that the vertices are given in; the modelview here is at most
// a translation, which leaves normals as they are. Ambient and diffuse
// material follow the vertex colour; no specular, no emission, no
// attenuation. Both sides' colours are computed, and the fragment's facing
// picks one, as two-sided lighting does (lines count as front-facing, as in
// GL).
const char* vertexShaderSource = R"(#version 300 es
uniform mat4 projection;
uniform vec3 offset;
uniform vec4 lightPosition;
uniform vec3 lightAmbient;
uniform vec3 lightDiffuse;
uniform vec3 sceneAmbient;
in vec3 position;
in vec3 normal;
in vec3 colour;
out vec3 frontColour;
out vec3 backColour;
vec3 lit(vec3 n, vec3 l) {
    return clamp(colour * sceneAmbient + colour * lightAmbient + colour * lightDiffuse * max(dot(n, l), 0.0),
                 0.0, 1.0);
}
void main() {
    vec3 p = position + offset;
    vec3 n = normalize(normal);
    vec3 l = normalize(lightPosition.xyz - p * lightPosition.w);
    frontColour = lit(n, l);
    backColour = lit(-n, l);
    gl_Position = projection * vec4(p, 1.0);
}
)";

// GLSL ES gives fragment shaders no default float precision, so the precision line is required for
// this to compile.
const char* fragmentShaderSource = R"(#version 300 es
precision highp float;
in vec3 frontColour;
in vec3 backColour;
out vec4 fragment;
void main() {
    fragment = vec4(gl_FrontFacing ? frontColour : backColour, 1.0);
}
)";

// There is no offset uniform here, so overlay vertices are placed by the projection alone and
// setOffset does not move them.
const char* overlayVertexSource = R"(#version 300 es
uniform mat4 projection;
uniform float pointSize;
in vec3 position;
in vec3 colour;
out vec3 shade;
void main() {
    shade = colour;
    gl_PointSize = pointSize;
    gl_Position = projection * vec4(position, 1.0);
}
)";

const char* overlayFragmentSource = R"(#version 300 es
precision highp float;
in vec3 shade;
out vec4 fragment;
void main() {
    fragment = vec4(shade, 1.0);
}
)";

// A failed compile is only logged and the shader is still returned; linking with it then fails,
// which is how link comes to report the error as 0.
GLuint compile(GLenum kind, const char* source)
{
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024];
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        std::fprintf(stderr, "shader: %s\n", log);
    }
    return shader;
}

// Both programs use these same slots, so a vertex array set up once in GpuBuffer::create serves
// draw and drawOverlay alike.
enum Attribute : GLuint { PositionAttribute = 0, NormalAttribute = 1, ColourAttribute = 2 };

GLuint link(const char* vertexSource, const char* fragmentSource)
{
    const GLuint linked = glCreateProgram();
    const GLuint vertexShader = compile(GL_VERTEX_SHADER, vertexSource);
    const GLuint fragmentShader = compile(GL_FRAGMENT_SHADER, fragmentSource);
    glAttachShader(linked, vertexShader);
    glAttachShader(linked, fragmentShader);
    // Bindings take effect only at link time, so they must precede glLinkProgram. The overlay
    // shader has no "normal"; binding a name that a shader lacks is not an error.
    glBindAttribLocation(linked, PositionAttribute, "position");
    glBindAttribLocation(linked, NormalAttribute, "normal");
    glBindAttribLocation(linked, ColourAttribute, "colour");
    glLinkProgram(linked);
    // A shader attached to a program is only marked for deletion here and goes away along with the
    // program.
    glDeleteShader(vertexShader);
    glDeleteShader(fragmentShader);
    GLint ok = 0;
    glGetProgramiv(linked, GL_LINK_STATUS, &ok);
    return ok ? linked : 0;
}

}  // namespace

// Allocates storage without contents and records the attribute layout in the vertex array, so
// drawing later needs only that one bind.
void GpuBuffer::create(int vertexCapacity, bool dynamic)
{
    capacity = vertexCapacity;
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    // A capacity of 0 still reserves one vertex, so the store is never empty, while the capacity
    // field keeps the 0.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(LitVertex)) * (capacity > 0 ? capacity : 1),
                 nullptr, dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    const GLsizei stride = sizeof(LitVertex);
    glEnableVertexAttribArray(PositionAttribute);
    glVertexAttribPointer(PositionAttribute, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(LitVertex, position)));
    glEnableVertexAttribArray(NormalAttribute);
    glVertexAttribPointer(NormalAttribute, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(LitVertex, normal)));
    glEnableVertexAttribArray(ColourAttribute);
    glVertexAttribPointer(ColourAttribute, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(LitVertex, colour)));
    glBindVertexArray(0);
}

// Overwrites part of the existing store and never grows it; the range is not checked against
// capacity here. With first = 10 and count = 5, writing starts at byte 10 * sizeof(LitVertex) and
// covers vertices 10 to 14.
void GpuBuffer::fill(const LitVertex* vertices, int count, int first)
{
    // WebGL 2 reads a length of 0 as "to the end of the heap".
    if (count <= 0) {
        return;
    }
    // This binding is not part of vertex array state, so filling leaves whichever vertex array is
    // bound unchanged.
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(sizeof(LitVertex)) * first,
                    static_cast<GLsizeiptr>(sizeof(LitVertex)) * count, vertices);
}

// GL ignores the name 0 when deleting, so with the fields reset a second release does nothing. The
// context must still be current.
void GpuBuffer::release()
{
    glDeleteBuffers(1, &buffer);
    glDeleteVertexArrays(1, &vertexArray);
    buffer = 0;
    vertexArray = 0;
    capacity = 0;
}

bool WebRenderer::create(const char* canvasSelector)
{
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    // The clear colours have alpha 0: an alpha channel would let the page
    // show through. The desktop has no multisampling either.
    attributes.alpha = EM_FALSE;
    attributes.antialias = EM_FALSE;
    attributes.depth = EM_TRUE;
    attributes.stencil = EM_FALSE;
    // Without this the browser may discard the canvas contents after showing them, and a page that
    // skips a redraw or reads the canvas later could find it blank.
    attributes.preserveDrawingBuffer = EM_TRUE;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context(canvasSelector, &attributes);
    // Emscripten returns a handle above 0 on success; zero or a negative value means failure.
    if (context <= 0) {
        return false;
    }
    emscripten_webgl_make_context_current(context);

    overlayProgram = link(overlayVertexSource, overlayFragmentSource);
    program = link(vertexShaderSource, fragmentShaderSource);
    if (program == 0 || overlayProgram == 0) {
        return false;
    }
    overlayProjectionLocation = glGetUniformLocation(overlayProgram, "projection");
    overlayPointSizeLocation = glGetUniformLocation(overlayProgram, "pointSize");
    // glUniform calls write to the current program, so it is selected before the light values are
    // set. Uniforms keep their values in the program, so the lighting is uploaded just once.
    glUseProgram(program);
    projectionLocation = glGetUniformLocation(program, "projection");
    offsetLocation = glGetUniformLocation(program, "offset");
    glUniform4fv(glGetUniformLocation(program, "lightPosition"), 1, lightPosition);
    glUniform3fv(glGetUniformLocation(program, "lightAmbient"), 1, lightAmbient);
    glUniform3fv(glGetUniformLocation(program, "lightDiffuse"), 1, lightDiffuse);
    glUniform3fv(glGetUniformLocation(program, "sceneAmbient"), 1, sceneAmbient);
    glEnable(GL_DEPTH_TEST);
    return true;
}

void WebRenderer::begin(int width, int height, const float clearColour[4], const float projection[16])
{
    glViewport(0, 0, width, height);
    glClearColor(clearColour[0], clearColour[1], clearColour[2], clearColour[3]);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glUniformMatrix4fv(projectionLocation, 1, GL_FALSE, projection);
    setOffset(0.0f, 0.0f, 0.0f);
    // Uniforms belong to one program, so the overlay needs its own upload; the copy lets
    // drawOverlay do that without the caller's array still being alive.
    for (int k = 0; k < 16; ++k) {
        frameProjection[k] = projection[k];
    }
}

// The offset holds for each later draw until it is set again or the next begin zeroes it.
void WebRenderer::setOffset(float x, float y, float z) { glUniform3f(offsetLocation, x, y, z); }

void WebRenderer::draw(const GpuBuffer& buffer, unsigned mode, int first, int count)
{
    if (count <= 0) {
        return;
    }
    glBindVertexArray(buffer.vertexArray);
    glDrawArrays(mode, first, count);
}

// Switches program and depth state for a single draw, then restores both. The early return comes
// before any state is touched.
void WebRenderer::drawOverlay(const GpuBuffer& buffer, unsigned mode, int first, int count, float pointSize)
{
    if (count <= 0) {
        return;
    }
    glUseProgram(overlayProgram);
    glUniformMatrix4fv(overlayProjectionLocation, 1, GL_FALSE, frameProjection);
    glUniform1f(overlayPointSizeLocation, pointSize);
    glDisable(GL_DEPTH_TEST);
    glBindVertexArray(buffer.vertexArray);
    glDrawArrays(mode, first, count);
    glEnable(GL_DEPTH_TEST);
    glUseProgram(program);
}
