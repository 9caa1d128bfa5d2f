#pragma once

// Real pointer and keyboard events for GUI tests, sent through a second X
// connection with XTest. Kept apart from the tests because Xlib's names
// (Drawable, None, Bool) clash with ours and with the test framework's.
class XInput {
public:
    XInput();
    ~XInput();
    XInput(const XInput&) = delete;
    XInput& operator=(const XInput&) = delete;

    // Pointer to (x, y) relative to the current GL window, as GLUT reports
    // positions.
    void moveTo(int x, int y);
    // X button numbers: 1 left, 2 middle, 3 right.
    void button(unsigned int b, bool down);
    void shift(bool down);

private:
    void* display;
};

// Round trip on GLUT's own connection: afterwards every event that the server
// generated before this call is queued for glutMainLoopEvent.
void syncGlutConnection();
