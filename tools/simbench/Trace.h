#pragma once

#include <cstdio>
#include <vector>

#include "Program.h"

// A key pressed once the program has taken `step` clock steps, before the
// next one (0: before the first).
struct KeyPress {
    long long step;
    const char* key;  // the program's key name
};

// Sorted by step; keys of one step in the order they are pressed.
using KeySchedule = std::vector<KeyPress>;

// Writes the CSV trace of one part of a program (or of all of them): step 0
// as prepared, then every every-th clock step up to steps, pressing the
// scheduled keys on the way. Returns false if the output failed.
bool writeTrace(Program& program, int part, long long steps, long long every, std::FILE* out,
                const KeySchedule& keys = {});

// Takes the program through steps clock steps, pressing the scheduled keys.
void runClockSteps(Program& program, long long steps, const KeySchedule& keys);
