#pragma once

// The shared page's parts and what they share: the frame loop
// (PageLoop.cpp: the clock, pause, speed, drawing, the camera's framing and
// the status line), the input (PageInput.cpp: mouse and touch on the drag
// rules of OrbitCamera.h), the run (PageRun.cpp: every step and input
// logged, seeks, the plots' window, opening and replaying a recorded run)
// and the exports (PageExports.cpp, ProgramTables.cpp: what the page's
// scripts call, as exports.json describes it).

#include "OrbitCamera.h"
#include "StructureView.h"
#include "WebPage.h"

class MetricsWindow;
class Run;

// What the parts share about the page shown.
struct PageState {
    Program* program = nullptr;
    PageView* view = nullptr;
    WebRenderer* renderer = nullptr;
    OrbitCameraState camera{};
    // Where the page's framing puts the camera's target, relative to the
    // program's target (which the camera follows).
    float framing[3] = {0.0f, 0.0f, 0.0f};
    bool paused = false;
    StructureView structure;
    bool structureShown = false;
    bool forcesShown = false;
};
extern PageState pageState;

// The frame loop.
// The state shown changed (steps, an input, a reset, a seek): the picture
// is redrawn at the next animation frame, the status line now.
void stateChanged();
// The picture alone changed (the camera, the structure view).
void redrawDue();
void drawFrame();
int frameCount();
// The clock restarted at the program's rate over the slowdown: no burst of
// steps for the time before.
void startClock();
// The clock steps due now, at most a frame's share (none while paused).
int runDueClockSteps();
bool setSlowdown(int k);
int slowdown();
void useTestClock(double ms);
// The camera after the steps taken: the program's target and the framing.
void followTarget();
// The camera framing the page's scene (PageView::frame), or the desktop's.
void frameScene();
// After a reset: a scene whose parts changed is framed anew, unless a drag
// has moved the camera since it was framed.
void partsMayHaveChanged();
void useDesktopCamera();
// A drag moved the camera: it keeps where the person put it.
void cameraMoved();
// Where a point lands on the canvas, drawing-buffer pixels from the top
// left; false behind the eye.
bool projectPoint(double x, double y, double z, double pixel[2]);
const char* statusLineText();

// The input.
void startPageInput();

// The run.
void startPageRun(const char* programName);
Run& pageRun();
const MetricsWindow& metricsWindow();
// One clock step of the run (the window records its row).
void pageStep();
void seekPage(long long step);
void stepPageBack();
const char* pageRunText();
const char* pageRunSettingsJson();
// Opening a recorded run: PageRun.cpp's comments.
const char* openPageRun(const char* bytes, double length);
const char* pageRunWantedTerrain();
const char* givePageRunTerrain(const char* fileName);
double replayPageRun(double milliseconds);
void stopPageReplay();
