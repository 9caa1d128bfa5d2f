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

Run::Run(Program& p, int checkpointSlots) : program(p), slots(checkpointSlots < 3 ? 3 : checkpointSlots)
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
    const std::size_t bytes = program.stateSize();
    if (bytes != stateBytes || storage.empty()) {
        stateBytes = bytes;
        storage.assign(stateBytes * static_cast<std::size_t>(slots), 0);
    }
    order.clear();
    freeSlots.clear();
    for (int s = slots - 1; s >= 0; --s) {
        freeSlots.push_back(s);
    }
    startSettings.clear();
    for (int k = 0; program.settingName(k); ++k) {
        RunSetting s{k, {}};
        program.settingText(k, program.settingValue(k), s.text, sizeof s.text);
        startSettings.push_back(s);
    }
    log.clear();
    log.reserve(logReserve);
    nextInput = 0;
    frontier = program.stepCount();
    recordedEnd = frontier;
    takeCheckpoint();
}

bool Run::start(const std::vector<RunSetting>& settings, const std::vector<RunInput>& recorded, long long end)
{
    program.rebuild();
    bool accepted = true;
    std::vector<RunSetting> all = defaults;
    all.insert(all.end(), settings.begin(), settings.end());
    for (const RunSetting& s : all) {
        ProgramInput in{};
        const char* name = program.settingName(s.id);
        if (s.id < 0 || !name || !program.parseSetting(name, s.text, in) || !program.apply(program.stepCount(), in)) {
            accepted = false;
        }
    }
    long long last = 0;
    for (const RunInput& r : recorded) {
        if (r.step < last) {
            accepted = false;
        }
        last = r.step;
    }
    if (last > end || end < 0) {
        accepted = false;
    }
    // Built anew with the settings in force, as a reset builds it.
    program.rebuild();
    start();
    if (!accepted) {
        return false;
    }
    // The settings' texts as recorded, which give the values in force.
    for (const RunSetting& given : settings) {
        for (RunSetting& s : startSettings) {
            if (s.id == given.id) {
                s = given;
            }
        }
    }
    log = recorded;
    log.reserve(std::max(logReserve, log.size()));
    recordedEnd = end;
    applyLoggedInputs();
    // Step 0's checkpoint holds step 0's inputs, as every checkpoint does.
    program.saveState(slot(order.front()));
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
    program.clockStep();
    applyLoggedInputs();
    const long long s = program.stepCount();
    if (s > frontier) {
        frontier = s;
    }
    if (s % checkpointInterval == 0 && s > slotStep[static_cast<std::size_t>(order.back())]) {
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
