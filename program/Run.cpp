#include "Run.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool copyText(const char* from, char* to)
{
    const std::size_t length = std::strlen(from);
    if (length >= runTextSize) {
        return false;
    }
    std::memcpy(to, from, length + 1);
    return true;
}

}  // namespace

Run::Run(Program& p, int checkpointSlots, long long checkpointInterval)
    : program(p), interval(checkpointInterval < 1 ? 1 : checkpointInterval),
      slots(checkpointSlots < 3 ? 3 : checkpointSlots)
{
    slotStep.assign(static_cast<std::size_t>(slots), 0);
    order.reserve(static_cast<std::size_t>(slots));
    freeSlots.reserve(static_cast<std::size_t>(slots));
    // What a program starts with: a recorded run begins from these, then
    // its own settings, so that a setting it does not name has the value
    // a fresh program (and simbench) gives it.
    for (int k = 0; program.settingName(k); ++k) {
        RunSetting s{k, {}};
        program.settingText(k, program.settingValue(k), s.text, sizeof s.text);
        defaults.push_back(s);
    }
    start();
}

void Run::observe(StepObserver o, void* context)
{
    observer = o;
    observerContext = context;
}

void Run::start()
{
    prepareCheckpoints();
    recordStartSettings();
    log.clear();
    log.reserve(logReserve);
    nextInput = 0;
    frontier = program.stepCount();
    recordedEnd = frontier;
    takeCheckpoint();
}

bool inputShapesScene(const Program& program, const ProgramInput& input)
{
    return input.kind == ProgramInput::Kind::Setting && program.settingShapesScene(input.id);
}

std::string lateShapingInput(const char* settingName, long long step)
{
    return std::string(settingName) + " shapes the scene and can only be set before step 0, got step " +
           std::to_string(step);
}

bool Run::start(const std::vector<RunSetting>& settings, const std::vector<RunInput>& recorded, long long end)
{
    program.rebuild();
    // The settings in force at step 0, the program's own and then the
    // run's, put in force together: their combination must fit, whatever
    // the settings in force before.
    bool accepted = true;
    std::vector<ProgramInput> wanted;
    std::vector<RunSetting> all = defaults;
    all.insert(all.end(), settings.begin(), settings.end());
    for (const RunSetting& s : all) {
        ProgramInput in{};
        const char* name = program.settingName(s.id);
        if (s.id < 0 || !name || !program.parseSetting(name, s.text, in)) {
            accepted = false;
        } else {
            wanted.push_back(in);
        }
    }
    if (accepted && !program.applySettings(wanted)) {
        accepted = false;
    }
    long long last = 0;
    for (const RunInput& r : recorded) {
        if (r.step < last || (r.step > 0 && inputShapesScene(program, r.input))) {
            accepted = false;
        }
        last = r.step;
    }
    if (last > end || end < 0) {
        accepted = false;
    }
    // Built anew with the settings in force, as a reset builds it.
    program.rebuild();
    if (!accepted) {
        start();
        return false;
    }
    recordStartSettings();
    // The settings' texts as recorded, which give the values in force.
    for (const RunSetting& given : settings) {
        for (RunSetting& s : startSettings) {
            if (s.id == given.id) {
                s = given;
            }
        }
    }
    // Step 0's inputs, in their order, before the checkpoints are sized:
    // one that shapes the scene has rebuilt it by then, as a starting
    // setting does.
    std::size_t first = 0;
    for (; first < recorded.size() && recorded[first].step == 0; ++first) {
        if (!program.apply(0, recorded[first].input)) {
            accepted = false;
        }
    }
    if (!accepted) {
        program.rebuild();
        start();
        return false;
    }
    prepareCheckpoints();
    log = recorded;
    log.reserve(std::max(logReserve, log.size()));
    nextInput = first;
    frontier = 0;
    recordedEnd = end;
    // Step 0's checkpoint holds step 0's inputs, as every checkpoint does.
    takeCheckpoint();
    return true;
}

bool Run::input(const ProgramInput& in, const char* text)
{
    RunInput entry{program.stepCount(), in, {}};
    if (in.kind == ProgramInput::Kind::Setting) {
        if (text) {
            if (!copyText(text, entry.text)) {
                return false;
            }
        } else {
            program.settingText(in.id, in.value, entry.text, sizeof entry.text);
        }
    }
    const long long s = entry.step;
    if (!program.apply(s, in)) {
        return false;
    }
    if (in.kind == ProgramInput::Kind::Setting && program.settingShapesScene(in.id)) {
        // The input rebuilt the scene: a new run from there.
        start();
        return true;
    }
    if (s < end()) {
        log.erase(std::upper_bound(log.begin(), log.end(), s,
                                   [](long long step, const RunInput& r) { return step < r.step; }),
                  log.end());
        dropCheckpointsAfter(s);
        frontier = s;
        recordedEnd = s;
    }
    log.push_back(entry);
    nextInput = log.size();
    // A checkpoint holds its step's inputs.
    if (!order.empty() && slotStep[static_cast<std::size_t>(order.back())] == s) {
        program.saveState(slot(order.back()));
    }
    return true;
}

