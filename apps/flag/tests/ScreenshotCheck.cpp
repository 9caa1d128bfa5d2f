// Grabs the flag program's window and checks that the ground, both poles and
// both flags were drawn where the start-up camera shows them. The checks look
// for the kind of colour in small regions rather than exact pixels, so that
// rasterisation differences between Mesa versions do not matter.
//
// Usage: flag_screenshot_check WINDOW-ID [OUTPUT.ppm]
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Rgb {
    int r, g, b;
};

class Image {
public:
    explicit Image(XImage* image) : img(image) {}
    int width() const { return img->width; }
    int height() const { return img->height; }
    Rgb at(int x, int y) const
    {
        const unsigned long p = XGetPixel(img, x, y);
        return {channel(p, img->red_mask), channel(p, img->green_mask), channel(p, img->blue_mask)};
    }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width() && y < height(); }

private:
    XImage* img;

    static int channel(unsigned long pixel, unsigned long mask)
    {
        if (mask == 0) {
            return 0;
        }
        int shift = 0;
        while (((mask >> shift) & 1u) == 0) {
            ++shift;
        }
        const unsigned long max = mask >> shift;
        return static_cast<int>(((pixel & mask) >> shift) * 255u / max);
    }
};

// The program's start-up camera: distance 10, elevation 30, azimuth -170,
// target at the origin, frustum +-(w/h) x +-1 at near 2. Returns window
// pixel coordinates (y down).
bool project(double x, double y, double z, int w, int h, double& px, double& py)
{
    const double d = 10.0;
    const double e = 30.0 * kPi / 180.0;
    const double a = -170.0 * kPi / 180.0;
    const double eye[3] = {-d * std::cos(e) * std::sin(a), -d * std::cos(e) * std::cos(a), d * std::sin(e)};
    double f[3] = {-eye[0], -eye[1], -eye[2]};
    const double fl = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
    for (double& v : f) {
        v /= fl;
    }
    double s[3] = {f[1], -f[0], 0.0};
    const double sl = std::sqrt(s[0] * s[0] + s[1] * s[1]);
    s[0] /= sl;
    s[1] /= sl;
    const double u[3] = {s[1] * f[2] - s[2] * f[1], s[2] * f[0] - s[0] * f[2], s[0] * f[1] - s[1] * f[0]};
    const double p[3] = {x - eye[0], y - eye[1], z - eye[2]};
    const double ex = s[0] * p[0] + s[1] * p[1] + s[2] * p[2];
    const double ey = u[0] * p[0] + u[1] * p[1] + u[2] * p[2];
    const double depth = f[0] * p[0] + f[1] * p[1] + f[2] * p[2];
    if (depth <= 2.0) {
        return false;
    }
    const double aspect = static_cast<double>(w) / h;
    const double nx = ex * 2.0 / depth / aspect;
    const double ny = ey * 2.0 / depth;
    px = (nx + 1.0) / 2.0 * w;
    py = (1.0 - ny) / 2.0 * h;
    return true;
}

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
int countNear(const Image& img, double x, double y, double z, int radius, bool (*kind)(const Rgb&))
{
    double px = 0;
    double py = 0;
    if (!project(x, y, z, img.width(), img.height(), px, py)) {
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
int clothInBox(const Image& img, double x0, double x1, double z0, double z1)
{
    double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
    for (double x : {x0, x1}) {
        for (double y : {-0.6, 0.6}) {
            for (double z : {z0, z1}) {
                double px = 0;
                double py = 0;
                if (project(x, y, z, img.width(), img.height(), px, py)) {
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

void writePpm(const Image& img, const char* path)
{
    FILE* f = std::fopen(path, "wb");
    if (!f) {
        return;
    }
    std::fprintf(f, "P6\n%d %d\n255\n", img.width(), img.height());
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            const Rgb c = img.at(x, y);
            const unsigned char px[3] = {static_cast<unsigned char>(c.r), static_cast<unsigned char>(c.g),
                                         static_cast<unsigned char>(c.b)};
            std::fwrite(px, 1, 3, f);
        }
    }
    std::fclose(f);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s WINDOW-ID [OUTPUT.ppm]\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "screenshot check: cannot open the display\n");
        return 2;
    }
    const Window window = static_cast<Window>(std::strtoul(argv[1], nullptr, 0));
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) {
        std::fprintf(stderr, "screenshot check: no window %s\n", argv[1]);
        return 2;
    }
    XImage* ximage = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                               static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!ximage) {
        std::fprintf(stderr, "screenshot check: cannot read the window\n");
        return 2;
    }
    const Image img(ximage);
    if (argc > 2) {
        writePpm(img, argv[2]);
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

    XDestroyImage(ximage);
    XCloseDisplay(display);
    if (failures == 0) {
        std::printf("screenshot check: ground, both poles and both flags drawn (cloth pixels %d, %d)\n", clothA, clothB);
    }
    return failures == 0 ? 0 : 1;
}
