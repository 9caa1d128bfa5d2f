/*
 * Holds what all programs share: the table of settings, the inputs that change them, defaults for
 * what a program may leave out, and the common part of a saved state. Text becomes a ProgramInput
 * in parseSetting, which checks the range alone; apply and applySettings also check the
 * combination through settingsFit, then store the value and call the applySetting hook. The values
 * run parallel to the table, so a setting's id indexes both, and useSettings has to fill them
 * before any setting can be found.
 */
#include "Program.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "TraceRows.h"

std::vector<const ParticleSystem*> Program::tracedSystems(int part) const
{
    std::vector<const ParticleSystem*> systems;
    tracedSystems(part, systems);
    return systems;
}

void Program::tracedSystems(int part, std::vector<const ParticleSystem*>& systems) const
{
    systems.clear();
    if (part != allParts) {
        systems.push_back(&partSystem(part));
        return;
    }
    for (int k = 0; k < partCount(); ++k) {
        systems.push_back(&partSystem(k));
    }
}

std::uint64_t runHash(const Program& program, int part, std::vector<const ParticleSystem*>& systems)
{
    program.tracedSystems(part, systems);
    return traceStepHash(systems, program.stepCount());
}

const char* Program::partLabel(int part) const { return partName(part); }

long long Program::partDivergedAt(int) const { return -1; }

const char* Program::partColour(int) const { return "#1f5fbf"; }

const char* Program::partLookFor(int) const { return ""; }

bool Program::settingLive(int) const { return true; }

const char* Program::keyName(int) const { return nullptr; }

int Program::findKey(const char* name) const
{
    // The search ends at the first null name, so a program's key names must run from 0 without a
    // gap.
    for (int k = 0; keyName(k); ++k) {
        if (std::strcmp(keyName(k), name) == 0) {
            return k;
        }
    }
    return -1;
}

void Program::useSettings(std::vector<SettingInfo> settings)
{
    // The combination checks hold the values on the stack (no allocation
    // while a run applies its inputs): a longer table is cut there, which
    // the table tests would show.
    if (settings.size() > static_cast<std::size_t>(maxSettings)) {
        settings.resize(static_cast<std::size_t>(maxSettings));
    }
    table = std::move(settings);
    values.clear();
    for (const SettingInfo& info : table) {
        values.push_back(info.defaultValue);
    }
}

const char* Program::settingName(int setting) const
{
    return setting >= 0 && setting < settingCount() ? table[static_cast<std::size_t>(setting)].name : nullptr;
}

int Program::findSetting(const char* name) const
{
    for (int k = 0; k < settingCount(); ++k) {
        if (std::strcmp(table[static_cast<std::size_t>(k)].name, name) == 0) {
            return k;
        }
    }
    return -1;
}

double Program::settingValue(int setting) const
{
    return setting >= 0 && setting < settingCount() ? values[static_cast<std::size_t>(setting)] : 0.0;
}

bool Program::settingShapesScene(int setting) const
{
    return setting >= 0 && setting < settingCount() && table[static_cast<std::size_t>(setting)].shapesScene;
}

