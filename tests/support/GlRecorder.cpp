/*
 * Interposes on the GL, GLU and GLUT functions of the table: a wrapper generated for each one
 * turns its arguments into a Call, appends it to the open Section, and passes control to the real
 * function found with dlsym. The recording flag, the inner-call flag, the library nesting depth
 * and the client-array state are shared by all wrappers and not synchronised, so calls must come
 * from one thread at a time. Recording starts with beginSection and ends with stop or clear.
 * recordedVertices later replays the stored events on a small model of the GL's current state to
 * obtain translated vertices.
 */
#include "GlRecorder.h"

#include <dlfcn.h>

#include <array>
#include <cstdio>
#include <cstdlib>

namespace glrecord {
namespace {

// The last element is the open section; append writes there. It exists whenever recording is true,
// because beginSection alone sets the flag, after adding a section, and clear resets both
// together.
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
    GLsizei stride = 0;
    const void* pointer = nullptr;
};
ClientArray vertexArray;
ClientArray normalArray;

// A call at depth 0 needs recording alone; one made inside a GLU or GLUT call needs inner
// recording too.
bool wanted() { return depth == 0 ? recording : recording && innerCalls; }

// Appends a call to the open section, as an event and as a line of text.
void append(const Call& call)
{
    Section& s = recorded.back();
    // The indent is added here and not in format, so a call formats alike at both levels. Inner
    // calls leave the section's call count alone.
    if (call.inner) {
        s.text += "  ";
    } else {
        s.calls += 1;
    }
    s.text += format(call);
    s.text += '\n';
    s.events.push_back(call);
}

// Builds a call from the arguments recorded: each C++ type says how its
// value is shown.
struct Floats {
    int count;
    const GLfloat* values;
};
struct Name {
    const char* text;
};
// A client-array component: shown as a float is, whatever its type.
struct Component {
    double value;
};

// Overloads of add pick the Kind from the C++ type, so a GLenum (unsigned) comes out in hex and a
// GLint in decimal without the table saying so. The comma fold in operator() adds the arguments
// from left to right, which keeps their recorded order.
class CallBuilder {
public:
    explicit CallBuilder(Function function)
    {
        call.function = function;
        // Depth is read when the builder is made. A wrapper does that before entering its own
        // Library scope, so a gluCylinder called by the program counts as a top-level call and the
        // GL calls it makes as inner ones.
        call.inner = depth > 0;
        call.count = 0;
    }
    template <typename... Arguments>
    const Call& operator()(Arguments... arguments)
    {
        (add(arguments), ...);
        return call;
    }

private:
    Argument& next(Argument::Kind kind)
    {
        // The longest record is an array vertex with a normal: index, three coordinates and three
        // normal components, 1 + 3 + 3 = 7. A longer table row stops the program here instead of
        // writing past the array.
        if (call.count == Call::maxArguments) {
            std::fprintf(stderr, "GL recorder: too many arguments for %s\n", nameOf(call.function));
            std::abort();
        }
        Argument& a = call.arguments[call.count++];
        a.kind = kind;
        return a;
    }
    void add(unsigned v) { next(Argument::Kind::Enum).enumerant = v; }
    void add(int v) { next(Argument::Kind::Int).integer = v; }
    void add(float v) { next(Argument::Kind::Float).real = static_cast<double>(v); }
    void add(double v) { next(Argument::Kind::Double).real = v; }
    void add(Component v) { next(Argument::Kind::Float).real = v.value; }
    void add(Name v) { next(Argument::Kind::Name).name = v.text; }
    void add(Floats v)
    {
        // The values become separate arguments, so glVertex3fv is stored with x, y, z at 0 to 2
        // just like glVertex3f, and recordedVertices can read both the same way.
        for (int k = 0; k < v.count; ++k) {
            add(v.values[k]);
        }
    }

