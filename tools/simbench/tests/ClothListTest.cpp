// A fourth cloth method added by this test alone, as a new method is added:
// one entry in the flag program's list (here an existing solver, XPBD,
// under a new name and switch, at the XPBD flag's pole). The program, its
// saved state, the trace, the metrics and simbench's scenes all find it.
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ClothMethod.h"
#include "FlagProgram.h"
#include "MetricRows.h"
#include "ParticleSystem.h"
#include "Scenes.h"
#include "TraceRows.h"
#include "WrittenText.h"

namespace {

// The XPBD entry again, its settings renamed: the switch "twin", then
// "twin-compliance", ...
std::vector<ClothMethod> withTwin()
{
    static std::vector<std::string> names;
    std::vector<ClothMethod> methods = flagClothMethods();
    ClothMethod twin = methods[2];
    twin.name = "twin";
    twin.method = "twin";
    twin.label = "twin flag";
    names.clear();
    names.reserve(twin.settings.size());
    for (SettingInfo& s : twin.settings) {
        names.push_back(&s == &twin.settings.front() ? std::string("twin") : std::string("twin-") + s.name);
        s.name = names.back().c_str();
        s.part = "twin";
    }
    methods.push_back(twin);
    return methods;
}

void set(Program& program, const char* name, const char* text)
{
    ProgramInput input{};
    ASSERT_TRUE(program.parseSetting(name, text, input)) << name;
    ASSERT_TRUE(program.apply(program.stepCount(), input)) << name;
}

std::string traceOf(const std::vector<const ParticleSystem*>& systems, long long step)
{
    return writtenText([&](std::FILE* out) { writeTraceStep(systems, step, out); });
}

std::string metricsHeader(const Program& program)
{
    return writtenText([&](std::FILE* out) { writeMetricsHeader(program, Program::allParts, out); });
}

TEST(ClothList, AFourthMethodIsOneEntry)
{
    const std::vector<ClothMethod> methods = withTwin();
    FlagProgram program(methods);
    ASSERT_EQ(program.partCount(), 2) << "optional, off by default";
    EXPECT_GE(program.findSetting("twin-compliance"), 0);
    set(program, "twin", "1");
    set(program, "twin-iterations", "7");

    // A part of its own, after the two that are always there.
    ASSERT_EQ(program.partCount(), 3);
    EXPECT_EQ(std::string(program.partName(2)), "twin");
    EXPECT_EQ(program.partSystem(2).particles.size(), 273u);
    EXPECT_EQ(program.metricCount(2), 6);
    EXPECT_NE(metricsHeader(program).find(",twin_stretch_max,"), std::string::npos);

    // The same solver at the same pole and settings as the XPBD flag: the
    // same trace, bit for bit.
    FlagProgram xpbd;
    set(xpbd, "xpbd", "1");
    set(xpbd, "iterations", "7");
    for (int k = 0; k < 40; ++k) {
        program.clockStep();
        xpbd.clockStep(2);
    }
    EXPECT_EQ(traceOf({&program.partSystem(2)}, 40), traceOf({&xpbd.partSystem(2)}, 40));
    double twinValues[Program::maxMetrics];
    double xpbdValues[Program::maxMetrics];
    program.measure(2, twinValues);
    xpbd.measure(2, xpbdValues);
    for (int m = 0; m < 6; ++m) {
        EXPECT_EQ(twinValues[m], xpbdValues[m]) << m;
    }

    // Its state saves and restores with the rest.
    std::vector<unsigned char> saved(program.stateSize());
    program.saveState(saved.data());
    const std::string at40 = traceOf(program.tracedSystems(), 40);
    for (int k = 0; k < 10; ++k) {
        program.clockStep();
    }
    program.restoreState(saved.data());
    EXPECT_EQ(traceOf(program.tracedSystems(), 40), at40);

    // simbench's scenes: flag-twin steps it alone, with its switch on.
    const std::vector<SceneInfo> scenes = flagScenes(methods);
    const SceneInfo* twin = nullptr;
    for (const SceneInfo& s : scenes) {
        if (s.name == "flag-twin") {
            twin = &s;
        }
    }
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(twin->solverSteps, "1 XPBD step (5 x 11)");
    EXPECT_EQ(twin->part, 2);
    EXPECT_FALSE(sceneTakesSetting(*twin, "twin"));
    const std::unique_ptr<Program> built = buildProgram(*twin, nullptr);
    ASSERT_EQ(built->partCount(), 3);
    EXPECT_EQ(std::string(built->partName(twin->part)), "twin");
    EXPECT_EQ(scenes.back().name, "flag");
    EXPECT_EQ(scenes.back().solverSteps, "1 Verlet + 10 spring steps");
}

}  // namespace
