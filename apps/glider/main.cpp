// The glider program: a hang glider of particles flying over a terrain read
// from "terrain.jpg" (or generated), steered by weight shift.

#include <cstdio>
#include <cstdlib>

#include <GL/freeglut.h>

#include "Glider.h"
#include "GliderGeometry.h"
#include "GliderProgram.h"
#include "GliderView.h"
#include "Memory.h"
#include "StatusLine.h"
#include "StatusLineView.h"
#include "StepClock.h"
#include "Terrain.h"
#include "TerrainView.h"
#include "VerletSystem.h"
#include "Viewer.h"

namespace {

// Created by main, kept for the whole run.
Terrain* terrain = nullptr;
TerrainView* terrainView = nullptr;
// The glider on its solver, the step count and the camera target.
GliderProgram* program = nullptr;
GliderView* gliderView = nullptr;
StepClock stepClock(gliderProgramSettings.clockStepsPerSecond, gliderProgramSettings.maxStepsPerCall,
                    gliderProgramSettings.timeScale);

// Longest single wait of an idle call with no step due (a step falls due
// every 10 ms).
constexpr std::uint32_t maxIdleSleepMs = 10;

// Formatted every frame into a fixed buffer: no allocation while drawing.
char statusLine[statusLineSize];

// One clock step: the glider moves, the camera follows the pilot.
void clockStep()
{
    program->clockStep();
    const float* target = program->cameraTarget();
    cameraTarget.x = target[0];
    cameraTarget.y = target[1];
    cameraTarget.z = target[2];
}

void onGliderIdle()
{
    if (runDueSteps(stepClock, maxIdleSleepMs, clockStep) > 0) {
        glutPostRedisplay();
    }
}

void drawStatusLine()
{
    const std::size_t length = program->statusLine(statusLine, sizeof statusLine);
    drawStatusLineText(statusLine, length);
}

void onGliderKey(unsigned char key, int, int)
{
    std::printf("key: %d\n", static_cast<int>(key));
    std::fflush(stdout);
    if (key == 27) {
        std::exit(0);
    }
}

void pressKey(GliderKey key)
{
    program->apply(program->stepCount(), ProgramInput{ProgramInput::Kind::Key, GliderProgram::keyIndex(key), 0.0});
}

void onGliderSpecialKey(int key, int, int)
{
    switch (key) {
    case GLUT_KEY_F1:
        pressKey(GliderKey::F1);
        break;
    case GLUT_KEY_LEFT:
        pressKey(GliderKey::Left);
        break;
    case GLUT_KEY_UP:
        pressKey(GliderKey::Up);
        break;
    case GLUT_KEY_RIGHT:
        pressKey(GliderKey::Right);
        break;
    case GLUT_KEY_DOWN:
        pressKey(GliderKey::Down);
        break;
    default:
        std::printf("special key: %d\n", key);
        std::fflush(stdout);
        // Every special key ends with the pilot lines rewritten, the echoed
        // ones with an unchanged rest point.
        program->scene().glider->shiftPilot(0.0, 0.0);
        break;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // Software GL reallocates large buffers every frame; keep them in the
    // heap instead of paying page faults for them again each frame.
    keepFrameBuffersInHeap();

    terrain = loadProgramTerrain("terrain.jpg");
    if (!terrain) {
        terrain = makeProgramFallbackTerrain();
    }
    // The glider on its solver: still air, the terrain, attached; prepared
    // once the window is open.
    program = new GliderProgram(terrain, GliderProgram::Start::Unprepared);

    terrainView = new TerrainView(*terrain);
    gliderView = new GliderView(*program->scene().glider);
    registerDrawable(terrainView);
    registerDrawable(gliderView);

    ViewerSettings settings = gliderViewerSettings;
    settings.keyboard = onGliderKey;
    settings.overlay = drawStatusLine;
    // No special-key handler here: the glider's own follows the clear colour below.
    initViewer(&argc, argv, settings);

    glClearColor(gliderClearColour[0], gliderClearColour[1], gliderClearColour[2], gliderClearColour[3]);
    glutSpecialFunc(onGliderSpecialKey);
    glutIdleFunc(onGliderIdle);

    program->prepare();
    stepClock.restart();
    glutMainLoop();

    // Only reached if the main loop returns; GLUT normally ends the process.
    delete gliderView;
    delete terrainView;
    delete terrain;
    delete program;
    return 0;
}
