#include "Benchmark.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "RelaxationWidth.h"
#include "Memory.h"
#include "Scenes.h"
#include "Ticks.h"
#include "Processor.h"

namespace {

struct Figures {
    double medianSeconds;  // per clock step
    double minSeconds;
    double maxSeconds;
    unsigned long long allocations;  // during stepping, all runs together
    std::size_t heapPeakBytes;       // scene objects plus anything stepping held
    long maxRssKiB;                  // of the whole process, so far
};

Figures measure(const SceneInfo& info, const Terrain* terrain, const BenchmarkSettings& settings)
{
    std::vector<double> times;
    times.reserve(static_cast<size_t>(settings.repeats));
    Figures f{};
    // Run 0 warms caches and the branch predictors and is not timed. Every
    // run starts from a freshly built scene, so all runs step through the
    // same motion and their times are comparable.
    for (int run = 0; run <= settings.repeats; ++run) {
        allocation::resetPeak();
        const std::size_t heldBefore = allocation::snapshot().liveBytes;
        std::unique_ptr<Program> program = buildProgram(info, terrain);

        const unsigned long long allocationsBefore = allocation::snapshot().allocations;
        const std::uint64_t start = nanosecondCount();
        for (long long k = 0; k < settings.steps; ++k) {
            program->clockStep(info.part);
        }
        const std::uint64_t end = nanosecondCount();
        const allocation::Snapshot after = allocation::snapshot();

        f.allocations += after.allocations - allocationsBefore;
        f.heapPeakBytes = std::max(f.heapPeakBytes, after.peakBytes - heldBefore);
        if (run > 0) {
            times.push_back(static_cast<double>(end - start) * 1e-9 / static_cast<double>(settings.steps));
        }
    }
    std::sort(times.begin(), times.end());
    const size_t n = times.size();
    f.medianSeconds = n % 2 == 1 ? times[n / 2] : 0.5 * (times[n / 2 - 1] + times[n / 2]);
    f.minSeconds = times.front();
    f.maxSeconds = times.back();
    f.maxRssKiB = peakResidentKiB();
    return f;
}

// The processor's name for a CSV field: without commas and quotes.
std::string csvProcessor()
{
    std::string name = processor::modelName();
    for (char& c : name) {
        if (c == ',' || c == '"') {
            c = ' ';
        }
    }
    return name;
}

// The calibration's time for a width, or -1 where the processor lacks it.
double widthMicroseconds(const relaxationwidth::Calibration& c, int width)
{
    for (int i = 0; i < c.count; ++i) {
        if (c.widths[i] == width) {
            return c.passMicroseconds[i];
        }
    }
    return -1.0;
}

}  // namespace

void runBenchmark(const BenchmarkSettings& settings, const Terrain* terrain, std::FILE* out)
{
    // Measured here, before any timed run, also when --lanes forces a width:
    // the figures show what the choice would have been.
    const relaxationwidth::Calibration& calibration = relaxationwidth::calibration();
    const int width = relaxationwidth::current();
    const std::string processor = csvProcessor();
    // The CSV's width columns: the chosen or forced width, then what one
    // calibration pass took at widths 1, 2, 4 and 8 (empty where the
    // processor lacks the width).
    char widthColumns[160];
    {
        int used = std::snprintf(widthColumns, sizeof widthColumns, "%d,%s", width,
                                 settings.lanesForced ? "forced" : "measured");
        for (int w = 1; w <= 8; w *= 2) {
            const double us = widthMicroseconds(calibration, w);
            used += us < 0 ? std::snprintf(widthColumns + used, sizeof widthColumns - used, ",")
                           : std::snprintf(widthColumns + used, sizeof widthColumns - used, ",%.2f", us);
        }
    }
    if (settings.csv) {
        std::fputs("scene,clock_step,median_us,min_us,max_us,clock_steps_per_s,needed_per_s,realtime_factor,"
                   "allocations,heap_peak_kib,max_rss_kib,width,width_by,width1_us,width2_us,width4_us,width8_us,"
                   "processor\n",
                   out);
    } else {
        std::fprintf(out,
                     "simbench: %d timed runs of %lld clock steps per scene, after one warm-up run;\n"
                     "one clock step is 0.01 s of simulated time.\n"
                     "processor: %s\n",
                     settings.repeats, settings.steps, processor::modelName());
        std::fprintf(out, "solver vector width %d, %s; one relaxation pass of the calibration cloth took", width,
                     settings.lanesForced ? "forced by --lanes" : "the fastest measured");
        for (int i = 0; i < calibration.count; ++i) {
            std::fprintf(out, "%s %.2f us at width %d", i == 0 ? "" : ",", calibration.passMicroseconds[i],
                         calibration.widths[i]);
        }
        std::fputs(".\n\n", out);
        std::fprintf(out, "%-13s %-27s %10s %21s %11s %9s %10s %7s %9s\n", "scene", "one clock step", "median us",
                     "spread us (min-max)", "clock st/s", "needed/s", "real-time", "allocs", "heap KiB");
    }
    long rss = 0;
    for (const SceneInfo& info : sceneTable) {
        const Figures f = measure(info, terrain, settings);
        const double perSecond = 1.0 / f.medianSeconds;
        const double factor = perSecond / info.clockStepsPerSecond;
        const double heapKiB = static_cast<double>(f.heapPeakBytes) / 1024.0;
        rss = f.maxRssKiB;
        if (settings.csv) {
            std::fprintf(out, "%s,%s,%.3f,%.3f,%.3f,%.0f,%d,%.2f,%llu,%.1f,%ld,%s,%s\n", info.name.c_str(), info.solverSteps.c_str(),
                         f.medianSeconds * 1e6, f.minSeconds * 1e6, f.maxSeconds * 1e6, perSecond,
                         info.clockStepsPerSecond, factor, f.allocations, heapKiB, f.maxRssKiB, widthColumns,
                         processor.c_str());
        } else {
            char spread[32];
            std::snprintf(spread, sizeof spread, "%.1f - %.1f", f.minSeconds * 1e6, f.maxSeconds * 1e6);
            std::fprintf(out, "%-13s %-27s %10.1f %21s %11.0f %9d %9.1fx %7llu %9.1f\n", info.name.c_str(),
                         info.solverSteps.c_str(), f.medianSeconds * 1e6, spread, perSecond, info.clockStepsPerSecond,
                         factor, f.allocations, heapKiB);
        }
        std::fflush(out);
    }
    if (!settings.csv) {
        if (rss > 0) {
            std::fprintf(out, "\npeak memory of the process (max RSS): %ld KiB\n", rss);
        } else {
            std::fputs("\npeak memory of the process (max RSS): n/a on this system\n", out);
        }
    }
}
