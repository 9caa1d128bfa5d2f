/*
 * Reads the due count once, so the loop's length is fixed beforehand.
 */
#include "FlagSteps.h"

#include "FlagScene.h"
#include "StepClock.h"

int runDueSteps(StepClock& clock, FlagScene& scene)
{
    const int k = clock.dueSteps();
    for (int i = 0; i < k; ++i) {
        scene.clockStep();
    }
    return k;
}
