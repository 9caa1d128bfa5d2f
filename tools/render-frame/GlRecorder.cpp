/*
 * Stands between a program and the GL, GLU and GLUT libraries: each wrapper bears a library
 * function's own name, writes the call as a line of text when recording is on, and passes it to
 * the real function. Lines go to the section that beginSection opened last, until stop or clear.
 * Calls that GLU and GLUT make themselves reach the wrappers at a depth above zero and are kept
 * only if recordInnerCalls asked for them. recordedVertices reads the text back into vertices, so
 * its patterns and the wrappers' formats must change together.
 */
#include "GlRecorder.h"

#include <dlfcn.h>

#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include <GL/freeglut.h>
#include <GL/gl.h>
#include <GL/glu.h>

namespace glrecord {
namespace {

// line() takes the last element without a check. That holds because only beginSection turns
// recording on, after adding a section, and clear() turns it off as it empties the list.
std::vector<Section> recorded;
bool recording = false;
bool innerCalls = false;
int depth = 0;  // > 0 while inside a recorded GLU or GLUT call
std::function<void()> swapHook;

// The client arrays that glutSolidSphere draws from.
struct ClientArray {
    bool enabled = false;
    GLint size = 3;
    GLenum type = GL_FLOAT;
    // 0 means that the elements follow each other without gaps, as in the GL.
    GLsizei stride = 0;
    // The program's own memory, not a copy. It is read when a draw call is recorded, so it must
    // still be valid then.
    const void* pointer = nullptr;
};
ClientArray vertexArray;
ClientArray normalArray;

// A call from the program needs only recording; a nested one needs innerCalls as well. Wrappers
// ask this before Inside raises the depth, so that a GLU or GLUT call is itself judged as the
// program's.
bool wanted() { return depth == 0 ? recording : recording && innerCalls; }

void line(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Adds one line to the current section, cut to 511 characters if longer. At depth 0 it raises the
// section's count; a nested line gets the same two spaces at any depth and is not counted.
void line(const char* format, ...)
{
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    Section& s = recorded.back();
    if (depth > 0) {
        s.text += "  ";
    } else {
        s.calls += 1;
    }
    s.text += buffer;
    s.text += '\n';
}

// RTLD_NEXT searches the libraries after this one, so the result is the real function and not the
// wrapper again, which would call itself without end. With no function found the wrapper could not
// pass its call on, hence the abort.
void* next(const char* name)
{
    void* f = dlsym(RTLD_NEXT, name);
    if (!f) {
        std::fprintf(stderr, "GL recorder: %s not found\n", name);
        std::abort();
    }
    return f;
}

// Calls made inside it are the library's, not the program's.
struct Inside {
    // A counter and not a flag: when one wrapped library call makes another, the depth stays above
    // zero until the outermost returns.
    Inside() { ++depth; }
    ~Inside() { --depth; }
    Inside(const Inside&) = delete;
    Inside& operator=(const Inside&) = delete;
};

// Reads component c of one element straight from client memory. With three packed floats and
// stride 0, element 2 starts at byte 24; with stride 24 it starts at byte 48. Types other than
// GL_DOUBLE are read as GLfloat.
double component(const ClientArray& a, GLsizei index, int c)
{
    const std::size_t elementSize = a.type == GL_DOUBLE ? sizeof(GLdouble) : sizeof(GLfloat);
    const std::size_t stride = a.stride ? static_cast<std::size_t>(a.stride) : elementSize * static_cast<std::size_t>(a.size);
    const char* base = static_cast<const char*>(a.pointer) + stride * static_cast<std::size_t>(index);
    if (a.type == GL_DOUBLE) {
        return reinterpret_cast<const GLdouble*>(base)[c];
    }
    return static_cast<double>(reinterpret_cast<const GLfloat*>(base)[c]);
}

// One vertex taken from the enabled client arrays, as the GL takes it.
void arrayVertex(GLsizei index)
{
    if (!vertexArray.enabled) {
        return;
    }
    char normal[160] = "";
    if (normalArray.enabled) {
        std::snprintf(normal, sizeof normal, " normal %.9g %.9g %.9g", component(normalArray, index, 0),
                      component(normalArray, index, 1), component(normalArray, index, 2));
    }
    // Positions of two components get z = 0, as in the GL. recordedVertices matches this line only
    // with its normal part present.
    line("array %d vertex %.9g %.9g %.9g%s", static_cast<int>(index), component(vertexArray, index, 0),
         component(vertexArray, index, 1), vertexArray.size > 2 ? component(vertexArray, index, 2) : 0.0, normal);
}

// Null stands for an array that is not tracked, and the callers then leave the state alone.
ClientArray* clientArray(GLenum array)
{
    if (array == GL_VERTEX_ARRAY) {
        return &vertexArray;
    }
    if (array == GL_NORMAL_ARRAY) {
        return &normalArray;
    }
    return nullptr;
}

}  // namespace

// Also ends the section before it. Adding one may move the others in memory, so references to
// single sections taken earlier must not be kept across this call.
void beginSection(const char* name)
{
    recorded.push_back(Section{name, 0, std::string()});
    recording = true;
}

void stop() { recording = false; }

void clear()
{
    recorded.clear();
    recording = false;
}

// The live list, not a copy: later recording and clear() show through it.
const std::vector<Section>& sections() { return recorded; }

void recordInnerCalls(bool on) { innerCalls = on; }

// Replaces the hook set before; an empty function turns it off.
void onSwap(std::function<void()> hook) { swapHook = std::move(hook); }

// The 64-bit FNV-1a hash. Going through unsigned char gives bytes above 127 the same value whether
// char is signed or not.
std::uint64_t hashText(const std::string& text)
{
    std::uint64_t h = 14695981039346656037ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// Replays the text line by line, keeping the current mode, normal, colour and offset as the GL
// would, and copies them into each vertex it meets. Of the matrix calls only translations, push,
// pop and load identity are followed, so positions are sums of offsets: after glTranslatef(1, 0,
// 0), glVertex3f(0, 2, 0) comes out at (1, 2, 0). Lines that match no pattern are passed over.
std::vector<RecordedVertex> recordedVertices(const std::string& text)
{
    std::vector<RecordedVertex> out;
    RecordedVertex current{};
    // The first glBegin or draw call raises this to 0.
    current.primitive = -1;
    // The GL's own starting values, normal (0, 0, 1) and white, for vertices that come before any
    // glNormal or glColor.
    current.normal[2] = 1.0f;
    current.colour[0] = current.colour[1] = current.colour[2] = 1.0f;
    std::vector<std::array<double, 3>> stack;
    std::array<double, 3> offset = {0.0, 0.0, 0.0};
    int place = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(at, end - at);
        at = end + 1;
        // Drops the indent of nested calls, so that one set of patterns serves both kinds of line.
        line.erase(0, line.find_first_not_of(' '));
        const char* l = line.c_str();
        double x = 0, y = 0, z = 0;
        float nx = 0, ny = 0, nz = 0;
        int index = 0;
        // sscanf returns the number of values it converted, so a line of another call gives 0 and
        // falls through to the next test. For the draw calls only the mode is read; their vertices
        // follow as array lines.
        if (std::sscanf(l, "glBegin(0x%x)", &current.mode) == 1 ||
            std::sscanf(l, "glDrawElements(0x%x", &current.mode) == 1 ||
            std::sscanf(l, "glDrawArrays(0x%x", &current.mode) == 1) {
            current.primitive += 1;
            place = 0;
        } else if (std::sscanf(l, "glNormal3%*1[fd](%lf, %lf, %lf)", &x, &y, &z) == 3) {
            current.normal[0] = static_cast<float>(x);
            current.normal[1] = static_cast<float>(y);
            current.normal[2] = static_cast<float>(z);
        } else if (std::sscanf(l, "glColor3%*1[fd](%lf, %lf, %lf)", &x, &y, &z) == 3) {
            current.colour[0] = static_cast<float>(x);
            current.colour[1] = static_cast<float>(y);
            current.colour[2] = static_cast<float>(z);
        } else if (std::sscanf(l, "glTranslate%*1[fd](%lf, %lf, %lf)", &x, &y, &z) == 3) {
            offset = {offset[0] + x, offset[1] + y, offset[2] + z};
        } else if (line == "glPushMatrix()") {
            stack.push_back(offset);
        } else if (line == "glPopMatrix()" && !stack.empty()) {
            // Undoes the translations made since the matching push. A pop with nothing on the
            // stack never gets here and leaves the offset as it is.
            offset = stack.back();
            stack.pop_back();
        } else if (line == "glLoadIdentity()") {
            offset = {0.0, 0.0, 0.0};
        } else if (std::sscanf(l, "glVertex3%*1[fd](%lf, %lf, %lf)", &x, &y, &z) == 3) {
            RecordedVertex v = current;
            // Counts from 0 within each primitive, as glVertex calls carry no number of their own.
            v.index = place++;
            v.position[0] = x + offset[0];
            v.position[1] = y + offset[1];
            v.position[2] = z + offset[2];
            out.push_back(v);
        } else if (std::sscanf(l, "array %d vertex %lf %lf %lf normal %f %f %f", &index, &x, &y, &z, &nx, &ny, &nz) ==
                   7) {
            RecordedVertex v = current;
            // The element's number in the client array, so a corner shared by several triangles
            // keeps one index.
            v.index = index;
            v.position[0] = x + offset[0];
            v.position[1] = y + offset[1];
            v.position[2] = z + offset[2];
            // Set on the copy only: an array normal does not become the current normal of later
            // vertices.
            v.normal[0] = nx;
            v.normal[1] = ny;
            v.normal[2] = nz;
            out.push_back(v);
        }
    }
    return out;
}

// Runs draw with nested calls recorded and returns its vertices. It needs a current GL context,
// discards the sections recorded so far, and leaves recording and inner calls off. In feedback
// mode the GL draws nothing into the window.
std::vector<RecordedVertex> recordVerticesOf(const std::function<void()>& draw)
{
    // What feedback mode writes is thrown away; a full buffer only stops
    // the writing.
    static std::vector<GLfloat> discarded(1u << 16);
    clear();
    recordInnerCalls(true);
    // The GL wants the buffer before it enters feedback mode and writes to it until the mode is
    // left, so the memory has to outlive the draw.
    glFeedbackBuffer(static_cast<GLsizei>(discarded.size()), GL_3D, discarded.data());
    glRenderMode(GL_FEEDBACK);
    beginSection("draw");
    draw();
    stop();
    glRenderMode(GL_RENDER);
    recordInnerCalls(false);
    // clear() emptied the list above, so the first section is the one begun here.
    return recordedVertices(recorded.front().text);
}

}  // namespace glrecord

using glrecord::Inside;
using glrecord::line;
using glrecord::next;
using glrecord::wanted;

// Each wrapper records its call, then hands it to the real library.
#define FORWARD(name) static const auto real = reinterpret_cast<decltype(&name)>(next(#name))

extern "C" {

void glBegin(GLenum mode)
{
    // FORWARD looks the real function up on the first call and keeps it in a static, even while
    // nothing is recorded.
    FORWARD(glBegin);
    if (wanted()) line("glBegin(0x%x)", mode);
    real(mode);
}

void glEnd()
{
    FORWARD(glEnd);
    if (wanted()) line("glEnd()");
    real();
}

void glVertex3d(GLdouble x, GLdouble y, GLdouble z)
{
    FORWARD(glVertex3d);
    // 17 significant digits are enough to read the same double back, so different values never
    // share a text.
    if (wanted()) line("glVertex3d(%.17g, %.17g, %.17g)", x, y, z);
    real(x, y, z);
}

void glVertex3f(GLfloat x, GLfloat y, GLfloat z)
{
    FORWARD(glVertex3f);
    // For a float 9 significant digits do the same.
    if (wanted()) line("glVertex3f(%.9g, %.9g, %.9g)", x, y, z);
    real(x, y, z);
}

void glVertex3fv(const GLfloat* v)
{
    FORWARD(glVertex3fv);
    if (wanted()) line("glVertex3fv(%.9g, %.9g, %.9g)", v[0], v[1], v[2]);
    real(v);
}

void glNormal3d(GLdouble x, GLdouble y, GLdouble z)
{
    FORWARD(glNormal3d);
    if (wanted()) line("glNormal3d(%.17g, %.17g, %.17g)", x, y, z);
    real(x, y, z);
}

void glNormal3f(GLfloat x, GLfloat y, GLfloat z)
{
    FORWARD(glNormal3f);
    if (wanted()) line("glNormal3f(%.9g, %.9g, %.9g)", x, y, z);
    real(x, y, z);
}

void glNormal3fv(const GLfloat* v)
{
    FORWARD(glNormal3fv);
    if (wanted()) line("glNormal3fv(%.9g, %.9g, %.9g)", v[0], v[1], v[2]);
    real(v);
}

void glTexCoord2f(GLfloat s, GLfloat t)
{
    FORWARD(glTexCoord2f);
    if (wanted()) line("glTexCoord2f(%.9g, %.9g)", s, t);
    real(s, t);
}

void glColor3f(GLfloat r, GLfloat g, GLfloat b)
{
    FORWARD(glColor3f);
    if (wanted()) line("glColor3f(%.9g, %.9g, %.9g)", r, g, b);
    real(r, g, b);
}

void glColor3d(GLdouble r, GLdouble g, GLdouble b)
{
    FORWARD(glColor3d);
    if (wanted()) line("glColor3d(%.17g, %.17g, %.17g)", r, g, b);
    real(r, g, b);
}

void glEnable(GLenum cap)
{
    FORWARD(glEnable);
    if (wanted()) line("glEnable(0x%x)", cap);
    real(cap);
}

void glDisable(GLenum cap)
{
    FORWARD(glDisable);
    if (wanted()) line("glDisable(0x%x)", cap);
    real(cap);
}

void glClear(GLbitfield mask)
{
    FORWARD(glClear);
    if (wanted()) line("glClear(0x%x)", mask);
    real(mask);
}

void glClearColor(GLclampf r, GLclampf g, GLclampf b, GLclampf a)
{
    FORWARD(glClearColor);
    if (wanted()) line("glClearColor(%.9g, %.9g, %.9g, %.9g)", r, g, b, a);
    real(r, g, b, a);
}

void glColorMaterial(GLenum face, GLenum mode)
{
    FORWARD(glColorMaterial);
    if (wanted()) line("glColorMaterial(0x%x, 0x%x)", face, mode);
    real(face, mode);
}

void glLightModeli(GLenum pname, GLint param)
{
    FORWARD(glLightModeli);
    if (wanted()) line("glLightModeli(0x%x, %d)", pname, param);
    real(pname, param);
}

void glLightfv(GLenum light, GLenum pname, const GLfloat* params)
{
    FORWARD(glLightfv);
    if (wanted()) {
        // How many values params holds depends on pname. Reading four for a parameter of one
        // value, such as a cutoff angle, would run past the caller's array.
        const bool four = pname == GL_POSITION || pname == GL_AMBIENT || pname == GL_DIFFUSE || pname == GL_SPECULAR;
        const bool three = pname == GL_SPOT_DIRECTION;
        if (four) {
            line("glLightfv(0x%x, 0x%x, %.9g, %.9g, %.9g, %.9g)", light, pname, params[0], params[1], params[2], params[3]);
        } else if (three) {
            line("glLightfv(0x%x, 0x%x, %.9g, %.9g, %.9g)", light, pname, params[0], params[1], params[2]);
        } else {
            line("glLightfv(0x%x, 0x%x, %.9g)", light, pname, params[0]);
        }
    }
    real(light, pname, params);
}

void glShadeModel(GLenum mode)
{
    FORWARD(glShadeModel);
    if (wanted()) line("glShadeModel(0x%x)", mode);
    real(mode);
}

void glLineWidth(GLfloat width)
{
    FORWARD(glLineWidth);
    if (wanted()) line("glLineWidth(%.9g)", width);
    real(width);
}

void glPointSize(GLfloat size)
{
    FORWARD(glPointSize);
    if (wanted()) line("glPointSize(%.9g)", size);
    real(size);
}

void glLoadIdentity()
{
    FORWARD(glLoadIdentity);
    // recordedVertices compares this text as a whole, like those of glPushMatrix and glPopMatrix,
    // so it must stay exactly so.
    if (wanted()) line("glLoadIdentity()");
    real();
}

void glMatrixMode(GLenum mode)
{
    FORWARD(glMatrixMode);
    if (wanted()) line("glMatrixMode(0x%x)", mode);
    real(mode);
}

void glPushMatrix()
{
    FORWARD(glPushMatrix);
    if (wanted()) line("glPushMatrix()");
    real();
}

void glPopMatrix()
{
    FORWARD(glPopMatrix);
    if (wanted()) line("glPopMatrix()");
    real();
}

void glRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z)
{
    FORWARD(glRotatef);
    if (wanted()) line("glRotatef(%.9g, %.9g, %.9g, %.9g)", angle, x, y, z);
    real(angle, x, y, z);
}

void glTranslatef(GLfloat x, GLfloat y, GLfloat z)
{
    FORWARD(glTranslatef);
    if (wanted()) line("glTranslatef(%.9g, %.9g, %.9g)", x, y, z);
    real(x, y, z);
}

void glTranslated(GLdouble x, GLdouble y, GLdouble z)
{
    FORWARD(glTranslated);
    if (wanted()) line("glTranslated(%.17g, %.17g, %.17g)", x, y, z);
    real(x, y, z);
}

void glViewport(GLint x, GLint y, GLsizei width, GLsizei height)
{
    FORWARD(glViewport);
    if (wanted()) line("glViewport(%d, %d, %d, %d)", x, y, width, height);
    real(x, y, width, height);
}

void glFrustum(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble zNear, GLdouble zFar)
{
    FORWARD(glFrustum);
    if (wanted()) line("glFrustum(%.17g, %.17g, %.17g, %.17g, %.17g, %.17g)", left, right, bottom, top, zNear, zFar);
    real(left, right, bottom, top, zNear, zFar);
}

void glFlush()
{
    FORWARD(glFlush);
    if (wanted()) line("glFlush()");
    real();
}

void glRasterPos3d(GLdouble x, GLdouble y, GLdouble z)
{
    FORWARD(glRasterPos3d);
    if (wanted()) line("glRasterPos3d(%.17g, %.17g, %.17g)", x, y, z);
    real(x, y, z);
}

void glEnableClientState(GLenum array)
{
    FORWARD(glEnableClientState);
    // Tracked even while nothing is recorded, since an array enabled earlier, or inside a library
    // call, still feeds a later recorded draw.
    if (glrecord::ClientArray* a = glrecord::clientArray(array)) a->enabled = true;
    if (wanted()) line("glEnableClientState(0x%x)", array);
    real(array);
}

void glDisableClientState(GLenum array)
{
    FORWARD(glDisableClientState);
    if (glrecord::ClientArray* a = glrecord::clientArray(array)) a->enabled = false;
    if (wanted()) line("glDisableClientState(0x%x)", array);
    real(array);
}

void glVertexPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer)
{
    FORWARD(glVertexPointer);
    // Kept whether or not the call is recorded, for arrayVertex to read from at the next draw.
    glrecord::vertexArray.size = size;
    glrecord::vertexArray.type = type;
    glrecord::vertexArray.stride = stride;
    glrecord::vertexArray.pointer = pointer;
    // The pointer is left out because addresses differ from run to run and would make equal frames
    // give different text.
    if (wanted()) line("glVertexPointer(%d, 0x%x, %d)", size, type, stride);
    real(size, type, stride, pointer);
}

