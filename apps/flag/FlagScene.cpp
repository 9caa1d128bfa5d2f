#include "FlagScene.h"

#include "Flag.h"
#include "SpringSystem.h"
#include "VerletSystem.h"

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
};

FlagScene::FlagScene(const FlagSettings& s) : springStepsPerClockStep(s.springStepsPerClockStep)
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
}

FlagScene::~FlagScene()
{
    // The program's end order: both flags, then both solvers.
    flagA.reset();
    flagB.reset();
    verletSystem.reset();
    springSystem.reset();
}

void FlagScene::clockStep()
{
    verletClockStep();
    springClockStep();
}

void FlagScene::verletClockStep() { verletSystem->step(); }

void FlagScene::springClockStep()
{
    for (int j = 0; j < springStepsPerClockStep; ++j) {
        springSystem->step();
    }
}

void FlagScene::setWind(const Vector3& wind)
{
    verletSystem->setWind(wind);
    springSystem->setWind(wind);
}

void FlagScene::setSpringStiffness(double stiffness) { flagB->setSpringStiffness(*springSystem, stiffness); }
