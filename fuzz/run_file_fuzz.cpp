// Fuzz target for runs as text, what a link or a file hands a page: the
// reader; for a run it takes, a write-and-read round trip that gives the
// same text, a start that takes it too, and a short replay whose seeks give
// the bits of a straight replay of the same run. Any broken promise aborts.
//
// As a plain program it checks each file named on the command line (the
// regression test feeds it the corpus and the faults' reproducers); built
// with afl-clang-fast++ it reads AFL++'s inputs in a persistent loop
// (scripts/fuzz-runs.sh). The replay's work is bounded (replayWork), so
// that an input takes well under a second on the slowest target.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "FlagProgram.h"
#include "GliderProgram.h"
#include "ParticleSystem.h"
#include "Run.h"
#include "RunFile.h"
#include "Terrain.h"
#include "TraceRows.h"

namespace {

// What one input may cost, so that it takes well under a second on the
// slowest target (the Arm64 build under qemu, 30 times slower than a
// native build): a replay of at most replaySteps clock steps and
// replayWork of the flag's solves, with a checkpoint every
// replayInterval steps into 3 slots (so that seeks cross thinned gaps);
// no replay of a run whose cloth has more than replayEdges edges at its
// start, whose building alone would take seconds there.
constexpr long long replayWork = 400000;
constexpr long long replaySteps = 40;
constexpr long long replayInterval = 8;
constexpr long long replayEdges = 5000;

// The file being checked, for the message.
const char* inputName = "the input";

[[noreturn]] void broken(const char* what, const std::string& detail = "")
{
    std::fprintf(stderr, "run_file_fuzz: %s: %s%s%s\n", inputName, what, detail.empty() ? "" : ": ", detail.c_str());
    std::abort();
}

// The state between two steps, as the program saves it, and the rows a
// trace would print of it.
struct Snapshot {
    std::vector<unsigned char> state;
    std::uint64_t hash;
    bool operator==(const Snapshot& other) const { return state == other.state && hash == other.hash; }
};

Snapshot snapshot(const Program& program)
{
    Snapshot s{std::vector<unsigned char>(program.stateSize()), 0};
    program.saveState(s.state.data());
    std::vector<const ParticleSystem*> systems;
    s.hash = runHash(program, Program::allParts, systems);
    return s;
}

const Terrain& ground()
{
    static const std::unique_ptr<Terrain> terrain(makeProgramFallbackTerrain());
    return *terrain;
}

std::unique_ptr<Program> makeProgram(const std::string& name)
{
    if (name == "glider") {
        return std::make_unique<GliderProgram>(&ground());
    }
    return std::make_unique<FlagProgram>();
}

// How far the replay goes: the run's end, at most the steps and the work
// bound allow at the work its start asks for.
long long replayEnd(const Program& program, long long end)
{
    long long steps = replaySteps;
    if (const auto* flag = dynamic_cast<const FlagProgram*>(&program)) {
        const long long work = flag->clockStepWork();
        steps = work > 0 ? replayWork / work : steps;
        steps = steps < 1 ? 1 : steps > replaySteps ? replaySteps : steps;
    }
    return end < steps ? end : steps;
}

// Whether the cloth a flag run starts with (its settings, then step 0's)
// is small enough to build and replay here.
bool smallEnoughToReplay(const Program& program, const RunRecord& record)
{
    const auto* flag = dynamic_cast<const FlagProgram*>(&program);
    if (!flag) {
        return true;
    }
    double values[Program::maxSettings];
    for (int k = 0; k < program.settingCount(); ++k) {
        values[k] = flag->settingDefault(k);
    }
    for (const RunSetting& s : record.settings) {
        ProgramInput in{};
        if (flag->parseSetting(flag->settingName(s.id), s.text, in)) {
            values[s.id] = in.value;
        }
    }
    for (const RunInput& r : record.inputs) {
        if (r.step == 0 && r.input.kind == ProgramInput::Kind::Setting) {
            values[r.input.id] = r.input.value;
        }
    }
    const long long cells = static_cast<long long>(values[flag->findSetting("cells")]);
    const long long c = cells / 1000;
    const long long r = cells % 1000;
    return 4 * c * r + c + r <= replayEdges;
}

void check(const std::string& text)
{
    const std::string name = runProgramName(text) == "glider" ? "glider" : "flag";
    std::unique_ptr<Program> program = makeProgram(name);
    RunRecord record;
    std::string error;
    if (!readRun(text, *program, name.c_str(), record, error)) {
        // Every refusal says why; past the size check, on which line.
        if (error.empty() || (text.size() <= maxRunTextBytes && error.compare(0, 5, "line ") != 0)) {
            broken("a refusal without its line", error);
        }
        return;
    }
    const std::string written = writeRun(*program, record);
    RunRecord again;
    if (!readRun(written, *program, name.c_str(), again, error)) {
        broken("the written run is refused", error + "\n" + written);
    }
    if (writeRun(*program, again) != written) {
        broken("the run does not read back to its text", written);
    }

    if (!smallEnoughToReplay(*program, record)) {
        return;
    }

    // The straight replay: the run started, then stepped to its end.
    ::Run straight(*program, 3, replayInterval);
    if (!straight.start(record.settings, record.inputs, record.end)) {
        broken("a run the reader takes is refused at its start", written);
    }
    // Only step 0 may rebuild the scene: later, a rebuild would pull the
    // state from under the checkpoints, a trace and the page's drawing,
    // however far the replay below goes.
    for (const RunInput& r : straight.inputs()) {
        if (r.step > 0 && inputShapesScene(*program, r.input)) {
            broken("a run takes an input that rebuilds the scene after step 0", "step " + std::to_string(r.step) + "\n" + written);
        }
    }
    const int parts = program->partCount();
    const long long end = replayEnd(*program, record.end);
    std::vector<Snapshot> steps;
    steps.push_back(snapshot(*program));
    while (straight.currentStep() < end) {
        straight.step();
        if (program->partCount() != parts) {
            broken("the scene was rebuilt under the run", written);
        }
        steps.push_back(snapshot(*program));
    }

    // Another program, its run started as the page starts it, sought back
    // and forth: every seek gives the straight replay's bits.
    std::unique_ptr<Program> other = makeProgram(name);
    ::Run run(*other, 3, replayInterval);
    if (!run.start(record.settings, record.inputs, record.end)) {
        broken("a run started once is refused the second time", written);
    }
    // Where to seek: the end, back over thinned checkpoints, the start,
    // and steps the text's own bytes pick.
    std::vector<long long> targets = {end, end / 2, 0, end > 0 ? end - 1 : 0, end};
    for (std::size_t k = 0; k < text.size() && targets.size() < 8; k += 1 + text.size() / 4) {
        targets.push_back(static_cast<unsigned char>(text[k]) * (end + 1) / 256);
    }
    for (const long long t : targets) {
        run.seek(t);
        if (run.currentStep() != t || !(snapshot(*other) == steps[static_cast<std::size_t>(t)])) {
            broken("a seek does not give the straight replay's bits", "step " + std::to_string(t) + "\n" + written);
        }
    }
    if (end > 0) {
        run.seek(end);
        run.stepBack();
        if (!(snapshot(*other) == steps[static_cast<std::size_t>(end - 1)])) {
            broken("a step back does not give the straight replay's bits", written);
        }
    }

    // What the page saves of the run reads back as the run it was.
    const std::string saved = writeRun(*other, name.c_str(), record.terrain, run, run.currentStep());
    RunRecord back;
    if (!readRun(saved, *other, name.c_str(), back, error) || back.end != record.end ||
        back.inputs.size() != record.inputs.size()) {
        broken("the page's saved run does not read back", error + "\n" + saved);
    }

    // An input behind the run's end, as a page's control gives it, cuts
    // the run there: the run's last input again, halfway.
    if (!record.inputs.empty() && end > 1) {
        const RunInput& last = record.inputs.back();
        run.seek(end / 2);
        if (run.input(last.input, last.input.kind == ProgramInput::Kind::Setting ? last.text : nullptr) &&
            !inputShapesScene(*other, last.input) && (run.end() != end / 2 || run.inputs().back().step != end / 2)) {
            broken("an input behind the run's end does not cut it there", written);
        }
    }
}

}  // namespace

#ifdef __AFL_FUZZ_TESTCASE_LEN
#include <unistd.h>  // AFL++'s macros read standard input without a shared-memory input
__AFL_FUZZ_INIT();
// Its persistent loop is a GNU statement expression.
#pragma clang diagnostic ignored "-Wgnu-statement-expression"
#endif

int main(int argc, char** argv)
{
#ifdef __AFL_FUZZ_TESTCASE_LEN
    (void)argc;
    (void)argv;
    const unsigned char* buffer = __AFL_FUZZ_TESTCASE_BUF;
    while (__AFL_LOOP(10000)) {
        check(std::string(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(__AFL_FUZZ_TESTCASE_LEN)));
    }
    return 0;
#else
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE...\n", argv[0]);
        return 2;
    }
    for (int k = 1; k < argc; ++k) {
        std::string text;
        inputName = argv[k];
        if (readRunFile(argv[k], text) != 0) {
            std::fprintf(stderr, "run_file_fuzz: cannot read '%s'\n", argv[k]);
            return 2;
        }
        check(text);
    }
    return 0;
#endif
}
