#pragma once

#include <vector>

#include "Drawable.h"
#include "OrbitCamera.h"

class VerletSystem;

// Everything that differs between the programs, handed to initViewer in one
// place.
struct ViewerSettings {
    int windowWidth;
    int windowHeight;
    double nearPlane;
    double farPlane;
    float targetX;  // initial cameraTarget
    float targetY;
    float targetZ;
    void (*keyboard)(unsigned char key, int x, int y);
    void (*specialKey)(int key, int x, int y);  // null: none installed
    void (*overlay)();                          // null: no overlay
};

// The per-program table. The flag's entry carries the viewer's key echo;
// the glider's leaves its keyboard handler and overlay to the program.
extern const ViewerSettings flagViewerSettings;
extern const ViewerSettings gliderViewerSettings;

// Where the window opens; the camera every program starts with is in
// OrbitCamera.h.
constexpr int windowX = 100;
constexpr int windowY = 100;

struct CameraTarget {
    float x;
    float y;
    float z;
};

// Process-wide viewer state. Only cameraTarget is written from outside the
// viewer (the glider follows its pilot).
extern std::vector<Drawable*> drawables;
extern float cameraDistance;
extern float cameraElevation;
extern float cameraAzimuth;
extern CameraTarget cameraTarget;
extern int dragMode;
extern int lastMouseX;
extern int lastMouseY;
extern void (*drawOverlay)();
extern VerletSystem* debugSystem;

void registerDrawable(Drawable* drawable);
void initViewer(int* argc, char** argv, const ViewerSettings& settings);
void initRenderState();

void onDisplay();
void onReshape(int width, int height);
void onMouse(int button, int state, int x, int y);
void onMotion(int x, int y);

// Key echo of the flag program: Escape quits silently, other keys are echoed.
void onKeyboard(unsigned char key, int x, int y);
void onSpecialKey(int key, int x, int y);
