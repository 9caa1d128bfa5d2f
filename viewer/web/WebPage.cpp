#include "WebPage.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include <emscripten.h>
#include <emscripten/html5.h>

#include "OrbitCamera.h"
#include "Run.h"
#include "RunFile.h"
#include "Sha256.h"
#include "StepClock.h"
#include "MetricRows.h"
#include "MetricsWindow.h"
#include "StructureView.h"
#include "Ticks.h"
#include "TraceRows.h"

namespace {

const char* const canvas = "#view";

Program* program = nullptr;
PageView* pageView = nullptr;
WebRenderer* renderer = nullptr;
float clearColour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
StepClock clock(100, 4, 1.0);
int maxStepsPerFrame = 4;
// Slow motion: each clock step as it is, k times fewer of them per real
// second. A page setting, not the program's: no run's bits depend on it.
int slowdown = 1;
// The tick count that replaces the real clock in tests (demo_test_clock).
std::uint32_t testTicks = 0;
std::uint32_t testTickSource() { return testTicks; }
bool tickSourceReplaced = false;
StructureView structure;
bool structureShown = false;
bool forcesShown = false;
OrbitCameraState camera{};
bool paused = false;
bool redrawDue = true;
int frames = 0;
int drawnWidth = 0;
int drawnHeight = 0;

// What a left drag does (OrbitCamera.h), decided when the button goes down.
int drag = DragNone;
int lastX = 0;
int lastY = 0;
// Two fingers: their distance in whole pixels at the last event.
bool pinching = false;
int lastPinch = 0;

// Puts the program's status line into #status (textContent: no markup is
// read); a page without one has no such element.
EM_JS(void, showStatusLine, (const char* text), {
    var status = document.getElementById('status');
    if (status) {
        status.textContent = UTF8ToString(text);
    }
});

char statusText[512];

// After every frame drawn and every advance, input or reset.
void shown()
{
    if (program->statusLine(statusText, sizeof statusText) > 0) {
        showStatusLine(statusText);
    }
}

void followTarget()
{
    const float* target = program->cameraTarget();
    camera.target[0] = target[0];
    camera.target[1] = target[1];
    camera.target[2] = target[2];
}

// The plots' measurements: the last 20 s of the run's steps. After a seek
// to step N it holds the rows it held up to N that are still the run's,
// and the rows replayed from the checkpoint the seek started from, up to
// N: at most the last 20 s, and at least the rows from that checkpoint on.
constexpr double retainedSeconds = 20.0;
MetricsWindow window;

void startWindow() { window.start(*program, retainedSeconds); }

void recordMetrics() { window.record(*program); }

// The run: every step, input and reset of the page goes through it, so that
// the page can seek and save what it did.
Run* run = nullptr;
const char* runProgram = "";
RunTerrain runTerrain;
RunTerrainLoader runTerrainLoader = nullptr;
RunTerrainDigest runTerrainDigest = nullptr;
RunRecord pendingRun;     // an opened run waiting for its terrain file
long long replayTarget = -1;  // the step an opened run replays to

void runStepped(void*) { recordMetrics(); }

void step()
{
    run->step();
    followTarget();
}

// The canvas's drawing-buffer size and the camera's projection for it.
void canvasProjection(float projection[16], int& width, int& height)
{
    width = 0;
    height = 0;
    emscripten_get_canvas_element_size(canvas, &width, &height);
    const ProgramView& view = program->view();
    cameraProjection(projection, width, height, view.nearPlane, view.farPlane, camera);
}

void drawFrame()
{
    int width = 0;
    int height = 0;
    float projection[16];
    canvasProjection(projection, width, height);
    renderer->begin(width, height, clearColour, projection);
    pageView->draw(*renderer);
    if (structureShown) {
        structure.draw(*renderer, *program, forcesShown);
    }
    drawnWidth = width;
    drawnHeight = height;
    frames += 1;
    redrawDue = false;
    shown();
}

// The most a frame spends on clock steps: the steps still due once it has
// are dropped, as those over the frame's cap are, so that settings whose
// steps are slow make the animation slow, never the page.
constexpr std::uint32_t frameStepMilliseconds = 50;

void runDueClockSteps()
{
    // Run what is due and return: a browser frame must never wait.
    const int n = clock.dueSteps();
    const std::uint32_t start = tickCount();
    for (int k = 0; k < n; ++k) {
        step();
        if (tickCount() - start >= frameStepMilliseconds) {
            break;
        }
    }
    if (n > 0) {
        redrawDue = true;
    }
}

EM_BOOL onAnimationFrame(double, void*)
{
    if (!paused) {
        runDueClockSteps();
    }
    int width = 0;
    int height = 0;
    emscripten_get_canvas_element_size(canvas, &width, &height);
    if (redrawDue || width != drawnWidth || height != drawnHeight) {
        drawFrame();
    }
    return EM_TRUE;
}

// The desktop's drag rules (OrbitCamera.h).
void dragTo(int x, int y)
{
    if (dragCamera(drag, lastX, lastY, x, y, camera.elevation, camera.azimuth, camera.distance)) {
        redrawDue = true;
    }
}

EM_BOOL onMouseDown(int, const EmscriptenMouseEvent* e, void*)
{
    drag = dragModeOnPress(e->button == 0, e->shiftKey != 0);
    if (drag != DragNone) {
        lastX = e->clientX;
        lastY = e->clientY;
    }
    return EM_TRUE;
}

EM_BOOL onMouseUp(int, const EmscriptenMouseEvent*, void*)
{
    drag = DragNone;
    return EM_FALSE;
}

EM_BOOL onMouseMove(int, const EmscriptenMouseEvent* e, void*)
{
    if (drag == DragNone) {
        return EM_FALSE;
    }
    dragTo(e->clientX, e->clientY);
    return EM_TRUE;
}

// The touches still on the screen: an ending event lists the lifted ones as
// changed.
int activeTouches(int type, const EmscriptenTouchEvent* e, const EmscriptenTouchPoint* active[2])
{
    const bool ending = type == EMSCRIPTEN_EVENT_TOUCHEND || type == EMSCRIPTEN_EVENT_TOUCHCANCEL;
    int count = 0;
    for (int k = 0; k < e->numTouches; ++k) {
        if (ending && e->touches[k].isChanged) {
            continue;
        }
        if (count < 2) {
            active[count] = &e->touches[k];
        }
        ++count;
    }
    return count;
}

int pinchDistance(const EmscriptenTouchPoint* a, const EmscriptenTouchPoint* b)
{
    const double dx = static_cast<double>(a->clientX - b->clientX);
    const double dy = static_cast<double>(a->clientY - b->clientY);
    return static_cast<int>(std::lround(std::sqrt(dx * dx + dy * dy)));
}

// One finger turns as a mouse drag does. Two fingers zoom: each pixel the
// fingers move apart counts as one pixel of Shift-drag downwards (closer),
// each pixel together as one upwards.
EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void*)
{
    const EmscriptenTouchPoint* active[2] = {nullptr, nullptr};
    const int count = activeTouches(type, e, active);
    if (count == 1) {
        if (drag != DragRotate || pinching || type == EMSCRIPTEN_EVENT_TOUCHSTART) {
            drag = DragRotate;
            pinching = false;
            lastX = active[0]->clientX;
            lastY = active[0]->clientY;
        } else {
            dragTo(active[0]->clientX, active[0]->clientY);
        }
    } else if (count >= 2) {
        const int d = pinchDistance(active[0], active[1]);
        if (pinching && type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
            zoomCamera(camera.distance, lastPinch - d);
            redrawDue = true;
        }
        drag = DragNone;
        pinching = true;
        lastPinch = d;
    } else {
        drag = DragNone;
        pinching = false;
    }
    // The page must not scroll or zoom under the fingers.
    return EM_TRUE;
}

