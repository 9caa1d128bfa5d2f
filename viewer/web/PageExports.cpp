// What the page's scripts call (exports.json describes each; the build
// exports exactly those and PageExports.h declares them): thin functions
// over the page's parts.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "MetricsWindow.h"
#include "PageExports.h"
#include "PageParts.h"
#include "Particle.h"
#include "ParticleSystem.h"
#include "Run.h"
#include "RunFile.h"
#include "TraceRows.h"

namespace {

Program& program() { return *pageState.program; }

// Both buffers are allocated by open_memstream and owned here. The text handed out stays valid
// until the same export is called again, which frees it.
char* traceText = nullptr;
char* metricsText = nullptr;

// Why the last setting the program refused was refused, for the page to
// show ("" after one it took).
std::string settingRefusal;

}  // namespace

void demo_pause() { pageState.paused = true; }

void demo_resume()
{
    // Resuming a page that is already running does nothing, so its clock is not restarted in
    // mid-run.
    if (pageState.paused) {
        pageState.paused = false;
        // The time spent paused must not come back as a burst of steps.
        startClock();
    }
}

int demo_paused() { return pageState.paused ? 1 : 0; }

void demo_reset() { resetPage(); }

int demo_advance(int n)
{
    // Manual stepping works only while paused; a running page gets 0 back and takes no step. When
    // paused, n of zero or less also takes no step but still returns 1.
    if (!pageState.paused) {
        return 0;
    }
    for (int k = 0; k < n; ++k) {
        pageStep();
    }
    // Called once after the whole batch, not after each step.
    stateChanged();
    return 1;
}

int demo_step_count() { return static_cast<int>(program().stepCount()); }

void demo_draw() { drawFrame(); }

int demo_frames() { return frameCount(); }

double demo_allocations() { return static_cast<double>(heapAllocations()); }

const char* demo_status_line() { return statusLineText(); }

int demo_speed(int k) { return setSlowdown(k) ? 1 : 0; }

int demo_slowdown() { return slowdown(); }

double demo_step_seconds() { return program().clockSettings().stepSeconds; }

double demo_steps_per_second()
{
    // A larger timeScale means fewer steps per second: 1000 with a timeScale of 4 gives 250.
    const ClockSettings c = program().clockSettings();
    return c.stepsPerSecond / c.timeScale;
}

void demo_test_clock(double ms) { useTestClock(ms); }

int demo_run_due() { return runDueClockSteps(); }

double demo_camera_distance() { return pageState.camera.distance; }
double demo_camera_elevation() { return pageState.camera.elevation; }
double demo_camera_azimuth() { return pageState.camera.azimuth; }

void demo_desktop_camera() { useDesktopCamera(); }

const double* demo_project(double x, double y, double z)
{
    // Static, because the caller reads the pair through the returned pointer after the function
    // ends; the next call overwrites it.
    static double pixel[2];
    if (!projectPoint(x, y, z, pixel)) {
        // A point that cannot be projected yields NaN in both elements, so the pointer itself is
        // never null.
        pixel[0] = pixel[1] = std::nan("");
    }
    return pixel;
}

void demo_structure(int shown, int forces)
{
    pageState.structureShown = shown != 0;
    pageState.forcesShown = forces != 0;
    redrawDue();
}

const float* demo_stretch_colour(double stretch)
{
    static float rgb[3];
    // The argument is a fraction of full scale: 1 asks for the colour at fullScaleStretch, 0.5 for
    // the one at half of it.
    StructureView::stretchColour(stretch * StructureView::fullScaleStretch, rgb);
    return rgb;
}

double demo_full_scale_stretch() { return StructureView::fullScaleStretch; }

int demo_key(const char* name)
{
    const int key = program().findKey(name);
    if (key < 0) {
        return 0;
    }
    return applyPageInput(ProgramInput{ProgramInput::Kind::Key, key, 0.0}) ? 1 : 0;
}

int demo_set(const char* name, const char* text)
{
    ProgramInput input{};
    // Cleared before parsing, so that a message from an earlier call cannot outlive a setting that
    // is accepted now.
    settingRefusal.clear();
    if (!program().parseSetting(name, text, input)) {
        settingRefusal = std::string("'") + text + "' is not a value " + name + " takes";
        return 0;
    }
    // Text that parses can still be refused here; inputFits is handed the string to put its own
    // reason in. Only input that passes both checks is applied.
    if (!program().inputFits(input, &settingRefusal)) {
        return 0;
    }
    return applyPageInput(input, text) ? 1 : 0;
}

const char* demo_setting_refusal() { return settingRefusal.c_str(); }

double demo_setting_value(const char* name)
{
    const int setting = program().findSetting(name);
    // An unknown name gives NaN, which cannot be confused with a real value of 0.
    return setting < 0 ? std::nan("") : program().settingValue(setting);
}

int demo_setting_live(const char* name)
{
    const int setting = program().findSetting(name);
    // The index is tested first, so settingLive is not asked about a name that was not found.
    return setting >= 0 && program().settingLive(setting) ? 1 : 0;
}

