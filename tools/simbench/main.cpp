// simbench: times the programs' scenes without a window, and prints
// deterministic CSV traces of their particles.

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Benchmark.h"
#include "FlagExperiments.h"
#include "FlagProgram.h"
#include "Files.h"
#include "Run.h"
#include "RunFile.h"
#include "Sha256.h"
#include "Scenes.h"
#include "RelaxationWidth.h"
#include "StandardStreams.h"
#include "GliderScene.h"
#include "StatusLine.h"
#include "Terrain.h"
#include "Trace.h"
#include "TraceRows.h"

namespace {

constexpr int exitFailure = 1;
constexpr int exitUsage = 2;
const char* const shippedTerrainSha256 = SHIPPED_TERRAIN_SHA256;

// Ends a command whose output went to standard output: a write that failed
// (a full disk, a closed pipe) is said, not only returned as the status.
int finishOutput()
{
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) {
        return 0;
    }
    std::fprintf(stderr, "simbench: writing the output failed: %s\n", std::strerror(errno));
    return exitFailure;
}

const char* const usageText =
    "usage: simbench [--csv] [--repeats N] [--steps N] [--terrain FILE] [--lanes N]\n"
    "       simbench trace SCENE STEPS [EVERY] [--terrain FILE] [--keys LIST] [--set S] [--lanes N]\n"
    "       simbench metrics SCENE STEPS [EVERY] [--from F] [--terrain FILE] [--keys LIST] [--set S]\n"
    "                        [--lanes N]\n"
    "       simbench hash SCENE STEPS [--terrain FILE] [--keys LIST] [--set S] [--lanes N]\n"
    "       simbench status STEPS [--terrain FILE] [--keys LIST] [--lanes N]\n"
    "       simbench experiment NAME [--reduced] [--timing]\n"
    "       simbench work [SCENE] [--set S]\n"
    "       simbench trace|metrics|hash [SCENE [STEPS [EVERY]]] --run FILE [--terrain FILE] ...\n"
    "\n"
    "Without a command, times every scene and prints a table (--csv: CSV).\n"
    "trace prints step,particle,x,y,z,vx,vy,vz for step 0 and every EVERY-th\n"
    "step (default 1) up to STEPS. SCENE is flag-links (flag A alone),\n"
    "flag-springs (flag B alone), flag-xpbd (flag C, the XPBD flag, alone, at\n"
    "its pole x = 4), flag-vbd (flag D, the VBD flag, alone, at x = 6), flag\n"
    "(the flag program: flag A's particles, then flag B's, then with xpbd=1\n"
    "flag C's, then with vbd=1 flag D's, numbered on) or glider.\n"
    "The glider flies over the grayscale JPEG that --terrain names, loaded as\n"
    "the glider program loads terrain.jpg, or else over the generated terrain.\n"
    "--keys LIST steers the glider as its arrow keys and F1 do. LIST is\n"
    "STEP:KEYS[,STEP:KEYS...], KEYS letters D, U, L, R (the arrows) and F (F1),\n"
    "pressed in the order written once STEP clock steps are taken (0: before\n"
    "the first step), e.g. --keys 0:DDDD,150:L.\n"
    "--set [STEP:]NAME=VALUE moves a setting of the scene's program before clock\n"
    "step STEP (default 0), as the page's control of that id does: flag scenes\n"
    "have wind (factor on (9, 0.5, 0.2), 0 to 3), passes (1 to 200),\n"
    "stiffness (N/m, 50 to 2000), xpbd (1 adds flag C, 0 takes it away),\n"
    "compliance (flag C's, m/N, 0 = rigid, to 1), substeps (1 to 100),\n"
    "iterations (1 to 200) and order (list or colours: the links' order in a\n"
    "pass) of flag C's solver, vbd (1 adds flag D, 0 takes it away),\n"
    "vbd-iterations (1 to 200, flag D's passes per step), verlet-rate,\n"
    "spring-rate, xpbd-rate and vbd-rate (a solver's steps per simulated\n"
    "second, a whole number per 0.01 s clock step: 100, 200, ... 20000) and\n"
    "cells (CxR, 1 to 200 each: every flag's cells, the same size and total\n"
    "mass). xpbd, vbd, the rates and cells shape the scene and are taken\n"
    "before step 0 only. --set may be given more than once; inputs of one\n"
    "step apply in the order of the command line.\n"
    "metrics prints step,time and the measurements of each flag or of the\n"
    "flight at every EVERY-th step (default 1) from F (default 0) to STEPS.\n"
    "hash prints the run hash after STEPS clock steps: FNV-1a 64 of the bytes of\n"
    "the rows of step STEPS exactly as trace SCENE STEPS STEPS prints them, as 16\n"
    "hexadecimal digits (what the pages' particleDemo.hash() gives).\n"
    "--run FILE replays a run a page saved: its program's settings, its inputs\n"
    "and its terrain. SCENE defaults to the run's program (flag or glider), STEPS\n"
    "to the step the run was at; --keys and --set do not combine with it. A run\n"
    "over a terrain file needs --terrain naming that file (the same SHA-256 and\n"
    "size), one over the shipped terrain the shipped terrain.jpg, one over the\n"
    "generated terrain no --terrain.\n"
    "status prints the glider's status line as the program shows it after\n"
    "STEPS clock steps.\n"
    "experiment runs one of the flag's experiments and prints its CSV: one row\n"
    "of simulated quantities per run (convergence: per solver iteration), the\n"
    "same bytes on every system. NAME is iterations, step-rate, small-steps,\n"
    "stiffness-limit, resolution or convergence; --reduced runs its short\n"
    "version; --timing prints each run's cost per 0.01 s clock step\n"
    "(convergence: each solver's time per iteration) to standard error as CSV.\n"
    "work prints the solver work that one clock step of a flag scene asks with\n"
    "the --set settings (given before step 0), then the budget that the\n"
    "settings in force must stay within everywhere, both in solves (one solve:\n"
    "one link relaxed once by the Verlet solver; other work weighed by its cost).\n"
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

