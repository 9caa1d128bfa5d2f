/*
 * Holds the values the glider flies with and builds the scene from them. A caller first gets a
 * terrain, which it must delete itself, then constructs the scene over it; from then on each clock
 * tick is one solver step.
 */
#include "GliderScene.h"

#include "Glider.h"
#include "TerrainBuilders.h"
#include "VerletSystem.h"

// Initialised by position: the names are only comments, so the order must match the struct's
// fields.
const GliderSettings gliderProgramSettings = {
    /* startPosition */ Vector3(0.0, 150.0, 135.0),
    /* span */ 5.5,
    /* chord */ 3.0,
    /* sailRows */ 8,
    /* sailMass */ 15.0,
    /* pilotMass */ 45.0,
    /* gravity */ 9.80665,
    /* stepsPerSecond */ 100,
    /* wind */ Vector3(0.0, 0.0, 0.0),
    /* terrainCellSize */ 1.0,
    /* terrainHeightScale */ 0.1,
    /* fallbackColumns */ 100,
    /* fallbackRows */ 100,
    /* fallbackAmplitude */ 6.0,
    /* clockStepsPerSecond */ 100,
    /* maxStepsPerCall */ 4,
    /* timeScale */ 1.0,
    /* sideShift */ 0.01,
    /* foreAftShift */ 0.05,
};

Terrain* loadProgramTerrain(const char* fileName, DecoderErrors onDecoderError, bool* decodeFailed)
{
    return loadTerrain(fileName, gliderProgramSettings.terrainCellSize, gliderProgramSettings.terrainHeightScale,
                       onDecoderError, decodeFailed);
}

Terrain* makeProgramFallbackTerrain()
{
    const GliderSettings& s = gliderProgramSettings;
    return makeFallbackTerrain(s.fallbackColumns, s.fallbackRows, s.fallbackAmplitude);
}

Terrain* loadProgramTerrainOrFallback(const char* fileName, DecoderErrors onDecoderError, bool* generated)
{
    // With ExitProcess, a file the decoder cannot handle ends the process here, so the fallback
    // then covers only a null name or a load that returns null.
    Terrain* terrain = fileName ? loadProgramTerrain(fileName, onDecoderError) : nullptr;
    if (generated) {
        *generated = terrain == nullptr;
    }
    return terrain ? terrain : makeProgramFallbackTerrain();
}

GliderScene::GliderScene(const Terrain* terrain, const GliderSettings& s)
{
    glider = std::make_unique<Glider>(s.startPosition, s.span, s.chord, s.sailRows, s.sailMass, s.pilotMass);
    solver = std::make_unique<VerletSystem>(s.gravity, s.stepsPerSecond);
    solver->setWind(s.wind);
    solver->setTerrain(terrain);
    glider->attachTo(*solver);
}

// Defined here because unique_ptr needs the complete Glider and VerletSystem to delete them. Left
// to default destruction, the solver would go first, being declared last.
GliderScene::~GliderScene()
{
    // The program's end order: the glider, then its solver.
    glider.reset();
    solver.reset();
}

void GliderScene::clockStep() { solver->step(); }
