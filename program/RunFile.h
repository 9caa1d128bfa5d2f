#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "Run.h"

// A run as text: what a page saves, puts in a link and opens, and what
// simbench --run replays. Line by line (docs/lab.md):
//
//   run 2                          the format and its version (1: a run
//                                  saved before some settings existed,
//                                  SettingInfo::versionOneText)
//   program flag                   flag or glider
//   terrain none                   none (flag), shipped, generated, or
//                                  file SHA256 SIZE (a user's JPEG)
//   setting NAME TEXT              each setting in force at step 0
//   at STEP                        the step the run was at
//   end STEP                       the run's end (at least at and every input)
//   input STEP key NAME            the log, in order: before clock step STEP
//   input STEP set NAME TEXT       ... a key press or a setting's text
//
// The reader takes untrusted text (a URL, a file): every size is bounded,
// names and values are checked with the program's own findKey and
// parseSetting, the settings' combination with its settingsFit as the run
// puts them in force, a setting that shapes the scene is taken at step 0
// only, the terrain must be one the program has, and a refusal says which
// line and why.

struct RunTerrain {
    enum class Kind { None, Shipped, Generated, File };
    Kind kind = Kind::None;
    unsigned char sha256[32] = {};
    unsigned long long size = 0;
};

struct RunRecord {
    std::string program;
    RunTerrain terrain;
    std::vector<RunSetting> settings;
    std::vector<RunInput> inputs;
    long long at = 0;
    long long end = 0;
};

// The bounds the reader holds text to.
constexpr std::size_t maxRunTextBytes = 4u << 20;
constexpr std::size_t maxRunLineBytes = 256;
constexpr std::size_t maxRunInputs = 100000;
constexpr long long maxRunSteps = 10000000;  // about 28 hours at 100 steps a second

// Whether text of this many bytes may be read as a run; false with the
// reader's message otherwise, before any byte is read or copied.
bool runTextFits(std::size_t bytes, std::string& error);

// A run's text from a file, read to one byte past the reader's bound (all
// it needs to refuse a longer one): 0 once read; otherwise an errno value
// (EAGAIN: not a regular file, which could block, so never opened; EIO: a
// read failed).
int readRunFile(const char* fileName, std::string& text);

// A run's terrain file as messages name it to a person: "a terrain file
// of 4096 bytes, SHA-256 0123456789ab...", the digest cut to its first 12
// hexadecimal digits.
std::string runTerrainFileText(const RunTerrain& terrain);

// The program a run's text names (its second line), or "" if there is none
// to be read: the caller builds that program, then reads the run for it.
std::string runProgramName(const std::string& text);

// Reads a run of the named program; false with a message ("line 4:
// ...") otherwise, and then the record is not to be used.
bool readRun(const std::string& text, const Program& program, const char* programName, RunRecord& record,
             std::string& error);

// The text of a run at step `at` of the given run.
std::string writeRun(const Program& program, const char* programName, const RunTerrain& terrain, const Run& run,
                     long long at);
std::string writeRun(const Program& program, const RunRecord& record);