// An input from the command line, resolved once the program is built: a key
// by name, or a setting by name with its value's text.
struct PendingInput {
    long long step;
    const char* key;  // null for a setting
    std::string setting;
    std::string value;
};

// Reads --keys' STEP:KEYS[,STEP:KEYS...], keys of one step in the order
// written; on failure prints the reason and returns false.
bool readKeys(const std::string& text, std::vector<PendingInput>& keys)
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
            PendingInput press{step, nullptr, std::string(), std::string()};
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
    return true;
}

// Reads one --set [STEP:]NAME=VALUE; on failure prints the reason and
// returns false.
bool readSetting(const std::string& text, std::vector<PendingInput>& inputs)
{
    const size_t equals = text.find('=');
    if (equals == std::string::npos || equals == 0) {
        usageError("--set '" + text + "' is not [STEP:]NAME=VALUE");
        return false;
    }
    std::string name = text.substr(0, equals);
    long long step = 0;
    const size_t colon = name.find(':');
    if (colon != std::string::npos) {
        if (!readCount("--set STEP", name.substr(0, colon), 0, step)) {
            return false;
        }
        name = name.substr(colon + 1);
    }
    inputs.push_back(PendingInput{step, nullptr, name, text.substr(equals + 1)});
    return true;
}

// The settings' names of a program, for a message.
std::string settingNames(const Program& program)
{
    std::string names;
    for (int k = 0; program.settingName(k); ++k) {
        names += (names.empty() ? "" : ", ") + std::string(program.settingName(k));
    }
    return names;
}

