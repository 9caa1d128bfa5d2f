#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "Program.h"

// A run of a program that can be rewound: the settings in force at step 0,
// every input with the step it applies before, and checkpoints of the
// program's saved state. Seeking to a step restores the nearest checkpoint
// at or before it and replays the logged inputs from there, so the state
// after a seek has the bits of a straight run to that step with the same
// inputs. GL-free: the pages use it, simbench reads what they save.

// The longest setting text kept: a control's text ("0.05", "1500").
constexpr std::size_t runTextSize = 32;

// A setting's value as text, as the control gave it (parsed once, by the
// program's parseSetting).
struct RunSetting {
    int id;
    char text[runTextSize];
};

// An input applied before clock step `step` is taken (once `step` steps
// are taken). Plain data: the log grows without constructing anything.
struct RunInput {
    long long step;
    ProgramInput input;
    char text[runTextSize];  // a setting's text as given; empty for a key
};

// Whether an input is a setting that shapes the scene: applied, it
// rebuilds the program at step 0. A recorded run takes one at step 0 only,
// where it is read as a starting setting; a front end that applies one
// later starts a new run that carries it among its settings.
bool inputShapesScene(const Program& program, const ProgramInput& input);
// Why such an input at a later step is refused (the run file reader's and
// simbench --set's words): "cells shapes the scene and can only be set
// before step 0, got step 150".
std::string lateShapingInput(const char* settingName, long long step);

class Run {
public:
    // A checkpoint is taken every this many clock steps at the run's front
    // (the pages' runs; a test or the fuzz target may take them closer).
    static constexpr long long defaultCheckpointInterval = 100;
    // Ten minutes of the flag (120,000 steps) leave no gap between
    // checkpoints wider than 1600 steps, the last 1000 steps none wider
    // than the interval (docs/lab.md has the figures).
    static constexpr int defaultCheckpointSlots = 256;
    // The checkpoints' memory at most: a program whose state is large
    // gets fewer slots (at least 3), so that no setting takes a page's
    // heap with its checkpoints.
    static constexpr std::size_t checkpointMemory = std::size_t(64) << 20;
    // Inputs held before the log allocates again.
    static constexpr std::size_t logReserve = 4096;

    // At least 3 slots: step 0 and the newest are always kept.
    explicit Run(Program& program, int checkpointSlots = defaultCheckpointSlots,
                 long long checkpointInterval = defaultCheckpointInterval);

    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    // Called after every clock step the run takes (its inputs applied) and
    // after a checkpoint is restored: what a front end records per step.
    using StepObserver = void (*)(void* context);
    void observe(StepObserver observer, void* context);

    // A new run from the program as it is, at step 0: its settings in
    // force recorded, the log empty, a checkpoint of step 0. Allocates the
    // checkpoints when the program's state size changed.
    void start();
    // A recorded run: the program rebuilt with `settings` in force together,
    // then step 0's inputs applied in their order (one that shapes the
    // scene rebuilds it there, before the checkpoints are sized), then the
    // log to replay up to `end` (at least its last input's step). The
    // program is left at step 0: seek() or step() replays. False, with a
    // new plain run started, if the program refuses a setting or a step 0
    // input, an input is out of order, or one after step 0 shapes the
    // scene.
    bool start(const std::vector<RunSetting>& settings, const std::vector<RunInput>& log, long long end);

    // Applies an input at the current step and logs it. Behind the run's
    // end, the log and checkpoints after this step go first: the run now
    // ends here. A setting that shapes the scene rebuilds the program and
    // starts a new run with it in force. False, and nothing changed, if the
    // program refuses the input. `text` is the setting's text (null for a
    // key, or for the program's own text of the value); one longer than
    // runTextSize - 1 is refused.
    bool input(const ProgramInput& input, const char* text = nullptr);

    // One clock step of the program (of the part stepOnly names), then the
    // logged inputs of the new step (replayed behind the run's end), then a
    // checkpoint when due.
    void step();
    // The part each clock step takes from now on: Program::allParts (the
    // default, as the pages run) or one part alone (simbench's scenes).
    void stepOnly(int part) { steppedPart = part; }

    // The state of step n (clamped at 0): backwards or forwards through
    // the run, or stepping on beyond its end.
    void seek(long long n);
    void stepBack();

    long long currentStep() const { return program.stepCount(); }
    // The furthest step of the run: reached, or the last a recorded run
    // was opened to.
    long long end() const { return frontier > recordedEnd ? frontier : recordedEnd; }

    const std::vector<RunSetting>& settings() const { return startSettings; }
    const std::vector<RunInput>& inputs() const { return log; }

    int checkpointCount() const { return static_cast<int>(order.size()); }
    long long checkpointStep(int k) const { return slotStep[static_cast<std::size_t>(order[static_cast<std::size_t>(k)])]; }
    // The checkpoints' memory, allocated at start, and their slots.
    std::size_t checkpointBytes() const { return storage.size(); }
    int checkpointSlots() const { return usable; }

private:
    unsigned char* slot(int s) { return storage.data() + static_cast<std::size_t>(s) * stateBytes; }
    void prepareCheckpoints();
    void recordStartSettings();
    void takeCheckpoint();
    void thinOut();
    void dropCheckpointsAfter(long long s);
    void applyLoggedInputs();
    void stepped();

    Program& program;
    int steppedPart = Program::allParts;
    long long interval;
    int slots;       // asked for
    int usable = 0;  // what the memory bound leaves of them for this state
    StepObserver observer = nullptr;
    void* observerContext = nullptr;

    std::vector<RunSetting> defaults;  // the program's settings as constructed
    std::vector<RunSetting> startSettings;
    std::vector<RunInput> log;
    std::size_t nextInput = 0;  // the first logged input after the current step
    long long frontier = 0;     // the furthest step taken in this run
    long long recordedEnd = 0;  // a recorded run's end, not yet reached

    std::size_t stateBytes = 0;
    std::vector<unsigned char> storage;  // slots * stateBytes
    std::vector<long long> slotStep;
    std::vector<int> order;      // used slots by step, ascending
    std::vector<int> freeSlots;
};
