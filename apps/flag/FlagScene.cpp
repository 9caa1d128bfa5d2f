#include "FlagScene.h"

#include "Flag.h"
#include "ParticleSystem.h"

const FlagSettings flagProgramSettings = {
    /* cellColumns */ 20,
    /* cellRows */ 12,
    /* poleTopZ */ 2.5,
    /* width */ 1.25,
    /* height */ 0.75,
    /* mass */ 0.027,
    /* poleY */ 0.0,
    /* wind */ Vector3(9, 0.5, 0.2),
    /* gravity */ 9.81,
    /* clockStepsPerSecond */ 200,
    /* maxStepsPerCall */ 4,
    /* timeScale */ 1.0,
};

FlagSettings withCells(const FlagSettings& settings, int cellColumns, int cellRows)
{
    FlagSettings s = settings;
    if (cellColumns == settings.cellColumns && cellRows == settings.cellRows) {
        return s;
    }
    // The cloth spans width * n / (n + 1) by height * m / (m + 1) and weighs
    // mass * (m + 1)^2 in all (Flag's rule): keep both.
    const double n = settings.cellColumns;
    const double m = settings.cellRows;
    const double n2 = cellColumns;
    const double m2 = cellRows;
    s.cellColumns = cellColumns;
    s.cellRows = cellRows;
    s.width = settings.width * (n / (n + 1.0)) * ((n2 + 1.0) / n2);
    s.height = settings.height * (m / (m + 1.0)) * ((m2 + 1.0) / m2);
    s.mass = settings.mass * ((m + 1.0) * (m + 1.0)) / ((m2 + 1.0) * (m2 + 1.0));
    return s;
}

ClothSetup defaultSetup(const ClothMethod& method)
{
    ClothSetup setup{&method, {}};
    for (const SettingInfo& info : method.settings) {
        setup.values.push_back(info.defaultValue);
    }
    return setup;
}

std::vector<ClothSetup> defaultCloths(const std::vector<ClothMethod>& methods)
{
    std::vector<ClothSetup> setups;
    for (const ClothMethod& method : methods) {
        if (!method.optional) {
            setups.push_back(defaultSetup(method));
        }
    }
    return setups;
}

bool clothBounded(const Flag& flag)
{
    const Vector3& poleTop = flag.particles.front().position;
    for (const Particle& p : flag.particles) {
        if (!(p.position.distanceTo(poleTop) <= clothBoundRadius)) {
            return false;
        }
    }
    return true;
}

void Cloth::clockStep(long long step)
{
    if (divergedAt >= 0) {
        return;
    }
    solver->saveState(beforeStep.data());
    for (int j = 0; j < stepsPerClockStep; ++j) {
        solver->step();
        if (!clothBounded(*flag)) {
            solver->restoreState(beforeStep.data());
            divergedAt = step;
            return;
        }
    }
}

FlagScene::FlagScene() : FlagScene(flagProgramSettings, defaultCloths()) {}

FlagScene::FlagScene(const FlagSettings& s, const std::vector<ClothSetup>& setups)
{
    // Each flag goes to a solver of its own, so no cloth depends on another;
    // within a solver the particles are numbered in the order in which the
    // flag adds them, and that numbering is what traces print.
    cloths.reserve(setups.size());
    for (const ClothSetup& setup : setups) {
        Cloth cloth{setup.method, nullptr, nullptr, clothStepsPerClockStep(*setup.method, setup.values.data()), -1,
                    {}};
        cloth.flag = std::make_unique<Flag>(s.cellColumns, s.cellRows, setup.method->poleX, s.poleY, s.poleTopZ,
                                            s.width, s.height, s.mass);
        cloth.solver = setup.method->build(*cloth.flag, s.gravity, setup.values.data());
        cloth.solver->setWind(s.wind);
        // Allocated here: stepping allocates nothing.
        cloth.beforeStep.resize(cloth.solver->stateSize());
        cloths.push_back(std::move(cloth));
    }
}

FlagScene::~FlagScene()
{
    // Every flag, then every solver.
    for (Cloth& cloth : cloths) {
        cloth.flag.reset();
    }
}

void FlagScene::clockStep(long long step)
{
    for (Cloth& cloth : cloths) {
        cloth.clockStep(step);
    }
}

const Cloth* FlagScene::clothOf(const ClothMethod& method) const
{
    for (const Cloth& cloth : cloths) {
        if (cloth.method == &method) {
            return &cloth;
        }
    }
    return nullptr;
}

void FlagScene::setWind(const Vector3& wind)
{
    for (Cloth& cloth : cloths) {
        cloth.solver->setWind(wind);
    }
}
