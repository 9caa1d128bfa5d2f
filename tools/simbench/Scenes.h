#pragma once

#include <memory>
#include <string>

class ParticleSystem;
class Terrain;

// One scene exactly as a program builds it, ready to step. A "clock step"
// is what the program does for one tick of its step clock (0.01 s of
// simulated time in both programs).
class Scene {
public:
    virtual ~Scene() = default;

    // The solver whose particles a trace prints.
    virtual const ParticleSystem& tracedSystem() const = 0;
    virtual void clockStep() = 0;
};

// The scenes that can be built by name. Each entry also says how many clock
// steps per second its program asks for.
struct SceneInfo {
    const char* name;
    const char* solverSteps;  // what one clock step runs, for the table
    int clockStepsPerSecond;
    bool usesTerrain;
    bool traceable;           // "flag" (both solvers) has no single particle order
};

// All scenes, in benchmark order; count in sceneCount.
extern const SceneInfo sceneTable[];
extern const int sceneCount;

const SceneInfo* findScene(const std::string& name);

// Builds a prepared scene. The terrain is used by the glider only and must
// outlive the scene; it is never owned by it.
std::unique_ptr<Scene> buildScene(const SceneInfo& info, const Terrain* terrain);
