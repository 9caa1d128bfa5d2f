// The shared page's run: every step, input and reset goes through it, so
// that the page can seek, save what it did and open what another page
// saved; and the plots' window of measurements, recorded after every step.
#include <cstdio>
#include <cstring>
#include <string>

#include <emscripten.h>

#include "MetricsWindow.h"
#include "PageParts.h"
#include "Run.h"
#include "RunFile.h"
#include "Sha256.h"

namespace {

// The plots' measurements: the last 20 s of the run's steps. After a seek
// to step N it holds the rows it held up to N that are still the run's,
// and the rows replayed from the checkpoint the seek started from, up to
// N: at most the last 20 s, and at least the rows from that checkpoint on.
constexpr double retainedSeconds = 20.0;
MetricsWindow window;

Run* run = nullptr;
const char* runProgram = "";
RunTerrain runTerrain;
RunTerrainLoader runTerrainLoader = nullptr;
RunTerrainDigest runTerrainDigest = nullptr;
RunRecord pendingRun;         // an opened run waiting for its terrain file
long long replayTarget = -1;  // the step an opened run replays to

void startWindow() { window.start(*pageState.program, retainedSeconds); }

void runStepped(void*) { window.record(*pageState.program); }

// After a seek or a replay: the view of step N, the clock restarted as
// resume restarts it.
void seeked()
{
    followTarget();
    startClock();
    stateChanged();
}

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
    pageState.paused = true;
    // The run's settings built the scene anew, maybe with other parts or
    // cells: the structure view is sized for it, as a reset sizes it.
    pageState.structure.build(*pageState.program, pageState.view->showsTriangles());
    partsMayHaveChanged();
    startWindow();
    window.record(*pageState.program);
    replayTarget = pendingRun.at;
    seeked();
    return "replay";
}

// JSON string contents: the names and texts a run holds are the program's
// own or were parsed by it, but are escaped all the same.
void appendEscaped(std::string& out, const char* text)
{
    for (const char* p = text; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += *p;
        } else if (c >= 0x20) {
            out += *p;
        }
    }
}

}  // namespace

void startPageRun(const char* programName)
{
    runProgram = programName;
    run = new Run(*pageState.program);
    run->observe(runStepped, nullptr);
    startWindow();
    window.record(*pageState.program);
}

Run& pageRun() { return *run; }

const MetricsWindow& metricsWindow() { return window; }

void pageStep()
{
    run->step();
    followTarget();
}

void restartMetricsWindow()
{
    startWindow();
    window.record(*pageState.program);
    redrawDue();
}

void resetPage()
{
    Program& program = *pageState.program;
    program.rebuild();
    pageState.structure.build(program, pageState.view->showsTriangles());
    run->start();
    replayTarget = -1;
    startWindow();
    window.record(program);
    partsMayHaveChanged();
    followTarget();
    startClock();
    stateChanged();
}

bool applyPageInput(const ProgramInput& input, const char* text)
{
    Program& program = *pageState.program;
    const bool shapesScene = input.kind == ProgramInput::Kind::Setting && program.settingShapesScene(input.id);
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
    window.record(program);
    stateChanged();
    return true;
}

const Program& shownProgram() { return *pageState.program; }

void setRunTerrain(const RunTerrain& terrain) { runTerrain = terrain; }

void setRunTerrainLoader(RunTerrainLoader loader, RunTerrainDigest digest)
{
    runTerrainLoader = loader;
    runTerrainDigest = digest;
}

void seekPage(long long step)
{
    replayTarget = -1;
    run->seek(step);
    seeked();
}

void stepPageBack()
{
    replayTarget = -1;
    run->stepBack();
    seeked();
}

const char* pageRunText()
{
    static std::string text;
    text = writeRun(*pageState.program, runProgram, runTerrain, *run, pageState.program->stepCount());
    return text.c_str();
}

const char* pageRunSettingsJson()
{
    static std::string out;
    const Program& program = *pageState.program;
    out = "[";
    for (const RunInput& logged : run->inputs()) {
        if (logged.input.kind != ProgramInput::Kind::Setting) {
            continue;
        }
        const char* name = program.settingName(logged.input.id);
        if (!name) {
            continue;
        }
        char text[runTextSize];
        if (logged.text[0] != '\0') {
            std::snprintf(text, sizeof text, "%s", logged.text);
        } else {
            program.settingText(logged.input.id, logged.input.value, text, sizeof text);
        }
        out += out.size() > 1 ? ",{\"step\":" : "{\"step\":";
        out += std::to_string(logged.step);
        out += ",\"name\":\"";
        appendEscaped(out, name);
        out += "\",\"text\":\"";
        appendEscaped(out, text);
        out += "\"}";
    }
    out += "]";
    return out.c_str();
}

// Opens a run's text, `length` bytes at `bytes` in the module's heap (as
// they came: a NUL or a byte-order mark is refused as the reader refuses
// it anywhere; null for text the page did not copy because of its
// length): "replay" when it starts replaying (replayPageRun takes it on),
// "terrain-file" when it waits for the user's terrain file, or a message
// saying why it cannot be opened, the page then unchanged and running as
// it was.
const char* openPageRun(const char* bytes, double length)
{
    static std::string message;
    std::string error;
    RunRecord record;
    if (!runTextFits(static_cast<std::size_t>(length), error) || !bytes ||
        !readRun(std::string(bytes, static_cast<std::size_t>(length)), *pageState.program, runProgram, record,
                 error)) {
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
const char* pageRunWantedTerrain()
{
    static std::string text;
    text = std::to_string(pendingRun.terrain.size) + " " + sha256Hex(pendingRun.terrain.sha256);
    return text.c_str();
}

// The user's file for the opened run, in the module's file system: refused
// with a message unless it has the recorded SHA-256 and size.
const char* givePageRunTerrain(const char* fileName)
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
double replayPageRun(double milliseconds)
{
    if (replayTarget < 0) {
        return 0;
    }
    const double start = emscripten_get_now();
    while (pageState.program->stepCount() < replayTarget && emscripten_get_now() - start < milliseconds) {
        run->step();
    }
    const long long left = replayTarget - pageState.program->stepCount();
    if (left <= 0) {
        replayTarget = -1;
        seeked();
    }
    return static_cast<double>(left > 0 ? left : 0);
}

// Stops an opened run's replay where it is: the page paused at the step
// reached, the run keeping its end.
void stopPageReplay()
{
    if (replayTarget >= 0) {
        replayTarget = -1;
        seeked();
    }
}
