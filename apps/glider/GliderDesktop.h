#pragma once

#include "Desktop.h"
#include "GliderProgram.h"
#include "GliderView.h"
#include "TerrainView.h"

class Terrain;

// The glider program on the desktop: the terrain, then the glider ("terrain",
// "glider"), in the glider window with its key handlers and status line.
// Once the window is open: the program's clear colour, its special keys
// (arrows, F1), and the program prepared. One at a time: the handlers are
// GLUT's plain callbacks.
class GliderDesktop {
public:
    // The program must have been built unprepared (GliderProgram::Start).
    GliderDesktop(GliderProgram& program, const Terrain& terrain);
    ~GliderDesktop();
    GliderDesktop(const GliderDesktop&) = delete;
    GliderDesktop& operator=(const GliderDesktop&) = delete;

    DesktopProgram& desktop() { return shown; }

private:
    TerrainView terrainView;
    GliderView gliderView;
    DesktopProgram shown;
};
