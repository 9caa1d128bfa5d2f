#pragma once

// Records the GL, GLU and GLUT drawing calls a program makes, with every
// argument, as text: one call per line, doubles with 17 significant digits
// and floats with 9, so that equal text means equal bits.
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

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace glrecord {

struct Section {
    std::string name;
    std::size_t calls = 0;  // top-level calls only
    std::string text;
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

}  // namespace glrecord

namespace glrecord {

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

// Every vertex of a recorded text, inner calls included.
std::vector<RecordedVertex> recordedVertices(const std::string& text);

// Records what `draw` sends, inner calls included, and returns its
// vertices; the recording is cleared first. The GL draws in feedback mode
// meanwhile, so nothing is rasterised: only the calls matter here, and this
// software GL can take minutes to build its pipeline for some primitives.
std::vector<RecordedVertex> recordVerticesOf(const std::function<void()>& draw);

}  // namespace glrecord
