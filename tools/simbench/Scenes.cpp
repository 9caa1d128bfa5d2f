#include "Scenes.h"

#include "FlagProgram.h"
#include "GliderProgram.h"

// Every scene is a program's own object, built from the program's own
// settings, so that a trace here is the motion the programs show.

const std::vector<SceneInfo> sceneTable = {
    {"flag-links", "1 Verlet step", flagProgramSettings.clockStepsPerSecond, false, FlagProgram::Links, false},
    {"flag-springs", "10 spring steps", flagProgramSettings.clockStepsPerSecond, false, FlagProgram::Springs, false},
    {"flag-xpbd", "1 XPBD step (5 x 11)", flagProgramSettings.clockStepsPerSecond, false, FlagProgram::Xpbd, true},
    {"flag", "1 Verlet + 10 spring steps", flagProgramSettings.clockStepsPerSecond, false, Program::allParts, false},
    {"glider", "1 Verlet step", gliderProgramSettings.clockStepsPerSecond, true, Program::allParts, false},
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

std::string sceneNames()
{
    std::string names;
    for (std::size_t k = 0; k < sceneTable.size(); ++k) {
        names += k == 0 ? "" : k + 1 == sceneTable.size() ? " or " : ", ";
        names += sceneTable[k].name;
    }
    return names;
}

bool sceneTakesSetting(const SceneInfo& info, const std::string& name) { return !(info.thirdFlag && name == "xpbd"); }

std::unique_ptr<Program> buildProgram(const SceneInfo& info, const Terrain* terrain)
{
    if (info.usesTerrain) {
        return std::make_unique<GliderProgram>(terrain);
    }
    if (info.thirdFlag) {
        // The page's scene with its switch on, so that flag C's positions
        // round as they do there.
        FlagSettings settings = flagProgramSettings;
        settings.xpbd = true;
        return std::make_unique<FlagProgram>(settings);
    }
    return std::make_unique<FlagProgram>();
}
