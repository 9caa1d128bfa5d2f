#include "WebPage.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <emscripten.h>
#include <emscripten/html5.h>

#include "OrbitCamera.h"
#include "StepClock.h"
#include "TraceRows.h"

namespace {

const char* const canvas = "#view";

WebScene* scene = nullptr;
WebRenderer* renderer = nullptr;
WebPageSettings settings{};
StepClock clock(100, 4, 1.0);
OrbitCameraState camera{};
bool paused = false;
bool redrawDue = true;
int stepCount = 0;
int frames = 0;
int drawnWidth = 0;
int drawnHeight = 0;

enum class Drag { None, Turn, Zoom };
Drag drag = Drag::None;
int lastX = 0;
int lastY = 0;
// Two fingers: their distance in whole pixels at the last event.
bool pinching = false;
int lastPinch = 0;

void step()
{
    scene->clockStep();
    stepCount += 1;
}

void drawFrame()
{
    int width = 0;
    int height = 0;
    emscripten_get_canvas_element_size(canvas, &width, &height);
    float projection[16];
    cameraProjection(projection, width, height, settings.view.nearPlane, settings.view.farPlane, camera);
    renderer->begin(width, height, settings.clearColour, projection);
    scene->draw(*renderer);
    drawnWidth = width;
    drawnHeight = height;
    frames += 1;
    redrawDue = false;
    scene->shown();
}

EM_BOOL onAnimationFrame(double, void*)
{
    if (!paused) {
        // Run what is due and return: a browser frame must never wait.
        const int n = clock.dueSteps();
        for (int k = 0; k < n; ++k) {
            step();
        }
        if (n > 0) {
            redrawDue = true;
        }
    }
    int width = 0;
    int height = 0;
    emscripten_get_canvas_element_size(canvas, &width, &height);
    if (redrawDue || width != drawnWidth || height != drawnHeight) {
        drawFrame();
    }
    return EM_TRUE;
}

// The desktop's rules: dx and dy are last - new, in whole pixels.
void dragTo(int x, int y)
{
    const int dx = lastX - x;
    const int dy = lastY - y;
    if (drag == Drag::Turn) {
        turnCamera(camera.elevation, camera.azimuth, dx, dy);
        redrawDue = true;
    } else if (drag == Drag::Zoom) {
        zoomCamera(camera.distance, dy);
        redrawDue = true;
    }
    lastX = x;
    lastY = y;
}

EM_BOOL onMouseDown(int, const EmscriptenMouseEvent* e, void*)
{
    if (e->button == 0) {
        // Shift decides the kind of the whole drag, when the button goes down.
        drag = e->shiftKey ? Drag::Zoom : Drag::Turn;
        lastX = e->clientX;
        lastY = e->clientY;
    } else {
        drag = Drag::None;
    }
    return EM_TRUE;
}

EM_BOOL onMouseUp(int, const EmscriptenMouseEvent*, void*)
{
    drag = Drag::None;
    return EM_FALSE;
}

EM_BOOL onMouseMove(int, const EmscriptenMouseEvent* e, void*)
{
    if (drag == Drag::None) {
        return EM_FALSE;
    }
    dragTo(e->clientX, e->clientY);
    return EM_TRUE;
}

// The touches still on the screen: an ending event lists the lifted ones as
// changed.
int activeTouches(int type, const EmscriptenTouchEvent* e, const EmscriptenTouchPoint* active[2])
{
    const bool ending = type == EMSCRIPTEN_EVENT_TOUCHEND || type == EMSCRIPTEN_EVENT_TOUCHCANCEL;
    int count = 0;
    for (int k = 0; k < e->numTouches; ++k) {
        if (ending && e->touches[k].isChanged) {
            continue;
        }
        if (count < 2) {
            active[count] = &e->touches[k];
        }
        ++count;
    }
    return count;
}

int pinchDistance(const EmscriptenTouchPoint* a, const EmscriptenTouchPoint* b)
{
    const double dx = static_cast<double>(a->clientX - b->clientX);
    const double dy = static_cast<double>(a->clientY - b->clientY);
    return static_cast<int>(std::lround(std::sqrt(dx * dx + dy * dy)));
}

// One finger turns as a mouse drag does. Two fingers zoom: each pixel the
// fingers move apart counts as one pixel of Shift-drag downwards (closer),
// each pixel together as one upwards.
EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void*)
{
    const EmscriptenTouchPoint* active[2] = {nullptr, nullptr};
    const int count = activeTouches(type, e, active);
    if (count == 1) {
        if (drag != Drag::Turn || pinching || type == EMSCRIPTEN_EVENT_TOUCHSTART) {
            drag = Drag::Turn;
            pinching = false;
            lastX = active[0]->clientX;
            lastY = active[0]->clientY;
        } else {
            dragTo(active[0]->clientX, active[0]->clientY);
        }
    } else if (count >= 2) {
        const int d = pinchDistance(active[0], active[1]);
        if (pinching && type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
            zoomCamera(camera.distance, lastPinch - d);
            redrawDue = true;
        }
        drag = Drag::None;
        pinching = true;
        lastPinch = d;
    } else {
        drag = Drag::None;
        pinching = false;
    }
    // The page must not scroll or zoom under the fingers.
    return EM_TRUE;
}

