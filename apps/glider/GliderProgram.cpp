#include "GliderProgram.h"

#include "Glider.h"
#include "StatusLine.h"
#include "VerletSystem.h"

GliderProgram::GliderProgram(const Terrain* terrain, Start start)
    : ground(terrain), gliderScene(std::make_unique<GliderScene>(terrain))
{
    if (start == Start::Prepared) {
        prepare();
    }
    resetSteps(view());
}

void GliderProgram::prepare() { gliderScene->solver->prepare(); }

const char* GliderProgram::partName(int) const { return "glider"; }

const ParticleSystem& GliderProgram::partSystem(int) const { return *gliderScene->solver; }

void GliderProgram::clockStep(int)
{
    gliderScene->clockStep();
    // The camera follows the pilot, each coordinate rounded to float.
    const Vector3& p = gliderScene->glider->pilot.position;
    setTarget(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
    countStep();
}

const char* GliderProgram::keyName(int key) const
{
    // In GliderKey's order.
    static const char* const names[] = {"up", "down", "left", "right", "f1"};
    return key >= 0 && key < 5 ? names[key] : nullptr;
}

void GliderProgram::applyKey(int key) { applyGliderKey(*gliderScene, static_cast<GliderKey>(key)); }

std::size_t GliderProgram::statusLine(char* buffer, std::size_t size) const
{
    // The status line counts steps in an int, as the program does.
    return formatSceneStatusLine(buffer, size, *gliderScene, *ground, static_cast<int>(stepCount()));
}

const ProgramView& GliderProgram::view() const { return gliderProgramView; }

ClockSettings GliderProgram::clockSettings() const
{
    const GliderSettings& s = gliderProgramSettings;
    return ClockSettings{s.clockStepsPerSecond, s.maxStepsPerCall, s.timeScale};
}

void GliderProgram::rebuild()
{
    gliderScene.reset();
    gliderScene = std::make_unique<GliderScene>(ground);
    prepare();
    resetSteps(view());
}

// The state: step count and camera target; every particle's position and
// the solver's previous positions (in the solver's order); the pilot's rest
// point and the pilot lines' rest lengths, which the arrow keys change.
std::size_t GliderProgram::stateSize() const
{
    const VerletSystem& solver = *gliderScene->solver;
    return baseStateSize + 2 * solver.particles.size() * sizeof(Vector3) + sizeof(Vector3) +
           gliderScene->glider->pilotLinks.size() * sizeof(double);
}

void GliderProgram::saveState(unsigned char* storage) const
{
    using programstate::put;
    const VerletSystem& solver = *gliderScene->solver;
    const Glider& glider = *gliderScene->glider;
    unsigned char* p = saveBase(storage);
    for (const Particle* particle : solver.particles) {
        p = put(p, particle->position);
    }
    for (const Vector3& v : solver.previousPositions) {
        p = put(p, v);
    }
    p = put(p, glider.pilotRest);
    for (const int link : glider.pilotLinks) {
        p = put(p, solver.links[static_cast<std::size_t>(link)].restLength);
    }
}

void GliderProgram::restoreState(const unsigned char* storage)
{
    using programstate::get;
    VerletSystem& solver = *gliderScene->solver;
    Glider& glider = *gliderScene->glider;
    const unsigned char* p = restoreBase(storage);
    for (Particle* particle : solver.particles) {
        p = get(p, particle->position);
    }
    for (Vector3& v : solver.previousPositions) {
        p = get(p, v);
    }
    p = get(p, glider.pilotRest);
    for (const int link : glider.pilotLinks) {
        p = get(p, solver.links[static_cast<std::size_t>(link)].restLength);
    }
}
