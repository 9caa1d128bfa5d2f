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

// The values of a row, every metric of the part (or of all parts, in part
// order): metricsWidth of them, at most Program::maxMetrics per part.
int metricsWidth(const Program& program, int part);
void measureRow(const Program& program, int part, double* values);
// A row from values measured earlier at the given step.
void writeMetricsValues(const Program& program, long long step, const double* values, int count, std::FILE* out);
