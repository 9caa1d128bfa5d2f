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
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Terrain.h"
#include "GliderScene.h"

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

int channel(unsigned long pixel, unsigned long mask)
{
    int shift = 0;
    while (mask && !(mask & 1u)) {
        mask >>= 1;
        ++shift;
    }
    return mask ? static_cast<int>(((pixel >> shift) & mask) * 255 / mask) : 0;
}

int screenshot(unsigned long window, const char* out)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "glider_check: no X display\n");
        return 2;
    }
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) {
        std::fprintf(stderr, "glider_check: no window %lu\n", window);
        return 2;
    }
    const int w = attributes.width;
    const int h = attributes.height;
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h), AllPlanes,
                              ZPixmap);
    if (!image) {
        std::fprintf(stderr, "glider_check: cannot read the window\n");
        return 2;
    }

    FILE* ppm = out ? std::fopen(out, "wb") : nullptr;
    if (ppm) {
        std::fprintf(ppm, "P6\n%d %d\n255\n", w, h);
    }
    // The status line: pure red, unlit, in the bottom 40 rows. The sail:
    // lit red-orange, clearly red but never the text's pure red, in the
    // middle of the window where the camera keeps the pilot. The terrain:
    // its red and blue are always equal (0.5 each, lit alike), its green
    // differs; neither sky nor glider has that.
    long text = 0, sail = 0, terrain = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            const int r = channel(p, image->red_mask);
            const int g = channel(p, image->green_mask);
            const int b = channel(p, image->blue_mask);
            if (ppm) {
                const unsigned char rgb[3] = {static_cast<unsigned char>(r), static_cast<unsigned char>(g),
                                              static_cast<unsigned char>(b)};
                std::fwrite(rgb, 1, 3, ppm);
            }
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
    if (ppm) {
        std::fclose(ppm);
    }
    XDestroyImage(image);
    XCloseDisplay(display);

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
