#include "Scenes.h"

#include "Flag.h"
#include "FlagScene.h"
#include "Glider.h"
#include "GliderScene.h"
#include "SpringSystem.h"
#include "VerletSystem.h"

// The set-ups below repeat the programs' start-up sequences step for step
// (same constructors, same order of wind, attaching and prepare), so that a
// trace here is the motion the programs show.

namespace {

constexpr double flagWindX = 9.0;
constexpr double flagWindY = 0.5;
constexpr double flagWindZ = 0.2;

// Flag A: rigid links on the Verlet solver, one Verlet step per clock step.
struct FlagLinksScene : Scene {
    Flag flag{20, 12, 0.0, 0.0, 2.5, 1.25, 0.75, 0.027};
    VerletSystem system{9.81, 100};

    FlagLinksScene()
    {
        system.setWind(Vector3(flagWindX, flagWindY, flagWindZ));
        flag.attachWithLinks(system);
        system.prepare();
    }
    const ParticleSystem& tracedSystem() const override { return system; }
    void clockStep() override { system.step(); }
};

// Flag B: damped springs on the spring solver, ten 1 ms steps per clock step.
struct FlagSpringsScene : Scene {
    SpringSystem system{9.81, 1000};
    Flag flag{20, 12, 2.0, 0.0, 2.5, 1.25, 0.75, 0.027};

    FlagSpringsScene()
    {
        flag.attachWithSprings(system, 500.0, 0.1);
        system.setWind(Vector3(flagWindX, flagWindY, flagWindZ));
        system.prepare();
    }
    const ParticleSystem& tracedSystem() const override { return system; }
    void clockStep() override
    {
        for (int k = 0; k < 10; ++k) {
            system.step();
        }
    }
};

// Both flags through the flag program's own scene: one Verlet step, then ten
// spring steps.
struct FlagBothScene : Scene {
    FlagScene scene;

    const ParticleSystem& tracedSystem() const override { return *scene.verletSystem; }
    void clockStep() override { scene.clockStep(); }
};

// The glider program's own scene over a terrain that the caller built.
struct GliderFlight : Scene {
    GliderScene scene;

    explicit GliderFlight(const Terrain* terrain) : scene(terrain) { scene.solver->prepare(); }
    const ParticleSystem& tracedSystem() const override { return *scene.solver; }
    void clockStep() override { scene.solver->step(); }
};

}  // namespace

const SceneInfo sceneTable[] = {
    {"flag-links", "1 Verlet step", 200, false, true},
    {"flag-springs", "10 spring steps", 200, false, true},
    {"flag", "1 Verlet + 10 spring steps", 200, false, false},
    {"glider", "1 Verlet step", 100, true, true},
};
const int sceneCount = static_cast<int>(sizeof sceneTable / sizeof sceneTable[0]);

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
        return std::make_unique<FlagLinksScene>();
    }
    if (name == "flag-springs") {
        return std::make_unique<FlagSpringsScene>();
    }
    if (name == "flag") {
        return std::make_unique<FlagBothScene>();
    }
    return std::make_unique<GliderFlight>(terrain);
}
