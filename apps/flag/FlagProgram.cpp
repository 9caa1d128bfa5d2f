/*
 * Turns one flat list of setting values into a scene of cloths, steps it and reads measures from
 * it. The constructor lays out the setting table and the map from method row to setting id, then
 * builds the scene through clothSetups. After that a changed setting either goes to a running
 * solver or rebuilds the scene from `current`. Parts index the cloths in the scene and methods
 * index the whole list, so the two numbers can differ once an optional method is off. stateSize,
 * saveState and restoreState must walk the same fields in the same order.
 */
#include "FlagProgram.h"

#include "Flag.h"
#include "FlagMetrics.h"
#include "ParticleSystem.h"

namespace {

// Upper bound of the cells setting. It must stay below 1000, or a row count would carry into the
// thousands that hold the columns.
constexpr int maxCells = 200;

// wind; each method's rows but its rate, in list order; every method's
// rate; cells.
std::vector<SettingInfo> flagSettingTable(const std::vector<ClothMethod>& methods, std::vector<std::vector<int>>& ids,
                                          int& windSetting, int& cellsSetting)
{
    using Kind = SettingInfo::Kind;
    std::vector<SettingInfo> table;
    windSetting = 0;
    table.push_back(SettingInfo{"wind", "Wind speed", "× (9, 0.5, 0.2) m/s", Kind::Number, 0.0, 3.0, 0.0, {}, 0.05, 1.0, false, true, "",
                                "a factor on the program's wind of (9, 0.5, 0.2) m/s, the same on every flag"});
    ids.assign(methods.size(), {});
    // Pass 0 takes every row except each method's rateRow and pass 1 takes just those, so the
    // rates come together after all other method rows. With wind at id 0, a first method of three
    // rows with rateRow 1 gets id 1 for row 0 and id 2 for row 2; its rate gets an id once every
    // method's other rows have theirs.
    for (int rates = 0; rates < 2; ++rates) {
        for (std::size_t m = 0; m < methods.size(); ++m) {
            ids[m].resize(methods[m].settings.size());
            for (std::size_t row = 0; row < methods[m].settings.size(); ++row) {
                if ((static_cast<int>(row) == methods[m].rateRow) == (rates == 1)) {
                    // The id is the table's size just before the push, so it equals the row's
                    // position in the table.
                    ids[m][row] = static_cast<int>(table.size());
                    table.push_back(methods[m].settings[row]);
                }
            }
        }
    }
    cellsSetting = static_cast<int>(table.size());
    table.push_back(SettingInfo{"cells", "Cells", "", Kind::Cells, 1.0, static_cast<double>(maxCells), 1.0, {}, 1.0,
                                FlagProgram::cellsValue(flagProgramSettings.cellColumns, flagProgramSettings.cellRows),
                                true, false, "",
                                "every flag's cell columns and rows: the cloth keeps the program flag's size and "
                                "total mass (its particles' mass scaled by their count)"});
    return table;
}

// Indexed by metric number, in the order in which measure fills its values. The elastic entry must
// stay last: metricCount leaves it out by returning 5 instead of 6.
const MetricInfo flagMetrics[] = {
    {"stretch_max", "", "Largest stretch",
     "the most stretched edge's length over its rest length, minus 1: rigid links stay near 0, springs stretch "
     "under load"},
    {"stretch_mean", "", "Mean stretch",
     "the mean of every edge's stretch, compressed edges counting negative"},
    {"corner_z", "m", "Height of the free lower corner",
     "how far the flag's free lower corner hangs or flies: it rises as the wind lifts the cloth"},
    {"kinetic", "J", "Kinetic energy",
     "the particles' energy of motion: it settles as the flag flutters in steady wind"},
    {"potential", "J", "Gravitational potential energy", "the particles' m g z, from the ground plane z = 0"},
    {"elastic", "J", "Elastic energy",
     "the energy the stretched springs or compliant constraints hold; none for rigid links"},
};

}  // namespace

