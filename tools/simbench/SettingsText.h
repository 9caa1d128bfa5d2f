#pragma once

#include <string>

#include "Program.h"

// A program's settings table as text for people, from the table itself:
// simbench's usage lines and the docs' table (docs/simbench.md#settings,
// which a test holds to this text).

// What values a setting takes: "a whole number from 1 to 200", "0 or 1".
std::string settingValuesText(const SettingInfo& info);

// "  NAME  VALUES (default D)" lines, one per setting, for --help.
std::string settingsUsage(const Program& program);

// The Markdown table: name, control, values, default, whether it shapes
// the scene, what it does.
std::string settingsMarkdown(const Program& program);
