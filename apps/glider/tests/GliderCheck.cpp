// Helper of the glider's end-to-end test.
//
//   glider_check height FILE|- X Y   prints the height that the program's
//                                    terrain has under (X, Y), as the status
//                                    line shows it ("-": the generated one)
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
#include "Terrain.h"
#include "X11Screenshot.h"

namespace {

int height(const char* file, double x, double y)
{
    Terrain* t = std::strcmp(file, "-") == 0 ? makeProgramFallbackTerrain() : loadProgramTerrain(file);
    if (!t) {
        return 1;
    }
    std::printf("%0.1lf\n", t->heightAt(x, y));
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
    if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "screenshot") == 0) {
        return screenshot(std::strtoul(argv[2], nullptr, 0), argc == 4 ? argv[3] : nullptr);
    }
    std::fprintf(stderr, "usage: glider_check height FILE|- X Y | screenshot WINDOW-ID [OUT.ppm]\n");
    return 2;
}