FlagProgram::FlagProgram(const std::vector<ClothMethod>& methods) : methodList(methods), current(flagProgramSettings)
{
    // Has to run before the scene is built: it fills rowIds and the setting ids, through which
    // clothSetups looks up its values.
    useSettings(flagSettingTable(methodList, rowIds, windSetting, cellsSetting));
    flagScene = std::make_unique<FlagScene>(current, clothSetups());
    resetSteps(view());
}

std::vector<ClothSetup> FlagProgram::clothSetups() const
{
    std::vector<ClothSetup> setups;
    for (std::size_t m = 0; m < methodList.size(); ++m) {
        const ClothMethod& method = methodList[m];
        // Row 0 of an optional method is its switch, and only the value 1 puts the cloth in the
        // scene.
        if (method.optional && settingValue(settingOf(m, 0)) != 1.0) {
            continue;
        }
        // The setup points into methodList, and so does the cloth built from it. clothOf compares
        // these addresses and restoreState subtracts them, so methodList must not be changed or
        // reallocated while a scene lives.
        ClothSetup setup{&method, {}};
        for (std::size_t row = 0; row < method.settings.size(); ++row) {
            setup.values.push_back(settingValue(settingOf(m, static_cast<int>(row))));
        }
        setups.push_back(setup);
    }
    return setups;
}

int FlagProgram::partCount() const { return static_cast<int>(flagScene->cloths.size()); }

const char* FlagProgram::partName(int part) const
{
    // A part out of range gives an empty name instead of indexing the cloths.
    return part >= 0 && part < partCount() ? flagScene->cloths[static_cast<std::size_t>(part)].method->name : "";
}

const char* FlagProgram::partLabel(int part) const
{
    return part >= 0 && part < partCount() ? flagScene->cloths[static_cast<std::size_t>(part)].method->label : "";
}

const char* FlagProgram::partColour(int part) const
{
    return part >= 0 && part < partCount() ? flagScene->cloths[static_cast<std::size_t>(part)].method->colour
                                           : "#000000";
}

const char* FlagProgram::partLookFor(int part) const
{
    return part >= 0 && part < partCount() ? flagScene->cloths[static_cast<std::size_t>(part)].method->lookFor : "";
}

// Only the rows below an optional method's switch can be dead, and they are while the switch is 0.
// Wind, cells, the switch itself and the rows of a method that is always there count as live.
bool FlagProgram::settingLive(int setting) const
{
    std::size_t method = 0;
    int row = 0;
    if (!methodRow(setting, method, row) || !methodList[method].optional || row == 0) {
        return true;
    }
    return settingValue(settingOf(method, 0)) != 0.0;
}

const ParticleSystem& FlagProgram::partSystem(int part) const
{
    return *flagScene->cloths[static_cast<std::size_t>(part)].solver;
}

long long FlagProgram::partDivergedAt(int part) const
{
    // A part out of range reads as -1, the same as a cloth that still holds.
    return part >= 0 && part < partCount() ? flagScene->cloths[static_cast<std::size_t>(part)].divergedAt : -1;
}

void FlagProgram::clockStep(int part)
{
    // The clock step now taken, as the step count will say once it is.
    const long long step = stepCount() + 1;
    if (part == allParts) {
        flagScene->clockStep(step);
    } else {
        flagScene->cloths[static_cast<std::size_t>(part)].clockStep(step);
    }
    // Runs once per call, whether one cloth or all of them were stepped.
    countStep();
}

// Searches rowIds for the id, the reverse of settingOf. When it returns false, method and row are
// left untouched.
bool FlagProgram::methodRow(int setting, std::size_t& method, int& row) const
{
    for (std::size_t m = 0; m < rowIds.size(); ++m) {
        for (std::size_t r = 0; r < rowIds[m].size(); ++r) {
            if (rowIds[m][r] == setting) {
                method = m;
                row = static_cast<int>(r);
                return true;
            }
        }
    }
    return false;
}

