#pragma once

#include <vector>

#include "OrbitCamera.h"
#include "WebRenderer.h"

class ParticleSystem;

// What a page's scene gives the shared page loop (WebPage.cpp), which owns
// the step clock, the pause state, the step count, the orbit camera, the
// input callbacks and the functions behind window.particleDemo.
class WebScene {
public:
    virtual ~WebScene() = default;

    // Builds the scene again as at start-up, with the current settings.
    virtual void rebuild() = 0;
    // One tick of the step clock.
    virtual void clockStep() = 0;
    // The solvers whose particles trace() prints, in simbench's order.
    virtual std::vector<const ParticleSystem*> tracedSystems() const = 0;
    // Draws the current state (the frame is begun, the projection set).
    virtual void draw(WebRenderer& renderer) = 0;
    // After every frame drawn and every advance or reset: the page's text.
    virtual void shown() {}
};

struct WebPageSettings {
    ProgramView view;        // clipping planes, the camera target at start-up and after a reset
    float clearColour[4];
    int stepsPerSecond;      // the program's step clock
    int maxStepsPerCall;
    double timeScale;
};

// Starts the page: WebGL on the canvas "#view", input, the animation-frame
// loop that runs the due clock steps and draws. Returns at once; the
// browser's event loop drives everything from then on.
bool startWebPage(WebScene& scene, WebRenderer& renderer, const WebPageSettings& settings);

// What reset() does: the scene rebuilt, step 0, the camera target back at
// its start, the clock restarted; the pause state is kept.
void resetPage();

// Calls of malloc (and so of operator new) since the module started.
unsigned long long heapAllocations();

// For the scenes: the camera (the glider moves its target), the clock
// steps since the last reset, and a redraw at the next animation frame.
OrbitCameraState& pageCamera();
int pageStepCount();
void requestRedraw();
