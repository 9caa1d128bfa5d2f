#pragma once

#include <memory>
#include <string>
#include <vector>

#include "FlagScene.h"
#include "Program.h"

// The flag program behind the front ends: its scene of cloths (a list of
// methods, ClothMethod.h), its clock step (each cloth's steps in list
// order), the traced parts (one per cloth in the scene, named after its
// method: "links", "springs", and "xpbd" while the third flag is on) and
// its settings: "wind" for every cloth; each method's rows (ClothMethod.h)
// but its rate, in list order; every method's rate; "cells" for every cloth. A setting that shapes the scene (a
// switch, a rate, cells) rebuilds it, so the program starts again at step 0.
// The settings in force together must stay within the work budget of one
// clock step (clockStepWork). It has no keys and no status line; the camera
// target never moves.
class FlagProgram final : public Program {
public:
    // The most solver work one clock step may ask, in solves
    // (ClothMethod::workPerEdge): about 50 ms on the 2-core machine of
    // docs/performance.md. The program's defaults ask for 119,040.
    static constexpr long long workBudget = 14000000;

    explicit FlagProgram(const std::vector<ClothMethod>& methods = flagClothMethods());

    FlagScene& scene() { return *flagScene; }
    const FlagScene& scene() const { return *flagScene; }
    // What every cloth shares, with the settings in force (cells, wind).
    const FlagSettings& settings() const { return current; }
    const std::vector<ClothMethod>& methods() const { return methodList; }
    // The cloths the settings in force build: every method that is not
    // optional or is switched on, with its setting values.
    std::vector<ClothSetup> clothSetups() const;
    // The solver work of one clock step with these setting values (by id):
    // every cloth they switch on, over the cells they give.
    long long clockStepWork(const double* values) const;
    // ... with the settings in force.
    long long clockStepWork() const;
    // Within the work budget: refused otherwise, naming the settings that
    // make the work and the budget.
    bool settingsFit(const double* values, std::string* why = nullptr) const override;
    // The setting id of a method's row.
    int settingOf(std::size_t method, int row) const { return rowIds[method][static_cast<std::size_t>(row)]; }
    // cells' value: columns * 1000 + rows.
    static double cellsValue(int columns, int rows) { return columns * 1000.0 + rows; }

    int partCount() const override;
    const char* partName(int part) const override;
    const char* partLabel(int part) const override;
    const char* partColour(int part) const override;
    const ParticleSystem& partSystem(int part) const override;
    long long partDivergedAt(int part) const override;
    void clockStep(int part = allParts) override;

    // Per flag: stretch_max, stretch_mean, corner_z, kinetic, potential,
    // and for a cloth whose elements hold energy, elastic (FlagMetrics.h).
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
    void applySetting(int setting, double value) override;

private:
    // The method and row of a setting id; false for wind and cells.
    bool methodRow(int setting, std::size_t& method, int& row) const;
    void setWindFactor(double factor);

    std::vector<ClothMethod> methodList;
    std::vector<std::vector<int>> rowIds;  // each method's rows' setting ids
    int windSetting = 0;
    int cellsSetting = 0;
    // The shared settings with the controls' changes: what a rebuild
    // builds from.
    FlagSettings current;
    std::unique_ptr<FlagScene> flagScene;
};
