#include "GliderScene.h"

#include "Glider.h"
#include "TerrainBuilders.h"
#include "VerletSystem.h"

const Vector3 gliderStartPosition(0.0, 150.0, 135.0);

Terrain* loadProgramTerrain(const char* fileName) { return loadTerrain(fileName, 1.0, 0.1); }

Terrain* makeProgramFallbackTerrain() { return makeFallbackTerrain(100, 100, 6.0); }

GliderScene::GliderScene(const Terrain* terrain)
{
    glider = new Glider(gliderStartPosition, 5.5, 3.0, 8, 15.0, 45.0);
    solver = new VerletSystem(9.80665, 100);
    solver->setWind(Vector3(0.0, 0.0, 0.0));
    solver->setTerrain(terrain);
    glider->attachTo(*solver);
}

GliderScene::~GliderScene()
{
    delete glider;
    delete solver;
}
