/*
 * Turns a run into lines of text and reads such text back, refusing what could not be replayed.
 * readRun walks the text once through a fixed order of sections (header, program, terrain,
 * settings, at, end, inputs) and fills a RunRecord as it goes, while a table of setting values
 * follows along so that combinations can be checked too. The first refusal ends the read with a
 * message naming the line. writeRun produces the same format from a RunRecord or a live Run, and
 * setting texts pass through both ways as given. runProgramName and readRunFile need no Program,
 * so they can come before readRun.
 */
#include "RunFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "Files.h"
#include "Sha256.h"

namespace {

// The line's words, split at single spaces; false for an empty word (two
// spaces, a space at either end) or too many words.
bool splitWords(const std::string& line, std::vector<std::string>& words)
{
    words.clear();
    std::size_t start = 0;
    for (;;) {
        const std::size_t space = line.find(' ', start);
        const std::string word = line.substr(start, space == std::string::npos ? std::string::npos : space - start);
        // The longest line the reader accepts has five words ("input STEP set NAME VALUE"). A
        // sixth still passes here, so that a line with one word too many gets its section's own
        // message; a seventh fails.
        if (word.empty() || words.size() == 6) {
            return false;
        }
        words.push_back(word);
        if (space == std::string::npos) {
            return true;
        }
        start = space + 1;
    }
}

// A whole decimal count from 0 to maxRunSteps, digits only.
bool readStep(const std::string& text, long long& value)
{
    // Nine digits at most keep the sum below 1,000,000,000, so it cannot overflow before the range
    // check. "0" passes but "007" does not: a count has one spelling.
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos ||
        (text.size() > 1 && text[0] == '0')) {
        return false;
    }
    value = 0;
    for (const char c : text) {
        value = value * 10 + (c - '0');
    }
    return value <= maxRunSteps;
}

// Lower case only, as writeRun writes it. On false the digest may already hold the bytes before
// the bad digit.
bool readHex(const std::string& text, unsigned char digest[32])
{
    if (text.size() != 64) {
        return false;
    }
    for (std::size_t i = 0; i < 64; ++i) {
        const char c = text[i];
        int v = 0;
        if (c >= '0' && c <= '9') {
            v = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            v = c - 'a' + 10;
        } else {
            return false;
        }
        // The even digit sets the whole byte and the odd one fills its low half, so the digest
        // need not be cleared first. For "a3", 10 << 4 gives 160, then 160 | 3 gives 163.
        digest[i / 2] = static_cast<unsigned char>(i % 2 == 0 ? v << 4 : (digest[i / 2] | v));
    }
    return true;
}

// The text and its terminator must fit in runTextSize, so 31 characters are the most taken. A
// longer text is refused rather than cut, since a cut one could parse as another value.
bool copyText(const std::string& from, char* to)
{
    if (from.size() >= runTextSize) {
        return false;
    }
    std::memcpy(to, from.c_str(), from.size() + 1);
    return true;
}

// These words must stay the ones readRun's terrain section accepts, or a written run cannot be
// read back.
const char* terrainWord(RunTerrain::Kind kind)
{
    switch (kind) {
    case RunTerrain::Kind::Shipped:
        return "shipped";
    case RunTerrain::Kind::Generated:
        return "generated";
    case RunTerrain::Kind::File:
        return "file";
    case RunTerrain::Kind::None:
        break;
    }
    return "none";
}

// A run of version 1 was saved before some settings existed: each that it
// does not name takes the value such a run had, not today's default.
void addVersionOneSettings(const Program& program, std::vector<RunSetting>& settings, double* values)
{
    for (int id = 0; id < program.settingCount(); ++id) {
        const SettingInfo& info = program.settingTable()[static_cast<std::size_t>(id)];
        // The settings list is complete by now, since this runs at the 'at' line. A setting the
        // run names keeps its own value.
        const bool named = std::any_of(settings.begin(), settings.end(), [id](const RunSetting& s) { return s.id == id; });
        ProgramInput input{};
        if (info.versionOneText && !named && program.parseSetting(info.name, info.versionOneText, input)) {
            RunSetting s{id, {}};
            copyText(info.versionOneText, s.text);
            // Added as if the run had named it, so that a replay puts it in force and writeRun,
            // which writes version 2, keeps it in the file. The value goes into the table as well,
            // for the combination check that follows.
            settings.push_back(s);
            values[id] = input.value;
        }
    }
}

