#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Commands.h"
#include "Files.h"
#include "GliderScene.h"
#include "Run.h"
#include "RunFile.h"
#include "Scenes.h"
#include "Sha256.h"
#include "StandardStreams.h"
#include "StatusLine.h"
#include "Terrain.h"
#include "Trace.h"

namespace {

const char* const shippedTerrainSha256 = SHIPPED_TERRAIN_SHA256;

// The command line's inputs for the built program, as a run's log sorted by
// step; false
// (with the reason printed) for a setting it does not have or a value it
// refuses.
bool resolveInputs(const Program& program, const SceneInfo& info, const std::string& programName,
                   std::vector<PendingInput> pending, std::vector<RunInput>& inputs)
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
        RunInput logged{p.step, input, {}};
        if (!p.key) {
            std::snprintf(logged.text, sizeof logged.text, "%s", p.value.c_str());
        }
        inputs.push_back(logged);
    }
    return true;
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

// A flag that flew apart stands still from then on: said on standard
// error, once the command's output is out, for each part shown.
void sayDiverged(const Program& program, int shownPart)
{
    for (int part = 0; part < program.partCount(); ++part) {
        const long long at = program.partDivergedAt(part);
        if (at >= 0 && (shownPart == Program::allParts || shownPart == part)) {
            std::fprintf(stderr, "simbench: the %s diverged at step %lld\n", program.partLabel(part), at);
        }
    }
}

}  // namespace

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

int sceneCommand(const Options& options)
{
    std::vector<std::string> positional = options.positional;
    const char* terrainFile = options.terrainFile;
    const char* runFile = options.runFile;
    const std::string& fromText = options.fromText;
    const std::vector<std::pair<bool, std::string>>& inputTexts = options.inputTexts;
    if (options.reduced || options.timing) {
        return usageError("--reduced and --timing apply to experiment only");
    }
    const bool statusCommand = positional[0] == "status";
    const bool metrics = positional[0] == "metrics";
    const bool hash = positional[0] == "hash";
    if (positional[0] != "trace" && !statusCommand && !metrics && !hash) {
        return usageError("unknown command '" + positional[0] + "'");
    }
    if (options.csv || !options.repeatsText.empty() || !options.stepsText.empty()) {
        return usageError("--csv, --repeats and --steps apply to the benchmark, not to " + positional[0]);
    }
    // A saved run names its program and the step it was at: the defaults of
    // SCENE and STEPS.
    std::string runText;
    std::string runProgram;
    if (runFile) {
        if (statusCommand) {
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
    if (statusCommand) {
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
    if (statusCommand && steps > INT_MAX) {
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
            if (statusCommand) {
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
    std::vector<RunInput> inputs;
    if (!resolveInputs(*program, *info, info->usesTerrain ? "glider" : "flag", pending, inputs)) {
        return exitUsage;
    }
    // One run, as a page runs a recorded one: the saved run's settings and
    // log, or the command line's inputs as the log; the scene's part alone.
    Run run(*program, 3);
    run.stepOnly(info->part);
    const bool started = runFile ? run.start(record.settings, record.inputs, record.end)
                                 : run.start(std::vector<RunSetting>(), inputs, steps);
    if (!started) {
        std::fprintf(stderr, "simbench: %s: the program refuses the run's settings\n", runFile ? runFile : "--set");
        return exitFailure;
    }
    int exitStatus = 0;
    if (hash) {
        runClockSteps(run, steps);
        std::vector<const ParticleSystem*> systems;
        std::printf("%016llx\n", static_cast<unsigned long long>(runHash(*program, info->part, systems)));
        exitStatus = finishOutput();
    } else if (statusCommand) {
        runClockSteps(run, steps);
        char line[statusLineSize];
        program->statusLine(line, sizeof line);
        std::puts(line);
        exitStatus = finishOutput();
    } else {
        // A large buffer: the trace is millions of short lines.
        static char buffer[1 << 16];
        std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
        const bool written = metrics ? writeMetrics(run, *program, info->part, steps, every, from, stdout)
                                     : writeTrace(run, *program, info->part, steps, every, stdout);
        if (!written) {
            std::fprintf(stderr, "simbench: writing the trace failed: %s\n", std::strerror(errno));
            return exitFailure;
        }
    }
    sayDiverged(*program, info->part);
    return exitStatus;
}
