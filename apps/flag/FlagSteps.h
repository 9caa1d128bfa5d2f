#pragma once

struct FlagScene;
struct StepClock;

// The flag program's per-idle work: runs the clock steps that are due now
// on the scene. Returns how many clock steps ran.
int runDueSteps(StepClock& clock, FlagScene& scene);
