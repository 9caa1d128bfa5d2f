#pragma once

#include <cstdio>

#include "Program.h"
#include "Run.h"

// A run stepped the way simbench prints it: the run started (its inputs of
// step 0 applied, which may have rebuilt the scene), step 0 shown, then each
// clock step with the run's logged inputs of that step. The run steps the
// part its stepOnly names.

// The CSV trace of one part of the program (or of all of them): step 0,
// then every every-th clock step up to steps. False if the output failed.
bool writeTrace(Run& run, const Program& program, int part, long long steps, long long every, std::FILE* out);

// The CSV of the measurements of one part (or of all) at every every-th
// clock step from `from` to steps.
bool writeMetrics(Run& run, const Program& program, int part, long long steps, long long every, long long from,
                  std::FILE* out);

// Takes the run through steps clock steps.
void runClockSteps(Run& run, long long steps);
