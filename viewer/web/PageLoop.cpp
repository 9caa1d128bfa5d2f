// The shared page's frame loop: the step clock with its pause and slow
// motion, the animation frame that runs the due clock steps and draws, the
// camera's framing and the status line.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <new>

#include <emscripten.h>
#include <emscripten/html5.h>

#include "PageParts.h"
#include "StepClock.h"
#include "Ticks.h"

PageState pageState;

namespace {

const char* const canvas = "#view";

float clearColour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
StepClock stepClock(100, 4, 1.0);
int maxStepsPerFrame = 4;
// Slow motion: each clock step as it is, k times fewer of them per real
// second. A page setting, not the program's: no run's bits depend on it.
int slowness = 1;
// The tick count that replaces the real clock in tests (demo_test_clock).
std::uint32_t testTicks = 0;
std::uint32_t testTickSource() { return testTicks; }
bool tickSourceReplaced = false;
bool redraw = true;
int frames = 0;
int drawnWidth = 0;
int drawnHeight = 0;
// The camera frames the scene until a drag moves it: a new canvas size
// frames it again.
bool framed = false;
int framedParts = -1;

// Puts the program's status line into #status (textContent: no markup is
// read); a page without one has no such element.
EM_JS(void, showStatusLine, (const char* text), {
    var status = document.getElementById('status');
    if (status) {
        status.textContent = UTF8ToString(text);
    }
});

char statusText[512];

// The canvas's drawing-buffer size and the camera's projection for it.
void canvasProjection(float projection[16], int& width, int& height)
{
    width = 0;
    height = 0;
    emscripten_get_canvas_element_size(canvas, &width, &height);
    const ProgramView& view = pageState.program->view();
    cameraProjection(projection, width, height, view.nearPlane, view.farPlane, pageState.camera);
}

// The most a frame spends on clock steps: the steps still due once it has
// are dropped, as those over the frame's cap are, so that settings whose
// steps are slow make the animation slow, never the page.
constexpr std::uint32_t frameStepMilliseconds = 50;

EM_BOOL onAnimationFrame(double, void*)
{
    runDueClockSteps();
    int width = 0;
    int height = 0;
    emscripten_get_canvas_element_size(canvas, &width, &height);
    const bool resized = width != drawnWidth || height != drawnHeight;
    if (resized && framed) {
        frameScene();
    }
    if (redraw || resized) {
        drawFrame();
    }
    return EM_TRUE;
}

// Tells the page (page.js) that its memory ran out, before the module
// aborts: the visitor reads why, not a dead page.
EM_JS(void, tellOutOfMemory, (), {
    if (Module['onOutOfMemory']) {
        Module['onOutOfMemory']();
    }
});

// What operator new calls when the heap cannot grow (it may not pass
// the page's ceiling): there is no way on, so the page says so and stops.
void outOfMemory()
{
    tellOutOfMemory();
    std::abort();
}

// Whether every corner of the box lands inside the share `margin` of the
// canvas with the camera at that distance.
bool boxFits(const float lo[3], const float hi[3], float distance, int width, int height)
{
    OrbitCameraState c = pageState.camera;
    c.distance = distance;
    const ProgramView& view = pageState.program->view();
    float m[16];
    cameraProjection(m, width, height, view.nearPlane, view.farPlane, c);
    constexpr double margin = 0.92;
    for (int k = 0; k < 8; ++k) {
        const double x = (k & 1) ? hi[0] : lo[0];
        const double y = (k & 2) ? hi[1] : lo[1];
        const double z = (k & 4) ? hi[2] : lo[2];
        const double cw = m[3] * x + m[7] * y + m[11] * z + m[15];
        if (!(cw > view.nearPlane)) {
            return false;
        }
        const double cx = (m[0] * x + m[4] * y + m[8] * z + m[12]) / cw;
        const double cy = (m[1] * x + m[5] * y + m[9] * z + m[13]) / cw;
        if (std::fabs(cx) > margin || std::fabs(cy) > margin) {
            return false;
        }
    }
    return true;
}

}  // namespace

void stateChanged()
{
    redraw = true;
    if (pageState.program->statusLine(statusText, sizeof statusText) > 0) {
        showStatusLine(statusText);
    }
}

void redrawDue() { redraw = true; }

const char* statusLineText()
{
    if (pageState.program->statusLine(statusText, sizeof statusText) == 0) {
        statusText[0] = '\0';
    }
    return statusText;
}

void followTarget()
{
    const float* target = pageState.program->cameraTarget();
    for (int k = 0; k < 3; ++k) {
        pageState.camera.target[k] = target[k] + pageState.framing[k];
    }
}

