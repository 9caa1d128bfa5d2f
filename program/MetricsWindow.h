#pragma once

#include <cstdio>
#include <vector>

#include "Program.h"

// The measurements of a program's recent clock steps, for plots: a row per
// step (every part's metrics, MetricRows.h), the newest `capacity` of them
// in a ring, each taken after its step's inputs. Allocated by start();
// recording allocates nothing. After a jump to a step the held rows do not
// lead to (a seek back, or forward past them), they start again there.
class MetricsWindow {
public:
    // A new window at the program's current step, for the measurements it
    // has now (a rebuild may change them), holding `seconds` of simulated
    // time: empty until the first record().
    void start(const Program& program, double seconds);
    // The row of the program's current step.
    void record(const Program& program);

    // Rows of width() values; row s % capacity() holds step s for every s
    // from first() to last().
    const double* values() const { return rows.data(); }
    const double* row(long long step) const;
    int width() const { return columns; }
    long long capacity() const { return size; }
    long long first() const { return oldest; }
    long long last() const { return newest; }
    // Counts the windows started: a new one may have other columns.
    int generation() const { return started; }

    // The rows held from `from` on, every `every`-th step, up to `last`, as
    // `simbench metrics` prints them (header included).
    void write(const Program& program, int every, long long from, long long last, std::FILE* out) const;

private:
    std::vector<double> rows;
    int started = 0;
    int columns = 0;
    long long size = 0;
    long long oldest = 0;
    long long newest = -1;
};
