/*
 * Joins the glider program to its desktop window by filling a DesktopProgram with the drawables,
 * the key and overlay callbacks and a hook for the opened window. The callbacks carry no object of
 * their own, so they reach the program through one file-wide pointer, set by the constructor and
 * cleared by the destructor.
 */
#include "GliderDesktop.h"

#include <cstdio>
#include <cstdlib>

#include <GL/freeglut.h>

#include "Glider.h"
#include "GliderGeometry.h"
#include "StatusLine.h"
#include "StatusLineView.h"

namespace {

// Not owned. The callbacks use it without a null check, so they must run only while a
// GliderDesktop exists.
GliderProgram* shownProgram = nullptr;

// Formatted every frame into a fixed buffer: no allocation while drawing.
char statusLine[statusLineSize];

void drawStatusLine()
{
    const std::size_t length = shownProgram->statusLine(statusLine, sizeof statusLine);
    drawStatusLineText(statusLine, length);
}

void onGliderKey(unsigned char key, int, int)
{
    std::printf("key: %d\n", static_cast<int>(key));
    std::fflush(stdout);
    // 27 is the Escape character.
    if (key == 27) {
        std::exit(0);
    }
}

// The press enters as a program input stamped with the current step count, rather than by calling
// applyGliderKey directly.
void pressKey(GliderKey key)
{
    shownProgram->apply(shownProgram->stepCount(),
                        ProgramInput{ProgramInput::Kind::Key, GliderProgram::keyIndex(key), 0.0});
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
        shownProgram->scene().glider->shiftPilot(0.0, 0.0);
        break;
    }
}

void onWindowOpen(DesktopProgram&)
{
    glClearColor(gliderClearColour[0], gliderClearColour[1], gliderClearColour[2], gliderClearColour[3]);
    // The glider's own special keys, after the clear colour.
    glutSpecialFunc(onGliderSpecialKey);
    shownProgram->prepare();
}

}  // namespace

GliderDesktop::GliderDesktop(GliderProgram& program, const Terrain& terrain)
    : terrainView(terrain), gliderView(*program.scene().glider)
{
    shownProgram = &program;
    shown.program = &program;
    // These point at members of this object, so it must outlive the use of shown.
    shown.drawables = {{"terrain", &terrainView}, {"glider", &gliderView}};
    // Assigned before the handlers below, which it would otherwise overwrite.
    shown.viewer = gliderViewerSettings;
    shown.viewer.keyboard = onGliderKey;
    shown.viewer.overlay = drawStatusLine;
    shown.windowOpen = onWindowOpen;
}

GliderDesktop::~GliderDesktop() { shownProgram = nullptr; }
