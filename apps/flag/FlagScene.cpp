#include "FlagScene.h"

#include "Flag.h"
#include "SpringSystem.h"
#include "VerletSystem.h"
#include "XpbdSystem.h"

const FlagSettings flagProgramSettings = {
    /* cellColumns */ 20,
    /* cellRows */ 12,
    /* poleTopZ */ 2.5,
    /* width */ 1.25,
    /* height */ 0.75,
    /* mass */ 0.027,
    /* poleAX */ 0.0,
    /* poleBX */ 2.0,
    /* poleY */ 0.0,
    /* wind */ Vector3(9, 0.5, 0.2),
    /* gravity */ 9.81,
    /* verletStepsPerSecond */ 100,
    /* verletRelaxationPasses */ 55,
    /* springStepsPerSecond */ 1000,
    /* springStiffness */ 500.0,
    /* springDamping */ 0.1,
    /* springStepsPerClockStep */ 10,
    /* clockStepsPerSecond */ 200,
    /* maxStepsPerCall */ 4,
    /* timeScale */ 1.0,
    /* verletStepsPerClockStep */ 1,
    /* xpbd */ false,
    /* poleCX */ 4.0,
    /* xpbdStepsPerSecond */ 100,
    /* xpbdStepsPerClockStep */ 1,
    /* xpbdSubsteps */ 5,
    /* xpbdIterations */ 11,
    // 1/500 m/N: the spring flag's structural stiffness, so that the third
    // flag is the spring flag's cloth and differs from it in the method only.
    /* xpbdCompliance */ 0.002,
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

FlagScene::FlagScene(const FlagSettings& s)
    : verletStepsPerClockStep(s.verletStepsPerClockStep), springStepsPerClockStep(s.springStepsPerClockStep),
      xpbdStepsPerClockStep(s.xpbdStepsPerClockStep)
{
    // Each flag goes to a solver of its own, so neither half depends on the
    // other; within a solver the particles are numbered in the order in
    // which the flag adds them, and that numbering is what traces print.
    flagA = std::make_unique<Flag>(s.cellColumns, s.cellRows, s.poleAX, s.poleY, s.poleTopZ, s.width, s.height,
                                   s.mass);
    verletSystem = std::make_unique<VerletSystem>(s.gravity, s.verletStepsPerSecond);
    verletSystem->relaxationPasses = s.verletRelaxationPasses;
    verletSystem->setWind(s.wind);
    flagA->attachWithLinks(*verletSystem);
    springSystem = std::make_unique<SpringSystem>(s.gravity, s.springStepsPerSecond);
    flagB = std::make_unique<Flag>(s.cellColumns, s.cellRows, s.poleBX, s.poleY, s.poleTopZ, s.width, s.height,
                                   s.mass);
    flagB->attachWithSprings(*springSystem, s.springStiffness, s.springDamping);
    springSystem->setWind(s.wind);
    verletSystem->prepare();
    springSystem->prepare();
    if (s.xpbd) {
        flagC = std::make_unique<Flag>(s.cellColumns, s.cellRows, s.poleCX, s.poleY, s.poleTopZ, s.width, s.height,
                                       s.mass);
        xpbdSystem = std::make_unique<XpbdSystem>(s.gravity, s.xpbdStepsPerSecond);
        setXpbdSolver(s.xpbdCompliance, s.xpbdSubsteps, s.xpbdIterations);
        xpbdSystem->setWind(s.wind);
        flagC->attachWithLinks(*xpbdSystem);
        xpbdSystem->prepare();
    }
}

FlagScene::~FlagScene()
{
    // The program's end order: both flags, then both solvers.
    flagA.reset();
    flagB.reset();
    flagC.reset();
    verletSystem.reset();
    springSystem.reset();
    xpbdSystem.reset();
}

void FlagScene::clockStep()
{
    verletClockStep();
    springClockStep();
    xpbdClockStep();
}

void FlagScene::verletClockStep()
{
    for (int j = 0; j < verletStepsPerClockStep; ++j) {
        verletSystem->step();
    }
}

void FlagScene::springClockStep()
{
    for (int j = 0; j < springStepsPerClockStep; ++j) {
        springSystem->step();
    }
}

void FlagScene::xpbdClockStep()
{
    if (!xpbdSystem) {
        return;
    }
    for (int j = 0; j < xpbdStepsPerClockStep; ++j) {
        xpbdSystem->step();
    }
}

void FlagScene::setWind(const Vector3& wind)
{
    verletSystem->setWind(wind);
    springSystem->setWind(wind);
    if (xpbdSystem) {
        xpbdSystem->setWind(wind);
    }
}

void FlagScene::setSpringStiffness(double stiffness) { flagB->setSpringStiffness(*springSystem, stiffness); }

void FlagScene::setXpbdSolver(double compliance, int substeps, int iterations)
{
    if (xpbdSystem) {
        xpbdSystem->compliance = compliance;
        xpbdSystem->substeps = substeps;
        xpbdSystem->iterations = iterations;
    }
}
