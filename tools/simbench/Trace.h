#pragma once

#include <cstdio>
#include <vector>

#include "Program.h"

// An input given once the program has taken `step` clock steps, before the
// next one (0: before the first): a key press or a setting change.
struct ScheduledInput {
    long long step;
    ProgramInput input;
};

// Sorted by step; inputs of one step in the order given.
using InputSchedule = std::vector<ScheduledInput>;

// Writes the CSV trace of one part of a program (or of all of them): step 0
// as prepared, then every every-th clock step up to steps, applying the
// scheduled inputs on the way. Returns false if the output failed.
bool writeTrace(Program& program, int part, long long steps, long long every, std::FILE* out,
                const InputSchedule& inputs = {});

// Writes the CSV of the measurements of one part (or of all) at every
// every-th clock step from `from` to steps.
bool writeMetrics(Program& program, int part, long long steps, long long every, long long from, std::FILE* out,
                  const InputSchedule& inputs = {});

// Takes one part of the program (or all) through steps clock steps,
// applying the scheduled inputs.
void runClockSteps(Program& program, int part, long long steps, const InputSchedule& inputs);
