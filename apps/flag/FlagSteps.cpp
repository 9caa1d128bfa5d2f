#include "FlagSteps.h"

#include "ParticleSystem.h"
#include "StepClock.h"

int runDueSteps(StepClock& clock, ParticleSystem& linkSystem, ParticleSystem& springSystem)
{
    const int k = clock.dueSteps();
    for (int i = 0; i < k; ++i) {
        linkSystem.step();
        for (int j = 0; j < 10; ++j) {
            springSystem.step();
        }
    }
    return k;
}
