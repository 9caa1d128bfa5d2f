// The glider steered by hand, the way a pilot at the keyboard steers it,
// traced in simbench's format over the generated terrain: the reference for
// simbench's --keys. Presses L, L, U once 150 clock steps are taken, and F1
// then D at 220.
// Usage: simbench_hand_steered STEPS
#include <cstdio>
#include <cstdlib>

#include "GliderControls.h"
#include "GliderScene.h"
#include "StandardStreams.h"
#include "Terrain.h"
#include "TraceRows.h"
#include "VerletSystem.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: simbench_hand_steered STEPS\n", stderr);
        return 2;
    }
    const long steps = std::atol(argv[1]);
    Terrain* terrain = makeProgramFallbackTerrain();
    GliderScene scene(terrain);
    scene.solver->prepare();
    const std::vector<const ParticleSystem*> systems = {scene.solver.get()};
    // The same bytes as simbench's trace on every system.
    setBinaryStandardOutput();
    std::fputs(traceHeader, stdout);
    for (long step = 0;; ++step) {
        if (step == 150) {
            applyGliderKey(scene, GliderKey::Left);
            applyGliderKey(scene, GliderKey::Left);
            applyGliderKey(scene, GliderKey::Up);
        } else if (step == 220) {
            applyGliderKey(scene, GliderKey::F1);
            applyGliderKey(scene, GliderKey::Down);
        }
        writeTraceStep(systems, step, stdout);
        if (step == steps) {
            break;
        }
        scene.clockStep();
    }
    delete terrain;
    return std::fflush(stdout) == 0 ? 0 : 1;
}
