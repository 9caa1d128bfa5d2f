#include "Scenes.h"

#include "FlagScene.h"
#include "Glider.h"
#include "GliderScene.h"
#include "StatusLine.h"
#include "Terrain.h"
#include "SpringSystem.h"
#include "VerletSystem.h"

// Every scene is the programs' own scene object, built from the programs'
// own settings, so that a trace here is the motion the programs show.

namespace {

// The flag program's scene; which of its solvers a clock step advances.
// The two solvers share nothing, so stepping one alone moves its flag
// exactly as the program does.
struct FlagProgram : Scene {
    enum class Part { LinksOnly, SpringsOnly, Both };

    FlagScene scene;
    Part part;

    explicit FlagProgram(Part p) : part(p) {}

    std::vector<const ParticleSystem*> tracedSystems() const override
    {
        switch (part) {
        case Part::LinksOnly:
            return {scene.verletSystem.get()};
        case Part::SpringsOnly:
            return {scene.springSystem.get()};
        case Part::Both:
            break;
        }
        return {scene.verletSystem.get(), scene.springSystem.get()};
    }
    void clockStep() override
    {
        switch (part) {
        case Part::LinksOnly:
            scene.verletClockStep();
            break;
        case Part::SpringsOnly:
            scene.springClockStep();
            break;
        case Part::Both:
            scene.clockStep();
            break;
        }
    }
};

// The glider program's own scene over a terrain that the caller built.
struct GliderFlight : Scene {
    GliderScene scene;
    const Terrain* terrain;

    explicit GliderFlight(const Terrain* t) : scene(t), terrain(t) { scene.solver->prepare(); }
    std::vector<const ParticleSystem*> tracedSystems() const override { return {scene.solver.get()}; }
    void clockStep() override { scene.clockStep(); }
    void pressKey(GliderKey key) override { applyGliderKey(scene, key); }
    // The values the program's overlay formats, taken the way it takes them.
    std::size_t formatStatus(char* buffer, std::size_t size, int stepCount) const override
    {
        return formatSceneStatusLine(buffer, size, scene, *terrain, stepCount);
    }
};

}  // namespace

const std::vector<SceneInfo> sceneTable = {
    {"flag-links", "1 Verlet step", flagProgramSettings.clockStepsPerSecond, false},
    {"flag-springs", "10 spring steps", flagProgramSettings.clockStepsPerSecond, false},
    {"flag", "1 Verlet + 10 spring steps", flagProgramSettings.clockStepsPerSecond, false},
    {"glider", "1 Verlet step", gliderProgramSettings.clockStepsPerSecond, true},
};

const SceneInfo* findScene(const std::string& name)
{
    for (const SceneInfo& info : sceneTable) {
        if (name == info.name) {
            return &info;
        }
    }
    return nullptr;
}

std::unique_ptr<Scene> buildScene(const SceneInfo& info, const Terrain* terrain)
{
    const std::string name = info.name;
    if (name == "flag-links") {
        return std::make_unique<FlagProgram>(FlagProgram::Part::LinksOnly);
    }
    if (name == "flag-springs") {
        return std::make_unique<FlagProgram>(FlagProgram::Part::SpringsOnly);
    }
    if (name == "flag") {
        return std::make_unique<FlagProgram>(FlagProgram::Part::Both);
    }
    return std::make_unique<GliderFlight>(terrain);
}
