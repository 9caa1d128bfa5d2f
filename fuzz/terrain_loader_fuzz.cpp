// Fuzz target for the terrain loader: loads the file named on the command
// line and touches every value a program would read. Runs as a plain
// program (one file per process) because a file the decoder cannot handle
// ends the process with status 1 by design, which in-process fuzzers would
// count as a crash.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "Terrain.h"
#include "TerrainBuilders.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    Terrain* terrain = loadTerrain(argv[1], 1.0, 0.1);
    if (!terrain) {
        return 0;
    }
    // Everything the program derives from a terrain must stay finite.
    for (size_t k = 0; k < terrain->pointCount(); ++k) {
        const Vector3& n = terrain->normals[k];
        if (!std::isfinite(terrain->heights[k]) || !std::isfinite(n.x) || !std::isfinite(n.y) ||
            !std::isfinite(n.z)) {
            std::fprintf(stderr, "non-finite value at point %zu\n", k);
            std::abort();
        }
    }
    const double probes[][2] = {{0.0, 0.0}, {-1e9, 1e9}, {NAN, 3.0}, {1e300, -1e300}};
    for (const auto& p : probes) {
        if (!std::isfinite(terrain->heightAt(p[0], p[1]))) {
            std::abort();
        }
    }
    delete terrain;
    return 0;
}