void startClock()
{
    const ClockSettings c = program->clockSettings();
    clock = StepClock(c.stepsPerSecond, maxStepsPerFrame, c.timeScale * slowdown);
    clock.restart();
}

char* traceText = nullptr;
char* metricsText = nullptr;

}  // namespace

void restartMetricsWindow()
{
    startWindow();
    recordMetrics();
    redrawDue = true;
}

// After a seek or a replay: the view of step N, the clock restarted as
// resume restarts it.
void seeked()
{
    followTarget();
    startClock();
    redrawDue = true;
    shown();
}

void resetPage()
{
    program->rebuild();
    structure.build(*program, pageView->showsTriangles());
    run->start();
    replayTarget = -1;
    startWindow();
    recordMetrics();
    followTarget();
    startClock();
    redrawDue = true;
    shown();
}

bool applyPageInput(const ProgramInput& input, const char* text)
{
    const bool shapesScene = input.kind == ProgramInput::Kind::Setting && program->settingShapesScene(input.id);
    if (!run->input(input, text)) {
        return false;
    }
    if (shapesScene) {
        // The program has built its scene anew with the setting: a new run
        // at step 0, whose measurements may have other columns.
        resetPage();
        return true;
    }
    // The step's row is taken after its inputs.
    recordMetrics();
    redrawDue = true;
    shown();
    return true;
}

