#pragma once

// Records the GL, GLU and GLUT drawing calls a program makes, with every
// argument: as events (GlRecordedFunctions.h lists the functions and what
// is kept of each call) and as text, one call per line, doubles with 17
// significant digits and floats with 9, so that equal text means equal
// bits.
//
// The recorder defines the recorded functions itself (GlRecorder.cpp) and
// forwards each call to the real library, so it must be linked into the
// executable as an object file (not from an archive), and the executable
// must export its symbols (ENABLE_EXPORTS) for the calls that GLU and GLUT
// make inside gluCylinder and glutSolidSphere to reach it too.
//
// Calls made from inside a recorded GLU or GLUT call are not part of the
// stream; with inner recording on they are written indented by two spaces,
// vertex arrays expanded into one "array" line per vertex drawn.
//
// The recorder or feedback mode (GlFeedback.h)? The recorder sees what the
// code asks of the GL, call by call and bit for bit, before any transform:
// the arguments, the order, the state set, and what a library such as GLU
// sends on the code's behalf. Feedback mode sees what the GL made of it:
// window coordinates after the matrices and clipping, lit colours,
// primitives as the GL assembles them. Hold call streams and compare
// geometry with the recorder; check where things land on the screen and
// how they are lit with feedback mode. The recorder needs its own
// executable set-up (above); feedback mode needs only a GL context.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "GlRecordedFunctions.h"

namespace glrecord {

// What is kept of an argument: its value and how the text shows it.
struct Argument {
    enum class Kind {
        Enum,    // an unsigned GL enumerant or bit mask, shown as 0x hex
        Int,     // shown in decimal
        Float,   // a float, shown with 9 significant digits
        Double,  // shown with 17 significant digits
        Name,    // a pointer argument shown by a fixed name ("quadric")
    };
    Kind kind;
    union {
        unsigned enumerant;
        int integer;
        double real;  // Float and Double; a float converts exactly
        const char* name;
    };
};

// The functions recorded, in the order of the table, then the vertex that a
// glDrawArrays or glDrawElements takes from the client arrays.
enum class Function {
#define GLRECORD_ENUMERATOR(returns, name, parameters, forwarded, recorded, scope, extra) name,
    GLRECORD_FUNCTIONS(GLRECORD_ENUMERATOR)
#undef GLRECORD_ENUMERATOR
        ArrayVertex,
};

const char* nameOf(Function function);

// One recorded call, or one array vertex: its arguments are the index, the
// position and, when the normal array is enabled, the normal.
struct Call {
    static constexpr int maxArguments = 7;
    Function function;
    bool inner;  // made inside a recorded GLU or GLUT call
    int count;   // of arguments
    Argument arguments[maxArguments];

    double real(int k) const { return arguments[k].real; }
    unsigned enumerant(int k) const { return arguments[k].enumerant; }
    int integer(int k) const { return arguments[k].integer; }
};

// The line the text gives a call, without the indent and the newline.
std::string format(const Call& call);

struct Section {
    std::string name;
    std::size_t calls = 0;  // top-level calls only
    std::string text;
    std::vector<Call> events;  // every line of text, in order
};

// Starts recording into a new section.
void beginSection(const char* name);
// Stops recording; the sections stay until clear().
void stop();
void clear();
const std::vector<Section>& sections();

// Also record what GLU and GLUT call inside a recorded call.
void recordInnerCalls(bool on);

// Called by glutSwapBuffers just before the real swap (the back buffer
// then still holds the frame).
void onSwap(std::function<void()> hook);

// 64-bit FNV-1a of a text.
std::uint64_t hashText(const std::string& text);

// A vertex as a recorded stream gives it to the GL: the position moved by
// the translations in force (the only transforms the views use), the
// current normal and colour.
struct RecordedVertex {
    unsigned mode;   // of its glBegin or glDraw* call
    int primitive;   // counts glBegin and glDraw* calls from 0
    int index;       // place in its glBegin, or its index in the client arrays
    double position[3];
    float normal[3];
    float colour[3];
};

// Every vertex of recorded events, inner calls included.
std::vector<RecordedVertex> recordedVertices(const std::vector<Call>& events);

// Records what `draw` sends, inner calls included, and returns its
// vertices; the recording is cleared first. The GL draws in feedback mode
// meanwhile, so nothing is rasterised: only the calls matter here, and this
// software GL can take minutes to build its pipeline for some primitives.
std::vector<RecordedVertex> recordVerticesOf(const std::function<void()>& draw);

}  // namespace glrecord
