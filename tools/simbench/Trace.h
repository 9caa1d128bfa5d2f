#pragma once

#include <cstdio>
#include <vector>

#include "GliderControls.h"

class Scene;

// A key pressed once the scene has taken `step` clock steps, before the
// next one (0: before the first).
struct KeyPress {
    long long step;
    GliderKey key;
};
// Sorted by step; keys of one step in the order they are pressed.
using KeySchedule = std::vector<KeyPress>;

// Writes the CSV trace of a scene: step 0 as prepared, then every
// every-th clock step up to steps, pressing the scheduled keys on the way.
// Returns false if the output failed.
bool writeTrace(Scene& scene, long long steps, long long every, std::FILE* out, const KeySchedule& keys = {});

// Takes the scene through steps clock steps, pressing the scheduled keys.
void runClockSteps(Scene& scene, long long steps, const KeySchedule& keys);
