// simbench: times the programs' scenes without a window, and prints
// deterministic CSV traces of their particles.

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Benchmark.h"
#include "Files.h"
#include "Scenes.h"
#include "LaneWidth.h"
#include "StandardStreams.h"
#include "GliderScene.h"
#include "StatusLine.h"
#include "Terrain.h"
#include "Trace.h"

namespace {

constexpr int exitFailure = 1;
constexpr int exitUsage = 2;

const char* const usageText =
    "usage: simbench [--csv] [--repeats N] [--steps N] [--terrain FILE] [--lanes N]\n"
    "       simbench trace SCENE STEPS [EVERY] [--terrain FILE] [--keys LIST] [--lanes N]\n"
    "       simbench status STEPS [--terrain FILE] [--keys LIST] [--lanes N]\n"
    "\n"
    "Without a command, times every scene and prints a table (--csv: CSV).\n"
    "trace prints step,particle,x,y,z,vx,vy,vz for step 0 and every EVERY-th\n"
    "step (default 1) up to STEPS. SCENE is flag-links (flag A alone),\n"
    "flag-springs (flag B alone), flag (the flag program: flag A's particles,\n"
    "then flag B's, numbered on) or glider.\n"
    "The glider flies over the grayscale JPEG that --terrain names, loaded as\n"
    "the glider program loads terrain.jpg, or else over the generated terrain.\n"
    "--keys LIST steers the glider as its arrow keys and F1 do. LIST is\n"
    "STEP:KEYS[,STEP:KEYS...], KEYS letters D, U, L, R (the arrows) and F (F1),\n"
    "pressed in the order written once STEP clock steps are taken (0: before\n"
    "the first step), e.g. --keys 0:DDDD,150:L.\n"
    "status prints the glider's status line as the program shows it after\n"
    "STEPS clock steps.\n"
    "The solvers' vector width is the fastest that a short measurement at\n"
    "start-up finds; --lanes forces one (1 = plain scalar code, 2, 4, 8, at\n"
    "most the processor's widest): every width gives the same trace, bit for bit.\n";

int usageError(const std::string& message)
{
    std::fprintf(stderr, "simbench: %s\nRun 'simbench --help' for usage.\n", message.c_str());
    return exitUsage;
}

enum class CountCheck { Ok, NotNumber, Negative, TooLarge };

// Whole decimal numbers only: "12", not "+12", "1e3", "12abc" or " 12".
CountCheck parseCount(const std::string& text, long long& value)
{
    const bool negative = !text.empty() && text[0] == '-';
    const size_t first = negative ? 1 : 0;
    if (text.size() == first) {
        return CountCheck::NotNumber;
    }
    long long v = 0;
    for (size_t i = first; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') {
            return CountCheck::NotNumber;
        }
        if (v > (1000000000000LL - (c - '0')) / 10) {
            return CountCheck::TooLarge;
        }
        v = v * 10 + (c - '0');
    }
    if (negative && v != 0) {
        return CountCheck::Negative;
    }
    value = v;
    return CountCheck::Ok;
}

// Parses a count argument; on failure prints the reason and returns false.
bool readCount(const char* what, const std::string& text, long long minimum, long long& value)
{
    const char* problem = nullptr;
    switch (parseCount(text, value)) {
    case CountCheck::NotNumber:
        problem = "must be a whole number";
        break;
    case CountCheck::Negative:
        problem = "must not be negative";
        break;
    case CountCheck::TooLarge:
        problem = "is too large";
        break;
    case CountCheck::Ok:
        if (value < minimum) {
            problem = minimum == 1 ? "must be at least 1" : "is too small";
        }
        break;
    }
    if (problem) {
        usageError(std::string(what) + " " + problem + ", got '" + text + "'");
        return false;
    }
    return true;
}