    Call call{};
};

// How many values glLightfv reads for a parameter.
int lightValueCount(GLenum pname)
{
    // The count must not exceed what the caller supplies: a scalar parameter may come as a pointer
    // to a single float, and reading four would run past it.
    if (pname == GL_POSITION || pname == GL_AMBIENT || pname == GL_DIFFUSE || pname == GL_SPECULAR) {
        return 4;
    }
    return pname == GL_SPOT_DIRECTION ? 3 : 1;
}

// The font is an address that moves from run to run: record its name.
Name fontName(void* font) { return Name{font == GLUT_BITMAP_HELVETICA_18 ? "GLUT_BITMAP_HELVETICA_18" : "font"}; }

double component(const ClientArray& a, GLsizei index, int c)
{
    const std::size_t elementSize = a.type == GL_DOUBLE ? sizeof(GLdouble) : sizeof(GLfloat);
    // A stride of 0 means tightly packed elements, as in the GL. With three floats the step is 12
    // bytes, so index 2 starts at byte 24; with an explicit stride of 24 it starts at byte 48.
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
    // Without an enabled vertex array the GL draws no vertices, so none are recorded.
    if (!vertexArray.enabled) {
        return;
    }
    const auto at = [index](const ClientArray& a, int c) { return Component{component(a, index, c)}; };
    CallBuilder call(Function::ArrayVertex);
    // A two-component position has z = 0 in the GL; reading a third component would take it from
    // the next element.
    const Component z = vertexArray.size > 2 ? at(vertexArray, 2) : Component{0.0};
    if (normalArray.enabled) {
        append(call(static_cast<int>(index), at(vertexArray, 0), at(vertexArray, 1), z, at(normalArray, 0),
                    at(normalArray, 1), at(normalArray, 2)));
    } else {
        append(call(static_cast<int>(index), at(vertexArray, 0), at(vertexArray, 1), z));
    }
}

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

// The table's extras.
template <typename... Arguments>
void nothing(Arguments...)
{
}

// The array state is followed even while nothing is recorded, so a recording started after the
// arrays were set up still expands them correctly.
void enableArray(GLenum array)
{
    if (ClientArray* a = clientArray(array)) {
        a->enabled = true;
    }
}

void disableArray(GLenum array)
{
    if (ClientArray* a = clientArray(array)) {
        a->enabled = false;
    }
}

void setVertexArray(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer)
{
    // Enabling and pointing are separate states in the GL, so a new pointer must keep the enabled
    // flag. The array's memory stays the caller's and is read when a draw is expanded.
    vertexArray = ClientArray{vertexArray.enabled, size, type, stride, pointer};
}

void setNormalArray(GLenum type, GLsizei stride, const GLvoid* pointer)
{
    normalArray = ClientArray{normalArray.enabled, 3, type, stride, pointer};
}

void expandArrays(GLenum, GLint first, GLsizei count)
{
    // The same test the wrapper made for the draw call itself, so array lines appear exactly when
    // the draw's own line does. It also avoids reading the arrays for nothing.
    if (!wanted()) {
        return;
    }
    for (GLsizei k = 0; k < count; ++k) {
        arrayVertex(first + k);
    }
}

void expandElements(GLenum, GLsizei count, GLenum type, const GLvoid* indices)
{
    if (!wanted()) {
        return;
    }
    for (GLsizei k = 0; k < count; ++k) {
        GLsizei index = 0;
        // The index width follows the type given to glDrawElements. Repeated indices are kept: 5,
        // 2, 5 gives three array lines.
        if (type == GL_UNSIGNED_BYTE) {
            index = static_cast<const GLubyte*>(indices)[k];
        } else if (type == GL_UNSIGNED_SHORT) {
            index = static_cast<const GLushort*>(indices)[k];
        } else {
            index = static_cast<GLsizei>(static_cast<const GLuint*>(indices)[k]);
        }
        arrayVertex(index);
    }
}

void runSwapHook()
{
    if (swapHook) {
        swapHook();
    }
}

// The table's scopes: calls made inside a Library call are the library's,
// not the program's.
struct Gl {};
// Scope guard: depth goes up before the real library function runs and down after it returns. A
// counter rather than a flag keeps the outer level right when one recorded library call makes
// another.
struct Library {
    Library() { ++depth; }
    ~Library() { --depth; }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
};

void* realFunction(const char* name)
{
    // RTLD_NEXT searches the objects after this one. An ordinary lookup could find the wrapper
    // itself, which would then call itself without end.
    void* f = dlsym(RTLD_NEXT, name);
    if (!f) {
        std::fprintf(stderr, "GL recorder: %s not found\n", name);
        std::abort();
    }
    return f;
}

// Indexed by Function, so its order must match the enum. Both expand the same table, and "array"
// sits last, at ArrayVertex.
const char* const functionNames[] = {
#define GLRECORD_NAME(returns, name, parameters, forwarded, recorded, scope, extra) #name,
    GLRECORD_FUNCTIONS(GLRECORD_NAME)
#undef GLRECORD_NAME
        "array",
};

void appendArgument(std::string& out, const Argument& a)
{
    char buffer[64];
    switch (a.kind) {
    case Argument::Kind::Enum:
        std::snprintf(buffer, sizeof buffer, "0x%x", a.enumerant);
        break;
    case Argument::Kind::Int:
        std::snprintf(buffer, sizeof buffer, "%d", a.integer);
        break;
    case Argument::Kind::Float:
        // Floats are stored as doubles, so the kind decides the digits: 0.1f prints as
        // 0.100000001, while the double 0.1 prints as 0.10000000000000001.
        std::snprintf(buffer, sizeof buffer, "%.9g", a.real);
        break;
    case Argument::Kind::Double:
        std::snprintf(buffer, sizeof buffer, "%.17g", a.real);
        break;
    case Argument::Kind::Name:
        // Names go straight to the output and are not limited by the buffer's size.
        out += a.name;
        return;
    }
    out += buffer;
}

}  // namespace