namespace {

// Decimal text only ("0.05", "500", "1e3"): no hexadecimal, no inf or nan,
// no blanks around it, so that every caller gets the same double.
bool parseDecimal(const char* text, double& value)
{
    const std::size_t length = std::strlen(text);
    // strtod alone would also take leading blanks, hexadecimal, inf and nan; letting only these
    // characters through keeps them out, so 0x10 stops at its x.
    if (length == 0 || std::strspn(text, "0123456789+-.eE") != length) {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    value = std::strtod(text, &end);
    // 1e999 overflows and sets errno, which strtod does not clear on success, hence the reset
    // above. 1.2.3 is read only up to its second point, which leaves end short of the text.
    return errno == 0 && end == text + length && std::isfinite(value);
}

// "CxR": two whole decimal numbers of at most three digits.
bool parseCells(const char* text, double& value)
{
    int counts[2] = {0, 0};
    const char* p = text;
    for (int k = 0; k < 2; ++k) {
        const std::size_t digits = std::strspn(p, "0123456789");
        if (digits == 0 || digits > 3) {
            return false;
        }
        for (std::size_t d = 0; d < digits; ++d) {
            counts[k] = counts[k] * 10 + (p[d] - '0');
        }
        p += digits;
        // The separator is expected after the first count only. Text that ends here fails as well,
        // so the second round is not reached past the terminator.
        if (k == 0 && *p++ != 'x') {
            return false;
        }
    }
    if (*p != '\0') {
        return false;
    }
    // Both counts travel in one double: 40x25 becomes 40025. The limit of three digits keeps the
    // second count below 1000, so it cannot spill into the first.
    value = counts[0] * 1000.0 + counts[1];
    return true;
}

// One of a Choice's names: its place among them.
bool parseChoice(const SettingInfo& info, const char* text, double& value)
{
    for (std::size_t k = 0; k < info.stops.size(); ++k) {
        if (std::strcmp(info.stops[k], text) == 0) {
            value = static_cast<double>(k);
            return true;
        }
    }
    return false;
}

bool inRange(const SettingInfo& info, double value)
{
    // Written as a negation so that NaN, for which both comparisons are false, is refused.
    if (!(value >= info.minimum && value <= info.maximum)) {
        return false;
    }
    if (info.multipleOf > 0.0) {
        // The quotient must be whole and must multiply back to exactly the same value, since the
        // division may round. With multipleOf 50, 150 gives 3 and passes, while 175 gives 3.5 and
        // is refused.
        const double multiples = value / info.multipleOf;
        return std::floor(multiples) == multiples && multiples * info.multipleOf == value;
    }
    return true;
}

// Why a value is outside the setting's table entry ("" if it is not).
std::string outOfRange(const SettingInfo& info, double value)
{
    if (info.kind == SettingInfo::Kind::Switch) {
        return value == 0.0 || value == 1.0 ? "" : std::string(info.name) + " is 0 or 1";
    }
    if (info.kind == SettingInfo::Kind::Choice) {
        if (value >= 0.0 && value < static_cast<double>(info.stops.size()) && std::floor(value) == value) {
            return "";
        }
        std::string why = std::string(info.name) + " is ";
        for (std::size_t k = 0; k < info.stops.size(); ++k) {
            why += (k == 0 ? "" : k + 1 == info.stops.size() ? " or " : ", ") + std::string(info.stops[k]);
        }
        return why;
    }
    if (info.kind == SettingInfo::Kind::Cells) {
        // The range applies to each count, not to the packed value: 40025 is split into 40 and 25,
        // and both must lie between minimum and maximum.
        const double columns = std::floor(value / 1000.0);
        const double rows = value - columns * 1000.0;
        if (std::floor(value) == value && inRange(info, columns) && inRange(info, rows)) {
            return "";
        }
        return std::string(info.name) + " is CxR, each count whole from " + numberText(info.minimum) + " to " +
               numberText(info.maximum);
    }
    if (inRange(info, value)) {
        return "";
    }
    std::string why = std::string(info.name) + " is ";
    if (info.multipleOf == 1.0) {
        why += "a whole number ";
    } else if (info.multipleOf > 0.0) {
        why += "a whole multiple of " + numberText(info.multipleOf) + " ";
    }
    why += "from " + numberText(info.minimum) + " to " + numberText(info.maximum);
    if (info.unit[0] != '\0') {
        why += std::string(" ") + info.unit;
    }
    return why;
}

}  // namespace

std::string numberText(double value)
{
    char text[32];
    if (std::floor(value) == value && std::fabs(value) < 1e15) {
        std::snprintf(text, sizeof text, "%.0f", value);
        return text;
    }
    // Tries one more digit each time until the text reads back to the same double: 0.5 stops at
    // one digit, 0.25 at two. Seventeen digits are enough for every finite double.
    for (int digits = 1; digits <= 17; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, value);
        if (std::strtod(text, nullptr) == value) {
            break;
        }
    }
    return text;
}

bool Program::parseSetting(const char* name, const char* text, ProgramInput& input) const
{
    const int setting = findSetting(name);
    if (setting < 0 || !text) {
        return false;
    }
    const SettingInfo& info = table[static_cast<std::size_t>(setting)];
    double value = 0.0;
    const bool parsed = info.kind == SettingInfo::Kind::Cells    ? parseCells(text, value)
                        : info.kind == SettingInfo::Kind::Choice ? parseChoice(info, text, value)
                                                                 : parseDecimal(text, value);
    if (!parsed || !acceptsSetting(setting, value)) {
        return false;
    }
    input = ProgramInput{ProgramInput::Kind::Setting, setting, value};
    return true;
}

bool Program::acceptsSetting(int setting, double value) const
{
    return setting >= 0 && setting < settingCount() && outOfRange(table[static_cast<std::size_t>(setting)], value).empty();
}

std::string Program::settingRefusal(int setting, double value) const
{
    if (setting < 0 || setting >= settingCount()) {
        return "no such setting";
    }
    std::string why = outOfRange(table[static_cast<std::size_t>(setting)], value);
    // The combination is tried only for a value in range. inputFits has its result ignored because
    // the reason itself is the answer: why stays empty unless settingsFit fills it.
    if (why.empty()) {
        inputFits(ProgramInput{ProgramInput::Kind::Setting, setting, value}, &why);
    }
    return why;
}

