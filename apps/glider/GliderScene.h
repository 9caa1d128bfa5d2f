#pragma once

#include "Vector3.h"

class Glider;
class Terrain;
class VerletSystem;

// The glider program's scene, shared by the program, the benchmark and the
// tests so that all of them fly the same glider over the same ground.

// Where the hang point starts, and where F1 puts it back.
extern const Vector3 gliderStartPosition;

// The program's height-map settings: one metre per pixel, 0.1 m per grey
// level.
Terrain* loadProgramTerrain(const char* fileName);
// The ground when the height map yields none.
Terrain* makeProgramFallbackTerrain();

// The glider attached to its solver (gravity, rate, still air, the given
// terrain), in the program's start-up order. Not yet prepared: the program
// prepares the solver later in its start-up. Owns the glider and the solver,
// never the terrain.
struct GliderScene {
    Glider* glider;
    VerletSystem* solver;

    explicit GliderScene(const Terrain* terrain);
    ~GliderScene();
    GliderScene(const GliderScene&) = delete;
    GliderScene& operator=(const GliderScene&) = delete;
};
