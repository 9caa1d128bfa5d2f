#include "Scenes.h"

#include "FlagProgram.h"
#include "GliderProgram.h"

// Every scene is a program's own object, built from the program's own
// settings, so that a trace here is the motion the programs show.

const std::vector<SceneInfo> sceneTable = {
    {"flag-links", "1 Verlet step", flagProgramSettings.clockStepsPerSecond, false, FlagProgram::Links},
    {"flag-springs", "10 spring steps", flagProgramSettings.clockStepsPerSecond, false, FlagProgram::Springs},
    {"flag", "1 Verlet + 10 spring steps", flagProgramSettings.clockStepsPerSecond, false, Program::allParts},
    {"glider", "1 Verlet step", gliderProgramSettings.clockStepsPerSecond, true, Program::allParts},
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

std::unique_ptr<Program> buildProgram(const SceneInfo& info, const Terrain* terrain)
{
    if (info.usesTerrain) {
        return std::make_unique<GliderProgram>(terrain);
    }
    return std::make_unique<FlagProgram>();
}