// Takes values indexed by setting id, so a set of values can be priced before it is put in force.
// Cloths that are switched off add nothing, by the same test as in clothSetups.
long long FlagProgram::clockStepWork(const double* values) const
{
    const long long cells = static_cast<long long>(values[cellsSetting]);
    // Undoes cellsValue: 20012 gives 20 columns and 12 rows.
    const int columns = static_cast<int>(cells / 1000);
    const int rows = static_cast<int>(cells % 1000);
    long long work = 0;
    double row[maxSettings];
    for (std::size_t m = 0; m < methodList.size(); ++m) {
        const ClothMethod& method = methodList[m];
        if (method.optional && values[settingOf(m, 0)] != 1.0) {
            continue;
        }
        for (std::size_t r = 0; r < method.settings.size(); ++r) {
            // A method's ids are not contiguous, since its rate sits apart, so the values are
            // gathered back into the method's own row order.
            row[r] = values[settingOf(m, static_cast<int>(r))];
        }
        work += clothClockStepWork(method, row, columns, rows);
    }
    return work;
}

long long FlagProgram::clockStepWork() const
{
    double values[maxSettings];
    for (int k = 0; k < settingCount(); ++k) {
        values[k] = settingValue(k);
    }
    return clockStepWork(values);
}

// Work equal to the budget still fits. The text in why is replaced on a refusal and left alone
// otherwise.
bool FlagProgram::settingsFit(const double* values, std::string* why) const
{
    const long long work = clockStepWork(values);
    if (work <= workBudget) {
        return true;
    }
    if (why) {
        // The settings that make the work, with the values asked for: the
        // cells, then each cloth's that is there.
        auto name = [&](int setting) {
            char text[32];
            settingText(setting, values[setting], text, sizeof text);
            *why += (why->empty() ? "" : ", ") + std::string(settingName(setting)) + " " + text;
        };
        *why = "";
        name(cellsSetting);
        for (std::size_t m = 0; m < methodList.size(); ++m) {
            const ClothMethod& method = methodList[m];
            if (method.optional && values[settingOf(m, 0)] != 1.0) {
                continue;
            }
            for (const int r : method.workRows) {
                name(settingOf(m, r));
            }
        }
        *why += " ask for " + std::to_string(work) + " solves per clock step, more than the budget of " +
                std::to_string(workBudget);
    }
    return false;
}

// Wind reaches the solvers directly, cells and the other scene-shaping settings rebuild, and what
// remains is set on the running solver of its method.
void FlagProgram::applySetting(int setting, double value)
{
    if (setting == windSetting) {
        setWindFactor(value);
        return;
    }
    if (setting == cellsSetting) {
        const int whole = static_cast<int>(value);
        // From the program's cloth each time, so that the size and the total
        // mass stay the program flag's whatever the cells were before.
        const FlagSettings cloth = withCells(flagProgramSettings, whole / 1000, whole % 1000);
        // Only the five fields that depend on the cells are copied, so the wind in `current`
        // survives. A value of 40024 gives 40 by 24 cells and a mass of 0.027 * 169 / 625, about
        // 0.0073.
        current.cellColumns = cloth.cellColumns;
        current.cellRows = cloth.cellRows;
        current.width = cloth.width;
        current.height = cloth.height;
        current.mass = cloth.mass;
        rebuild();
        return;
    }
    if (settingShapesScene(setting)) {
        // The value is not handed over here: clothSetups reads it through settingValue, so it must
        // be in force by now.
        rebuild();
        return;
    }
    std::size_t m = 0;
    int row = 0;
    if (methodRow(setting, m, row)) {
        const Cloth* cloth = flagScene->clothOf(methodList[m]);
        // Null while the method is switched off. The setting then takes effect when a later
        // rebuild reads it.
        if (cloth) {
            methodList[m].set(*cloth->solver, *cloth->flag, row, value);
        }
    }
}

