/*
 * Presents the glider scene as a program that can be stepped, steered by keys, measured, saved and
 * rebuilt. Each clock step advances the scene, then moves the camera target, then counts the step.
 * The scene is the single part, so the part arguments are ignored. Saved state holds what flight
 * and keys change; the rest comes from building the scene.
 */
#include "GliderProgram.h"

#include "Glider.h"
#include "GliderMetrics.h"
#include "StatusLine.h"
#include "VerletSystem.h"

GliderProgram::GliderProgram(const Terrain* terrain, Start start)
    : ground(terrain), gliderScene(std::make_unique<GliderScene>(terrain)),
      pilotStart(gliderScene->glider->pilot.position)
{
    // Otherwise the caller must call prepare() itself, as GliderDesktop does once its window is
    // open.
    if (start == Start::Prepared) {
        prepare();
    }
    resetSteps(view());
}

void GliderProgram::prepare() { gliderScene->solver->prepare(); }

const char* GliderProgram::partName(int) const { return "glider"; }

const char* GliderProgram::partLabel(int) const { return "glider"; }

const ParticleSystem& GliderProgram::partSystem(int) const { return *gliderScene->solver; }

void GliderProgram::clockStep(int)
{
    gliderScene->clockStep();
    // The camera follows the pilot, each coordinate rounded to float.
    const Vector3& p = gliderScene->glider->pilot.position;
    // Set after the scene has stepped, so the target is the pilot's new position.
    setTarget(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
    countStep();
}

const char* GliderProgram::keyName(int key) const
{
    // In GliderKey's order.
    static const char* const names[] = {"up", "down", "left", "right", "f1"};
    // Key 2 gives "left"; an index outside the table gives null.
    return key >= 0 && key < 5 ? names[key] : nullptr;
}

// The index is not checked here. One outside GliderKey matches no case in applyGliderKey, which
// then just rewrites the pilot lines with a zero shift.
void GliderProgram::applyKey(int key) { applyGliderKey(*gliderScene, static_cast<GliderKey>(key)); }

namespace {

// The order must match the values written by measure(), and the count of 5 is repeated in
// metricCount and metricInfo.
const MetricInfo gliderMetrics[] = {
    {"height", "m", "Height above the ground",
     "the pilot's height over the terrain under him: it falls in a dive and holds in a glide"},
    {"airspeed", "m/s", "Airspeed", "the pilot's speed through the air: ↑ (nose down) raises it, ↓ lowers it"},
    {"sink_rate", "m/s", "Sink rate", "how fast the pilot descends; negative while climbing"},
    {"glide_ratio", "", "Glide ratio",
     "horizontal speed over sink rate, metres forward per metre down; no value while climbing"},
    {"distance", "m", "Horizontal distance from the start", "how far the glider has come from its start point"},
};

}  // namespace

int GliderProgram::metricCount(int) const { return 5; }

MetricInfo GliderProgram::metricInfo(int, int metric) const
{
    return metric >= 0 && metric < 5 ? gliderMetrics[metric] : MetricInfo{"", "", "", ""};
}

// values needs room for metricCount entries. The glide ratio is NaN unless the pilot is sinking.
void GliderProgram::measure(int, double* values) const
{
    const GliderMeasures m = measureGlider(*gliderScene, *ground, pilotStart);
    values[0] = m.height;
    values[1] = m.airspeed;
    values[2] = m.sinkRate;
    values[3] = m.glideRatio;
    values[4] = m.distance;
}

std::size_t GliderProgram::statusLine(char* buffer, std::size_t size) const
{
    // The status line counts steps in an int, as the program does.
    return formatSceneStatusLine(buffer, size, *gliderScene, *ground, static_cast<int>(stepCount()));
}

const ProgramView& GliderProgram::view() const { return gliderProgramView; }

ClockSettings GliderProgram::clockSettings() const
{
    const GliderSettings& s = gliderProgramSettings;
    return ClockSettings{s.clockStepsPerSecond, s.maxStepsPerCall, s.timeScale, gliderScene->solver->timeStep};
}

// The old scene is destroyed before the new one is built, so pointers and references into it end
// here. The start point is taken before any step, as in the constructor, but the solver is
// prepared whichever Start was chosen.
void GliderProgram::rebuild()
{
    gliderScene.reset();
    gliderScene = std::make_unique<GliderScene>(ground);
    pilotStart = gliderScene->glider->pilot.position;
    prepare();
    resetSteps(view());
}

// The state: step count and camera target; the solver's state; the pilot's rest
// point and the pilot lines' rest lengths, which the arrow keys change.
std::size_t GliderProgram::stateSize() const
{
    // Must agree with what saveState writes. With 4 rows there are 9 pilot lines, so 9 doubles
    // follow the rest point.
    return baseStateSize() + gliderScene->solver->stateSize() + sizeof(Vector3) +
           gliderScene->glider->pilotLinks.size() * sizeof(double);
}

void GliderProgram::saveState(unsigned char* storage) const
{
    using savedstate::put;
    const VerletSystem& solver = *gliderScene->solver;
    const Glider& glider = *gliderScene->glider;
    // Base, solver, rest point, line lengths: restoreState reads in this same order. storage must
    // hold stateSize() bytes.
    unsigned char* p = solver.saveState(saveBase(storage));
    p = put(p, glider.pilotRest);
    for (const int link : glider.pilotLinks) {
        p = put(p, solver.links[static_cast<std::size_t>(link)].restLength);
    }
}

// The link indices are not saved, so the state must go back into a glider with the same rows and
// links.
void GliderProgram::restoreState(const unsigned char* storage)
{
    using savedstate::get;
    VerletSystem& solver = *gliderScene->solver;
    Glider& glider = *gliderScene->glider;
    const unsigned char* p = solver.restoreState(restoreBase(storage));
    // The rest point is needed as well as the lengths: the next shiftPilot recomputes every length
    // from it and would otherwise undo the restored shift.
    p = get(p, glider.pilotRest);
    for (const int link : glider.pilotLinks) {
        p = get(p, solver.links[static_cast<std::size_t>(link)].restLength);
    }
}