// The reader's state: which line it is on and what may come next.
enum class Section { Header, Program, Terrain, Settings, End, Inputs };

}  // namespace

// The name on the second line, or an empty string if there is none. The first line is not looked
// at beyond its length, and the name is not checked against the known programs; readRun does both.
std::string runProgramName(const std::string& text)
{
    const std::size_t first = text.find('\n');
    if (first == std::string::npos || first > maxRunLineBytes) {
        return "";
    }
    const std::size_t second = text.find('\n', first + 1);
    std::string line = text.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    // A line shorter than the eight characters of "program " compares unequal, so substr(8) below
    // stays within the line.
    if (line.size() > maxRunLineBytes || line.compare(0, 8, "program ") != 0) {
        return "";
    }
    return line.substr(8);
}

// Sets the error only when it returns false. A text of exactly maxRunTextBytes fits.
bool runTextFits(std::size_t bytes, std::string& error)
{
    if (bytes > maxRunTextBytes) {
        error = "the run is too large (more than " + std::to_string(maxRunTextBytes) + " bytes)";
        return false;
    }
    return true;
}

// Returns 0 or an errno value. A file over the size limit is not an error here: its text comes
// back longer than the limit, for runTextFits to refuse.
int readRunFile(const char* fileName, std::string& text)
{
    std::FILE* file = openFileForReading(fileName);
    if (!file) {
        // A failed open that left errno at 0 must not return 0, which means success.
        return errno != 0 ? errno : EIO;
    }
    text.clear();
    char buffer[1 << 14];
    std::size_t n = 0;
    // Stops soon after the limit is passed, so a huge file is not read whole. The text exceeds
    // maxRunTextBytes by one buffer at most, which is enough for the size check to see it.
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0 && text.size() <= maxRunTextBytes) {
        text.append(buffer, n);
    }
    // Asked before fclose, after which the stream can no longer be used. fread returns 0 at the
    // end of the file and on an error alike.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    return failed ? EIO : 0;
}

std::string runTerrainFileText(const RunTerrain& terrain)
{
    // The first 12 of the 64 digits, enough for a person to tell files apart; comparing files
    // takes the whole digest.
    return "a terrain file of " + std::to_string(terrain.size) + " bytes, SHA-256 " +
           sha256Hex(terrain.sha256).substr(0, 12) + "...";
}