const Program& shownProgram() { return *program; }

void setRunTerrain(const RunTerrain& terrain) { runTerrain = terrain; }

void setRunTerrainLoader(RunTerrainLoader loader, RunTerrainDigest digest)
{
    runTerrainLoader = loader;
    runTerrainDigest = digest;
}

namespace {

// Tells the page (page.js) that its memory ran out, before the module
// aborts: the visitor reads why, not a dead page.
EM_JS(void, tellOutOfMemory, (), {
    if (Module['onOutOfMemory']) {
        Module['onOutOfMemory']();
    }
});

// What operator new calls when the heap cannot grow (it may not pass
// the page's ceiling): there is no way on, so the page says so and stops.
void outOfMemory()
{
    tellOutOfMemory();
    std::abort();
}

}  // namespace

void startWebPage(Program& p, PageView& v, WebRenderer& r, const float colour[4], int stepsPerFrame,
                  const char* programName)
{
    std::set_new_handler(outOfMemory);
    maxStepsPerFrame = stepsPerFrame;
    program = &p;
    runProgram = programName;
    run = new Run(p);
    run->observe(runStepped, nullptr);
    pageView = &v;
    renderer = &r;
    for (int k = 0; k < 4; ++k) {
        clearColour[k] = colour[k];
    }
    const ProgramView& view = program->view();
    camera = OrbitCameraState{initialCameraDistance,
                              initialCameraElevation,
                              initialCameraAzimuth,
                              {view.targetX, view.targetY, view.targetZ}};

    emscripten_set_mousedown_callback(canvas, nullptr, EM_FALSE, onMouseDown);
    // Up and move on the whole window, so that a drag that leaves the
    // canvas goes on, as with the desktop's pointer grab.
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, onMouseUp);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, onMouseMove);
    emscripten_set_touchstart_callback(canvas, nullptr, EM_FALSE, onTouch);
    emscripten_set_touchmove_callback(canvas, nullptr, EM_FALSE, onTouch);
    emscripten_set_touchend_callback(canvas, nullptr, EM_FALSE, onTouch);
    emscripten_set_touchcancel_callback(canvas, nullptr, EM_FALSE, onTouch);

    structure.build(*program, pageView->showsTriangles());
    startWindow();
    recordMetrics();
    startClock();
    drawFrame();
    emscripten_request_animation_frame_loop(onAnimationFrame, nullptr);
}

