// What the page's shared scripts know of the program, from the program's
// own tables as JSON: its settings (the controls are built from them) and
// its parts with their measurements (the plots' labels). The page holds no
// program's words of its own.
#include <cstdio>
#include <string>

#include "PageExports.h"
#include "ProgramTables.h"
#include "WebPage.h"

// Copies the text byte by byte up to its closing NUL, so it must not be null. Bytes from 0x80 up
// pass unchanged, which leaves UTF-8 text as it was.
void appendJsonString(std::string& out, const char* text)
{
    out += '"';
    for (const char* p = text; *p; ++p) {
        // Unsigned, since char may be signed: the UTF-8 byte 0xC3 would then be negative and be
        // taken for a control character below 0x20.
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += *p;
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += *p;
        }
    }
    out += '"';
}

namespace {

// Seventeen significant digits give the same double back when the page parses them, at the price
// of texts such as 0.10000000000000001 for 0.1. The value must be finite, as JSON has no number
// for infinity or NaN. The longest finite double takes 24 characters, so 32 are enough.
void appendNumber(std::string& out, double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value);
    out += text;
}

// The last character written tells whether a comma is due: a '{' means that the object has just
// been opened. A finished value cannot be mistaken for that, since strings end in a quote and
// arrays in ']'. The output must not be empty here, because back() needs a character.
void appendField(std::string& out, const char* name)
{
    if (out.back() != '{') {
        out += ',';
    }
    appendJsonString(out, name);
    out += ':';
}

const char* kindName(SettingInfo::Kind kind)
{
    switch (kind) {
    case SettingInfo::Kind::Switch:
        return "switch";
    case SettingInfo::Kind::Cells:
        return "cells";
    case SettingInfo::Kind::Choice:
        return "choice";
    case SettingInfo::Kind::Number:
        // Number shares the return after the switch, so that a value matching no case still gets a
        // name.
        break;
    }
    return "number";
}

}  // namespace

// [{name, label, unit, kind, minimum, maximum, multipleOf, stops: [text...],
// sliderStep, defaultValue, defaultText, shapesScene, control, part, help}]
const char* demo_settings_json()
{
    // Static, because the caller gets a pointer into it: the text holds until the next call, which
    // builds it anew in the same string.
    static std::string out;
    const Program& program = shownProgram();
    out = "[";
    for (int k = 0; k < program.settingCount(); ++k) {
        const SettingInfo& s = program.settingTable()[static_cast<std::size_t>(k)];
        out += k == 0 ? "{" : ",{";
        appendField(out, "name");
        appendJsonString(out, s.name);
        appendField(out, "label");
        appendJsonString(out, s.label);
        appendField(out, "unit");
        appendJsonString(out, s.unit);
        appendField(out, "kind");
        appendJsonString(out, kindName(s.kind));
        appendField(out, "minimum");
        appendNumber(out, s.minimum);
        appendField(out, "maximum");
        appendNumber(out, s.maximum);
        appendField(out, "multipleOf");
        appendNumber(out, s.multipleOf);
        appendField(out, "stops");
        out += '[';
        for (std::size_t j = 0; j < s.stops.size(); ++j) {
            if (j > 0) {
                out += ',';
            }
            appendJsonString(out, s.stops[j]);
        }
        out += ']';
        appendField(out, "sliderStep");
        appendNumber(out, s.sliderStep);
        appendField(out, "defaultValue");
        appendNumber(out, s.defaultValue);
        // The default as the program itself words it. The setting's place in the table, k, is also
        // the id that settingText takes.
        char text[runTextSize];
        program.settingText(k, s.defaultValue, text, sizeof text);
        appendField(out, "defaultText");
        appendJsonString(out, text);
        appendField(out, "shapesScene");
        out += s.shapesScene ? "true" : "false";
        appendField(out, "control");
        out += s.control ? "true" : "false";
        appendField(out, "part");
        appendJsonString(out, s.part);
        appendField(out, "help");
        appendJsonString(out, s.help);
        out += '}';
    }
    out += ']';
    return out.c_str();
}

// The parts now in the scene: [{name, label, colour, lookFor, metrics:
// [{name, unit, label, meaning}]}], in part order.
const char* demo_parts_json()
{
    // A string of its own, so that a settings text handed out earlier stays valid. It describes
    // the parts at the time of the call and does not follow a later reset.
    static std::string out;
    const Program& program = shownProgram();
    out = "[";
    for (int part = 0; part < program.partCount(); ++part) {
        out += part == 0 ? "{" : ",{";
        appendField(out, "name");
        appendJsonString(out, program.partName(part));
        appendField(out, "label");
        appendJsonString(out, program.partLabel(part));
        appendField(out, "colour");
        appendJsonString(out, program.partColour(part));
        appendField(out, "lookFor");
        appendJsonString(out, program.partLookFor(part));
        appendField(out, "metrics");
        out += '[';
        for (int m = 0; m < program.metricCount(part); ++m) {
            const MetricInfo info = program.metricInfo(part, m);
            out += m == 0 ? "{" : ",{";
            appendField(out, "name");
            appendJsonString(out, info.name);
            appendField(out, "unit");
            appendJsonString(out, info.unit);
            appendField(out, "label");
            appendJsonString(out, info.label);
            appendField(out, "meaning");
            appendJsonString(out, info.meaning);
            out += '}';
        }
        out += "]}";
    }
    out += ']';
    return out.c_str();
}