void Run::step()
{
    program.clockStep(steppedPart);
    applyLoggedInputs();
    const long long s = program.stepCount();
    if (s > frontier) {
        frontier = s;
    }
    if (s % interval == 0 && s > slotStep[static_cast<std::size_t>(order.back())]) {
        takeCheckpoint();
    }
    stepped();
}

void Run::seek(long long n)
{
    if (n < 0) {
        n = 0;
    }
    const long long target = std::min(n, end());
    // The newest checkpoint at or before the target; step 0's is always
    // there.
    std::size_t c = order.size() - 1;
    while (c > 0 && slotStep[static_cast<std::size_t>(order[c])] > target) {
        --c;
    }
    const long long k = slotStep[static_cast<std::size_t>(order[c])];
    const long long current = program.stepCount();
    if (current > target || current < k) {
        program.restoreState(slot(order[c]));
        nextInput = static_cast<std::size_t>(
            std::upper_bound(log.begin(), log.end(), k, [](long long step, const RunInput& r) { return step < r.step; }) -
            log.begin());
        stepped();
    }
    while (program.stepCount() < n) {
        step();
    }
}

void Run::stepBack()
{
    seek(program.stepCount() - 1);
}

void Run::prepareCheckpoints()
{
    const std::size_t bytes = program.stateSize();
    if (bytes != stateBytes || storage.empty()) {
        stateBytes = bytes;
        // As many slots as the memory bound holds, at least 3; the old
        // storage goes before the new is allocated.
        const std::size_t fit = checkpointMemory / (stateBytes > 0 ? stateBytes : 1);
        usable = fit < 3 ? 3 : fit < static_cast<std::size_t>(slots) ? static_cast<int>(fit) : slots;
        std::vector<unsigned char>().swap(storage);
        storage.assign(stateBytes * static_cast<std::size_t>(usable), 0);
    }
    order.clear();
    freeSlots.clear();
    for (int s = usable - 1; s >= 0; --s) {
        freeSlots.push_back(s);
    }
}

void Run::recordStartSettings()
{
    startSettings.clear();
    for (int k = 0; program.settingName(k); ++k) {
        RunSetting s{k, {}};
        program.settingText(k, program.settingValue(k), s.text, sizeof s.text);
        startSettings.push_back(s);
    }
}

void Run::takeCheckpoint()
{
    if (freeSlots.empty()) {
        thinOut();
    }
    const int k = freeSlots.back();
    freeSlots.pop_back();
    program.saveState(slot(k));
    slotStep[static_cast<std::size_t>(k)] = program.stepCount();
    order.push_back(k);
}

// Drops the checkpoint whose removal leaves the smallest gap for its age
// (the gap it leaves over its distance from the newest step), so that gaps
// grow in proportion to age: recent steps stay close to a checkpoint, and
// every step stays reachable. Step 0 and the newest are never dropped.
void Run::thinOut()
{
    const long long now = program.stepCount();
    std::size_t best = 0;
    long long bestGap = 0;
    long long bestAge = 1;
    for (std::size_t i = 1; i + 1 < order.size(); ++i) {
        const long long gap = slotStep[static_cast<std::size_t>(order[i + 1])] - slotStep[static_cast<std::size_t>(order[i - 1])];
        long long age = now - slotStep[static_cast<std::size_t>(order[i])];
        if (age < 1) {
            age = 1;
        }
        // gap / age < bestGap / bestAge, in whole numbers.
        if (best == 0 || gap * bestAge < bestGap * age) {
            best = i;
            bestGap = gap;
            bestAge = age;
        }
    }
    freeSlots.push_back(order[best]);
    order.erase(order.begin() + static_cast<std::ptrdiff_t>(best));
}

void Run::dropCheckpointsAfter(long long s)
{
    while (order.size() > 1 && slotStep[static_cast<std::size_t>(order.back())] > s) {
        freeSlots.push_back(order.back());
        order.pop_back();
    }
}

void Run::applyLoggedInputs()
{
    const long long s = program.stepCount();
    while (nextInput < log.size() && log[nextInput].step <= s) {
        if (log[nextInput].step == s) {
            program.apply(s, log[nextInput].input);
        }
        ++nextInput;
    }
}

void Run::stepped()
{
    if (observer) {
        observer(observerContext);
    }
}
