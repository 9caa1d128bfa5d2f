#include "Scenes.h"

#include "FlagProgram.h"
#include "GliderProgram.h"

// Every scene is a program's own object, built from the program's own
// settings, so that a trace here is the motion the programs show.

std::vector<SceneInfo> flagScenes(const std::vector<ClothMethod>& methods)
{
    std::vector<SceneInfo> scenes;
    const int clockRate = flagProgramSettings.clockStepsPerSecond;
    // Parts are numbered over the cloths present: the defaults, then the
    // scene's optional cloth in list order.
    int defaults = 0;
    std::string all;
    for (const ClothMethod& method : methods) {
        const ClothSetup setup = defaultSetup(method);
        const std::string label = clothStepLabel(method, setup.values.data());
        SceneInfo scene{std::string("flag-") + method.name, label, clockRate, false, 0, &methods, ""};
        if (method.optional) {
            scene.clothSwitch = method.settings.front().name;
            // Every cloth before it that is there by default comes first.
            int before = 0;
            for (const ClothMethod& m : methods) {
                if (&m == &method) {
                    break;
                }
                before += m.optional ? 0 : 1;
            }
            scene.part = before;
        } else {
            scene.part = defaults++;
            // "1 Verlet + 10 spring steps": each cloth's count and name, the
            // word "steps" once.
            if (!all.empty()) {
                all += " + ";
            }
            const int steps = clothStepsPerClockStep(method, setup.values.data());
            all += std::to_string(steps) + ' ' + method.stepName;
        }
        scenes.push_back(scene);
    }
    scenes.push_back(SceneInfo{"flag", all + " steps", clockRate, false, Program::allParts, &methods, ""});
    return scenes;
}

namespace {

std::vector<SceneInfo> allScenes()
{
    std::vector<SceneInfo> scenes = flagScenes(flagClothMethods());
    scenes.push_back(SceneInfo{"glider", "1 Verlet step", gliderProgramSettings.clockStepsPerSecond, true,
                               Program::allParts, nullptr, ""});
    return scenes;
}

}  // namespace

const std::vector<SceneInfo> sceneTable = allScenes();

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

bool sceneTakesSetting(const SceneInfo& info, const std::string& name)
{
    return info.clothSwitch.empty() || name != info.clothSwitch;
}

std::unique_ptr<Program> buildProgram(const SceneInfo& info, const Terrain* terrain)
{
    if (info.usesTerrain) {
        return std::make_unique<GliderProgram>(terrain);
    }
    auto program = std::make_unique<FlagProgram>(*info.methods);
    if (!info.clothSwitch.empty()) {
        // The page's scene with the cloth's switch on, so that its positions
        // round as they do there.
        ProgramInput on{};
        program->parseSetting(info.clothSwitch.c_str(), "1", on);
        program->apply(0, on);
    }
    return program;
}
