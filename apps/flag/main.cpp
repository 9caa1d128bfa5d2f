// The flag program: two identical flags in the same wind, the one on the pole
// at x = 0 held by rigid links (Verlet solver), the one at x = 2 by springs.
#include <GL/glut.h>

#include "FlagProgram.h"
#include "FlagView.h"
#include "PoleAndGround.h"
#include "StepClock.h"
#include "Viewer.h"

namespace {

StepClock stepClock(flagProgramSettings.clockStepsPerSecond, flagProgramSettings.maxStepsPerCall,
                    flagProgramSettings.timeScale);
FlagProgram* program = nullptr;

// Longest single wait of an idle call with no step due. A step falls due
// every 5 ms, so this cap is never the limit; it only bounds the wait if the
// clock were ever set much slower.
constexpr std::uint32_t maxIdleSleepMs = 10;

void onIdle()
{
    if (runDueSteps(stepClock, maxIdleSleepMs, [] { program->clockStep(); }) > 0) {
        glutPostRedisplay();
    }
}

}  // namespace

int main(int argc, char** argv)
{
    PoleAndGround* scenery = new PoleAndGround();
    // Both flags and solvers, attached and prepared.
    program = new FlagProgram();
    FlagView* viewA = new FlagView(*program->scene().cloths[0].flag);
    FlagView* viewB = new FlagView(*program->scene().cloths[1].flag);

    registerDrawable(scenery);
    registerDrawable(viewA);
    registerDrawable(viewB);

    initViewer(&argc, argv, flagViewerSettings);
    glutIdleFunc(onIdle);

    // Start-up time must not turn into a burst of steps.
    stepClock.restart();
    glutMainLoop();

    // Only reached if the main loop returns; GLUT normally ends the process.
    delete viewA;
    delete viewB;
    delete scenery;
    delete program;
    return 0;
}
