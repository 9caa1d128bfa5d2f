#pragma once

#include <memory>

#include "CommandLine.h"

class Terrain;

// simbench's commands, one each; main() reads the options and picks one.
// Each returns the process's exit status.

// No command: times every scene and prints the table (--csv: CSV).
int benchmarkCommand(const Options& options);
// experiment NAME [--reduced] [--timing]
int experimentCommand(const Options& options);
// work [SCENE] [--set S]: a combination's solver work and the budget.
int workCommand(const Options& options);
// settings [flag|glider]: a program's settings table in Markdown.
int settingsCommand(const Options& options);
// trace, metrics, hash and status: a scene stepped, with inputs from the
// command line or from a saved run.
int sceneCommand(const Options& options);

// The glider's ground: the named file through the program's own loader and
// settings, or the program's generated fallback without one; null, with the
// reason printed, for a file that gives none.
std::unique_ptr<Terrain> buildTerrain(const char* fileName);
