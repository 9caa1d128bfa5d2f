#pragma once

// What each program's view is: its window (the page's default canvas), the
// frustum's clipping planes and where the camera first looks. The desktop
// viewer's per-program table and the web pages both read these.
struct ProgramView {
    int windowWidth;
    int windowHeight;
    double nearPlane;
    double farPlane;
    float targetX;
    float targetY;
    float targetZ;
};
constexpr ProgramView flagProgramView = {800, 600, 2.0, 400.0, 0.0f, 0.0f, 0.0f};
constexpr ProgramView gliderProgramView = {640, 480, 2.5, 500.0, 0.0f, 0.0f, 2.0f};
