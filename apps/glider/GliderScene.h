#pragma once

#include <memory>

#include "TerrainBuilders.h"
#include "Vector3.h"

class Glider;
class Terrain;
class VerletSystem;

// Every setting of the glider program's scene. The program, the benchmark
// and the tests all build from gliderProgramSettings, so that all of them
// fly the same glider over the same ground.
struct GliderSettings {
    Vector3 startPosition;  // of the hang point; F1 puts it back here
    double span;
    double chord;
    int sailRows;
    double sailMass;
    double pilotMass;
    double gravity;
    int stepsPerSecond;
    Vector3 wind;
    // Height map: metres per pixel, metres per grey level.
    double terrainCellSize;
    double terrainHeightScale;
    // The generated ground when the height map yields none.
    int fallbackColumns;
    int fallbackRows;
    double fallbackAmplitude;
    // The program's step clock: one Verlet step per clock step.
    int clockStepsPerSecond;
    int maxStepsPerCall;
    double timeScale;
    // How far one arrow key press moves the pilot's rest point: sideways
    // (x) and fore and aft (y), in metres.
    double sideShift;
    double foreAftShift;
};

extern const GliderSettings gliderProgramSettings;

// The program's terrain from a height-map file, or null (the loader has
// said why on standard error; onDecoderError and decodeFailed as
// loadTerrain's).
Terrain* loadProgramTerrain(const char* fileName, DecoderErrors onDecoderError = DecoderErrors::ExitProcess,
                            bool* decodeFailed = nullptr);
// The ground when the height map yields none.
Terrain* makeProgramFallbackTerrain();
// The program's terrain from the height-map file or, when that yields none
// (or there is no file name), the generated one; generated, if given, says
// which it is.
Terrain* loadProgramTerrainOrFallback(const char* fileName, DecoderErrors onDecoderError = DecoderErrors::ExitProcess,
                                      bool* generated = nullptr);

// The glider attached to its solver (gravity, rate, still air, the given
// terrain). Not yet prepared: the program prepares the solver later in its
// start-up. Owns the glider and the solver, never the terrain.
struct GliderScene {
    std::unique_ptr<Glider> glider;
    std::unique_ptr<VerletSystem> solver;

    explicit GliderScene(const Terrain* terrain, const GliderSettings& settings = gliderProgramSettings);
    ~GliderScene();
    GliderScene(const GliderScene&) = delete;
    GliderScene& operator=(const GliderScene&) = delete;

    // One tick of the step clock.
    void clockStep();
};
