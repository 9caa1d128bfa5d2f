/*
 * Words a setting's accepted values and its default, then lays them out as aligned usage lines or
 * as rows of a Markdown table. Both layouts walk the settings by index and get their wording from
 * the same two helpers, so a setting reads alike in each.
 */
#include "SettingsText.h"

#include <cstdio>

namespace {

// The program itself formats the number, so the default is worded as that setting's values are.
std::string defaultText(const Program& program, int k)
{
    char text[64];
    program.settingText(k, program.settingTable()[static_cast<std::size_t>(k)].defaultValue, text, sizeof text);
    return text;
}

}  // namespace

std::string settingValuesText(const SettingInfo& info)
{
    const std::string unit = info.unit[0] != '\0' ? std::string(" ") + info.unit : "";
    switch (info.kind) {
    case SettingInfo::Kind::Switch:
        return "0 or 1";
    case SettingInfo::Kind::Cells:
        return "CxR, each a whole number from " + numberText(info.minimum) + " to " + numberText(info.maximum);
    case SettingInfo::Kind::Choice: {
        std::string names;
        for (std::size_t k = 0; k < info.stops.size(); ++k) {
            // Three stops a, b, c give "a, b or c". The first-item test comes before the last-item
            // test, so a single stop gets no "or".
            names += (k == 0 ? "" : k + 1 == info.stops.size() ? " or " : ", ") + std::string(info.stops[k]);
        }
        return names;
    }
    case SettingInfo::Kind::Number:
        break;
    }
    // Only Number gets here. A multipleOf of 0.5 gives "a whole multiple of 0.5 from ..."; zero
    // adds no prefix, leaving just the range.
    std::string text;
    if (info.multipleOf == 1.0) {
        text = "a whole number from ";
    } else if (info.multipleOf > 0.0) {
        text = "a whole multiple of " + numberText(info.multipleOf) + " from ";
    }
    text += numberText(info.minimum) + " to " + numberText(info.maximum) + unit;
    if (!info.stops.empty()) {
        text += " (the slider's stops: ";
        for (std::size_t k = 0; k < info.stops.size(); ++k) {
            text += (k == 0 ? "" : ", ") + std::string(info.stops[k]);
        }
        text += ")";
    }
    return text;
}

std::string settingsUsage(const Program& program)
{
    std::string text;
    for (int k = 0; k < program.settingCount(); ++k) {
        const SettingInfo& info = program.settingTable()[static_cast<std::size_t>(k)];
        char name[24];
        // Names are padded to 13 characters so that the values line up; the buffer cuts a name
        // after 21.
        std::snprintf(name, sizeof name, "  %-13s", info.name);
        text += name + settingValuesText(info) + " (default " + defaultText(program, k) + ")" +
                (info.shapesScene ? ", shapes the scene" : "") + "\n";
    }
    return text;
}

std::string settingsMarkdown(const Program& program)
{
    std::string text = "| Name | Page control | Values | Default | Shapes the scene | What it does |\n"
                       "|---|---|---|---|---|---|\n";
    for (int k = 0; k < program.settingCount(); ++k) {
        const SettingInfo& info = program.settingTable()[static_cast<std::size_t>(k)];
        text += std::string("| `") + info.name + "` | " + (info.control ? info.label : "—") + " | " +
                settingValuesText(info) + " | `" + defaultText(program, k) + "` | " +
                (info.shapesScene ? "yes" : "no") + " | " + info.help + " |\n";
    }
    return text;
}