// On false the record holds whatever was read before the refusal, so callers must use it only on
// true.
bool readRun(const std::string& text, const Program& program, const char* programName, RunRecord& record,
             std::string& error)
{
    record = RunRecord{};
    if (!runTextFits(text.size(), error)) {
        return false;
    }
    // The settings in force as the run goes, from the program's defaults:
    // their combination is checked as the run puts it in force, the
    // settings together, then each input in its order.
    double values[Program::maxSettings];
    const int settingCount = program.settingCount();
    // Starts from the defaults of all settings, because settingsFit judges the full set, including
    // those the run does not name.
    for (int k = 0; k < settingCount; ++k) {
        values[k] = program.settingDefault(k);
    }
    long long lastSettingLine = 0;
    Section section = Section::Header;
    bool versionOne = false;
    std::vector<std::string> words;
    std::size_t start = 0;
    long long lineNumber = 0;
    // Returns false so that a refusal is a single return statement. It takes lineNumber by
    // reference, so the message names the line as counted at the time of the call.
    auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(lineNumber) + ": " + why;
        return false;
    };
    // A newline at the very end does not start another line: for "run 2\n", start becomes 6, the
    // text's size, and the loop ends. An empty line elsewhere is refused, as it has no words.
    while (start < text.size()) {
        lineNumber += 1;
        std::size_t stop = text.find('\n', start);
        if (stop == std::string::npos) {
            stop = text.size();
        }
        if (stop - start > maxRunLineBytes) {
            return fail("the line is too long");
        }
        std::string line = text.substr(start, stop - start);
        start = stop + 1;
        // Takes CR LF line ends too. Just one carriage return is removed; another would fail the
        // character check below.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        // Also rules out null bytes, so c_str() further down gives a word in full, and the
        // messages can quote the line as it is.
        for (const char c : line) {
            if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7e) {
                return fail("the line holds a character that is not printable ASCII");
            }
        }
        // Comes before the words are split, so that some other file is told it is not a run
        // instead of being told about its spaces.
        if (section == Section::Header && line.compare(0, 4, "run ") != 0) {
            return fail("not a run (it starts with 'run 2')");
        }
        if (!splitWords(line, words)) {
            return fail("'" + line + "' is not words separated by single spaces");
        }
        const std::string& keyword = words[0];
        // One line per section, except settings, which repeat until 'at', and inputs, which run to
        // the end of the text. The continue statements go to the next line; only an input line
        // breaks out to the code below the switch.
        switch (section) {
        case Section::Header:
            if (keyword != "run" || words.size() != 2) {
                return fail("not a run (it starts with 'run 2')");
            }
            if (words[1] != "1" && words[1] != "2") {
                return fail("run format version " + words[1] + " is not known (this page reads versions 1 and 2)");
            }
            // Both versions are read by the same sections. The version matters once more, at the
            // 'at' line, where the settings a version 1 run lacks are filled in.
            versionOne = words[1] == "1";
            section = Section::Program;
            continue;
        case Section::Program:
            if (keyword != "program" || words.size() != 2) {
                return fail("expected 'program NAME'");
            }
            if (words[1] != programName) {
                return fail("this is a run of the " + words[1] + " program, not of " + programName);
            }
            record.program = words[1];
            section = Section::Terrain;
            continue;
        case Section::Terrain:
            if (keyword != "terrain") {
                return fail("expected 'terrain none', 'shipped', 'generated' or 'file SHA256 SIZE'");
            }
            if (words.size() == 2 && (words[1] == "none" || words[1] == "shipped" || words[1] == "generated")) {
                record.terrain.kind = words[1] == "none"      ? RunTerrain::Kind::None
                                      : words[1] == "shipped" ? RunTerrain::Kind::Shipped
                                                              : RunTerrain::Kind::Generated;
            } else if (words.size() == 4 && words[1] == "file") {
                long long size = 0;
                if (!readHex(words[2], record.terrain.sha256)) {
                    return fail("the terrain's SHA-256 is not 64 lower-case hexadecimal digits");
                }
                // Uses the step reader, so a size has the same form and the same upper bound,
                // maxRunSteps. Zero passes readStep and is refused here.
                if (!readStep(words[3], size) || size == 0) {
                    return fail("the terrain's size is not a whole number of bytes from 1 to " +
                                std::to_string(maxRunSteps));
                }
                record.terrain.kind = RunTerrain::Kind::File;
                record.terrain.size = static_cast<unsigned long long>(size);
            } else {
                return fail("expected 'terrain none', 'shipped', 'generated' or 'file SHA256 SIZE'");
            }
            // Refuses both mismatches: a program with a terrain given 'none', and one without
            // given anything else.
            if (program.hasTerrain() != (record.terrain.kind != RunTerrain::Kind::None)) {
                return fail(program.hasTerrain() ? "the " + std::string(programName) +
                                                       " program flies over a terrain: expected 'terrain "
                                                       "shipped', 'generated' or 'file SHA256 SIZE'"
                                                 : "the " + std::string(programName) +
                                                       " program has no terrain: expected 'terrain none'");
            }
            section = Section::Settings;
            continue;
        case Section::Settings:
            if (keyword == "setting") {
                if (words.size() != 3) {
                    return fail("expected 'setting NAME VALUE'");
                }
                const int id = program.findSetting(words[1].c_str());
                if (id < 0) {
                    return fail("the " + std::string(programName) + " program has no setting '" + words[1] + "'");
                }
                for (const RunSetting& s : record.settings) {
                    if (s.id == id) {
                        return fail("setting '" + words[1] + "' is given twice");
                    }
                }
                ProgramInput input{};
                RunSetting s{id, {}};
                // Parses the kept copy, the text Run::start will parse again, so the value checked
                // here is the value replayed.
                if (!copyText(words[2], s.text) || !program.parseSetting(words[1].c_str(), s.text, input)) {
                    return fail("'" + words[2] + "' is not a value " + words[1] + " takes");
                }
                record.settings.push_back(s);
                values[id] = input.value;
                // The combination is not checked until the 'at' line, as a setting may fit only
                // together with one given further down. This line number is kept for that message.
                lastSettingLine = lineNumber;
                continue;
            }
            if (keyword != "at" || words.size() != 2) {
                return fail("expected 'setting NAME VALUE' or 'at STEP'");
            }
            // Must come before settingsFit, so that the combination is judged with the values the
            // run had and not with today's defaults.
            if (versionOne) {
                addVersionOneSettings(program, record.settings, values);
            }
            if (std::string why; !program.settingsFit(values, &why)) {
                // The fault lies in the settings, not in the 'at' line being read, so the message
                // points back to the last of them.
                lineNumber = lastSettingLine;
                return fail(why);
            }
            if (!readStep(words[1], record.at)) {
                return fail("the step '" + words[1] + "' is not a whole number from 0 to " + std::to_string(maxRunSteps));
            }
            section = Section::End;
            continue;
        case Section::End:
            if (keyword != "end" || words.size() != 2) {
                return fail("expected 'end STEP'");
            }
            if (!readStep(words[1], record.end)) {
                return fail("the step '" + words[1] + "' is not a whole number from 0 to " + std::to_string(maxRunSteps));
            }
            // Equal steps are fine: the run is then saved at its end.
            if (record.end < record.at) {
                return fail("the run ends before the step it is at");
            }
            section = Section::Inputs;
            continue;
        case Section::Inputs:
            break;
        }
        // Both forms have at least four words, so words[2] and words[3] exist below. The exact
        // count is checked with each form.
        if (keyword != "input" || words.size() < 4) {
            return fail("expected 'input STEP key NAME' or 'input STEP set NAME VALUE'");
        }
        if (record.inputs.size() == maxRunInputs) {
            return fail("more than " + std::to_string(maxRunInputs) + " inputs");
        }
        RunInput r{0, ProgramInput{}, {}};
        if (!readStep(words[1], r.step)) {
            return fail("the step '" + words[1] + "' is not a whole number from 0 to " + std::to_string(maxRunSteps));
        }
        // Equal steps are allowed and keep their order in the file, which is the order they are
        // applied in. Run searches its log by step and relies on it ascending.
        if (!record.inputs.empty() && r.step < record.inputs.back().step) {
            return fail("the inputs go back in time (step " + words[1] + " after step " +
                        std::to_string(record.inputs.back().step) + ")");
        }
        // An input at the end step itself belongs to the run: it applies once that many steps are
        // taken.
        if (r.step > record.end) {
            return fail("the input at step " + words[1] + " is after the run's end");
        }
        if (words[2] == "key" && words.size() == 4) {
            const int key = program.findKey(words[3].c_str());
            if (key < 0) {
                return fail("the " + std::string(programName) + " program has no key '" + words[3] + "'");
            }
            // The entry's text stays empty, as a key has no value to write back.
            r.input = ProgramInput{ProgramInput::Kind::Key, key, 0.0};
        } else if (words[2] == "set" && words.size() == 5) {
            if (program.findSetting(words[3].c_str()) < 0) {
                return fail("the " + std::string(programName) + " program has no setting '" + words[3] + "'");
            }
            if (!copyText(words[4], r.text) || !program.parseSetting(words[3].c_str(), r.text, r.input)) {
                return fail("'" + words[4] + "' is not a value " + words[3] + " takes");
            }
            // Run::start refuses such an input as well; checking here gives the line and the
            // reason.
            if (r.step > 0 && inputShapesScene(program, r.input)) {
                return fail(lateShapingInput(words[3].c_str(), r.step));
            }
            // The table carries over from input to input, so a setting is checked against the
            // values in force at that point, not against the starting ones.
            values[r.input.id] = r.input.value;
            if (std::string why; !program.settingsFit(values, &why)) {
                return fail(why);
            }
        } else {
            return fail("expected 'input STEP key NAME' or 'input STEP set NAME VALUE'");
        }
        record.inputs.push_back(r);
    }
    lineNumber += 1;
    switch (section) {
    case Section::Header:
        // Reached only by a text of no bytes, since a first line either moves on to the next
        // section or fails.
        return fail("the run is empty");
    case Section::Program:
        return fail("expected 'program NAME'");
    case Section::Terrain:
        return fail("expected 'terrain none', 'shipped', 'generated' or 'file SHA256 SIZE'");
    case Section::Settings:
        return fail("the run ends before its 'at STEP' line");
    case Section::End:
        return fail("expected 'end STEP'");
    // The input section may be empty, so a text that stops after its 'end' line is a whole run.
    case Section::Inputs:
        break;
    }
    return true;
}