// Reads --keys' STEP:KEYS[,STEP:KEYS...] into a schedule sorted by step,
// keys of one step in the order written; on failure prints the reason and
// returns false.
bool readKeys(const std::string& text, KeySchedule& keys)
{
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        const std::string entry = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        const size_t colon = entry.find(':');
        if (colon == std::string::npos) {
            usageError("--keys entry '" + entry + "' is not STEP:KEYS");
            return false;
        }
        long long step = 0;
        if (!readCount("--keys STEP", entry.substr(0, colon), 0, step)) {
            return false;
        }
        const std::string letters = entry.substr(colon + 1);
        if (letters.empty()) {
            usageError("--keys entry '" + entry + "' has no keys");
            return false;
        }
        for (const char c : letters) {
            static const struct {
                char letter;
                const char* key;
            } names[] = {{'D', "down"}, {'U', "up"}, {'L', "left"}, {'R', "right"}, {'F', "f1"}};
            KeyPress press{step, nullptr};
            for (const auto& n : names) {
                if (c == n.letter) {
                    press.key = n.key;
                }
            }
            if (!press.key) {
                usageError(std::string("--keys: '") + c + "' is not a key (D, U, L, R or F), in '" + entry + "'");
                return false;
            }
            keys.push_back(press);
        }
        if (comma == std::string::npos) {
            break;
        }
        start = comma + 1;
    }
    std::stable_sort(keys.begin(), keys.end(), [](const KeyPress& a, const KeyPress& b) { return a.step < b.step; });
    return true;
}

