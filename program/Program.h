#pragma once

// What every front end needs of a program, free of GL and of any window
// system: the desktop main, the web page, simbench and render-frame all step,
// steer and read a program through this interface, so the step sequence of
// each program is written once, in the program, and the same bits everywhere
// hold by construction.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ProgramView.h"
#include "SavedState.h"

class ParticleSystem;

// The program's step clock: due steps per real second, the most handed out
// per query, and simulated over real time.
struct ClockSettings {
    int stepsPerSecond;
    int maxStepsPerCall;
    double timeScale;
    double stepSeconds;  // simulated time of one clock step
};

// A quantity measured from a program's state after a clock step.
struct MetricInfo {
    const char* name;     // a CSV column: lower case, words joined by '_'
    const char* unit;     // "m", "J", "m/s", "" for a ratio
    const char* label;    // what a plot calls it
    const char* meaning;  // one line: what it measures and what to expect
};

// One setting of a program, described once: parsing and range checks, the
// pages' controls, simbench's usage text and the docs' tables all read it.
struct SettingInfo {
    enum class Kind : unsigned char {
        Number,  // decimal text
        Switch,  // 0 (off) or 1 (on)
        Cells,   // "CxR": two whole counts, each within the range; the value is C * 1000 + R
        Choice,  // one of the named values in stops; the value is its place there, from 0
    };
    const char* name;   // the page control's element id, simbench's --set name, a run's setting name
    const char* label;  // the control's label
    const char* unit;   // "N/m", "m/N", "" for none
    Kind kind;
    double minimum;  // the range: a value outside it is refused everywhere
    double maximum;
    // Values are whole multiples of this (1: whole numbers; 0: any value).
    double multipleOf;
    // A logarithmic slider's literal values as decimal text, ascending: its
    // stops only, sent as they are written. Any value in range is taken; the
    // slider shows the nearest stop. Empty: a linear slider over the range,
    // in steps of sliderStep. A Choice's names, for the values 0, 1, ...
    // (its range is 0 to the last).
    std::vector<const char*> stops;
    double sliderStep;
    double defaultValue;
    bool shapesScene;  // applied, it rebuilds the scene: a new run at step 0
    bool control;      // the pages show a control for it
    // The part whose settings these are (its name), or "" for the whole
    // program; an optional part's settings are live only while it is there.
    const char* part;
    const char* help;  // one line
    // What a run of format version 1 means by this setting when it does not
    // name it: a setting added later, whose default differs from what such
    // a run had. Null: the default.
    const char* versionOneText = nullptr;
};

// Something that changes a running program before a clock step: a key press
// or a setting moved to a new value. Plain data, so that a log of inputs can
// be kept and replayed without allocating.
struct ProgramInput {
    enum class Kind : unsigned char { Key, Setting };
    Kind kind;
    int id;        // index into the program's key or setting names
    double value;  // a setting's value, parsed once from its text
};

class Program {
public:
    // Stepping every traced part, as the program's idle callback does.
    static constexpr int allParts = -1;
    static constexpr int maxMetrics = 16;
    static constexpr int maxSettings = 32;

    virtual ~Program() = default;

    // The solvers a trace prints, in this order, their particles numbered on
    // across them. Each part can be stepped alone: the parts share nothing.
    virtual int partCount() const = 0;
    virtual const char* partName(int part) const = 0;
    virtual const ParticleSystem& partSystem(int part) const = 0;
    std::vector<const ParticleSystem*> tracedSystems(int part = allParts) const;
    // The same into `systems`, which allocates nothing once it has room.
    void tracedSystems(int part, std::vector<const ParticleSystem*>& systems) const;

    // The clock step in which a part flew apart (and has stood still since,
    // at its last bounded state), or -1 while it holds.
    virtual long long partDivergedAt(int part) const;

    // One tick of the step clock (0.01 s of simulated time) of one part or of
    // all of them, then what follows a step (the camera target) and the step
    // count.
    virtual void clockStep(int part = allParts) = 0;
    long long stepCount() const { return steps; }

    // Where the camera looks after the steps taken: the view's start target
    // until a program moves it.
    const float* cameraTarget() const { return target; }

    // The program's parts as a page shows them: a label and a colour
    // ("#rrggbb") for plots and views.
    virtual const char* partLabel(int part) const;
    virtual const char* partColour(int part) const;
    // One line for people: what to look for in the part's plots and
    // picture ("" for nothing to add).
    virtual const char* partLookFor(int part) const;

    // Names of keys, as the pages' controls and simbench's options give
    // them; null past the last.
    virtual const char* keyName(int key) const;
    int findKey(const char* name) const;