// Writes version 2, whichever version the record was read from. Nothing is checked here: the
// setting and key ids must be ones the program has, as their names are looked up by id.
std::string writeRun(const Program& program, const RunRecord& record)
{
    std::string text = "run 2\nprogram " + record.program + "\nterrain " + terrainWord(record.terrain.kind);
    if (record.terrain.kind == RunTerrain::Kind::File) {
        static const char digits[] = "0123456789abcdef";
        text += ' ';
        for (const unsigned char b : record.terrain.sha256) {
            // High half first, as readHex takes it: 163 becomes "a3".
            text += digits[b >> 4];
            text += digits[b & 15];
        }
        text += ' ' + std::to_string(record.terrain.size);
    }
    text += '\n';
    for (const RunSetting& s : record.settings) {
        // The text as given, not the number formatted again, so that reading it back parses the
        // same characters to the same value.
        text += std::string("setting ") + program.settingName(s.id) + ' ' + s.text + '\n';
    }
    text += "at " + std::to_string(record.at) + "\nend " + std::to_string(record.end) + '\n';
    for (const RunInput& r : record.inputs) {
        text += "input " + std::to_string(r.step);
        if (r.input.kind == ProgramInput::Kind::Key) {
            text += std::string(" key ") + program.keyName(r.input.id) + '\n';
        } else {
            text += std::string(" set ") + program.settingName(r.input.id) + ' ' + r.text + '\n';
        }
    }
    return text;
}

// Saves a live run. Run::settings() lists all of the program's settings at step 0, not just the
// changed ones, so the file does not lean on defaults that may change later.
std::string writeRun(const Program& program, const char* programName, const RunTerrain& terrain, const Run& run,
                     long long at)
{
    RunRecord record;
    record.program = programName;
    record.terrain = terrain;
    record.settings = run.settings();
    record.inputs = run.inputs();
    record.at = at;
    // readRun refuses an end before the 'at' step, so the end is raised to it if need be: a run
    // ending at 120 saved at 150 is written with end 150.
    record.end = run.end() > at ? run.end() : at;
    return writeRun(program, record);
}