double Program::settingDefault(int setting) const
{
    return setting >= 0 && setting < settingCount() ? table[static_cast<std::size_t>(setting)].defaultValue : 0.0;
}

bool Program::settingsFit(const double*, std::string*) const { return true; }

bool Program::inputFits(const ProgramInput& input, std::string* why) const
{
    if (input.kind != ProgramInput::Kind::Setting) {
        return true;
    }
    double in[maxSettings];
    const int count = settingCount();
    // The trial runs on a copy, so the settings in force stay as they are whatever the answer. The
    // copy has room because useSettings cuts the table to maxSettings.
    for (int k = 0; k < count; ++k) {
        in[k] = values[static_cast<std::size_t>(k)];
    }
    if (input.id >= 0 && input.id < count) {
        in[input.id] = input.value;
    }
    return settingsFit(in, why);
}

void Program::settingText(int setting, double value, char* text, std::size_t size) const
{
    const SettingInfo* info = setting >= 0 && setting < settingCount() ? &table[static_cast<std::size_t>(setting)] : nullptr;
    if (info && info->kind == SettingInfo::Kind::Cells) {
        // Undoes the packing of parseCells: 3007 gives 3x7, with no padding, and parses back to
        // 3007.
        const long long whole = static_cast<long long>(value);
        std::snprintf(text, size, "%lldx%lld", whole / 1000, whole % 1000);
        return;
    }
    if (info && info->kind == SettingInfo::Kind::Choice && value >= 0.0 &&
        value < static_cast<double>(info->stops.size())) {
        std::snprintf(text, size, "%s", info->stops[static_cast<std::size_t>(value)]);
        return;
    }
    // Starting at 15 digits gives back short decimals as they were typed, since %g drops trailing
    // zeros: 0.05 prints as 0.05 at the first try. A value such as 1/3 needs 16, and 17 suffice
    // for every finite double.
    for (int digits = 15; digits <= 17; ++digits) {
        std::snprintf(text, size, "%.*g", digits, value);
        if (std::strtod(text, nullptr) == value) {
            return;
        }
    }
}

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
        if (!acceptsSetting(input.id, input.value) || !inputFits(input)) {
            return false;
        }
        // Stored before the hook runs, so that a hook that rebuilds the scene already finds the
        // new value in force.
        values[static_cast<std::size_t>(input.id)] = input.value;
        applySetting(input.id, input.value);
        return true;
    }
    return false;
}

bool Program::applySettings(const std::vector<ProgramInput>& settings, std::string* why)
{
    double in[maxSettings];
    const int count = settingCount();
    for (int k = 0; k < count; ++k) {
        in[k] = values[static_cast<std::size_t>(k)];
    }
    // This pass changes only the copy, so a refusal at any entry leaves the program untouched. If
    // a setting is named twice, the last value is the one the combination is judged by.
    for (const ProgramInput& s : settings) {
        if (s.kind != ProgramInput::Kind::Setting || s.id < 0 || s.id >= count || !acceptsSetting(s.id, s.value)) {
            return false;
        }
        in[s.id] = s.value;
    }
    if (!settingsFit(in, why)) {
        return false;
    }
    // Nothing can be refused from here on. Each value is stored just before its own hook, so
    // during an earlier hook the later settings still have their old values.
    for (const ProgramInput& s : settings) {
        values[static_cast<std::size_t>(s.id)] = s.value;
        applySetting(s.id, s.value);
    }
    return true;
}

int Program::metricCount(int) const { return 0; }

MetricInfo Program::metricInfo(int, int) const { return MetricInfo{"", "", "", ""}; }

void Program::measure(int, double*) const {}

std::size_t Program::statusLine(char* buffer, std::size_t size) const
{
    // An empty string is left even though there is no status line, but a buffer of size 0 must not
    // be written.
    if (size > 0) {
        buffer[0] = '\0';
    }
    return 0;
}

void Program::applySetting(int, double) {}

void Program::applyKey(int) {}

unsigned char* Program::saveBase(unsigned char* storage) const
{
    // The order here is the format: restoreBase must read the same fields in the same sequence,
    // and baseStateSize must count the same bytes. The returned pointer is just past them, where a
    // program's own state can follow.
    unsigned char* p = savedstate::put(storage, steps);
    for (const float t : target) {
        p = savedstate::put(p, t);
    }
    for (const double v : values) {
        p = savedstate::put(p, v);
    }
    return p;
}

const unsigned char* Program::restoreBase(const unsigned char* storage)
{
    // No count is stored with the values; how many are read follows from this program's own table,
    // so the bytes must come from a program with equally many settings.
    const unsigned char* p = savedstate::get(storage, steps);
    for (float& t : target) {
        p = savedstate::get(p, t);
    }
    for (double& v : values) {
        p = savedstate::get(p, v);
    }
    return p;
}
