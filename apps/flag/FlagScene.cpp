#include "FlagScene.h"

#include "Flag.h"
#include "SpringSystem.h"
#include "VerletSystem.h"

FlagScene::FlagScene()
{
    const Vector3 wind(9, 0.5, 0.2);
    flagA = new Flag(20, 12, 0, 0, 2.5, 1.25, 0.75, 0.027);
    verletSystem = new VerletSystem(9.81, 100);
    verletSystem->setWind(wind);
    flagA->attachWithLinks(*verletSystem);
    springSystem = new SpringSystem(9.81, 1000);
    flagB = new Flag(20, 12, 2, 0, 2.5, 1.25, 0.75, 0.027);
    flagB->attachWithSprings(*springSystem, 500, 0.1);
    springSystem->setWind(wind);
    verletSystem->prepare();
    springSystem->prepare();
}

FlagScene::~FlagScene()
{
    delete flagA;
    delete flagB;
    delete verletSystem;
    delete springSystem;
}

void FlagScene::clockStep()
{
    verletSystem->step();
    for (int j = 0; j < 10; ++j) {
        springSystem->step();
    }
}