int demo_part_count() { return program().partCount(); }

const char* demo_part_name(int part) { return program().partName(part); }

double demo_part_diverged_at(int part) { return static_cast<double>(program().partDivergedAt(part)); }

const double* demo_part_centre(int part)
{
    static double centre[3];
    // Set before the checks, so an out-of-range part or a system without particles returns three
    // NaNs.
    centre[0] = centre[1] = centre[2] = std::nan("");
    if (part < 0 || part >= program().partCount()) {
        return centre;
    }
    const ParticleSystem& system = program().partSystem(part);
    // Starting from opposite infinities lets the first particle set both bounds, whatever the sign
    // of its coordinates.
    double lo[3] = {INFINITY, INFINITY, INFINITY};
    double hi[3] = {-INFINITY, -INFINITY, -INFINITY};
    for (const Particle* p : system.particles) {
        const double v[3] = {p->position.x, p->position.y, p->position.z};
        for (int k = 0; k < 3; ++k) {
            lo[k] = v[k] < lo[k] ? v[k] : lo[k];
            hi[k] = v[k] > hi[k] ? v[k] : hi[k];
        }
    }
    if (!system.particles.empty()) {
        for (int k = 0; k < 3; ++k) {
            // Midpoint of the bounding box, not the mean of the particles: x values 0, 1 and 5
            // give 3, not 2.
            centre[k] = 0.5 * (lo[k] + hi[k]);
        }
    }
    return centre;
}

int demo_metric_count(int part) { return program().metricCount(part); }

const char* demo_metric_name(int part, int metric) { return program().metricInfo(part, metric).name; }

const char* demo_metric_unit(int part, int metric) { return program().metricInfo(part, metric).unit; }

const char* demo_trace()
{
    std::free(traceText);
    // Without this, a failed open_memstream would leave a dangling pointer for the next call to
    // free a second time.
    traceText = nullptr;
    size_t length = 0;
    std::FILE* out = open_memstream(&traceText, &length);
    if (!out) {
        return "";
    }
    std::fputs(traceHeader, out);
    writeTraceStep(program().tracedSystems(), program().stepCount(), out);
    // The stream must be closed before traceText is read: closing flushes the text and settles the
    // buffer's final address.
    std::fclose(out);
    return traceText;
}

// The page asks for it twice a second while running, so the list of traced
// solvers is kept and refilled in place: no allocation once it has room.
const char* demo_hash()
{
    // Sixteen hex digits and the terminator; %016llx pads with leading zeros, so the length is the
    // same for each hash.
    static char text[17];
    static std::vector<const ParticleSystem*> systems;
    std::snprintf(text, sizeof text, "%016llx",
                  static_cast<unsigned long long>(runHash(program(), Program::allParts, systems)));
    return text;
}

// Rows older than the window are left out.
const char* demo_metrics(int every, int from)
{
    // Same ownership as in demo_trace: the previous text is released first, and a failure to open
    // the stream returns an empty literal that must not be freed.
    std::free(metricsText);
    metricsText = nullptr;
    size_t length = 0;
    std::FILE* out = open_memstream(&metricsText, &length);
    if (!out) {
        return "";
    }
    metricsWindow().write(program(), every, from, program().stepCount(), out);
    std::fclose(out);
    return metricsText;
}

const double* demo_window_values() { return metricsWindow().values(); }
int demo_window_width() { return metricsWindow().width(); }
int demo_window_capacity() { return static_cast<int>(metricsWindow().capacity()); }
int demo_window_first() { return static_cast<int>(metricsWindow().first()); }
int demo_window_generation() { return metricsWindow().generation(); }

// Step numbers cross this interface as double, which holds whole numbers exactly up to 2^53, far
// past the range of int; the cast drops a fraction, so 12.9 seeks to 12.
void demo_seek(double step) { seekPage(static_cast<long long>(step)); }

void demo_step_back() { stepPageBack(); }

double demo_run_end() { return static_cast<double>(pageRun().end()); }

double demo_run_checkpoint_bytes() { return static_cast<double>(pageRun().checkpointBytes()); }

int demo_run_checkpoints() { return pageRun().checkpointCount(); }

double demo_run_checkpoint_step(int k) { return static_cast<double>(pageRun().checkpointStep(k)); }

const char* demo_run_text() { return pageRunText(); }

const char* demo_run_settings_json() { return pageRunSettingsJson(); }

// The page refuses a longer text before copying any into the module.
double demo_run_max_bytes() { return static_cast<double>(maxRunTextBytes); }

const char* demo_run_open(const char* bytes, double length) { return openPageRun(bytes, length); }

const char* demo_run_wanted_terrain() { return pageRunWantedTerrain(); }

const char* demo_run_terrain(const char* fileName) { return givePageRunTerrain(fileName); }

double demo_run_replay(double milliseconds) { return replayPageRun(milliseconds); }

void demo_run_stop() { stopPageReplay(); }