const char* nameOf(Function function) { return functionNames[static_cast<int>(function)]; }

std::string format(const Call& call)
{
    std::string out;
    if (call.function == Function::ArrayVertex) {
        // array INDEX vertex X Y Z[ normal X Y Z]
        out = "array ";
        appendArgument(out, call.arguments[0]);
        for (int k = 1; k < call.count; ++k) {
            // Argument 0 is the index, 1 to 3 the position, 4 to 6 the normal. Index 5 at (1, 2,
            // 3) with normal (0, 0, 1) gives "array 5 vertex 1 2 3 normal 0 0 1".
            out += k == 1 ? " vertex " : k == 4 ? " normal " : " ";
            appendArgument(out, call.arguments[k]);
        }
        return out;
    }
    out = nameOf(call.function);
    out += '(';
    for (int k = 0; k < call.count; ++k) {
        if (k > 0) {
            out += ", ";
        }
        appendArgument(out, call.arguments[k]);
    }
    out += ')';
    return out;
}

// May be called while already recording: the earlier section then ends and later calls go to the
// new one. Adding a section can move the others, so references to elements of sections() do not
// outlive it.
void beginSection(const char* name)
{
    recorded.push_back(Section{name, 0, std::string(), {}});
    recording = true;
}

void stop() { recording = false; }

// Drops the sections only; the inner-call setting, the swap hook and the client-array state stay
// as they were.
void clear()
{
    recorded.clear();
    recording = false;
}

const std::vector<Section>& sections() { return recorded; }

void recordInnerCalls(bool on) { innerCalls = on; }

void onSwap(std::function<void()> hook) { swapHook = std::move(hook); }