// The box the page's view frames, its middle the camera's target, at the
// least distance at which the box fills the canvas (the zoom's limits
// kept); the camera's direction stays as it is.
void frameScene()
{
    framedParts = pageState.program->partCount();
    float lo[3];
    float hi[3];
    if (!pageState.view->frame(*pageState.program, lo, hi)) {
        return;
    }
    int width = 0;
    int height = 0;
    emscripten_get_canvas_element_size(canvas, &width, &height);
    if (width <= 0 || height <= 0) {
        return;
    }
    const float* target = pageState.program->cameraTarget();
    for (int k = 0; k < 3; ++k) {
        pageState.framing[k] = 0.5f * (lo[k] + hi[k]) - target[k];
    }
    followTarget();
    float near = 2.0f;
    float far = 1000.0f;
    if (!boxFits(lo, hi, far, width, height)) {
        return;
    }
    for (int k = 0; k < 40 && far - near > 0.01f; ++k) {
        const float middle = 0.5f * (near + far);
        (boxFits(lo, hi, middle, width, height) ? far : near) = middle;
    }
    pageState.camera.distance = far;
    framed = true;
    redraw = true;
}

void useDesktopCamera()
{
    const ProgramView& view = pageState.program->view();
    pageState.camera = OrbitCameraState{initialCameraDistance,
                                        initialCameraElevation,
                                        initialCameraAzimuth,
                                        {view.targetX, view.targetY, view.targetZ}};
    for (float& f : pageState.framing) {
        f = 0.0f;
    }
    framed = false;
    followTarget();
    redraw = true;
}

void cameraMoved()
{
    framed = false;
    redraw = true;
}

bool projectPoint(double x, double y, double z, double pixel[2])
{
    int width = 0;
    int height = 0;
    float m[16];
    canvasProjection(m, width, height);
    const double cx = m[0] * x + m[4] * y + m[8] * z + m[12];
    const double cy = m[1] * x + m[5] * y + m[9] * z + m[13];
    const double cw = m[3] * x + m[7] * y + m[11] * z + m[15];
    if (!(cw > 0.0)) {
        return false;
    }
    pixel[0] = (cx / cw + 1.0) * 0.5 * width;
    pixel[1] = (1.0 - cy / cw) * 0.5 * height;
    return true;
}

void drawFrame()
{
    int width = 0;
    int height = 0;
    float projection[16];
    canvasProjection(projection, width, height);
    pageState.renderer->begin(width, height, clearColour, projection);
    pageState.view->draw(*pageState.renderer);
    if (pageState.structureShown) {
        pageState.structure.draw(*pageState.renderer, *pageState.program, pageState.forcesShown);
    }
    drawnWidth = width;
    drawnHeight = height;
    frames += 1;
    redraw = false;
}

int frameCount() { return frames; }

void startClock()
{
    const ClockSettings c = pageState.program->clockSettings();
    stepClock = StepClock(c.stepsPerSecond, maxStepsPerFrame, c.timeScale * slowness);
    stepClock.restart();
}

int runDueClockSteps()
{
    if (pageState.paused) {
        return 0;
    }
    // Run what is due and return: a browser frame must never wait.
    const int n = stepClock.dueSteps();
    const std::uint32_t start = tickCount();
    int taken = 0;
    while (taken < n) {
        pageStep();
        ++taken;
        if (tickCount() - start >= frameStepMilliseconds) {
            break;
        }
    }
    if (taken > 0) {
        stateChanged();
    }
    return taken;
}

bool setSlowdown(int k)
{
    if (k != 1 && k != 2 && k != 4 && k != 8 && k != 16) {
        return false;
    }
    slowness = k;
    startClock();
    return true;
}

int slowdown() { return slowness; }

void useTestClock(double ms)
{
    const bool starting = ms >= 0.0 && !tickSourceReplaced;
    if (ms < 0.0) {
        tickSourceReplaced = false;
        setTickSource(nullptr);
        startClock();
        return;
    }
    testTicks = static_cast<std::uint32_t>(ms);
    if (starting) {
        tickSourceReplaced = true;
        setTickSource(testTickSource);
        startClock();
    }
}

// After a reset: a scene with other parts is framed anew.
void partsMayHaveChanged()
{
    if (pageState.program->partCount() != framedParts && (framed || framedParts < 0)) {
        frameScene();
    }
}

void startWebPage(Program& p, PageView& v, WebRenderer& r, const float colour[4], int stepsPerFrame,
                  const char* programName)
{
    std::set_new_handler(outOfMemory);
    maxStepsPerFrame = stepsPerFrame;
    pageState.program = &p;
    pageState.view = &v;
    pageState.renderer = &r;
    for (int k = 0; k < 4; ++k) {
        clearColour[k] = colour[k];
    }
    useDesktopCamera();
    startPageInput();
    startPageRun(programName);
    frameScene();
    pageState.structure.build(p, v.showsTriangles());
    startClock();
    stateChanged();
    drawFrame();
    emscripten_request_animation_frame_loop(onAnimationFrame, nullptr);
}
