/*
 * Two commands that answer questions about settings without taking a clock step: one works out
 * what a step of the flag program would cost, the other prints a program's settings table. Each
 * first refuses the options it has no use for, then builds a program and asks it for the answer.
 * In the first, the values from the command line go into a local array that is handed to the cost
 * calculation, and are not applied to the program itself.
 */
#include <cstdio>
#include <memory>
#include <string>

#include "Commands.h"
#include "FlagProgram.h"
#include "GliderProgram.h"
#include "Scenes.h"
#include "SettingsText.h"
#include "StandardStreams.h"
#include "Terrain.h"

// simbench work: the work of one clock step with the settings given, and
// the budget, even for settings over it.
int workCommand(const Options& o)
{
    if (o.csv || !o.repeatsText.empty() || !o.stepsText.empty() || !o.fromText.empty() || o.terrainFile || o.runFile) {
        return usageError("work takes SCENE and --set only");
    }
    const std::vector<std::string>& positional = o.positional;
    const std::vector<std::pair<bool, std::string>>& texts = o.inputTexts;
    if (positional.size() > 2) {
        return usageError("work needs at most SCENE");
    }
    // The command word itself is positional[0], so a scene can only be the second entry; "work"
    // alone means the whole flag scene.
    const SceneInfo* info = findScene(positional.size() == 2 ? positional[1] : "flag");
    if (!info || info->usesTerrain) {
        std::string flagScenes;
        for (const SceneInfo& scene : sceneTable) {
            if (!scene.usesTerrain) {
                flagScenes += (flagScenes.empty() ? "" : ", ") + scene.name;
            }
        }
        return usageError("work applies to the flag scenes (" + flagScenes + ")");
    }
    const std::unique_ptr<Program> program = buildProgram(*info, nullptr);
    double values[Program::maxSettings];
    // Start from what the built program holds, not from the table's defaults: buildProgram has
    // already turned on the switch of an optional cloth, and its work has to be counted.
    for (int k = 0; k < program->settingCount(); ++k) {
        values[k] = program->settingValue(k);
    }
    for (const auto& text : texts) {
        std::vector<PendingInput> pending;
        ProgramInput input{};
        if (text.first) {
            return usageError("--keys applies to the glider scene only");
        }
        if (!readSetting(text.second, pending)) {
            return exitUsage;
        }
        const PendingInput& p = pending.front();
        if (p.step != 0) {
            return usageError("work takes settings before step 0 only, got step " + std::to_string(p.step));
        }
        // The name is looked up before the value is parsed, so that an unknown setting and a bad
        // value get different messages.
        if (program->findSetting(p.setting.c_str()) < 0) {
            return usageError("--set: the flag program has no setting '" + p.setting + "' (" +
                              settingNames(*program) + ")");
        }
        if (!program->parseSetting(p.setting.c_str(), p.value.c_str(), input)) {
            return usageError("--set: '" + p.value + "' is not a value " + p.setting + " takes");
        }
        // Values are stored by setting id, so when a setting is given twice the later one wins.
        values[input.id] = input.value;
    }
    // The cast holds because scenes that use terrain were turned away above, and buildProgram
    // makes a FlagProgram for all others.
    const FlagProgram& flag = static_cast<const FlagProgram&>(*program);
    std::printf("%lld %lld\n", flag.clockStepWork(values), FlagProgram::workBudget);
    return finishOutput();
}

int settingsCommand(const Options& o)
{
    if (o.csv || !o.repeatsText.empty() || !o.stepsText.empty() || !o.fromText.empty() || o.terrainFile ||
        o.runFile || !o.inputTexts.empty()) {
        return usageError("settings takes a program's name only");
    }
    if (o.positional.size() > 2) {
        return usageError("settings needs at most flag or glider");
    }
    const std::string name = o.positional.size() == 2 ? o.positional[1] : "flag";
    if (name != "flag" && name != "glider") {
        return usageError("settings: the program is flag or glider, got '" + name + "'");
    }
    // Declared before the program so that it is destroyed after it: the glider program is given
    // only a raw pointer to the terrain. It stays null for the flag.
    std::unique_ptr<Terrain> terrain(name == "glider" ? makeProgramFallbackTerrain() : nullptr);
    std::unique_ptr<Program> program;
    if (name == "glider") {
        program = std::make_unique<GliderProgram>(terrain.get());
    } else {
        program = std::make_unique<FlagProgram>();
    }
    // The same bytes as the docs' table on every system: line ends as \n.
    setBinaryStandardOutput();
    std::fputs(settingsMarkdown(*program).c_str(), stdout);
    return finishOutput();
}
