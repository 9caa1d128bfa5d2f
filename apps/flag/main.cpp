// The flag program: two identical flags in the same wind, the one on the pole
// at x = 0 held by rigid links (Verlet solver), the one at x = 2 by springs.
#include <GL/glut.h>

#include "Flag.h"
#include "FlagScene.h"
#include "FlagSteps.h"
#include "PoleAndGround.h"
#include "StepClock.h"
#include "Viewer.h"

namespace {

StepClock stepClock(100, 4, 1.0);
FlagScene* scene = nullptr;

// Longest single wait of an idle call with no step due. A step falls due
// every 5 ms, so this cap is never the limit; it only bounds the wait if the
// clock were ever set much slower.
constexpr std::uint32_t maxIdleSleepMs = 10;

void onIdle()
{
    if (runDueSteps(stepClock, *scene) <= 0) {
        // GLUT calls this again at once: without the wait, waiting for the
        // next step would keep a processor core busy.
        sleepUntilNextStep(stepClock, maxIdleSleepMs);
        return;
    }
    glutPostRedisplay();
}

}  // namespace

int main(int argc, char** argv)
{
    stepClock = StepClock(200, 4, 1.0);
    PoleAndGround* scenery = new PoleAndGround();
    // Both flags and solvers, attached and prepared.
    scene = new FlagScene();

    registerDrawable(scenery);
    registerDrawable(scene->flagA);
    registerDrawable(scene->flagB);

    const ViewerSettings settings = {800, 600, 2.0, 400.0, 0.0f, 0.0f, 0.0f, onKeyboard, onSpecialKey, nullptr};
    initViewer(&argc, argv, settings);
    glutIdleFunc(onIdle);

    // Start-up time must not turn into a burst of steps.
    stepClock.restart();
    glutMainLoop();

    delete scenery;
    delete scene;
    return 0;
}
