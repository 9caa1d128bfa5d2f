#pragma once

#include <memory>
#include <string>

#include "FlagScene.h"
#include "Program.h"

// The flag program behind the front ends: its scene, its clock step (the
// Verlet steps, the spring steps, then the XPBD steps), the traced parts
// ("links", flag A on the Verlet solver; "springs", flag B on the spring
// solver; "xpbd", the optional flag C on the XPBD solver) and the settings
// the pages' controls and simbench's --set move:
//   wind         factor on the program's wind (9, 0.5, 0.2), 0 to 3
//   passes       the Verlet solver's relaxation passes, 1 to 200, whole
//   stiffness    the springs' base stiffness in N/m, 50 to 2000
//   xpbd         1 adds flag C at x = 4, 0 takes it away (off by default)
//   compliance   flag C's links' compliance in m/N, 0 (rigid) to 1
//   substeps     flag C's substeps per XPBD step, 1 to 100, whole
//   iterations   flag C's iterations per substep, 1 to 200, whole
//   verlet-rate, spring-rate, xpbd-rate
//                a solver's steps per simulated second, a whole number of
//                steps per 0.01 s clock step (100, 200, ...), at most 20000
//   cells        "CxR": every flag's cell columns and rows, 1 to 200 each,
//                the same size and total mass as the program's flag
// xpbd, the rates and cells shape the scene: applying one rebuilds it, so
// the program starts again at step 0. The settings in force together must
// stay within the work budget of one clock step (flagClockStepWork). It has
// no keys and no status line; the camera target never moves.
// The solver work of one clock step with these settings, counted in
// solves: one solve is one link relaxed once by the Verlet solver, and the
// rest of the work is weighed by what it costs beside that (measured:
// docs/performance.md). Per edge (a link or a spring: 4CR + C + R of them
// for C x R cells), each Verlet step counts its passes + 5, each spring step
// 6, and with the third flag each XPBD substep 5 x its iterations + 3.
long long flagClockStepWork(const FlagSettings& settings);
// The most one clock step may ask: about 50 ms on the 2-core machine of
// docs/performance.md. The program's defaults ask for 119,040.
constexpr long long flagClockStepWorkBudget = 14000000;
inline bool flagWorkFits(const FlagSettings& settings)
{
    return flagClockStepWork(settings) <= flagClockStepWorkBudget;
}

class FlagProgram final : public Program {
public:
    enum Part { Links = 0, Springs = 1, Xpbd = 2 };
    enum Setting {
        Wind = 0,
        Passes,
        Stiffness,
        ThirdFlag,
        Compliance,
        Substeps,
        Iterations,
        VerletRate,
        SpringRate,
        XpbdRate,
        Cells,
        settingCount
    };

    explicit FlagProgram(const FlagSettings& settings = flagProgramSettings);

    FlagScene& scene() { return *flagScene; }
    const FlagScene& scene() const { return *flagScene; }
    const FlagSettings& settings() const { return current; }

    int partCount() const override;
    const char* partName(int part) const override;
    const ParticleSystem& partSystem(int part) const override;
    void clockStep(int part = allParts) override;

    const char* settingName(int setting) const override;
    double settingValue(int setting) const override;
    double settingDefault(int setting) const override;
    // Within the work budget: refused otherwise, naming the settings that
    // make the work and the budget.
    bool settingsFit(const double* values, std::string* why = nullptr) const override;
    bool settingShapesScene(int setting) const override;
    void settingText(int setting, double value, char* text, std::size_t size) const override;
    // What a program with these values of its settings (settingCount of
    // them, each in its range) builds from.
    static FlagSettings settingsWith(const double* values);
    // cells' value: columns * 1000 + rows.
    static double cellsValue(int columns, int rows) { return columns * 1000.0 + rows; }

    // Per flag: stretch_max, stretch_mean, corner_z, kinetic, potential,
    // and for the spring and XPBD flags elastic (FlagMetrics.h).
    int metricCount(int part) const override;
    MetricInfo metricInfo(int part, int metric) const override;
    void measure(int part, double* values) const override;

    const ProgramView& view() const override;
    ClockSettings clockSettings() const override;

    void rebuild() override;

    std::size_t stateSize() const override;
    void saveState(unsigned char* storage) const override;
    void restoreState(const unsigned char* storage) override;

protected:
    bool parseValue(int setting, const char* text, double& value) const override;
    bool acceptsSetting(int setting, double value) const override;
    void applySetting(int setting, double value) override;

private:
    // The program's settings with the controls' changes: what a rebuild
    // builds from.
    FlagSettings current;
    double windFactor = 1.0;
    std::unique_ptr<FlagScene> flagScene;
};