// The command line's inputs for the built program, sorted by step; false
// (with the reason printed) for a setting it does not have or a value it
// refuses.
bool resolveInputs(const Program& program, const SceneInfo& info, const std::string& programName,
                   std::vector<PendingInput> pending, InputSchedule& inputs)
{
    std::stable_sort(pending.begin(), pending.end(),
                     [](const PendingInput& a, const PendingInput& b) { return a.step < b.step; });
    // The settings in force as the inputs apply, in their order: each
    // combination must fit, as the page's would.
    double values[Program::maxSettings];
    for (int k = 0; k < program.settingCount(); ++k) {
        values[k] = program.settingValue(k);
    }
    for (const PendingInput& p : pending) {
        ProgramInput input{};
        if (p.key) {
            input = ProgramInput{ProgramInput::Kind::Key, program.findKey(p.key), 0.0};
        } else if (program.findSetting(p.setting.c_str()) < 0) {
            const std::string names = settingNames(program);
            usageError("--set: the " + programName + " program has no setting '" + p.setting + "'" +
                       (names.empty() ? std::string(" (it has none)") : " (" + names + ")"));
            return false;
        } else if (!program.parseSetting(p.setting.c_str(), p.value.c_str(), input)) {
            usageError("--set: '" + p.value + "' is not a value " + p.setting + " takes");
            return false;
        } else if (p.step != 0 && inputShapesScene(program, input)) {
            // Applied later it would start the run again at step 0.
            usageError("--set: " + lateShapingInput(p.setting.c_str(), p.step));
            return false;
        } else if (!sceneTakesSetting(info, p.setting)) {
            usageError("--set: the " + std::string(info.name) + " scene has no setting '" + p.setting + "'");
            return false;
        }
        if (!p.key) {
            values[input.id] = input.value;
            std::string why;
            if (!program.settingsFit(values, &why)) {
                usageError("--set: " + why);
                return false;
            }
        }
        inputs.push_back(ScheduledInput{p.step, input});
    }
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

// Runs an experiment a run at a time, its CSV to standard output and, with
// timing, each run's cost per clock step to standard error.
int runExperiment(const std::string& name, bool reduced, bool timing)
{
    if (!FlagExperiment::exists(name)) {
        std::string names;
        for (int k = 0; FlagExperiment::name(k); ++k) {
            names += (k == 0 ? "" : ", ") + std::string(FlagExperiment::name(k));
        }
        return usageError("unknown experiment '" + name + "' (" + names + ")");
    }
    setBinaryStandardOutput();
    FlagExperiment experiment(name, reduced);
    // A slice ends with a run: each run's cost as it finishes.
    std::size_t said = 0;
    while (experiment.advance(LLONG_MAX / 2)) {
        if (timing) {
            std::fputs(experiment.timingCsv().c_str() + said, stderr);
            said = experiment.timingCsv().size();
        }
    }
    if (timing) {
        std::fputs(experiment.timingCsv().c_str() + said, stderr);
    }
    std::fputs(experiment.csv().c_str(), stdout);
    return finishOutput();
}

// The text of a saved run, bounded as the reader bounds it; false with
// the reason printed.
bool readRunText(const char* fileName, std::string& text)
{
    const int error = readRunFile(fileName, text);
    if (error != 0) {
        std::fprintf(stderr, "simbench: cannot read run file '%s': %s\n", fileName,
                     error == EAGAIN ? "not a regular file" : std::strerror(error));
        return false;
    }
    return true;
}

// Whether --terrain gives the terrain the run flew over; false with the
// reason printed.
bool terrainMatchesRun(const RunTerrain& recorded, const char* terrainFile, const char* runFile)
{
    switch (recorded.kind) {
    case RunTerrain::Kind::None:
        return true;
    case RunTerrain::Kind::Generated:
        if (terrainFile) {
            std::fprintf(stderr, "simbench: the run '%s' flew over the generated terrain: leave out --terrain\n", runFile);
            return false;
        }
        return true;
    case RunTerrain::Kind::Shipped:
    case RunTerrain::Kind::File:
        break;
    }
    const bool shipped = recorded.kind == RunTerrain::Kind::Shipped;
    const std::string wanted = shipped ? std::string("the shipped terrain.jpg") : runTerrainFileText(recorded);
    if (!terrainFile) {
        std::fprintf(stderr, "simbench: the run '%s' flew over %s: give it with --terrain FILE\n", runFile,
                     wanted.c_str());
        return false;
    }
    unsigned char digest[32];
    unsigned long long size = 0;
    if (!sha256File(terrainFile, digest, size)) {
        std::fprintf(stderr, "simbench: cannot read terrain file '%s': %s\n", terrainFile, std::strerror(errno));
        return false;
    }
    const bool same = shipped ? sha256Hex(digest) == shippedTerrainSha256
                              : std::memcmp(digest, recorded.sha256, sizeof digest) == 0 && size == recorded.size;
    if (!same) {
        std::fprintf(stderr, "simbench: '%s' is not the run's terrain: the run '%s' flew over %s\n", terrainFile,
                     runFile, wanted.c_str());
        return false;
    }
    return true;
}

// simbench work: the work of one clock step with the settings given, and
// the budget, even for settings over it.
int printWork(const std::vector<std::string>& positional, const std::vector<std::pair<bool, std::string>>& texts)
{
    if (positional.size() > 2) {
        return usageError("work needs at most SCENE");
    }
    const SceneInfo* info = findScene(positional.size() == 2 ? positional[1] : "flag");
    if (!info || info->usesTerrain) {
        return usageError("work applies to the flag scenes (flag-links, flag-springs, flag-xpbd, flag)");
    }
    const std::unique_ptr<Program> program = buildProgram(*info, nullptr);
    double values[Program::maxSettings];
    for (int k = 0; k < program->settingCount(); ++k) {
        values[k] = program->settingValue(k);
    }
    for (const auto& text : texts) {
        std::vector<PendingInput> pending;
        ProgramInput input{};
        if (text.first) {
            return usageError("--keys applies to the glider scene only");
        }
        if (!readSetting(text.second, pending)) {
            return exitUsage;
        }
        const PendingInput& p = pending.front();
        if (p.step != 0) {
            return usageError("work takes settings before step 0 only, got step " + std::to_string(p.step));
        }
        if (program->findSetting(p.setting.c_str()) < 0) {
            return usageError("--set: the flag program has no setting '" + p.setting + "' (" +
                              settingNames(*program) + ")");
        }
        if (!program->parseSetting(p.setting.c_str(), p.value.c_str(), input)) {
            return usageError("--set: '" + p.value + "' is not a value " + p.setting + " takes");
        }
        values[input.id] = input.value;
    }
    const FlagProgram& flag = static_cast<const FlagProgram&>(*program);
    std::printf("%lld %lld\n", flag.clockStepWork(values), FlagProgram::workBudget);
    return finishOutput();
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
    std::string fromText;
    bool reduced = false;
    bool timing = false;
    const char* runFile = nullptr;
    // --keys and --set in the order given.
    std::vector<std::pair<bool, std::string>> inputTexts;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool takesValue = arg == "--terrain" || arg == "--repeats" || arg == "--steps" || arg == "--lanes" ||
                               arg == "--keys" || arg == "--set" || arg == "--from" || arg == "--run";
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
            inputTexts.emplace_back(true, argv[++i]);
        } else if (arg == "--set") {
            inputTexts.emplace_back(false, argv[++i]);
        } else if (arg == "--from") {
            fromText = argv[++i];
        } else if (arg == "--reduced") {
            reduced = true;
        } else if (arg == "--timing") {
            timing = true;
        } else if (arg == "--run") {
            runFile = argv[++i];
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
        relaxationwidth::force(width > 8 ? 8 : static_cast<int>(width));
    }

    if (positional.empty()) {
        if (runFile) {
            return usageError("--run applies to trace, metrics and hash, not to the benchmark");
        }
        if (!inputTexts.empty() || !fromText.empty()) {
            return usageError("--keys, --set and --from apply to trace, metrics and status, not to the benchmark");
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
        return finishOutput();
    }

    if (positional[0] == "experiment") {
        if (csv || !repeatsText.empty() || !stepsText.empty() || !inputTexts.empty() || !fromText.empty() ||
            terrainFile || runFile) {
            return usageError("experiment takes --reduced and --timing only");
        }
        if (positional.size() != 2) {
            return usageError("experiment needs NAME");
        }
        return runExperiment(positional[1], reduced, timing);
    }
    if (reduced || timing) {
        return usageError("--reduced and --timing apply to experiment only");
    }
    if (positional[0] == "work") {
        if (csv || !repeatsText.empty() || !stepsText.empty() || !fromText.empty() || terrainFile || runFile) {
            return usageError("work takes SCENE and --set only");
        }
        return printWork(positional, inputTexts);
    }
    const bool status = positional[0] == "status";
    const bool metrics = positional[0] == "metrics";
    const bool hash = positional[0] == "hash";
    if (positional[0] != "trace" && !status && !metrics && !hash) {
        return usageError("unknown command '" + positional[0] + "'");
    }
    if (csv || !repeatsText.empty() || !stepsText.empty()) {
        return usageError("--csv, --repeats and --steps apply to the benchmark, not to " + positional[0]);
    }
    // A saved run names its program and the step it was at: the defaults of
    // SCENE and STEPS.
    std::string runText;
    std::string runProgram;
    if (runFile) {
        if (status) {
            return usageError("--run applies to trace, metrics and hash");
        }
        if (!inputTexts.empty()) {
            return usageError("--keys and --set do not combine with --run: the run holds its inputs");
        }
        if (!readRunText(runFile, runText)) {
            return exitFailure;
        }
        runProgram = runProgramName(runText) == "glider" ? "glider" : "flag";
        if (positional.size() == 1) {
            positional.push_back(runProgram);
        }
        if (positional.size() == 2) {
            positional.push_back("");
        }
    }
    if (status) {
        // The glider is the one program with a status line.
        if (positional.size() != 2) {
            return usageError("status needs STEPS");
        }
        positional.insert(positional.begin() + 1, "glider");
    } else if (hash && positional.size() != 3) {
        return usageError("hash needs SCENE STEPS");
    } else if (positional.size() < 3 || positional.size() > 4) {
        return usageError(positional[0] + " needs SCENE STEPS [EVERY]");
    }
    if (!fromText.empty() && !metrics) {
        return usageError("--from applies to metrics only");
    }
    const SceneInfo* info = findScene(positional[1]);
    if (!info) {
        return usageError("unknown scene '" + positional[1] + "' (" + sceneNames() + ")");
    }
    long long steps = 0;
    long long every = 1;
    if (runFile && info->usesTerrain != (runProgram == "glider")) {
        return usageError("the run '" + std::string(runFile) + "' is of the " + runProgram + " program, not scene " +
                          positional[1]);
    }
    RunRecord record;
    if (runFile) {
        // Checked against the program's names before anything is built
        // over a terrain.
        const std::unique_ptr<Terrain> ground(runProgram == "glider" ? makeProgramFallbackTerrain() : nullptr);
        const std::unique_ptr<Program> names = buildProgram(*findScene(runProgram), ground.get());
        std::string error;
        if (!readRun(runText, *names, runProgram.c_str(), record, error)) {
            std::fprintf(stderr, "simbench: %s: %s\n", runFile, error.c_str());
            return exitFailure;
        }
        if (terrainFile && !info->usesTerrain) {
            return usageError("--terrain applies to the glider scene only");
        }
        if (!terrainMatchesRun(record.terrain, terrainFile, runFile)) {
            return exitFailure;
        }
    }
    if (!positional[2].empty() && !readCount("STEPS", positional[2], 0, steps)) {
        return exitUsage;
    }
    if (runFile && positional[2].empty()) {
        steps = record.at;
    }
    if (status && steps > INT_MAX) {
        // The status line counts steps in an int, as the program does.
        return usageError("STEPS is too large for the status line, got '" + positional[2] + "'");
    }
    if (positional.size() == 4 && !readCount("EVERY", positional[3], 1, every)) {
        return exitUsage;
    }
    if (terrainFile && !info->usesTerrain && !runFile) {
        return usageError("--terrain applies to the glider scene only");
    }
    long long from = 0;
    if (!fromText.empty()) {
        if (!readCount("--from", fromText, 0, from)) {
            return exitUsage;
        }
        if (from > steps) {
            return usageError("--from " + fromText + " is beyond STEPS (" + std::to_string(steps) + ")");
        }
    }
    std::vector<PendingInput> pending;
    for (const auto& text : inputTexts) {
        if (text.first) {
            if (!info->usesTerrain) {
                return usageError("--keys applies to the glider scene only");
            }
            if (!readKeys(text.second, pending)) {
                return exitUsage;
            }
        } else {
            if (status) {
                return usageError("--set applies to trace and metrics");
            }
            if (!readSetting(text.second, pending)) {
                return exitUsage;
            }
        }
    }
    for (const PendingInput& p : pending) {
        if (p.step > steps) {
            return usageError(std::string(p.key ? "--keys" : "--set") + " step " + std::to_string(p.step) +
                              " is beyond STEPS (" + std::to_string(steps) + ")");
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
    InputSchedule inputs;
    if (!resolveInputs(*program, *info, info->usesTerrain ? "glider" : "flag", pending, inputs)) {
        return exitUsage;
    }
    if (runFile) {
        // The page's own start of a recorded run: its settings in force,
        // then step 0's inputs; later inputs as scheduled ones.
        Run run(*program, 3);
        if (!run.start(record.settings, record.inputs, record.end)) {
            std::fprintf(stderr, "simbench: %s: the program refuses the run's settings\n", runFile);
            return exitFailure;
        }
        for (const RunInput& r : record.inputs) {
            if (r.step > 0 && r.step <= steps) {
                inputs.push_back(ScheduledInput{r.step, r.input});
            }
        }
    }
    if (hash) {
        runClockSteps(*program, info->part, steps, inputs);
        std::printf("%016llx\n",
                    static_cast<unsigned long long>(traceStepHash(program->tracedSystems(info->part), steps)));
        return finishOutput();
    }
    if (status) {
        runClockSteps(*program, Program::allParts, steps, inputs);
        char line[statusLineSize];
        program->statusLine(line, sizeof line);
        std::puts(line);
        return finishOutput();
    }
    // A large buffer: the trace is millions of short lines.
    static char buffer[1 << 16];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    const bool written = metrics ? writeMetrics(*program, info->part, steps, every, from, stdout, inputs)
                                 : writeTrace(*program, info->part, steps, every, stdout, inputs);
    if (!written) {
        std::fprintf(stderr, "simbench: writing the trace failed: %s\n", std::strerror(errno));
        return exitFailure;
    }
    return 0;
}
