#pragma once

#include <string>
#include <utility>
#include <vector>

#include "Program.h"

// simbench's command line: the options every command reads, the usage, and
// the readers of its counts, keys and settings. Each refusal is printed with
// its reason ("simbench: ...") and the usage hint.

constexpr int exitFailure = 1;
constexpr int exitUsage = 2;

struct Options {
    std::vector<std::string> positional;
    const char* terrainFile = nullptr;
    const char* runFile = nullptr;
    bool csv = false;
    bool reduced = false;
    bool timing = false;
    std::string repeatsText;
    std::string stepsText;
    std::string lanesText;
    std::string fromText;
    // --keys (true) and --set (false) in the order given.
    std::vector<std::pair<bool, std::string>> inputTexts;
};

// Reads the command line into options: -1 to go on, or the exit status
// (after --help, or a refused option).
int readOptions(int argc, char** argv, Options& options);

// Prints the message and the usage hint; exitUsage.
int usageError(const std::string& message);

// Ends a command whose output went to standard output: a write that failed
// (a full disk, a closed pipe) is said, not only returned as the status.
int finishOutput();

// A count argument, whole and at least minimum; false with the reason
// printed.
bool readCount(const char* what, const std::string& text, long long minimum, long long& value);

// An input from the command line, resolved once the program is built: a key
// by name, or a setting by name with its value's text.
struct PendingInput {
    long long step;
    const char* key;  // null for a setting
    std::string setting;
    std::string value;
};

// --keys' STEP:KEYS[,STEP:KEYS...], keys of one step in the order written;
// false with the reason printed.
bool readKeys(const std::string& text, std::vector<PendingInput>& keys);
// One --set [STEP:]NAME=VALUE; false with the reason printed.
bool readSetting(const std::string& text, std::vector<PendingInput>& inputs);

// The settings' names of a program, for a message.
std::string settingNames(const Program& program);
