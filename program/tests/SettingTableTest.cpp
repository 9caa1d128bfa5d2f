// Every program's settings table against the program that reads it: each
// row's default, range ends and stops are taken and read back to the same
// value, just outside the range is refused with a reason that names the
// setting, and a refused value changes nothing.
#include <cmath>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "FlagProgram.h"
#include "GliderProgram.h"
#include "Terrain.h"

namespace {

// Goes through the program's own settingText, so each round trip in checkTable tests the written
// form against parseSetting.
std::string textOf(const Program& program, int k, double value)
{
    char text[64];
    program.settingText(k, value, text, sizeof text);
    return text;
}

// Uses the row's index k as the setting's id throughout, after checking that findSetting maps the
// name back to it. An empty table skips the loop and leaves just the count check.
void checkTable(Program& program)
{
    EXPECT_LT(program.settingCount(), Program::maxSettings) << "a table that long would be cut";
    for (int k = 0; k < program.settingCount(); ++k) {
        const SettingInfo& s = program.settingTable()[static_cast<std::size_t>(k)];
        SCOPED_TRACE(s.name);
        EXPECT_EQ(program.findSetting(s.name), k);
        EXPECT_EQ(program.settingValue(k), s.defaultValue) << "a program starts at its table's defaults";
        const double ends[] = {s.defaultValue, s.minimum, s.maximum};
        for (const double v : ends) {
            // A Cells value packs two counts as first times 1000 plus second, while its range ends
            // bound a single count. An end of 1 therefore becomes 1001 before it is written as
            // text; the default is already packed and goes in as it is.
            const double value = s.kind == SettingInfo::Kind::Cells && v != s.defaultValue ? v * 1000.0 + v : v;
            ProgramInput input{};
            ASSERT_TRUE(program.parseSetting(s.name, textOf(program, k, value).c_str(), input)) << value;
            // Compared exactly: the text must carry enough digits to give back the same double.
            EXPECT_EQ(input.value, value);
        }
        for (std::size_t j = 0; j < s.stops.size(); ++j) {
            ProgramInput input{};
            EXPECT_TRUE(program.parseSetting(s.name, s.stops[j], input)) << s.stops[j];
            if (s.kind == SettingInfo::Kind::Choice) {
                // A name stands for its place, and reads back as itself.
                EXPECT_EQ(input.value, static_cast<double>(j));
                EXPECT_EQ(textOf(program, k, input.value), s.stops[j]);
            } else if (j > 0) {
                // The first stop has none before it. strtod reads just the leading number, so a
                // text like 24x16 would compare as 24.
                EXPECT_GT(std::strtod(s.stops[j], nullptr), std::strtod(s.stops[j - 1], nullptr)) << "ascending";
            }
        }
        if (s.kind == SettingInfo::Kind::Choice) {
            ProgramInput input{};
            EXPECT_FALSE(program.parseSetting(s.name, "0", input)) << "a name, not its place";
            EXPECT_FALSE(program.parseSetting(s.name, "", input));
            // The number of stops is the first place past the last: with three names the places
            // are 0 to 2, and 3 must be refused.
            const std::string why = program.settingRefusal(k, static_cast<double>(s.stops.size()));
            EXPECT_NE(why.find(s.name), std::string::npos) << why;
            EXPECT_NE(why.find(s.stops.back()), std::string::npos) << why;
        }
        if (s.kind == SettingInfo::Kind::Number) {
            // A row with a multiple is left by one whole multiple, so the range is the reason for
            // refusal and not the spacing. Other rows use a billionth of the range: 0 to 3 gives a
            // step of about 3e-9. The added 1e-12 keeps the step positive if both ends are equal.
            const double step = s.multipleOf > 0.0 ? s.multipleOf : 1e-9 * (s.maximum - s.minimum) + 1e-12;
            for (const double outside : {s.minimum - step, s.maximum + step}) {
                const std::string why = program.settingRefusal(k, outside);
                EXPECT_NE(why.find(s.name), std::string::npos) << outside << ": " << why;
                const double before = program.settingValue(k);
                // The input is built by hand, so apply has to refuse the value itself, without
                // parseSetting in front of it.
                EXPECT_FALSE(program.apply(program.stepCount(), ProgramInput{ProgramInput::Kind::Setting, k, outside}));
                EXPECT_EQ(program.settingValue(k), before);
            }
        }
    }
}

TEST(SettingTable, TheFlagProgramTakesItsTableAndRefusesWhatLiesOutside)
{
    FlagProgram program;
    // Without a row the loop in checkTable would pass having tested nothing.
    ASSERT_GT(program.settingCount(), 0);
    checkTable(program);
}

TEST(SettingTable, TheGliderHasNone)
{
    // Declared before the program, so it is destroyed after the program that was given its
    // pointer.
    std::unique_ptr<Terrain> terrain(makeProgramFallbackTerrain());
    GliderProgram program(terrain.get());
    EXPECT_EQ(program.settingCount(), 0);
    EXPECT_EQ(program.settingName(0), nullptr);
    checkTable(program);
}

}  // namespace