// window.particleDemo's functions (viewer/web/page.js wraps them).
extern "C" {

EMSCRIPTEN_KEEPALIVE void demo_pause() { paused = true; }

EMSCRIPTEN_KEEPALIVE void demo_resume()
{
    if (paused) {
        paused = false;
        // The time spent paused must not come back as a burst of steps.
        startClock();
    }
}

EMSCRIPTEN_KEEPALIVE int demo_paused() { return paused ? 1 : 0; }

EMSCRIPTEN_KEEPALIVE void demo_reset() { resetPage(); }

EMSCRIPTEN_KEEPALIVE int demo_advance(int n)
{
    if (!paused) {
        return 0;
    }
    for (int k = 0; k < n; ++k) {
        step();
    }
    redrawDue = true;
    shown();
    return 1;
}

EMSCRIPTEN_KEEPALIVE int demo_step_count() { return static_cast<int>(program->stepCount()); }

EMSCRIPTEN_KEEPALIVE double demo_camera_distance() { return camera.distance; }
EMSCRIPTEN_KEEPALIVE double demo_camera_elevation() { return camera.elevation; }
EMSCRIPTEN_KEEPALIVE double demo_camera_azimuth() { return camera.azimuth; }

// A key of the program by its name ("up", "f1", ...): 1 if it was pressed.
EMSCRIPTEN_KEEPALIVE int demo_key(const char* name)
{
    const int key = program->findKey(name);
    if (key < 0) {
        return 0;
    }
    return applyPageInput(ProgramInput{ProgramInput::Kind::Key, key, 0.0}) ? 1 : 0;
}

// Why the last setting the program refused was refused, for the page to
// show ("" after one it took).
std::string settingRefusal;

// A setting of the program by its name, the value as the control's text: 1
// if the program took it.
EMSCRIPTEN_KEEPALIVE int demo_set(const char* name, const char* text)
{
    ProgramInput input{};
    settingRefusal.clear();
    if (!program->parseSetting(name, text, input)) {
        settingRefusal = std::string("'") + text + "' is not a value " + name + " takes";
        return 0;
    }
    if (!program->inputFits(input, &settingRefusal)) {
        return 0;
    }
    return applyPageInput(input, text) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE const char* demo_setting_refusal() { return settingRefusal.c_str(); }

EMSCRIPTEN_KEEPALIVE const char* demo_trace()
{
    std::free(traceText);
    traceText = nullptr;
    size_t length = 0;
    std::FILE* out = open_memstream(&traceText, &length);
    if (!out) {
        return "";
    }
    std::fputs(traceHeader, out);
    writeTraceStep(program->tracedSystems(), program->stepCount(), out);
    std::fclose(out);
    return traceText;
}

// A setting's value in force, NaN for a name the program lacks.
EMSCRIPTEN_KEEPALIVE double demo_setting_value(const char* name)
{
    const int setting = program->findSetting(name);
    return setting < 0 ? std::nan("") : program->settingValue(setting);
}

// The retained measurements as `simbench metrics SCENE N every --from from`
// prints them for this run, N being the current step; rows older than the
// window are left out.
EMSCRIPTEN_KEEPALIVE const char* demo_metrics(int every, int from)
{
    std::free(metricsText);
    metricsText = nullptr;
    size_t length = 0;
    std::FILE* out = open_memstream(&metricsText, &length);
    if (!out) {
        return "";
    }
    window.write(*program, every, from, program->stepCount(), out);
    std::fclose(out);
    return metricsText;
}

// The run hash of the current step, as `simbench hash` prints it. The
// page asks for it twice a second while running, so the list of traced
// solvers is kept and refilled in place: no allocation once it has room.
EMSCRIPTEN_KEEPALIVE const char* demo_hash()
{
    static char text[17];
    static std::vector<const ParticleSystem*> systems;
    systems.clear();
    for (int part = 0; part < program->partCount(); ++part) {
        systems.push_back(&program->partSystem(part));
    }
    std::snprintf(text, sizeof text, "%016llx",
                  static_cast<unsigned long long>(traceStepHash(systems, program->stepCount())));
    return text;
}

EMSCRIPTEN_KEEPALIVE void demo_draw() { drawFrame(); }

// Slow motion: 1/k of the program's rate, k = 1, 2, 4, 8 or 16. The clock
// restarts, so the change brings no burst of steps.
EMSCRIPTEN_KEEPALIVE int demo_speed(int k)
{
    if (k != 1 && k != 2 && k != 4 && k != 8 && k != 16) {
        return 0;
    }
    slowdown = k;
    startClock();
    return 1;
}

EMSCRIPTEN_KEEPALIVE int demo_slowdown() { return slowdown; }

// The time seam: from now on the clock reads ms as the tick count, which
// only this function moves (the first call restarts the clock there); a
// negative ms gives the real clock back, restarted.
EMSCRIPTEN_KEEPALIVE void demo_test_clock(double ms)
{
    const bool starting = ms >= 0.0 && !tickSourceReplaced;
    if (ms < 0.0) {
        tickSourceReplaced = false;
        setTickSource(nullptr);
        startClock();
        return;
    }
    testTicks = static_cast<std::uint32_t>(ms);
    if (starting) {
        tickSourceReplaced = true;
        setTickSource(testTickSource);
        startClock();
    }
}

// What an animation frame does before drawing: the clock steps now due
// (none while paused). How many ran.
EMSCRIPTEN_KEEPALIVE int demo_run_due()
{
    if (paused) {
        return 0;
    }
    const int before = static_cast<int>(program->stepCount());
    runDueClockSteps();
    return static_cast<int>(program->stepCount()) - before;
}

EMSCRIPTEN_KEEPALIVE void demo_structure(int shown, int forces)
{
    structureShown = shown != 0;
    forcesShown = forces != 0;
    redrawDue = true;
}

// The structure view's colour scale, for its legend: the colour of a
// stretch, and the stretch at which the scale saturates.
EMSCRIPTEN_KEEPALIVE const float* demo_stretch_colour(double stretch)
{
    static float rgb[3];
    StructureView::stretchColour(stretch * StructureView::fullScaleStretch, rgb);
    return rgb;
}

EMSCRIPTEN_KEEPALIVE double demo_full_scale_stretch() { return StructureView::fullScaleStretch; }

// Where a point of the scene lands on the canvas with the current camera:
// x and y in drawing-buffer pixels from the top left (NaN behind the eye).
EMSCRIPTEN_KEEPALIVE const double* demo_project(double x, double y, double z)
{
    static double pixel[2];
    int width = 0;
    int height = 0;
    float m[16];
    canvasProjection(m, width, height);
    const double cx = m[0] * x + m[4] * y + m[8] * z + m[12];
    const double cy = m[1] * x + m[5] * y + m[9] * z + m[13];
    const double cw = m[3] * x + m[7] * y + m[11] * z + m[15];
    if (!(cw > 0.0)) {
        pixel[0] = pixel[1] = std::nan("");
    } else {
        pixel[0] = (cx / cw + 1.0) * 0.5 * width;
        pixel[1] = (1.0 - cy / cw) * 0.5 * height;
    }
    return pixel;
}

// The plots' view of the retained window: rows of demo_window_width()
// values, row s % capacity holding step s for every s from
// demo_window_first() to the step count; the columns are every part's
// metrics in part order.
EMSCRIPTEN_KEEPALIVE const double* demo_window_values() { return window.values(); }
EMSCRIPTEN_KEEPALIVE int demo_window_width() { return window.width(); }
EMSCRIPTEN_KEEPALIVE int demo_window_capacity() { return static_cast<int>(window.capacity()); }
EMSCRIPTEN_KEEPALIVE int demo_window_first() { return static_cast<int>(window.first()); }
EMSCRIPTEN_KEEPALIVE int demo_window_generation() { return window.generation(); }
EMSCRIPTEN_KEEPALIVE double demo_step_seconds() { return program->clockSettings().stepSeconds; }
// Clock steps due a real second at full speed.
EMSCRIPTEN_KEEPALIVE double demo_steps_per_second()
{
    const ClockSettings c = program->clockSettings();
    return c.stepsPerSecond / c.timeScale;
}
EMSCRIPTEN_KEEPALIVE int demo_part_count() { return program->partCount(); }
EMSCRIPTEN_KEEPALIVE const char* demo_part_name(int part) { return program->partName(part); }
EMSCRIPTEN_KEEPALIVE int demo_metric_count(int part) { return program->metricCount(part); }
EMSCRIPTEN_KEEPALIVE const char* demo_metric_name(int part, int metric)
{
    return program->metricInfo(part, metric).name;
}
EMSCRIPTEN_KEEPALIVE const char* demo_metric_unit(int part, int metric)
{
    return program->metricInfo(part, metric).unit;
}

EMSCRIPTEN_KEEPALIVE int demo_frames() { return frames; }

EMSCRIPTEN_KEEPALIVE double demo_allocations() { return static_cast<double>(heapAllocations()); }

// The run: seek, step back, its end, its text, and opening a recorded one.
EMSCRIPTEN_KEEPALIVE void demo_seek(double step)
{
    replayTarget = -1;
    run->seek(static_cast<long long>(step));
    seeked();
}

EMSCRIPTEN_KEEPALIVE void demo_step_back()
{
    replayTarget = -1;
    run->stepBack();
    seeked();
}

EMSCRIPTEN_KEEPALIVE double demo_run_end() { return static_cast<double>(run->end()); }

EMSCRIPTEN_KEEPALIVE double demo_run_checkpoint_bytes() { return static_cast<double>(run->checkpointBytes()); }

// The steps of the checkpoints held, for the benchmark's worst seek.
EMSCRIPTEN_KEEPALIVE int demo_run_checkpoints() { return run->checkpointCount(); }
EMSCRIPTEN_KEEPALIVE double demo_run_checkpoint_step(int k) { return static_cast<double>(run->checkpointStep(k)); }

EMSCRIPTEN_KEEPALIVE const char* demo_run_text()
{
    static std::string text;
    text = writeRun(*program, runProgram, runTerrain, *run, program->stepCount());
    return text.c_str();
}

}  // extern "C"

namespace {

bool sameTerrain(const RunTerrain& a, const RunTerrain& b)
{
    return a.kind == b.kind && (a.kind != RunTerrain::Kind::File ||
                                (a.size == b.size && std::memcmp(a.sha256, b.sha256, sizeof a.sha256) == 0));
}

// The opened run from step 0, paused; the page replays it in slices.
const char* beginReplay()
{
    if (!run->start(pendingRun.settings, pendingRun.inputs, pendingRun.end)) {
        // The reader has checked what a start checks: not reached.
        resetPage();
        return "The program refuses this run's settings.";
    }
    paused = true;
    // The run's settings built the scene anew, maybe with other parts or
    // cells: the structure view is sized for it, as a reset sizes it.
    structure.build(*program, pageView->showsTriangles());
    startWindow();
    recordMetrics();
    replayTarget = pendingRun.at;
    seeked();
    return "replay";
}

}  // namespace

extern "C" {

// The most bytes a run's text may have: the page refuses more before
// copying any into the module.
EMSCRIPTEN_KEEPALIVE double demo_run_max_bytes() { return static_cast<double>(maxRunTextBytes); }

// Opens a run's text, `length` bytes at `bytes` in the module's heap (as
// they came: a NUL or a byte-order mark is refused as the reader refuses
// it anywhere; null for text the page did not copy because of its
// length): "replay" when it starts replaying (demo_run_replay takes it
// on), "terrain-file" when it waits for the user's terrain file
// (demo_run_terrain), or a message saying why it cannot be opened, the
// page then unchanged and running as it was.
EMSCRIPTEN_KEEPALIVE const char* demo_run_open(const char* bytes, double length)
{
    static std::string message;
    std::string error;
    RunRecord record;
    if (!runTextFits(static_cast<std::size_t>(length), error) || !bytes ||
        !readRun(std::string(bytes, static_cast<std::size_t>(length)), *program, runProgram, record, error)) {
        message = "This run cannot be opened: " + error;
        return message.c_str();
    }
    pendingRun = record;
    if (!sameTerrain(record.terrain, runTerrain)) {
        // A user's file waits for the user; only a page that can name one
        // asks for it, and no loader is called for a file without its name.
        const bool file = record.terrain.kind == RunTerrain::Kind::File;
        if (file && runTerrainDigest) {
            return "terrain-file";
        }
        if (file || !runTerrainLoader || !runTerrainLoader(record.terrain.kind, nullptr)) {
            return "This run flew over a terrain this page cannot build.";
        }
    }
    return beginReplay();
}

// What the opened run's terrain file must be, for the page's prompt.
EMSCRIPTEN_KEEPALIVE const char* demo_run_wanted_terrain()
{
    static std::string text;
    text = std::to_string(pendingRun.terrain.size) + " " + sha256Hex(pendingRun.terrain.sha256);
    return text.c_str();
}

// The user's file for the opened run, in the module's file system: refused
// with a message unless it has the recorded SHA-256 and size.
EMSCRIPTEN_KEEPALIVE const char* demo_run_terrain(const char* fileName)
{
    static std::string message;
    unsigned char digest[32];
    unsigned long long size = 0;
    if (!runTerrainDigest || !runTerrainDigest(fileName, digest, size) || size != pendingRun.terrain.size ||
        std::memcmp(digest, pendingRun.terrain.sha256, sizeof digest) != 0) {
        message = "This is not the run's terrain: the run flew over " + runTerrainFileText(pendingRun.terrain) + ".";
        return message.c_str();
    }
    if (!runTerrainLoader || !runTerrainLoader(RunTerrain::Kind::File, fileName)) {
        return "This file gives no terrain here.";
    }
    return beginReplay();
}

// Replays more steps of an opened run for about `milliseconds`, the time
// read after every step (one step of the heaviest settings takes tens of
// milliseconds); the steps still to go (0 when it is at its step, paused).
EMSCRIPTEN_KEEPALIVE double demo_run_replay(double milliseconds)
{
    if (replayTarget < 0) {
        return 0;
    }
    const double start = emscripten_get_now();
    while (program->stepCount() < replayTarget && emscripten_get_now() - start < milliseconds) {
        run->step();
    }
    const long long left = replayTarget - program->stepCount();
    if (left <= 0) {
        replayTarget = -1;
        seeked();
    }
    return static_cast<double>(left > 0 ? left : 0);
}

// Stops an opened run's replay where it is: the page paused at the step
// reached, the run keeping its end.
EMSCRIPTEN_KEEPALIVE void demo_run_stop()
{
    if (replayTarget >= 0) {
        replayTarget = -1;
        seeked();
    }
}

}  // extern "C"
