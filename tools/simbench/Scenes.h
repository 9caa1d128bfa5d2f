#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ClothMethod.h"
#include "Program.h"

class Terrain;

// A scene simbench runs by name: a program as the program itself builds it,
// and the part of it that a clock step advances and a trace prints (all of
// them, or one solver alone).
struct SceneInfo {
    std::string name;
    std::string solverSteps;  // what one clock step runs, for the table
    int clockStepsPerSecond;  // what the program's step clock asks for
    bool usesTerrain;         // the glider program; the others take none
    int part;                 // Program::allParts or one part
    // The flag program's cloth methods, and the switch that adds the
    // scene's optional cloth ("" for none); null for the glider.
    const std::vector<ClothMethod>* methods;
    std::string clothSwitch;
};

// The scenes of a flag program with these cloth methods: flag-NAME for each
// method (its cloth alone, switched on if it is optional), then "flag"
// (every cloth that is there by default).
std::vector<SceneInfo> flagScenes(const std::vector<ClothMethod>& methods);

// The scenes that can be built by name, in benchmark order: the flag
// program's, then the glider.
extern const std::vector<SceneInfo> sceneTable;

const SceneInfo* findScene(const std::string& name);

// "flag-links, flag-springs, ... or glider", for a message.
std::string sceneNames();

// Whether --set NAME may be given for the scene: everything its program
// takes, except what would take away the part the scene steps.
bool sceneTakesSetting(const SceneInfo& info, const std::string& name);

// Builds the scene's program, prepared. The terrain is used by the glider
// only and must outlive the program; it is never owned by it.
std::unique_ptr<Program> buildProgram(const SceneInfo& info, const Terrain* terrain);
