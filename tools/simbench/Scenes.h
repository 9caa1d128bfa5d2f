#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Program.h"

class Terrain;

// A scene simbench runs by name: a program as the program itself builds it,
// and the part of it that a clock step advances and a trace prints (all of
// them, or one solver alone).
struct SceneInfo {
    const char* name;
    const char* solverSteps;  // what one clock step runs, for the table
    int clockStepsPerSecond;  // what the program's step clock asks for
    bool usesTerrain;         // the glider program; the others take none
    int part;                 // Program::allParts or one part
    bool thirdFlag;           // the flag program with its XPBD flag
};

// The scenes that can be built by name, in benchmark order.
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
