/*
 * Implements what programs share: finding keys and settings by name, checking and applying inputs,
 * and saving the base state. Text becomes a ProgramInput in parseSetting, and apply or
 * applySettings passes it to the virtual applyKey and applySetting only after every check has
 * succeeded. The default virtuals describe a program with no keys, settings, metrics or status
 * line, so a derived class overrides just what it has.
 */
#include "Program.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

std::vector<const ParticleSystem*> Program::tracedSystems(int part) const
{
    if (part != allParts) {
        // A single part index goes to partSystem as it is, with no range check here.
        return {&partSystem(part)};
    }
    std::vector<const ParticleSystem*> systems;
    for (int k = 0; k < partCount(); ++k) {
        systems.push_back(&partSystem(k));
    }
    return systems;
}

const char* Program::keyName(int) const { return nullptr; }

const char* Program::settingName(int) const { return nullptr; }

int Program::findKey(const char* name) const
{
    // The scan ends at the first null name, so names must be numbered from 0 without gaps.
    for (int k = 0; keyName(k); ++k) {
        if (std::strcmp(keyName(k), name) == 0) {
            return k;
        }
    }
    return -1;
}

int Program::findSetting(const char* name) const
{
    for (int k = 0; settingName(k); ++k) {
        if (std::strcmp(settingName(k), name) == 0) {
            return k;
        }
    }
    return -1;
}

int Program::settingCount() const
{
    int count = 0;
    // The cap keeps the count within the fixed arrays of maxSettings values that inputFits and
    // applySettings fill.
    while (count < maxSettings && settingName(count)) {
        ++count;
    }
    return count;
}

bool Program::parseSetting(const char* name, const char* text, ProgramInput& input) const
{
    const int setting = findSetting(name);
    double value = 0.0;
    // The number is parsed into a local, so input is written only once name, text and range have
    // all passed.
    if (setting < 0 || !text || !parseValue(setting, text, value) || !acceptsSetting(setting, value)) {
        return false;
    }
    input = ProgramInput{ProgramInput::Kind::Setting, setting, value};
    return true;
}

bool Program::parseValue(int, const char* text, double& value) const
{
    // Decimal text only ("0.05", "500", "1e3"): no hexadecimal, no inf or
    // nan, no blanks around it, so that every caller gets the same double.
    const std::size_t length = std::strlen(text);
    // Needed because strtod itself would take "0x10", "inf" or leading blanks.
    if (length == 0 || std::strspn(text, "0123456789+-.eE") != length) {
        return false;
    }
    char* end = nullptr;
    // strtod sets errno on a range error but never clears it, so an old error would refuse good
    // text. "1e999" fails through errno, "1-2" because parsing ends after the 1.
    errno = 0;
    value = std::strtod(text, &end);
    return errno == 0 && end == text + length && std::isfinite(value);
}

double Program::settingValue(int) const { return 0.0; }

double Program::settingDefault(int) const { return 0.0; }

bool Program::settingsFit(const double*, std::string*) const { return true; }

bool Program::inputFits(const ProgramInput& input, std::string* why) const
{
    if (input.kind != ProgramInput::Kind::Setting) {
        return true;
    }
    double values[maxSettings];
    const int count = settingCount();
    for (int k = 0; k < count; ++k) {
        values[k] = settingValue(k);
    }
    // An id outside the range replaces nothing, so the settings in force are then judged as they
    // stand.
    if (input.id >= 0 && input.id < count) {
        values[input.id] = input.value;
    }
    return settingsFit(values, why);
}

void Program::settingText(int, double value, char* text, std::size_t size) const
{
    // 0.05 already reads back from 15 digits, while 0.1 + 0.2 needs 17 (0.30000000000000004).
    // Seventeen digits are enough for any finite double.
    for (int digits = 15; digits <= 17; ++digits) {
        std::snprintf(text, size, "%.*g", digits, value);
        if (std::strtod(text, nullptr) == value) {
            return;
        }
    }
}

bool Program::settingShapesScene(int) const { return false; }

bool Program::hasTerrain() const { return false; }

bool Program::apply(long long step, const ProgramInput& input)
{
    if (step != steps) {
        return false;
    }
    switch (input.kind) {
    case ProgramInput::Kind::Key:
        if (input.id < 0 || !keyName(input.id)) {
            return false;
        }
        applyKey(input.id);
        return true;
    case ProgramInput::Kind::Setting:
        // The name is tested first, so acceptsSetting and inputFits see only ids the program
        // names.
        if (input.id < 0 || !settingName(input.id) || !acceptsSetting(input.id, input.value) || !inputFits(input)) {
            return false;
        }
        applySetting(input.id, input.value);
        return true;
    }
    return false;
}

bool Program::applySettings(const std::vector<ProgramInput>& settings, std::string* why)
{
    double values[maxSettings];
    const int count = settingCount();
    // Starting from the current values lets settingsFit judge the complete combination, including
    // settings the list leaves alone.
    for (int k = 0; k < count; ++k) {
        values[k] = settingValue(k);
    }
    for (const ProgramInput& s : settings) {
        if (s.kind != ProgramInput::Kind::Setting || s.id < 0 || s.id >= count || !acceptsSetting(s.id, s.value)) {
            // Refusals here leave *why untouched; only settingsFit is handed it.
            return false;
        }
        // A setting listed twice is judged by its last value, which is also the one applied last.
        values[s.id] = s.value;
    }
    if (!settingsFit(values, why)) {
        return false;
    }
    for (const ProgramInput& s : settings) {
        applySetting(s.id, s.value);
    }
    return true;
}

int Program::metricCount(int) const { return 0; }

MetricInfo Program::metricInfo(int, int) const { return MetricInfo{"", ""}; }

void Program::measure(int, double*) const {}

std::size_t Program::statusLine(char* buffer, std::size_t size) const
{
    if (size > 0) {
        buffer[0] = '\0';
    }
    return 0;
}

// A program that names settings must override this, or every value is refused.
bool Program::acceptsSetting(int, double) const { return false; }

void Program::applySetting(int, double) {}

void Program::applyKey(int) {}

unsigned char* Program::saveBase(unsigned char* storage) const
{
    // The step count comes first, then the three target floats, copied bytewise because storage
    // may be unaligned. The returned pointer is where a derived class continues; restoreBase must
    // read in the same order.
    std::memcpy(storage, &steps, sizeof steps);
    std::memcpy(storage + sizeof steps, target, sizeof target);
    return storage + baseStateSize;
}

const unsigned char* Program::restoreBase(const unsigned char* storage)
{
    std::memcpy(&steps, storage, sizeof steps);
    std::memcpy(target, storage + sizeof steps, sizeof target);
    return storage + baseStateSize;
}
