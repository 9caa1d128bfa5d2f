#include "StepClock.h"

#include <cmath>

#include "Ticks.h"

namespace {

// After this long without drops the 32-bit elapsed time would be halfway to
// wrapping; the clock then moves its start forward by whole clock seconds.
constexpr std::uint32_t rebaseAfterMs = 0x80000000u;

}  // namespace

StepClock::StepClock(int stepsPerSecond_, int maxStepsPerCall_, double timeScale_)
    : stepsPerSecond(stepsPerSecond_), maxStepsPerCall(maxStepsPerCall_), startTick(tickCount()), stepsTaken(0),
      timeScale(timeScale_)
{
}

void StepClock::restart()
{
    stepsTaken = 0;
    startTick = tickCount();
}

int StepClock::dueSteps()
{
    const std::uint32_t now = tickCount();
    const std::uint32_t elapsed = now - startTick;
    // 64-bit product: the 32-bit one turns negative after about three hours
    // at 200 steps per second.
    const std::int64_t p = static_cast<std::int64_t>(elapsed) * stepsPerSecond;
    const double k = timeScale * 1000.0;
    const std::int64_t total = static_cast<std::int64_t>(static_cast<double>(p) / k);
    std::int64_t due = total - stepsTaken;
    if (due > maxStepsPerCall) {
        const std::int64_t dropped = due - maxStepsPerCall;
        startTick += static_cast<std::uint32_t>(static_cast<std::int64_t>((static_cast<double>(dropped) * k) / stepsPerSecond));
        due = maxStepsPerCall;
    }
    stepsTaken += static_cast<std::int32_t>(due);

    // Long undisturbed runs: shift the origin by whole clock seconds before
    // the 32-bit elapsed time wraps (and before stepsTaken overflows). Only
    // exact when a clock second is a whole number of milliseconds, which it
    // is for any time scale given in milliseconds.
    if (elapsed >= rebaseAfterMs && k == std::floor(k) && k >= 1.0) {
        const std::int64_t seconds = stepsTaken / stepsPerSecond;
        startTick += static_cast<std::uint32_t>(static_cast<std::uint64_t>(seconds) * static_cast<std::uint64_t>(k));
        stepsTaken -= static_cast<std::int32_t>(seconds * stepsPerSecond);
    }
    return static_cast<int>(due);
}

std::uint32_t StepClock::msUntilNextStep() const
{
    const std::uint32_t elapsed = tickCount() - startTick;
    const double k = timeScale * 1000.0;
    // Earliest elapsed time at which step stepsTaken + 1 is due.
    const double dueAt = std::ceil(static_cast<double>(stepsTaken + 1) * k / stepsPerSecond);
    const double wait = dueAt - static_cast<double>(elapsed);
    return wait > 0.0 ? static_cast<std::uint32_t>(wait) : 0u;
}

void sleepUntilNextStep(const StepClock& clock, std::uint32_t maxMs)
{
    std::uint32_t ms = clock.msUntilNextStep();
    if (ms > maxMs) {
        ms = maxMs;
    }
    if (ms == 0) {
        return;
    }
    sleepMilliseconds(ms);
}