    // The program's settings (SettingInfo), in a fixed order: a setting's id
    // is its place in the table.
    const std::vector<SettingInfo>& settingTable() const { return table; }
    int settingCount() const { return static_cast<int>(table.size()); }
    // The setting's name; null past the last.
    const char* settingName(int setting) const;
    int findSetting(const char* name) const;
    // A setting's value from its text, checked against the setting's range
    // alone (not against the settings in force); false, with input
    // untouched, for an unknown name or a refused value.
    bool parseSetting(const char* name, const char* text, ProgramInput& input) const;
    // The value of a setting in force: its default until an input changes it.
    double settingValue(int setting) const;
    // Its value in a program as constructed (the table's default), which a
    // run that leaves the setting out has.
    double settingDefault(int setting) const;
    // Whether the program can run with these settings in force together
    // (settingCount() values, by setting): a program bounds here what the
    // settings' product asks of one clock step. When not, and why is given,
    // *why says so, naming the settings and the bound. By default any
    // combination fits.
    virtual bool settingsFit(const double* values, std::string* why = nullptr) const;
    // Whether the settings in force, with this input applied, would fit.
    bool inputFits(const ProgramInput& input, std::string* why = nullptr) const;
    // A value of a setting as text that parseSetting reads back to the same
    // double (a saved run carries it): "CxR" for cells, a Choice's name,
    // otherwise the shortest decimal text that does. Cut to size, which
    // must be at least 32.
    void settingText(int setting, double value, char* text, std::size_t size) const;
    // A setting that shapes the scene (what it builds, not how it steps)
    // takes effect through a rebuild: applied, it starts again at step 0.
    bool settingShapesScene(int setting) const;
    // Whether moving the setting now changes what the program shows: not
    // for the settings of an optional part that is off, its switch aside
    // (they are in force when it comes). By default every setting is live.
    virtual bool settingLive(int setting) const;
    // Whether the value is in the setting's range (the table's).
    bool acceptsSetting(int setting, double value) const;
    // Why the value would be refused now, for a person: out of its range, or
    // with the settings in force over what the program can run ("" when it
    // would be taken).
    std::string settingRefusal(int setting, double value) const;

    // Applies an input before clock step `step`, which must be the step
    // count: false, and nothing changed, otherwise, for an unknown id, or
    // for a setting out of its range or one whose combination with the
    // settings in force does not fit. A setting stays in force for every
    // later rebuild.
    bool apply(long long step, const ProgramInput& input);
    // Puts settings in force together, as a recorded run's start does:
    // each must be in its range and the combination, with the settings in
    // force that they leave alone, must fit (settingsFit); then they are
    // applied in their order, a setting that shapes the scene rebuilding
    // it. False, and nothing changed, otherwise.
    bool applySettings(const std::vector<ProgramInput>& settings, std::string* why = nullptr);

    // What a part's measurement gives, and the values after the steps taken
    // (metricCount(part) of them, at most maxMetrics; NaN where a quantity has no value, as a
    // glide ratio while climbing). Computed from the state alone.
    virtual int metricCount(int part) const;
    virtual MetricInfo metricInfo(int part, int metric) const;
    virtual void measure(int part, double* values) const;

    // The status line after the steps taken, into buffer; its length, or 0
    // for a program that shows none.
    virtual std::size_t statusLine(char* buffer, std::size_t size) const;

    // Whether the program flies over a terrain (which a run names).
    virtual bool hasTerrain() const;

    virtual const ProgramView& view() const = 0;
    virtual ClockSettings clockSettings() const = 0;

    // Builds the scene again as at start-up, with the settings in force:
    // step 0, the camera target at the view's start.
    virtual void rebuild() = 0;

    // The whole state between two clock steps, into storage the caller
    // provides (stateSize() bytes, any alignment); restoring it gives the
    // same bits from there on as the run it was saved from. Only valid on a
    // program built with the same settings that shape the scene.
    virtual std::size_t stateSize() const = 0;
    virtual void saveState(unsigned char* storage) const = 0;
    virtual void restoreState(const unsigned char* storage) = 0;

protected:
    // The program's table, its values set to the defaults: once, from the
    // program's constructor.
    void useSettings(std::vector<SettingInfo> settings);
    // A setting's effect on the running scene, its value already in force.
    virtual void applySetting(int setting, double value);
    virtual void applyKey(int key);

    void resetSteps(const ProgramView& v)
    {
        steps = 0;
        target[0] = v.targetX;
        target[1] = v.targetY;
        target[2] = v.targetZ;
    }
    void countStep() { steps += 1; }
    void setTarget(float x, float y, float z)
    {
        target[0] = x;
        target[1] = y;
        target[2] = z;
    }
    // Base part of the saved state: the step count, the camera target and
    // every setting's value in force.
    std::size_t baseStateSize() const { return sizeof(long long) + 3 * sizeof(float) + values.size() * sizeof(double); }
    unsigned char* saveBase(unsigned char* storage) const;
    const unsigned char* restoreBase(const unsigned char* storage);

private:
    long long steps = 0;
    float target[3] = {0.0f, 0.0f, 0.0f};
    std::vector<SettingInfo> table;
    std::vector<double> values;
};

// The run hash of the program's current step, as `simbench hash` prints it
// and the pages show it: FNV-1a 64 of the trace rows of that step of every
// traced part (or of one). `systems` is the caller's scratch, kept between
// calls so that asking again allocates nothing.
std::uint64_t runHash(const Program& program, int part, std::vector<const ParticleSystem*>& systems);

// A number as a person reads it in messages and tables: a whole number in
// full ("200", not "2e+02"), another in the fewest digits that read back to
// the same double.
std::string numberText(double value);