// The glider's ground: the named file through the program's own loader and
// settings, or the program's generated fallback.
std::unique_ptr<Terrain> buildTerrain(const char* fileName)
{
    if (!fileName) {
        return std::unique_ptr<Terrain>(makeProgramFallbackTerrain());
    }
    // Checked here first so that the user learns why the file is unusable;
    // the glider program itself would silently fly over the fallback.
    std::FILE* file = openFileForReading(fileName);
    if (!file) {
        std::fprintf(stderr, "simbench: cannot read terrain file '%s': %s\n", fileName,
                     errno == EAGAIN ? "not a regular file (a FIFO, socket or device could block)"
                                     : std::strerror(errno));
        return nullptr;
    }
    errno = 0;
    const int first = std::fgetc(file);
    const int readError = std::ferror(file) ? errno : 0;
    std::fclose(file);
    if (first == EOF) {
        std::fprintf(stderr, "simbench: cannot read terrain file '%s': %s\n", fileName,
                     readError ? std::strerror(readError) : "the file is empty");
        return nullptr;
    }
    std::unique_ptr<Terrain> terrain(loadProgramTerrain(fileName));
    if (!terrain) {
        // The loader has said why on standard error.
        std::fprintf(stderr, "simbench: no terrain from '%s'\n", fileName);
    }
    return terrain;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> positional;
    const char* terrainFile = nullptr;
    bool csv = false;
    std::string repeatsText;
    std::string stepsText;
    std::string lanesText;
    const char* keysText = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool takesValue = arg == "--terrain" || arg == "--repeats" || arg == "--steps" || arg == "--lanes" ||
                               arg == "--keys";
        if (takesValue && i + 1 >= argc) {
            return usageError(arg + " needs a value");
        }
        if (arg == "--help" || arg == "-h") {
            std::fputs(usageText, stdout);
            return 0;
        } else if (arg == "--csv") {
            csv = true;
        } else if (arg == "--terrain") {
            terrainFile = argv[++i];
        } else if (arg == "--repeats") {
            repeatsText = argv[++i];
        } else if (arg == "--steps") {
            stepsText = argv[++i];
        } else if (arg == "--lanes") {
            lanesText = argv[++i];
        } else if (arg == "--keys") {
            keysText = argv[++i];
        } else if (arg.size() > 1 && arg[0] == '-' && !(arg[1] >= '0' && arg[1] <= '9')) {
            return usageError("unknown option '" + arg + "'");
        } else {
            positional.push_back(arg);
        }
    }

    if (!lanesText.empty()) {
        long long width = 0;
        if (!readCount("--lanes", lanesText, 1, width)) {
            return exitUsage;
        }
        lanes::force(width > 8 ? 8 : static_cast<int>(width));
    }

    if (positional.empty()) {
        if (keysText) {
            return usageError("--keys applies to trace and status, not to the benchmark");
        }
        BenchmarkSettings settings;
        settings.csv = csv;
        settings.lanesForced = !lanesText.empty();
        long long value = 0;
        if (!repeatsText.empty()) {
            if (!readCount("--repeats", repeatsText, 1, value)) {
                return exitUsage;
            }
            if (value > 1000000) {
                return usageError("--repeats is too large, got '" + repeatsText + "'");
            }
            settings.repeats = static_cast<int>(value);
        }
        if (!stepsText.empty()) {
            if (!readCount("--steps", stepsText, 1, value)) {
                return exitUsage;
            }
            settings.steps = value;
        }
        const std::unique_ptr<Terrain> terrain = buildTerrain(terrainFile);
        if (!terrain) {
            return exitFailure;
        }
        runBenchmark(settings, terrain.get(), stdout);
        return std::ferror(stdout) ? exitFailure : 0;
    }

    const bool status = positional[0] == "status";
    if (positional[0] != "trace" && !status) {
        return usageError("unknown command '" + positional[0] + "'");
    }
    if (csv || !repeatsText.empty() || !stepsText.empty()) {
        return usageError("--csv, --repeats and --steps apply to the benchmark, not to " + positional[0]);
    }
    if (status) {
        // The glider is the one program with a status line.
        if (positional.size() != 2) {
            return usageError("status needs STEPS");
        }
        positional.insert(positional.begin() + 1, "glider");
    } else if (positional.size() < 3 || positional.size() > 4) {
        return usageError("trace needs SCENE STEPS [EVERY]");
    }
    const SceneInfo* info = findScene(positional[1]);
    if (!info) {
        return usageError("unknown scene '" + positional[1] + "' (flag-links, flag-springs, flag or glider)");
    }
    long long steps = 0;
    long long every = 1;
    if (!readCount("STEPS", positional[2], 0, steps)) {
        return exitUsage;
    }
    if (status && steps > INT_MAX) {
        // The status line counts steps in an int, as the program does.
        return usageError("STEPS is too large for the status line, got '" + positional[2] + "'");
    }
    if (positional.size() == 4 && !readCount("EVERY", positional[3], 1, every)) {
        return exitUsage;
    }
    if (terrainFile && !info->usesTerrain) {
        return usageError("--terrain applies to the glider scene only");
    }
    KeySchedule keys;
    if (keysText) {
        if (!info->usesTerrain) {
            return usageError("--keys applies to the glider scene only");
        }
        if (!readKeys(keysText, keys)) {
            return exitUsage;
        }
        if (keys.back().step > steps) {
            return usageError("--keys step " + std::to_string(keys.back().step) + " is beyond STEPS (" +
                              std::to_string(steps) + ")");
        }
    }

    std::unique_ptr<Terrain> terrain;
    if (info->usesTerrain) {
        terrain = buildTerrain(terrainFile);
        if (!terrain) {
            return exitFailure;
        }
    }
    // The same bytes on every system: the checksums hash them.
    setBinaryStandardOutput();
    std::unique_ptr<Program> program = buildProgram(*info, terrain.get());
    if (status) {
        runClockSteps(*program, steps, keys);
        char line[statusLineSize];
        program->statusLine(line, sizeof line);
        std::puts(line);
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : exitFailure;
    }
    // A large buffer: the trace is millions of short lines.
    static char buffer[1 << 16];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    if (!writeTrace(*program, info->part, steps, every, stdout, keys)) {
        std::fprintf(stderr, "simbench: writing the trace failed: %s\n", std::strerror(errno));
        return exitFailure;
    }
    return 0;
}