// Scales the program's wind and not the current one, so factors do not pile up: 2 and then 3 gives
// three times the wind, not six. Keeping the result in `current` carries it through a rebuild.
void FlagProgram::setWindFactor(double factor)
{
    // A factor of 1 gives the program's wind exactly.
    current.wind = flagProgramSettings.wind * factor;
    flagScene->setWind(current.wind);
}

int FlagProgram::metricCount(int part) const
{
    if (part < 0 || part >= partCount()) {
        return 0;
    }
    return flagScene->cloths[static_cast<std::size_t>(part)].method->elasticEnergy ? 6 : 5;
}

MetricInfo FlagProgram::metricInfo(int part, int metric) const
{
    if (metric < 0 || metric >= metricCount(part)) {
        return MetricInfo{"", "", "", ""};
    }
    return flagMetrics[metric];
}

// The part must be in the scene, and values needs room for metricCount(part) numbers.
void FlagProgram::measure(int part, double* values) const
{
    const Cloth& cloth = flagScene->cloths[static_cast<std::size_t>(part)];
    const FlagMeasures m = measureFlag(*cloth.flag, *cloth.solver, cloth.method->elasticEnergy);
    values[0] = m.stretchMax;
    values[1] = m.stretchMean;
    values[2] = m.cornerZ;
    values[3] = m.kinetic;
    values[4] = m.potential;
    if (cloth.method->elasticEnergy) {
        values[5] = m.elastic;
    }
}

const ProgramView& FlagProgram::view() const { return flagProgramView; }

ClockSettings FlagProgram::clockSettings() const
{
    return ClockSettings{current.clockStepsPerSecond, current.maxStepsPerCall, current.timeScale,
                         1.0 / static_cast<double>(flagClockStepsPerSimulatedSecond)};
}

void FlagProgram::rebuild()
{
    // Frees the old scene before the new one is built, so the two never exist together. References
    // to its cloths, flags or solvers end here.
    flagScene.reset();
    flagScene = std::make_unique<FlagScene>(current, clothSetups());
    resetSteps(view());
}

// The state: the step count, the camera target and the settings in force
// (Program), then each cloth's clock step of divergence and its solver's
// state, in part order. Forces, the relaxation's scratch arrays and the XPBD
// multipliers are rewritten by every step.
std::size_t FlagProgram::stateSize() const
{
    std::size_t size = baseStateSize();
    for (const Cloth& cloth : flagScene->cloths) {
        size += sizeof cloth.divergedAt + cloth.solver->stateSize();
    }
    return size;
}

void FlagProgram::saveState(unsigned char* storage) const
{
    unsigned char* p = saveBase(storage);
    for (const Cloth& cloth : flagScene->cloths) {
        // Each call returns where the next field starts, so the fields lie back to back.
        p = savedstate::put(p, cloth.divergedAt);
        p = cloth.solver->saveState(p);
    }
}

void FlagProgram::restoreState(const unsigned char* storage)
{
    const unsigned char* p = restoreBase(storage);
    // The solvers take the settings in force that do not shape the scene
    // (the ones that do are the scene's already), then their own state.
    setWindFactor(settingValue(windSetting));
    for (Cloth& cloth : flagScene->cloths) {
        // The position in methodList, which a part number cannot replace: with the second of three
        // methods switched off, part 1 is method 2.
        const std::size_t m = static_cast<std::size_t>(cloth.method - methodList.data());
        for (std::size_t row = 0; row < cloth.method->settings.size(); ++row) {
            if (!cloth.method->settings[row].shapesScene) {
                cloth.method->set(*cloth.solver, *cloth.flag, static_cast<int>(row),
                                  settingValue(settingOf(m, static_cast<int>(row))));
            }
        }
    }
    // A second loop, after all the settings, so that the saved state has the last word over
    // anything a setter changes in a solver.
    for (Cloth& cloth : flagScene->cloths) {
        p = savedstate::get(p, cloth.divergedAt);
        p = cloth.solver->restoreState(p);
    }
}
