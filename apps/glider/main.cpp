// The glider program: a hang glider of particles flying over a terrain read
// from "terrain.jpg" (or generated), steered by weight shift.
#include "GliderDesktop.h"
#include "GliderProgram.h"
#include "Memory.h"
#include "Terrain.h"

int main(int argc, char** argv)
{
    // Software GL reallocates large buffers every frame; keep them in the
    // heap instead of paying page faults for them again each frame.
    keepFrameBuffersInHeap();

    Terrain* terrain = loadProgramTerrainOrFallback("terrain.jpg");
    // The glider on its solver: still air, the terrain, attached; prepared
    // once the window is open.
    GliderProgram* program = new GliderProgram(terrain, GliderProgram::Start::Unprepared);
    GliderDesktop* desktop = new GliderDesktop(*program, *terrain);
    runDesktop(&argc, argv, desktop->desktop());

    // Only reached if the main loop returns; GLUT normally ends the process.
    delete desktop;
    delete terrain;
    delete program;
    return 0;
}