void startClock()
{
    clock = StepClock(settings.stepsPerSecond, settings.maxStepsPerCall, settings.timeScale);
    clock.restart();
}

char* traceText = nullptr;

}  // namespace

OrbitCameraState& pageCamera() { return camera; }
int pageStepCount() { return stepCount; }
void requestRedraw() { redrawDue = true; }

void resetPage()
{
    scene->rebuild();
    stepCount = 0;
    camera.target[0] = settings.view.targetX;
    camera.target[1] = settings.view.targetY;
    camera.target[2] = settings.view.targetZ;
    startClock();
    redrawDue = true;
    scene->shown();
}

bool startWebPage(WebScene& s, WebRenderer& r, const WebPageSettings& pageSettings)
{
    scene = &s;
    renderer = &r;
    settings = pageSettings;
    camera = OrbitCameraState{initialCameraDistance,
                              initialCameraElevation,
                              initialCameraAzimuth,
                              {settings.view.targetX, settings.view.targetY, settings.view.targetZ}};

    emscripten_set_mousedown_callback(canvas, nullptr, EM_FALSE, onMouseDown);
    // Up and move on the whole window, so that a drag that leaves the
    // canvas goes on, as with the desktop's pointer grab.
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, onMouseUp);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, onMouseMove);
    emscripten_set_touchstart_callback(canvas, nullptr, EM_FALSE, onTouch);
    emscripten_set_touchmove_callback(canvas, nullptr, EM_FALSE, onTouch);
    emscripten_set_touchend_callback(canvas, nullptr, EM_FALSE, onTouch);
    emscripten_set_touchcancel_callback(canvas, nullptr, EM_FALSE, onTouch);

    startClock();
    drawFrame();
    emscripten_request_animation_frame_loop(onAnimationFrame, nullptr);
    return true;
}

// window.particleDemo's functions (viewer/web/page.js wraps them).
extern "C" {

EMSCRIPTEN_KEEPALIVE void demo_pause() { paused = true; }

EMSCRIPTEN_KEEPALIVE void demo_resume()
{
    if (paused) {
        paused = false;
        // The time spent paused must not come back as a burst of steps.
        startClock();
    }
}

EMSCRIPTEN_KEEPALIVE int demo_paused() { return paused ? 1 : 0; }

EMSCRIPTEN_KEEPALIVE void demo_reset() { resetPage(); }

EMSCRIPTEN_KEEPALIVE int demo_advance(int n)
{
    if (!paused) {
        return 0;
    }
    for (int k = 0; k < n; ++k) {
        step();
    }
    redrawDue = true;
    scene->shown();
    return 1;
}

EMSCRIPTEN_KEEPALIVE int demo_step_count() { return stepCount; }

EMSCRIPTEN_KEEPALIVE double demo_camera(int which)
{
    switch (which) {
    case 0:
        return camera.distance;
    case 1:
        return camera.elevation;
    default:
        return camera.azimuth;
    }
}

EMSCRIPTEN_KEEPALIVE const char* demo_trace()
{
    std::free(traceText);
    traceText = nullptr;
    size_t length = 0;
    std::FILE* out = open_memstream(&traceText, &length);
    if (!out) {
        return "";
    }
    std::fputs(traceHeader, out);
    writeTraceStep(scene->tracedSystems(), stepCount, out);
    std::fclose(out);
    return traceText;
}

EMSCRIPTEN_KEEPALIVE void demo_draw() { drawFrame(); }

EMSCRIPTEN_KEEPALIVE int demo_frames() { return frames; }

EMSCRIPTEN_KEEPALIVE double demo_allocations() { return static_cast<double>(heapAllocations()); }

}  // extern "C"
