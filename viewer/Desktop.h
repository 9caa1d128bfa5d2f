#pragma once

#include <vector>

#include "Drawable.h"
#include "Program.h"
#include "Viewer.h"

// A drawable of a desktop program, with the name its part of a recorded GL
// call stream goes under.
struct NamedDrawable {
    const char* name;
    Drawable* drawable;
};

// What the desktop front end runs: a program, what draws it (in drawing
// order) and the window it is shown in. Both programs' mains and
// render-frame build theirs the same way (FlagDesktop, GliderDesktop).
struct DesktopProgram {
    Program* program = nullptr;
    std::vector<NamedDrawable> drawables;
    ViewerSettings viewer{};
    // What the program does once the window is open, before its first step
    // (null: nothing).
    void (*windowOpen)(DesktopProgram& desktop) = nullptr;
};

// Registers the drawables and opens the window (initViewer), then the
// program's windowOpen.
void openDesktopWindow(int* argc, char** argv, DesktopProgram& desktop);

// What the idle callback does for one clock step: the program's step, then
// the camera target where the program has moved it.
void desktopClockStep(Program& program);

// Opens the window and runs the program until the process ends: the step
// clock the program's clockSettings() give, in the idle callback, restarted
// last so that the start-up time yields no steps. Returns only if GLUT's
// main loop does.
void runDesktop(int* argc, char** argv, DesktopProgram& desktop);
