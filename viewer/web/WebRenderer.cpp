#include "WebRenderer.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>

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

const char* fragmentShaderSource = R"(#version 300 es
precision highp float;
in vec3 frontColour;
in vec3 backColour;
out vec4 fragment;
void main() {
    fragment = vec4(gl_FrontFacing ? frontColour : backColour, 1.0);
}
)";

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

enum Attribute : GLuint { PositionAttribute = 0, NormalAttribute = 1, ColourAttribute = 2 };

void multiply(float m[16], const float b[16])
{
    float r[16];
    for (int c = 0; c < 4; ++c) {
        for (int row = 0; row < 4; ++row) {
            r[c * 4 + row] = m[0 * 4 + row] * b[c * 4 + 0] + m[1 * 4 + row] * b[c * 4 + 1] +
                             m[2 * 4 + row] * b[c * 4 + 2] + m[3 * 4 + row] * b[c * 4 + 3];
        }
    }
    std::memcpy(m, r, sizeof r);
}

void identity(float m[16])
{
    std::memset(m, 0, 16 * sizeof(float));
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}

void translate(float m[16], float x, float y, float z)
{
    float t[16];
    identity(t);
    t[12] = x;
    t[13] = y;
    t[14] = z;
    multiply(m, t);
}

// glRotatef about a coordinate axis: sine and cosine in double, stored as
// float.
void rotate(float m[16], float degrees, int axis)
{
    const double radians = static_cast<double>(degrees) * 3.14159265358979323846 / 180.0;
    const float s = static_cast<float>(std::sin(radians));
    const float c = static_cast<float>(std::cos(radians));
    float r[16];
    identity(r);
    if (axis == 0) {
        r[5] = c;
        r[6] = s;
        r[9] = -s;
        r[10] = c;
    } else {
        r[0] = c;
        r[1] = s;
        r[4] = -s;
        r[5] = c;
    }
    multiply(m, r);
}

}  // namespace

void cameraProjection(float m[16], int width, int height, double nearPlane, double farPlane,
                      const OrbitCameraState& camera)
{
    const int h = height > 0 ? height : 1;
    const float a = static_cast<float>(static_cast<double>(width) / static_cast<double>(h));
    const float l = -a;
    const float r = a;
    const float b = -1.0f;
    const float t = 1.0f;
    const float n = static_cast<float>(nearPlane);
    const float f = static_cast<float>(farPlane);
    std::memset(m, 0, 16 * sizeof(float));
    m[0] = (2.0f * n) / (r - l);
    m[5] = (2.0f * n) / (t - b);
    m[8] = (r + l) / (r - l);
    m[9] = (t + b) / (t - b);
    m[10] = -(f + n) / (f - n);
    m[11] = -1.0f;
    m[14] = -(2.0f * f * n) / (f - n);
    translate(m, 0.0f, 0.0f, -camera.distance);
    rotate(m, camera.elevation - 90.0f, 0);
    rotate(m, camera.azimuth, 2);
    translate(m, -camera.target[0], -camera.target[1], -camera.target[2]);
}

void GpuBuffer::create(int vertexCapacity, bool dynamic)
{
    capacity = vertexCapacity;
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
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

void GpuBuffer::fill(const LitVertex* vertices, int count)
{
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(sizeof(LitVertex)) * count, vertices);
}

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
    attributes.preserveDrawingBuffer = EM_TRUE;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context(canvasSelector, &attributes);
    if (context <= 0) {
        return false;
    }
    emscripten_webgl_make_context_current(context);

    program = glCreateProgram();
    const GLuint vertexShader = compile(GL_VERTEX_SHADER, vertexShaderSource);
    const GLuint fragmentShader = compile(GL_FRAGMENT_SHADER, fragmentShaderSource);
    glAttachShader(program, vertexShader);
    glAttachShader(program, fragmentShader);
    glBindAttribLocation(program, PositionAttribute, "position");
    glBindAttribLocation(program, NormalAttribute, "normal");
    glBindAttribLocation(program, ColourAttribute, "colour");
    glLinkProgram(program);
    glDeleteShader(vertexShader);
    glDeleteShader(fragmentShader);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        return false;
    }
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
}

void WebRenderer::setOffset(float x, float y, float z) { glUniform3f(offsetLocation, x, y, z); }

void WebRenderer::draw(const GpuBuffer& buffer, unsigned mode, int first, int count)
{
    if (count <= 0) {
        return;
    }
    glBindVertexArray(buffer.vertexArray);
    glDrawArrays(mode, first, count);
}
