/*
 * Keeps the latest measured rows of a run in a ring, one per clock step. start() sizes the ring
 * and empties it, record() fills the current step's slot and moves the held range, and write()
 * prints from that range. start() must come first: slots are found by a remainder by size, which
 * is 0 until then.
 */
#include "MetricsWindow.h"

#include <cmath>

#include "MetricRows.h"

void MetricsWindow::start(const Program& program, double seconds)
{
    columns = metricsWidth(program, Program::allParts);
    size = static_cast<long long>(std::ceil(seconds / program.clockSettings().stepSeconds)) + 1;
    rows.assign(static_cast<std::size_t>(size * columns), 0.0);
    oldest = program.stepCount();
    newest = oldest - 1;
    started += 1;
}

void MetricsWindow::record(const Program& program)
{
    const long long step = program.stepCount();
    if (step > newest + 1 || step < oldest) {
        // A jump the held rows do not join: they start again here.
        oldest = step;
    }
    newest = step;
    measureRow(program, Program::allParts, &rows[static_cast<std::size_t>((step % size) * columns)]);
    // The slot just filled held the step one ring length back: with 5 rows from step 0, recording
    // step 5 replaces step 0 and oldest becomes 1.
    if (step - oldest >= size) {
        oldest = step - size + 1;
    }
}

const double* MetricsWindow::row(long long step) const
{
    return &rows[static_cast<std::size_t>((step % size) * columns)];
}

void MetricsWindow::write(const Program& program, int every, long long from, long long last, std::FILE* out) const
{
    writeMetricsHeader(program, Program::allParts, out);
    const long long begin = from > oldest ? from : oldest;
    const long long end = last < newest ? last : newest;
    for (long long s = begin; s <= end && every > 0; ++s) {
        if (s % every == 0) {
            writeMetricsValues(program, s, row(s), columns, out);
        }
    }
}
