#pragma once

#include <memory>

#include "FlagScene.h"
#include "Program.h"

// The flag program behind the front ends: its scene, its clock step (one
// Verlet step, then the spring steps), the two traced parts ("links", flag
// A on the Verlet solver; "springs", flag B on the spring solver) and the
// settings the pages' controls move:
//   wind       factor on the program's wind (9, 0.5, 0.2), 0 to 3
//   passes     the Verlet solver's relaxation passes, 1 to 200, whole
//   stiffness  the springs' base stiffness in N/m, 50 to 2000
// It has no keys and no status line; the camera target never moves.
class FlagProgram final : public Program {
public:
    enum Part { Links = 0, Springs = 1 };
    enum Setting { Wind = 0, Passes = 1, Stiffness = 2 };

    explicit FlagProgram(const FlagSettings& settings = flagProgramSettings);

    FlagScene& scene() { return *flagScene; }
    const FlagScene& scene() const { return *flagScene; }
    const FlagSettings& settings() const { return current; }

    int partCount() const override { return 2; }
    const char* partName(int part) const override;
    const ParticleSystem& partSystem(int part) const override;
    void clockStep(int part = allParts) override;

    const char* settingName(int setting) const override;
    double settingValue(int setting) const override;

    const ProgramView& view() const override;
    ClockSettings clockSettings() const override;

    void rebuild() override;

    std::size_t stateSize() const override;
    void saveState(unsigned char* storage) const override;
    void restoreState(const unsigned char* storage) override;

protected:
    bool acceptsSetting(int setting, double value) const override;
    void applySetting(int setting, double value) override;

private:
    void setWindFactor(double factor);

    // The program's settings with the controls' changes: what a rebuild
    // builds from.
    FlagSettings current;
    double windFactor = 1.0;
    std::unique_ptr<FlagScene> flagScene;
};
