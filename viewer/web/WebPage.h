#pragma once

#include "OrbitCamera.h"
#include "Program.h"
#include "RunFile.h"
#include "WebRenderer.h"

// What a page draws of its program. The shared page (PageParts.h: the frame
// loop, the input, the run and the exports) owns the step clock, the pause
// state, the orbit camera, the input callbacks and the functions behind
// window.particleDemo; the program owns the steps, the step count, the
// camera target and the status line.
class PageView {
public:
    virtual ~PageView() = default;

    // Draws the program's current state (the frame is begun, the
    // projection set).
    virtual void draw(WebRenderer& renderer) = 0;

    // Whether the structure view also shows the aerodynamic triangles and
    // their forces (the glider's wing; a cloth's triangles would hide it).
    virtual bool showsTriangles() const { return false; }

    // The box the page's camera frames (its middle the target, the
    // distance at which it fills the canvas), at start and when the
    // program's parts change; false keeps the desktop's camera, which
    // follows the program's target.
    virtual bool frame(const Program&, float[3], float[3]) const { return false; }
};

// Starts the page: WebGL on the canvas "#view" (which the renderer has
// already taken), input, the animation-frame loop that runs the program's
// due clock steps and draws. Returns at once; the browser's event loop
// drives everything from then on. A frame runs at most maxStepsPerFrame
// clock steps (more than the desktop's cap: a browser draws fewer frames a
// second, and the flight must still keep up with real time). programName
// names the program in the runs the page saves.
void startWebPage(Program& program, PageView& view, WebRenderer& renderer, const float clearColour[4],
                  int maxStepsPerFrame, const char* programName);

// The program the page shows.
const Program& shownProgram();

// What reset() does: the program rebuilt (step 0, the camera target at its
// start), a new run, the clock restarted; the pause state is kept.
void resetPage();

// Applies an input to the program before its next clock step, logs it in
// the run (a setting with its control's text) and redraws. False, and
// nothing changed, for an input the program refuses.
bool applyPageInput(const ProgramInput& input, const char* text = nullptr);

// The terrain the page's runs fly over, as a run records it: a page with a
// terrain sets it at start and before every terrain load's reset.
void setRunTerrain(const RunTerrain& terrain);
// How a page gives an opened run its terrain (shipped, generated, or the
// user's file, already checked, by its name): true once it is in place and
// the page reset, as a terrain load resets it.
using RunTerrainLoader = bool (*)(RunTerrain::Kind kind, const char* fileName);
// How it names a user's file as a run records it (sha256File): false if the
// file cannot be read. Only a page that takes terrain files gives one, so
// that a page without terrain links no file system; without it a run over a
// file is refused.
using RunTerrainDigest = bool (*)(const char* fileName, unsigned char digest[32], unsigned long long& size);
void setRunTerrainLoader(RunTerrainLoader loader, RunTerrainDigest digest);

// Calls of malloc (and so of operator new) since the module started.
unsigned long long heapAllocations();
