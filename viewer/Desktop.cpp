#include "Desktop.h"

#include <GL/glut.h>

#include "StepClock.h"

namespace {

Program* running = nullptr;
StepClock* stepClock = nullptr;

// Longest single wait of an idle call with no step due: shorter than a
// clock step of either program, so this cap only bounds the wait if a clock
// were ever set much slower.
constexpr std::uint32_t maxIdleSleepMs = 10;

void onIdle()
{
    if (runDueSteps(*stepClock, maxIdleSleepMs, [] { desktopClockStep(*running); }) > 0) {
        glutPostRedisplay();
    }
}

}  // namespace

void openDesktopWindow(int* argc, char** argv, DesktopProgram& desktop)
{
    for (const NamedDrawable& d : desktop.drawables) {
        registerDrawable(d.drawable);
    }
    initViewer(argc, argv, desktop.viewer);
    if (desktop.windowOpen) {
        desktop.windowOpen(desktop);
    }
}

void desktopClockStep(Program& program)
{
    program.clockStep();
    const float* target = program.cameraTarget();
    cameraTarget = {target[0], target[1], target[2]};
}

void runDesktop(int* argc, char** argv, DesktopProgram& desktop)
{
    running = desktop.program;
    const ClockSettings c = desktop.program->clockSettings();
    StepClock clock(c.stepsPerSecond, c.maxStepsPerCall, c.timeScale);
    stepClock = &clock;
    openDesktopWindow(argc, argv, desktop);
    glutIdleFunc(onIdle);
    // Start-up time must not turn into a burst of steps.
    clock.restart();
    glutMainLoop();
    glutIdleFunc(nullptr);
    stepClock = nullptr;
    running = nullptr;
}
