/*
 * Opens a GLUT window and draws the registered objects through a camera that orbits a target
 * point. initViewer stores the program's settings, creates the window, sets the render state and
 * installs the callbacks. From then on GLUT drives the code: a reshape loads the frustum into the
 * projection matrix, a drag passes the shared camera values to dragCamera, and each display
 * multiplies the camera onto that frustum for one frame.
 */
#include "Viewer.h"

#include <cstdio>
#include <cstdlib>

#include <GL/glut.h>

#include "Lighting.h"
#include "OrbitCamera.h"
#include "VerletSystem.h"

const ViewerSettings flagViewerSettings = {
    flagProgramView.windowWidth, flagProgramView.windowHeight, flagProgramView.nearPlane, flagProgramView.farPlane,
    flagProgramView.targetX,     flagProgramView.targetY,      flagProgramView.targetZ,   onKeyboard,
    onSpecialKey,                nullptr};
const ViewerSettings gliderViewerSettings = {
    gliderProgramView.windowWidth, gliderProgramView.windowHeight, gliderProgramView.nearPlane,
    gliderProgramView.farPlane,    gliderProgramView.targetX,      gliderProgramView.targetY,
    gliderProgramView.targetZ,     nullptr,                        nullptr,
    nullptr};

std::vector<Drawable*> drawables;
float cameraDistance = initialCameraDistance;
float cameraElevation = initialCameraElevation;
float cameraAzimuth = initialCameraAzimuth;
CameraTarget cameraTarget = {0.0f, 0.0f, 0.0f};
int dragMode = DragNone;
int lastMouseX = 0;
int lastMouseY = 0;
void (*drawOverlay)() = nullptr;
VerletSystem* debugSystem = nullptr;

namespace {

// The running program's values; initViewer replaces them. The defaults are
// the flag program's, so a test that reshapes without initViewer still gets
// a sensible frustum.
ViewerSettings settings = flagViewerSettings;

}  // namespace

// Stores the bare pointer without taking ownership, so the object must outlive the last display.
// Drawing follows registration order, and an object registered twice is drawn twice.
void registerDrawable(Drawable* drawable) { drawables.push_back(drawable); }

void initViewer(int* argc, char** argv, const ViewerSettings& s)
{
    settings = s;
    drawOverlay = s.overlay;

    glutInit(argc, argv);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(s.windowWidth, s.windowHeight);
    glutInitWindowPosition(windowX, windowY);
    glutCreateWindow(argv[0]);

    // Needs the GL context that glutCreateWindow has just made, and the settings copied above,
    // which supply the camera target.
    initRenderState();

    glutDisplayFunc(onDisplay);
    glutReshapeFunc(onReshape);
    glutMouseFunc(onMouse);
    glutMotionFunc(onMotion);
    glutKeyboardFunc(s.keyboard);
    if (s.specialKey) {
        glutSpecialFunc(s.specialKey);
    }
}

void initRenderState()
{
    glLightfv(GL_LIGHT0, GL_POSITION, lightPosition);

    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_NORMALIZE);
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
    glEnable(GL_DEPTH_TEST);
    glShadeModel(GL_SMOOTH);

    cameraDistance = initialCameraDistance;
    cameraElevation = initialCameraElevation;
    cameraAzimuth = initialCameraAzimuth;
    cameraTarget = {settings.targetX, settings.targetY, settings.targetZ};
    dragMode = DragNone;
}

void onReshape(int width, int height)
{
    glViewport(0, 0, width, height);
    // A minimised window may report height 0; the aspect then treats it as 1
    // so that the frustum stays finite.
    const int h = height > 0 ? height : 1;
    const float a = static_cast<float>(static_cast<double>(width) / static_cast<double>(h));
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The vertical extent is fixed and the horizontal one follows the aspect: 800 x 600 gives a =
    // 1.333, so a wider window shows more at the sides.
    glFrustum(-a, a, -1.0, 1.0, settings.nearPlane, settings.farPlane);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void onMouse(int button, int state, int x, int y)
{
    // Shift is read only here: it decides the kind of the whole drag.
    const bool leftDown = button == GLUT_LEFT_BUTTON && state == GLUT_DOWN;
    dragMode = dragModeOnPress(leftDown, leftDown && (glutGetModifiers() & GLUT_ACTIVE_SHIFT) != 0);
    if (leftDown) {
        lastMouseX = x;
        lastMouseY = y;
    }
}

void onMotion(int x, int y)
{
    if (dragCamera(dragMode, lastMouseX, lastMouseY, x, y, cameraElevation, cameraAzimuth, cameraDistance)) {
        glutPostRedisplay();
    }
}

void onDisplay()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // The camera lives in the projection matrix, so drawables (and the
    // light, placed once under an identity modelview) stay in world space.
    glMatrixMode(GL_PROJECTION);
    // Saves the frustum that onReshape loaded; without the matching pop, each frame's camera would
    // pile onto the last.
    glPushMatrix();
    glTranslatef(0.0f, 0.0f, -cameraDistance);
    // Elevation 90 gives no tilt, a view straight down the z axis; elevation 0 tilts by -90
    // degrees, which puts z upward on the screen.
    glRotatef(cameraElevation - 90.0f, 1.0f, 0.0f, 0.0f);
    glRotatef(cameraAzimuth, 0.0f, 0.0f, 1.0f);
    // GL applies the last call first: a vertex is moved so that the target is the origin, turned,
    // tilted, then pushed back by the distance.
    glTranslatef(-cameraTarget.x, -cameraTarget.y, -cameraTarget.z);

    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    for (Drawable* d : drawables) {
        d->draw();
    }
    if (debugSystem) {
        debugSystem->debugDraw();
    }

    glMatrixMode(GL_PROJECTION);
    // Popped before the overlay runs, so the overlay starts from the bare frustum, with the
    // projection matrix still the current one.
    glPopMatrix();

    if (drawOverlay) {
        drawOverlay();
    }

    glFlush();
    glutSwapBuffers();
}

void onKeyboard(unsigned char key, int, int)
{
    if (key == 27) {
        std::exit(0);
    }
    std::printf("key: %c\n", key);
    // Shows the echo at once even when stdout is a pipe or a file, where output is normally held
    // in a buffer.
    std::fflush(stdout);
}

void onSpecialKey(int key, int, int)
{
    std::printf("special key: %d\n", key);
    std::fflush(stdout);
}
