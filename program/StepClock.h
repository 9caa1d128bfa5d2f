#pragma once

#include <cstdint>

// Turns the millisecond tick count into a number of due fixed-rate steps,
// handing out at most maxStepsPerCall per query and dropping the rest.
struct StepClock {
    std::int32_t stepsPerSecond;
    std::int32_t maxStepsPerCall;
    std::uint32_t startTick;
    std::int32_t stepsTaken;
    double timeScale;  // real seconds per second of clock time

    StepClock(int stepsPerSecond, int maxStepsPerCall, double timeScale);

    void restart();
    // Steps to run now; they are recorded as taken.
    int dueSteps();
    // Milliseconds until the next step falls due (0 if one is due now).
    std::uint32_t msUntilNextStep() const;
};

// For idle callbacks that found no step due: sleeps until the next step is
// due, but at most maxMs, so that waiting does not spin a processor core.
void sleepUntilNextStep(const StepClock& clock, std::uint32_t maxMs);

// The idle work of both programs: runs every step that is due (clockStep()
// once per step) and returns how many ran. With none due it waits for the
// next one, at most maxWaitMs, and returns 0: GLUT calls the idle callback
// again at once, and without the wait that would keep a core busy.
template <typename ClockStep>
int runDueSteps(StepClock& clock, std::uint32_t maxWaitMs, ClockStep&& clockStep)
{
    const int n = clock.dueSteps();
    if (n <= 0) {
        sleepUntilNextStep(clock, maxWaitMs);
        return 0;
    }
    for (int k = 0; k < n; ++k) {
        clockStep();
    }
    return n;
}
