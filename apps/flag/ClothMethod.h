#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Program.h"

class Flag;
class ParticleSystem;

// One way of moving the flag's cloth: a solver, and what the flag scene,
// the program, its pages, simbench and the experiments need of it. The
// scene is a list of these (flagClothMethods()); adding a method is one
// solver class in physics/ and one entry in that list.
struct ClothMethod {
    const char* name;      // its part's name in traces, metrics and runs; simbench's scene flag-NAME
    const char* method;    // the method's name in the experiments' CSVs ("verlet", "springs", "xpbd", "vbd")
    const char* label;     // what the pages and messages call its flag ("spring flag")
    const char* description;  // one line: how the cloth is held and moved
    const char* colour;    // "#rrggbb": its plots and swatches
    const char* stepName;  // what one of its steps is called ("Verlet", "spring", "XPBD")
    double poleX;          // its pole's place on the x axis
    // An optional cloth is off by default: its first setting row is the
    // switch that adds it (shaping the scene).
    bool optional;
    // The row of its steps per simulated second, a whole number of steps per
    // clock step (it shapes the scene).
    int rateRow;
    // Its settings, each with a `part` of `name`.
    std::vector<SettingInfo> settings;
    // A solver for the flag, with the flag attached and the solver prepared,
    // from the scene's gravity and the cloth's values (one per setting row).
    std::unique_ptr<ParticleSystem> (*build)(Flag& flag, double gravity, const double* values);
    // A row's new value into the running solver, for rows that do not
    // shape the scene.
    void (*set)(ParticleSystem& solver, const Flag& flag, int row, double value);
    // The energy the cloth's elements hold, J; null for a cloth that holds
    // none (rigid links).
    double (*elasticEnergy)(const ParticleSystem& solver);
    // What follows "1 XPBD step" in simbench's table (" (5 x 11)"); null: nothing.
    std::string (*stepDetail)(const double* values);
    // The solver work of one of its clock steps per edge of the cloth (a
    // link or a spring: 4CR + C + R of them for C x R cells), in solves: one
    // solve is one link relaxed once by the Verlet solver, other work
    // weighed by what it costs beside that (measured: docs/performance.md).
    long long (*workPerEdge)(const double* values);
    // The rows that work depends on, in the order a refusal names them.
    std::vector<int> workRows;
    // One line for people: what to look for in its flag's plots and
    // picture as its settings move.
    const char* lookFor = "";
};

// The flag program's cloth methods, in trace order: the Verlet flag with
// rigid links, the spring flag, the optional XPBD and VBD flags.
const std::vector<ClothMethod>& flagClothMethods();

// The method of that name (ClothMethod::method) in the program's list, or null.
const ClothMethod* findClothMethod(const char* method);

// The row of a method's setting of that name, or -1.
int clothSettingRow(const ClothMethod& method, const char* name);

// A cloth's solver steps per clock step, from its rate.
int clothStepsPerClockStep(const ClothMethod& method, const double* values);

// The solver work of one clock step of the cloth, with C x R cells.
long long clothClockStepWork(const ClothMethod& method, const double* values, int cellColumns, int cellRows);

// What one clock step of the cloth runs: "1 Verlet step", "10 spring
// steps", "1 XPBD step (5 x 11)".
std::string clothStepLabel(const ClothMethod& method, const double* values);
