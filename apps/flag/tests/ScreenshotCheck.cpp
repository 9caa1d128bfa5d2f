// Grabs the flag program's window and checks that the ground, both poles and
// both flags were drawn where the start-up camera shows them. The checks look
// for the kind of colour in small regions rather than exact pixels, so that
// rasterisation differences between Mesa versions do not matter.
//
// Usage: flag_screenshot_check WINDOW-ID [OUTPUT.ppm]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "CameraProjection.h"
#include "Viewer.h"
#include "X11Screenshot.h"

namespace {

// The camera the program starts with.
const ViewerSettings& flagView = flagViewerSettings;
const OrbitCamera startCamera = {initialCameraDistance,
                                 initialCameraElevation,
                                 initialCameraAzimuth,
                                 {flagView.targetX, flagView.targetY, flagView.targetZ},
                                 flagView.nearPlane,
                                 flagView.farPlane};

bool isGrey(const Rgb& c) { return std::abs(c.r - c.g) < 16 && std::abs(c.g - c.b) < 16 && c.r > 60; }
// The poles are (0.7, 0.7, 0.9): blue clearly above red and green.
bool isPole(const Rgb& c) { return c.b > c.r + 12 && c.b > c.g + 12 && std::abs(c.r - c.g) < 16; }
// The cloth runs from (0, 0.7, 0.3) to nearly (0.7, 0, 0.3): red or green
// clearly dominant. Ground and poles never are.
bool isCloth(const Rgb& c) { return std::max(c.r, c.g) > c.b + 30 && std::abs(c.r - c.g) > 30; }

int failures = 0;

void fail(const std::string& what)
{
    std::fprintf(stderr, "screenshot check: %s\n", what.c_str());
    ++failures;
}

// Counts pixels of a kind within `radius` of the projected point.
int countNear(const Screenshot& img, double x, double y, double z, int radius, bool (*kind)(const Rgb&))
{
    double px = 0;
    double py = 0;
    if (!projectToWindow(startCamera, img.width(), img.height(), x, y, z, px, py)) {
        return 0;
    }
    int n = 0;
    for (int dy = -radius; dy <= radius; ++dy) {
        for (int dx = -radius; dx <= radius; ++dx) {
            const int ix = static_cast<int>(std::lround(px)) + dx;
            const int iy = static_cast<int>(std::lround(py)) + dy;
            if (img.inside(ix, iy) && kind(img.at(ix, iy))) {
                ++n;
            }
        }
    }
    return n;
}

// Counts cloth pixels in the projection of the box x0..x1, y -0.6..0.6,
// z0..z1 (where a flag flies while its pole edge is held at the pole).
int clothInBox(const Screenshot& img, double x0, double x1, double z0, double z1)
{
    double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
    for (double x : {x0, x1}) {
        for (double y : {-0.6, 0.6}) {
            for (double z : {z0, z1}) {
                double px = 0;
                double py = 0;
                if (projectToWindow(startCamera, img.width(), img.height(), x, y, z, px, py)) {
                    minX = std::min(minX, px);
                    maxX = std::max(maxX, px);
                    minY = std::min(minY, py);
                    maxY = std::max(maxY, py);
                }
            }
        }
    }
    int n = 0;
    for (int iy = static_cast<int>(minY); iy <= static_cast<int>(maxY); ++iy) {
        for (int ix = static_cast<int>(minX); ix <= static_cast<int>(maxX); ++ix) {
            if (img.inside(ix, iy) && isCloth(img.at(ix, iy))) {
                ++n;
            }
        }
    }
    return n;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s WINDOW-ID [OUTPUT.ppm]\n", argv[0]);
        return 2;
    }
    Screenshot img;
    std::string error;
    if (!grabWindow(std::strtoul(argv[1], nullptr, 0), img, error)) {
        std::fprintf(stderr, "screenshot check: %s\n", error.c_str());
        return 2;
    }
    if (argc > 2) {
        img.writePpm(argv[2]);
    }

    // Ground: points of the square well away from poles and flags.
    const double groundPoints[][2] = {{-4, 4}, {4, 4}, {-4, -4}, {5, -6}, {0, 3}, {-7, 0}};
    for (const auto& g : groundPoints) {
        if (countNear(img, g[0], g[1], -0.05, 2, isGrey) < 20) {
            fail("no ground at (" + std::to_string(g[0]) + ", " + std::to_string(g[1]) + ")");
        }
    }

    // Poles: below the flags' lower anchor at z = 1.81, which the cloth
    // does not reach near the pole.
    for (double poleX : {0.0, 2.0}) {
        for (double z : {0.3, 0.8, 1.3}) {
            if (countNear(img, poleX, 0.0, z, 5, isPole) < 3) {
                fail("no pole at x = " + std::to_string(poleX) + ", z = " + std::to_string(z));
            }
        }
    }

    // Flags: cloth next to each pole, over the area that the flag can sweep.
    const int clothA = clothInBox(img, 0.0, 1.4, 1.5, 2.7);
    const int clothB = clothInBox(img, 2.0, 3.4, 1.5, 2.7);
    if (clothA < 300) {
        fail("flag A (x = 0) missing: " + std::to_string(clothA) + " cloth pixels");
    }
    if (clothB < 300) {
        fail("flag B (x = 2) missing: " + std::to_string(clothB) + " cloth pixels");
    }
    // Nothing cloth-coloured far from the poles.
    const int stray = clothInBox(img, -6.0, -2.0, -0.1, 2.0);
    if (stray > 0) {
        fail(std::to_string(stray) + " cloth pixels where no flag can be");
    }

    if (failures == 0) {
        std::printf("screenshot check: ground, both poles and both flags drawn (cloth pixels %d, %d)\n", clothA, clothB);
    }
    return failures == 0 ? 0 : 1;
}