std::uint64_t hashText(const std::string& text)
{
    std::uint64_t h = 14695981039346656037ull;
    // Bytes are taken as unsigned so that characters above 127 are not sign-extended before the
    // xor. The unsigned product wraps modulo 2^64.
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// Replays the events in order, keeping normal, colour, primitive number and translation as they
// stand, and copies them into a vertex at each vertex event. Calls without a case, glRotatef and
// glMatrixMode among them, change nothing here.
std::vector<RecordedVertex> recordedVertices(const std::vector<Call>& events)
{
    std::vector<RecordedVertex> out;
    RecordedVertex current{};
    // Starting at -1 makes the first glBegin or glDraw* primitive 0. The normal (0, 0, 1) and the
    // white colour are the GL's own initial values.
    current.primitive = -1;
    current.normal[2] = 1.0f;
    current.colour[0] = current.colour[1] = current.colour[2] = 1.0f;
    std::vector<std::array<double, 3>> stack;
    std::array<double, 3> offset = {0.0, 0.0, 0.0};
    int place = 0;
    const auto emit = [&](int index, const Call& call) {
        RecordedVertex v = current;
        v.index = index;
        for (int c = 0; c < 3; ++c) {
            v.position[c] = call.real(1 + c) + offset[c];
        }
        // Seven arguments mean the normal array was enabled. With four, the vertex keeps the
        // current normal. The array's normal goes into the copy, so it does not affect later
        // vertices.
        if (call.count == 7) {
            for (int c = 0; c < 3; ++c) {
                v.normal[c] = static_cast<float>(call.real(4 + c));
            }
        }
        out.push_back(v);
    };
    for (const Call& call : events) {
        switch (call.function) {
        case Function::glBegin:
        case Function::glDrawArrays:
        case Function::glDrawElements:
            current.mode = call.enumerant(0);
            current.primitive += 1;
            place = 0;
            break;
        case Function::glNormal3d:
        case Function::glNormal3f:
        case Function::glNormal3fv:
            for (int c = 0; c < 3; ++c) {
                current.normal[c] = static_cast<float>(call.real(c));
            }
            break;
        case Function::glColor3d:
        case Function::glColor3f:
            for (int c = 0; c < 3; ++c) {
                current.colour[c] = static_cast<float>(call.real(c));
            }
            break;
        case Function::glTranslated:
        case Function::glTranslatef:
            for (int c = 0; c < 3; ++c) {
                // Without rotation or scaling, translations simply add up: (1, 0, 0) then (0, 2,
                // 0) gives the offset (1, 2, 0), and a vertex at (1, 1, 1) lands at (2, 3, 1).
                offset[c] += call.real(c);
            }
            break;
        case Function::glPushMatrix:
            stack.push_back(offset);
            break;
        case Function::glPopMatrix:
            // Events may begin after the matching push, so a pop on an empty stack leaves the
            // offset alone.
            if (!stack.empty()) {
                offset = stack.back();
                stack.pop_back();
            }
            break;
        case Function::glLoadIdentity:
            offset = {0.0, 0.0, 0.0};
            break;
        case Function::glVertex3d:
        case Function::glVertex3f:
        case Function::glVertex3fv: {
            // Positions first: the call's arguments are x, y, z.
            RecordedVertex v = current;
            v.index = place++;
            for (int c = 0; c < 3; ++c) {
                v.position[c] = call.real(c) + offset[c];
            }
            out.push_back(v);
            break;
        }
        case Function::ArrayVertex:
            emit(call.integer(0), call);
            break;
        default:
            break;
        }
    }
    return out;
}

std::vector<RecordedVertex> recordVerticesOf(const std::function<void()>& draw)
{
    // What feedback mode writes is thrown away; a full buffer only stops
    // the writing.
    static std::vector<GLfloat> discarded(1u << 16);
    // Earlier sections are discarded, which makes the section opened below the first one, as the
    // return statement expects. On return, recording and inner recording are both off, whatever
    // they were before.
    clear();
    recordInnerCalls(true);
    // The GL requires the buffer before it enters feedback mode, and keeps the pointer afterwards;
    // the static vector keeps that memory valid.
    glFeedbackBuffer(static_cast<GLsizei>(discarded.size()), GL_3D, discarded.data());
    glRenderMode(GL_FEEDBACK);
    beginSection("draw");
    draw();
    stop();
    glRenderMode(GL_RENDER);
    recordInnerCalls(false);
    return recordedVertices(recorded.front().events);
}

}  // namespace glrecord

// Each wrapper records its call, does the table's extra, then hands the call
// to the real library.
#define GLRECORD_WRAPPER(returns, name, parameters, forwarded, recorded, scope, extra)                       \
    extern "C" returns name parameters                                                                        \
    {                                                                                                         \
        using namespace glrecord;                                                                             \
        static const auto real = reinterpret_cast<decltype(&::name)>(realFunction(#name));                    \
        if (wanted()) {                                                                                       \
            append(CallBuilder(Function::name) recorded);                                                     \
        }                                                                                                     \
        extra forwarded;                                                                                      \
        scope inside{};                                                                                       \
        (void)inside;                                                                                         \
        return real forwarded;                                                                                \
    }
// The order inside a wrapper matters. Recording before the extra puts a draw's line ahead of its
// array lines, and entering the scope last lets the swap hook run at the caller's depth, so GL
// calls made by the hook are not marked inner. The real function is looked up once, on the first
// call.
GLRECORD_FUNCTIONS(GLRECORD_WRAPPER)
#undef GLRECORD_WRAPPER
