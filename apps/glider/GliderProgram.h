#pragma once

#include <memory>

#include "GliderControls.h"
#include "GliderScene.h"
#include "Program.h"

class Terrain;

// The glider program behind the front ends: its scene over a terrain that
// the caller owns, its clock step (one Verlet step, then the camera target
// to the pilot, then the step count), one traced part ("glider"), the keys
// "up", "down", "left", "right" and "f1" (the arrows and F1) and the status
// line. The step count is never reset but by a rebuild, not even by F1.
class GliderProgram final : public Program {
public:
    enum class Start { Prepared, Unprepared };

    // Unprepared leaves the solver's prepare to the caller (the desktop
    // prepares after opening its window); every other front end starts
    // prepared. The terrain must outlive the program or be replaced first.
    explicit GliderProgram(const Terrain* terrain, Start start = Start::Prepared);

    void prepare();

    GliderScene& scene() { return *gliderScene; }
    const GliderScene& scene() const { return *gliderScene; }
    const Terrain& terrain() const { return *ground; }
    // A new ground for the next rebuild (which the caller runs at once: the
    // running scene still points to the old one).
    void setTerrain(const Terrain* terrain) { ground = terrain; }

    int partCount() const override { return 1; }
    const char* partName(int part) const override;
    const char* partLabel(int part) const override;
    const ParticleSystem& partSystem(int part) const override;
    void clockStep(int part = allParts) override;

    const char* keyName(int key) const override;
    // The key's index, for the front ends' own key codes.
    static int keyIndex(GliderKey key) { return static_cast<int>(key); }

    // height, airspeed, sink_rate, glide_ratio, distance (GliderMetrics.h).
    int metricCount(int part) const override;
    MetricInfo metricInfo(int part, int metric) const override;
    void measure(int part, double* values) const override;

    std::size_t statusLine(char* buffer, std::size_t size) const override;

    bool hasTerrain() const override { return true; }

    const ProgramView& view() const override;
    ClockSettings clockSettings() const override;

    void rebuild() override;

    std::size_t stateSize() const override;
    void saveState(unsigned char* storage) const override;
    void restoreState(const unsigned char* storage) override;

protected:
    void applyKey(int key) override;

private:
    const Terrain* ground;
    std::unique_ptr<GliderScene> gliderScene;
    Vector3 pilotStart;  // at step 0, for the distance flown
};
