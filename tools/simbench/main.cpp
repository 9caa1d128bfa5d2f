// simbench: times the programs' scenes without a window, and prints
// deterministic CSV traces of their particles.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Benchmark.h"
#include "Scenes.h"
#include "SimdLanes.h"
#include "StandardStreams.h"
#include "Terrain.h"
#include "GliderScene.h"
#include "Trace.h"

namespace {

constexpr int exitFailure = 1;
constexpr int exitUsage = 2;

const char* const usageText =
    "usage: simbench [--csv] [--repeats N] [--steps N] [--terrain FILE] [--lanes N]\n"
    "       simbench trace SCENE STEPS [EVERY] [--terrain FILE] [--lanes N]\n"
    "\n"
    "Without a command, times every scene and prints a table (--csv: CSV).\n"
    "trace prints step,particle,x,y,z,vx,vy,vz for step 0 and every EVERY-th\n"
    "step (default 1) up to STEPS. SCENE is flag-links (flag A alone),\n"
    "flag-springs (flag B alone), flag (the flag program: flag A's particles,\n"
    "then flag B's, numbered on) or glider.\n"
    "The glider flies over the grayscale JPEG that --terrain names, loaded as\n"
    "the glider program loads terrain.jpg, or else over the generated terrain.\n"
    "--lanes caps the solvers' vector width (1 = plain scalar code, 2, 4, 8):\n"
    "every width must give the same trace, bit for bit.\n";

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

// The glider's ground: the named file through the program's own loader and
// settings, or the program's generated fallback.
Terrain* buildTerrain(const char* fileName)
{
    if (!fileName) {
        return makeProgramFallbackTerrain();
    }
    // Checked here first so that the user learns why the file is unusable;
    // the glider program itself would silently fly over the fallback.
    std::FILE* file = std::fopen(fileName, "rb");
    if (!file) {
        std::fprintf(stderr, "simbench: cannot read terrain file '%s': %s\n", fileName, std::strerror(errno));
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
    Terrain* terrain = loadProgramTerrain(fileName);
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
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool takesValue = arg == "--terrain" || arg == "--repeats" || arg == "--steps" || arg == "--lanes";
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
        lanes::limit(width > 8 ? 8 : static_cast<int>(width));
    }

    if (positional.empty()) {
        BenchmarkSettings settings;
        settings.csv = csv;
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
        std::unique_ptr<Terrain> terrain(buildTerrain(terrainFile));
        if (!terrain) {
            return exitFailure;
        }
        runBenchmark(settings, terrain.get(), stdout);
        return std::ferror(stdout) ? exitFailure : 0;
    }

    if (positional[0] != "trace") {
        return usageError("unknown command '" + positional[0] + "'");
    }
    if (csv || !repeatsText.empty() || !stepsText.empty()) {
        return usageError("--csv, --repeats and --steps apply to the benchmark, not to trace");
    }
    if (positional.size() < 3 || positional.size() > 4) {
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
    if (positional.size() == 4 && !readCount("EVERY", positional[3], 1, every)) {
        return exitUsage;
    }
    if (terrainFile && !info->usesTerrain) {
        return usageError("--terrain applies to the glider scene only");
    }

    std::unique_ptr<Terrain> terrain;
    if (info->usesTerrain) {
        terrain.reset(buildTerrain(terrainFile));
        if (!terrain) {
            return exitFailure;
        }
    }
    // The same bytes on every system: the checksums hash them.
    setBinaryStandardOutput();
    // A large buffer: the trace is millions of short lines.
    static char buffer[1 << 16];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    std::unique_ptr<Scene> scene = buildScene(*info, terrain.get());
    if (!writeTrace(*scene, steps, every, stdout)) {
        std::fprintf(stderr, "simbench: writing the trace failed: %s\n", std::strerror(errno));
        return exitFailure;
    }
    return 0;
}
