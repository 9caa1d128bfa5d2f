/*
 * Turns the measurements of one part, or of all parts, into CSV text. The header, the width and
 * the values go through the same walk over the parts, which keeps columns and values in one order.
 * Measuring and printing are separate steps with a plain array between them, so a row kept from an
 * earlier step prints through the same code as the current one.
 */
#include "MetricRows.h"

#include <cmath>

namespace {

// The parts a row covers, in order.
template <typename Fn>
void forEachPart(const Program& program, int part, Fn fn)
{
    if (part != Program::allParts) {
        fn(part);
        return;
    }
    for (int k = 0; k < program.partCount(); ++k) {
        fn(k);
    }
}

}  // namespace

void writeMetricsHeader(const Program& program, int part, std::FILE* out)
{
    std::fputs("step,time", out);
    const bool named = program.partCount() > 1;
    forEachPart(program, part, [&](int k) {
        for (int m = 0; m < program.metricCount(k); ++m) {
            if (named) {
                std::fprintf(out, ",%s_%s", program.partName(k), program.metricInfo(k, m).name);
            } else {
                std::fprintf(out, ",%s", program.metricInfo(k, m).name);
            }
        }
    });
    std::fputc('\n', out);
}

int metricsWidth(const Program& program, int part)
{
    int width = 0;
    forEachPart(program, part, [&](int k) {
        width += program.metricCount(k) < Program::maxMetrics ? program.metricCount(k) : Program::maxMetrics;
    });
    return width;
}

void measureRow(const Program& program, int part, double* values)
{
    double partValues[Program::maxMetrics];
    forEachPart(program, part, [&](int k) {
        const int count = program.metricCount(k) < Program::maxMetrics ? program.metricCount(k) : Program::maxMetrics;
        program.measure(k, partValues);
        for (int m = 0; m < count; ++m) {
            *values++ = partValues[m];
        }
    });
}

void writeMetricsValues(const Program& program, long long step, const double* values, int count, std::FILE* out)
{
    // The time is a product, not a running sum, so no rounding error builds up from row to row:
    // step 250 at 0.01 s a step prints 2.5.
    std::fprintf(out, "%lld,%.17g", step, static_cast<double>(step) * program.clockSettings().stepSeconds);
    for (int m = 0; m < count; ++m) {
        if (std::isfinite(values[m])) {
            std::fprintf(out, ",%.17g", values[m]);
        } else {
            std::fputc(',', out);
        }
    }
    std::fputc('\n', out);
}

void writeMetricsRow(const Program& program, int part, std::FILE* out)
{
    // Room for 64 values, four parts at the full 16 metrics; the width is checked against it
    // before anything is measured.
    double values[4 * Program::maxMetrics];
    const int count = metricsWidth(program, part);
    if (count > 4 * Program::maxMetrics) {
        return;
    }
    measureRow(program, part, values);
    writeMetricsValues(program, program.stepCount(), values, count, out);
}
