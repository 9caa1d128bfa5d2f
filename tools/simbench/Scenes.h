#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "GliderControls.h"

class ParticleSystem;
class Terrain;

// One scene exactly as a program builds it, ready to step. A "clock step"
// is what the program does for one tick of its step clock (0.01 s of
// simulated time in both programs).
class Scene {
public:
    virtual ~Scene() = default;

    // The solvers whose particles a trace prints, in this order, numbered
    // on across them.
    virtual std::vector<const ParticleSystem*> tracedSystems() const = 0;
    virtual void clockStep() = 0;
    // One press of a steering key; scenes without keys ignore it (simbench
    // refuses keys for them before building one).
    virtual void pressKey(GliderKey) {}
    // The status line the program shows after stepCount clock steps, into
    // buffer; its length, or 0 for a scene that shows none.
    virtual std::size_t formatStatus(char*, std::size_t, int) const { return 0; }
};

// The scenes that can be built by name, in benchmark order.
struct SceneInfo {
    const char* name;
    const char* solverSteps;  // what one clock step runs, for the table
    int clockStepsPerSecond;  // what the program's step clock asks for
    bool usesTerrain;
};

extern const std::vector<SceneInfo> sceneTable;

const SceneInfo* findScene(const std::string& name);

// Builds a prepared scene. The terrain is used by the glider only and must
// outlive the scene; it is never owned by it.
std::unique_ptr<Scene> buildScene(const SceneInfo& info, const Terrain* terrain);
