#pragma once

// What every front end needs of a program, free of GL and of any window
// system: the desktop main, the web page, simbench and render-frame all step,
// steer and read a program through this interface, so the step sequence of
// each program is written once, in the program, and the same bits everywhere
// hold by construction.

#include <cstddef>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "OrbitCamera.h"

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
    const char* name;  // a CSV column: lower case, words joined by '_'
    const char* unit;  // "m", "J", "m/s", "" for a ratio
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

    // One tick of the step clock (0.01 s of simulated time) of one part or of
    // all of them, then what follows a step (the camera target) and the step
    // count.
    virtual void clockStep(int part = allParts) = 0;
    long long stepCount() const { return steps; }

    // Where the camera looks after the steps taken: the view's start target
    // until a program moves it.
    const float* cameraTarget() const { return target; }

    // Names of keys and settings, as the pages' controls and simbench's
    // options give them; null past the last.
    virtual const char* keyName(int key) const;
    virtual const char* settingName(int setting) const;
    int findKey(const char* name) const;
    int findSetting(const char* name) const;
    // How many settings there are (at most maxSettings).
    int settingCount() const;
    // A setting's value from its text, checked against the setting's range
    // alone (not against the settings in force); false, with input
    // untouched, for an unknown name or a refused value.
    bool parseSetting(const char* name, const char* text, ProgramInput& input) const;
    // The current value of a setting (what parseSetting would give for it).
    virtual double settingValue(int setting) const;
    // Its value in a program as constructed, which a run that leaves the
    // setting out has.
    virtual double settingDefault(int setting) const;
    // Whether the program can run with these settings in force together
    // (settingCount() values, by setting): a program bounds here what the
    // settings' product asks of one clock step. When not, and why is given,
    // *why says so, naming the settings and the bound. By default any
    // combination fits.
    virtual bool settingsFit(const double* values, std::string* why = nullptr) const;
    // Whether the settings in force, with this input applied, would fit.
    bool inputFits(const ProgramInput& input, std::string* why = nullptr) const;
    // A value of a setting as text that parseSetting reads back to the same
    // double (a saved run carries it): by default the shortest decimal
    // text that does. Cut to size, which must be at least 32.
    virtual void settingText(int setting, double value, char* text, std::size_t size) const;
    // A setting that shapes the scene (what it builds, not how it steps)
    // takes effect through a rebuild: applied, it starts again at step 0.
    virtual bool settingShapesScene(int setting) const;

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
    // A setting's value from its text: by default plain decimal text only.
    virtual bool parseValue(int setting, const char* text, double& value) const;
    // The setting's range check and its effect on the running scene.
    virtual bool acceptsSetting(int setting, double value) const;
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
    // Base part of the saved state: the step count and the camera target.
    static constexpr std::size_t baseStateSize = sizeof(long long) + 3 * sizeof(float);
    unsigned char* saveBase(unsigned char* storage) const;
    const unsigned char* restoreBase(const unsigned char* storage);

private:
    long long steps = 0;
    float target[3] = {0.0f, 0.0f, 0.0f};
};

// Plain values into and out of saved state, byte for byte.
namespace programstate {

template <typename T>
unsigned char* put(unsigned char* to, const T& value)
{
    static_assert(std::is_trivially_copyable<T>::value, "saved state is copied byte for byte");
    std::memcpy(to, &value, sizeof value);
    return to + sizeof value;
}

template <typename T>
const unsigned char* get(const unsigned char* from, T& value)
{
    static_assert(std::is_trivially_copyable<T>::value, "saved state is copied byte for byte");
    std::memcpy(&value, from, sizeof value);
    return from + sizeof value;
}

}  // namespace programstate
