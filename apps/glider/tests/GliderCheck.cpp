// Helper of the glider's end-to-end test.
//
//   glider_check height FILE|- X Y   prints the height that the program's
//                                    terrain has under (X, Y), as the status
//                                    line shows it ("-": the generated one)
//   glider_check status FILE|- STEP X Y Z VX VY VZ
//                                    prints the status line that the program
//                                    shows after STEP steps with the pilot at
//                                    (X, Y, Z) moving at (VX, VY, VZ)
//   glider_check screenshot WINDOW-ID [OUT.ppm]
//                                    grabs the window and checks that the
//                                    terrain, the glider's sail and the red
//                                    status line were drawn
//
// The screenshot check looks for kinds of colour in regions, not for exact
// pixels, so that rasterisation details of the GL do not matter.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "GliderScene.h"
#include "StatusLine.h"
#include "Terrain.h"
#include "VerletSystem.h"
#include "X11Screenshot.h"

namespace {

// The program's terrain from FILE, or the generated one for "-".
Terrain* programTerrain(const char* file)
{
    return std::strcmp(file, "-") == 0 ? makeProgramFallbackTerrain() : loadProgramTerrain(file);
}

int height(const char* file, double x, double y)
{
    Terrain* t = programTerrain(file);
    if (!t) {
        return 1;
    }
    std::printf("%0.1lf\n", t->heightAt(x, y));
    delete t;
    return 0;
}

// The line the program formats, from the same function and terrain.
int status(const char* file, int step, const Vector3& position, const Vector3& velocity)
{
    Terrain* t = programTerrain(file);
    if (!t) {
        return 1;
    }
    // The program's solver, for its time step.
    const GliderScene scene(t);
    char line[statusLineSize];
    formatStatusLine(line, sizeof line, step, scene.solver->timeStep, t->heightAt(position.x, position.y), position,
                     velocity, velocity.length());
    std::printf("%s\n", line);
    delete t;
    return 0;
}

int screenshot(unsigned long window, const char* out)
{
    Screenshot shot;
    std::string error;
    if (!grabWindow(window, shot, error)) {
        std::fprintf(stderr, "glider_check: %s\n", error.c_str());
        return 2;
    }
    if (out) {
        shot.writePpm(out);
    }
    const int w = shot.width();
    const int h = shot.height();

    // The status line: pure red, unlit, in the bottom 40 rows. The sail:
    // lit red-orange, clearly red but never the text's pure red, in the
    // middle of the window where the camera keeps the pilot. The terrain:
    // its red and blue are always equal (0.5 each, lit alike), its green
    // differs; neither sky nor glider has that.
    long text = 0, sail = 0, terrain = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const auto [r, g, b] = shot.at(x, y);
            const bool pureRed = r >= 250 && g <= 5 && b <= 5;
            if (pureRed && y >= h - 40) {
                ++text;
            }
            if (!pureRed && r >= 60 && r > 2 * g && r > 2 * b && y >= h / 4 && y < h * 3 / 4 && x >= w / 4 &&
                x < w * 3 / 4) {
                ++sail;
            }
            if (y < h - 40 && r >= 10 && std::abs(r - b) <= 2 && std::abs(g - r) >= 6) {
                ++terrain;
            }
        }
    }

    const long pixels = static_cast<long>(w) * h;
    std::printf("status line %ld, sail %ld, terrain %ld pixels of %ld\n", text, sail, terrain, pixels);
    int failures = 0;
    if (text < 100) {
        std::printf("no red status line at the bottom of the window\n");
        ++failures;
    }
    if (sail < 300) {
        std::printf("no glider sail in the middle of the window\n");
        ++failures;
    }
    if (terrain < pixels / 20) {
        std::printf("no terrain\n");
        ++failures;
    }
    return failures ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::strcmp(argv[1], "height") == 0) {
        return height(argv[2], std::atof(argv[3]), std::atof(argv[4]));
    }
    if (argc == 10 && std::strcmp(argv[1], "status") == 0) {
        auto number = [&](int k) { return std::strtod(argv[k], nullptr); };
        return status(argv[2], std::atoi(argv[3]), Vector3(number(4), number(5), number(6)),
                      Vector3(number(7), number(8), number(9)));
    }
    if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "screenshot") == 0) {
        return screenshot(std::strtoul(argv[2], nullptr, 0), argc == 4 ? argv[3] : nullptr);
    }
    std::fprintf(stderr, "usage: glider_check height FILE|- X Y | status FILE|- STEP X Y Z VX VY VZ |\n"
                         "       screenshot WINDOW-ID [OUT.ppm]\n");
    return 2;
}
