#pragma once

#include <cstdio>

#include "Program.h"

// The CSV of a program's measurements, as `simbench metrics` prints it and
// the pages export it: the same bytes everywhere (%.17g; a quantity without
// a value is an empty field, never inf or nan, whose spelling differs
// between C libraries).
//
//   step,time,<part>_<metric>,...     (the part's name only for a program
//                                      of several parts)

void writeMetricsHeader(const Program& program, int part, std::FILE* out);
// The row of the program's current state.
void writeMetricsRow(const Program& program, int part, std::FILE* out);
