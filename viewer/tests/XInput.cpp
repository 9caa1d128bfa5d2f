/*
 * Injects pointer, button and key events through its own X connection, separate from GLUT's, so
 * they reach the window as ordinary server input. Each call ends in XSync, so the server has
 * processed the request by the time it returns.
 */
#include "XInput.h"

#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

Display* dpy(void* d) { return static_cast<Display*>(d); }

}  // namespace

XInput::XInput() : display(XOpenDisplay(nullptr)) {}

XInput::~XInput() { XCloseDisplay(dpy(display)); }

void XInput::moveTo(int x, int y)
{
    Display* glut = glXGetCurrentDisplay();
    int rootX = 0;
    int rootY = 0;
    Window child = 0;
    // XTest takes screen coordinates: with the window's origin at root (100, 80), x = 300 becomes
    // root x 400.
    XTranslateCoordinates(glut, glXGetCurrentDrawable(), DefaultRootWindow(glut), 0, 0, &rootX, &rootY, &child);
    XTestFakeMotionEvent(dpy(display), -1, rootX + x, rootY + y, CurrentTime);
    XSync(dpy(display), False);
}

void XInput::button(unsigned int b, bool down)
{
    XTestFakeButtonEvent(dpy(display), b, down ? True : False, CurrentTime);
    XSync(dpy(display), False);
}

void XInput::shift(bool down)
{
    XTestFakeKeyEvent(dpy(display), XKeysymToKeycode(dpy(display), XK_Shift_L), down ? True : False, CurrentTime);
    XSync(dpy(display), False);
}

void syncGlutConnection() { XSync(glXGetCurrentDisplay(), False); }