void glNormalPointer(GLenum type, GLsizei stride, const GLvoid* pointer)
{
    FORWARD(glNormalPointer);
    // Normals have three components in the GL, so the call has no size argument.
    glrecord::normalArray.size = 3;
    glrecord::normalArray.type = type;
    glrecord::normalArray.stride = stride;
    glrecord::normalArray.pointer = pointer;
    if (wanted()) line("glNormalPointer(0x%x, %d)", type, stride);
    real(type, stride, pointer);
}

void glDrawArrays(GLenum mode, GLint first, GLsizei count)
{
    FORWARD(glDrawArrays);
    if (wanted()) {
        // The header line comes before its vertices because recordedVertices starts a new
        // primitive on it. With first 4 and count 3 the lines that follow are for elements 4, 5
        // and 6.
        line("glDrawArrays(0x%x, %d, %d)", mode, first, count);
        for (GLsizei k = 0; k < count; ++k) {
            glrecord::arrayVertex(first + k);
        }
    }
    real(mode, first, count);
}

void glDrawElements(GLenum mode, GLsizei count, GLenum type, const GLvoid* indices)
{
    FORWARD(glDrawElements);
    if (wanted()) {
        line("glDrawElements(0x%x, %d, 0x%x)", mode, count, type);
        for (GLsizei k = 0; k < count; ++k) {
            GLsizei index = 0;
            // The width of an index follows from type: one byte, two bytes, or otherwise four.
            // Read at the wrong width, the indices would point at other vertices.
            if (type == GL_UNSIGNED_BYTE) {
                index = static_cast<const GLubyte*>(indices)[k];
            } else if (type == GL_UNSIGNED_SHORT) {
                index = static_cast<const GLushort*>(indices)[k];
            } else {
                index = static_cast<GLsizei>(static_cast<const GLuint*>(indices)[k]);
            }
            glrecord::arrayVertex(index);
        }
    }
    real(mode, count, type, indices);
}

