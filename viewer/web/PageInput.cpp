// The shared page's input: mouse and touch turn and zoom the orbit camera
// on the desktop's drag rules (OrbitCamera.h).
#include <cmath>

#include <emscripten/html5.h>

#include "PageParts.h"

namespace {

const char* const canvas = "#view";

// What a left drag does, decided when the button goes down.
int drag = DragNone;
int lastX = 0;
int lastY = 0;
// Two fingers: their distance in whole pixels at the last event.
bool pinching = false;
int lastPinch = 0;

void dragTo(int x, int y)
{
    OrbitCameraState& camera = pageState.camera;
    if (dragCamera(drag, lastX, lastY, x, y, camera.elevation, camera.azimuth, camera.distance)) {
        cameraMoved();
    }
}

EM_BOOL onMouseDown(int, const EmscriptenMouseEvent* e, void*)
{
    drag = dragModeOnPress(e->button == 0, e->shiftKey != 0);
    if (drag != DragNone) {
        lastX = e->clientX;
        lastY = e->clientY;
    }
    return EM_TRUE;
}

EM_BOOL onMouseUp(int, const EmscriptenMouseEvent*, void*)
{
    drag = DragNone;
    return EM_FALSE;
}

EM_BOOL onMouseMove(int, const EmscriptenMouseEvent* e, void*)
{
    if (drag == DragNone) {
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
        if (drag != DragRotate || pinching || type == EMSCRIPTEN_EVENT_TOUCHSTART) {
            drag = DragRotate;
            pinching = false;
            lastX = active[0]->clientX;
            lastY = active[0]->clientY;
        } else {
            dragTo(active[0]->clientX, active[0]->clientY);
        }
    } else if (count >= 2) {
        const int d = pinchDistance(active[0], active[1]);
        if (pinching && type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
            zoomCamera(pageState.camera.distance, lastPinch - d);
            cameraMoved();
        }
        drag = DragNone;
        pinching = true;
        lastPinch = d;
    } else {
        drag = DragNone;
        pinching = false;
    }
    // The page must not scroll or zoom under the fingers.
    return EM_TRUE;
}

}  // namespace

void startPageInput()
{
    emscripten_set_mousedown_callback(canvas, nullptr, EM_FALSE, onMouseDown);
    // Up and move on the whole window, so that a drag that leaves the
    // canvas goes on, as with the desktop's pointer grab.
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, onMouseUp);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, onMouseMove);
    emscripten_set_touchstart_callback(canvas, nullptr, EM_FALSE, onTouch);
    emscripten_set_touchmove_callback(canvas, nullptr, EM_FALSE, onTouch);
    emscripten_set_touchend_callback(canvas, nullptr, EM_FALSE, onTouch);
    emscripten_set_touchcancel_callback(canvas, nullptr, EM_FALSE, onTouch);
}