GLUquadric* gluNewQuadric()
{
    FORWARD(gluNewQuadric);
    // Written before Inside exists, so the call itself counts as the program's while those made by
    // real() count as nested.
    if (wanted()) line("gluNewQuadric()");
    Inside inside;
    return real();
}

void gluDeleteQuadric(GLUquadric* quadric)
{
    FORWARD(gluDeleteQuadric);
    if (wanted()) line("gluDeleteQuadric(quadric)");
    Inside inside;
    real(quadric);
}

void gluCylinder(GLUquadric* quadric, GLdouble base, GLdouble top, GLdouble height, GLint slices, GLint stacks)
{
    FORWARD(gluCylinder);
    // The word quadric stands in for the pointer, whose value tells nothing from one run to the
    // next.
    if (wanted()) line("gluCylinder(quadric, %.17g, %.17g, %.17g, %d, %d)", base, top, height, slices, stacks);
    Inside inside;
    real(quadric, base, top, height, slices, stacks);
}

void glutSolidSphere(double radius, GLint slices, GLint stacks)
{
    FORWARD(glutSolidSphere);
    if (wanted()) line("glutSolidSphere(%.17g, %d, %d)", radius, slices, stacks);
    // The sphere's array set-up and draw calls pass through the wrappers above during real(),
    // which is how its vertices get into the text.
    Inside inside;
    real(radius, slices, stacks);
}

void glutBitmapCharacter(void* font, int character)
{
    FORWARD(glutBitmapCharacter);
    // The font is an address that moves from run to run: record its name.
    if (wanted()) line("glutBitmapCharacter(%s, %d)", font == GLUT_BITMAP_HELVETICA_18 ? "GLUT_BITMAP_HELVETICA_18" : "font", character);
    Inside inside;
    real(font, character);
}

void glutSwapBuffers()
{
    FORWARD(glutSwapBuffers);
    if (wanted()) line("glutSwapBuffers()");
    // The hook runs before the real swap, while the back buffer still holds the finished frame,
    // and after the swap's own line is written. Inside comes later, so GL calls made by the hook
    // are at the depth of the program's and are recorded as such if recording is on.
    if (glrecord::swapHook) {
        glrecord::swapHook();
    }
    Inside inside;
    real();
}

}  // extern "C"
