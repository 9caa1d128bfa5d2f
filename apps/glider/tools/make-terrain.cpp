// Writes a grayscale JPEG height map for the glider: a landscape of rolling
// hills, ridges and flat valleys built from fractal gradient noise.
//
//   make-terrain OUTPUT.jpg [SIZE [SEED]]
//
// SIZE (default 256) is the width and height in pixels, SEED (default 7)
// picks the landscape. The same arguments always give the same file.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "JpegWriter.h"
#include "TerrainBuilders.h"

namespace {

// Integer hash of a lattice point: the noise needs no generator state, so
// any point can be evaluated in any order.
std::uint32_t hash(std::int32_t x, std::int32_t y, std::uint32_t seed)
{
    std::uint32_t h = seed * 0x9E3779B9u;
    h ^= static_cast<std::uint32_t>(x) * 0x85EBCA6Bu;
    h = (h << 13) | (h >> 19);
    h ^= static_cast<std::uint32_t>(y) * 0xC2B2AE35u;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

double fade(double t) { return t * t * t * (t * (t * 6.0 - 15.0) + 10.0); }

// Gradient noise in about -1 ... 1: a random unit gradient at every lattice
// point, blended smoothly over the cell.
double gradientNoise(double x, double y, std::uint32_t seed)
{
    const double fx = std::floor(x);
    const double fy = std::floor(y);
    const std::int32_t ix = static_cast<std::int32_t>(fx);
    const std::int32_t iy = static_cast<std::int32_t>(fy);
    const double tx = x - fx;
    const double ty = y - fy;
    auto corner = [&](std::int32_t cx, std::int32_t cy) {
        const double angle = hash(ix + cx, iy + cy, seed) * (6.283185307179586 / 4294967296.0);
        return std::cos(angle) * (tx - cx) + std::sin(angle) * (ty - cy);
    };
    const double u = fade(tx);
    const double v = fade(ty);
    const double a = corner(0, 0) + u * (corner(1, 0) - corner(0, 0));
    const double b = corner(0, 1) + u * (corner(1, 1) - corner(0, 1));
    return (a + v * (b - a)) * 1.4142135623730951;
}

// Fractal sum of octaves, each twice the frequency and half the amplitude
// of the one before.
double fractal(double x, double y, int octaves, std::uint32_t seed)
{
    double sum = 0.0;
    double amplitude = 1.0;
    double norm = 0.0;
    for (int o = 0; o < octaves; ++o) {
        sum += amplitude * gradientNoise(x, y, seed + static_cast<std::uint32_t>(o) * 101u);
        norm += amplitude;
        x *= 2.0;
        y *= 2.0;
        amplitude *= 0.5;
    }
    return sum / norm;
}

std::vector<double> landscape(int size, std::uint32_t seed)
{
    std::vector<double> h(static_cast<size_t>(size) * static_cast<size_t>(size));
    const double features = 3.0;  // large hills across the map
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double px = features * x / size;
            const double py = features * y / size;
            // Warp the coordinates by another noise field so that ridges and
            // valleys meander instead of following the lattice.
            const double wx = px + 0.3 * fractal(px + 5.2, py + 1.3, 3, seed + 17u);
            const double wy = py + 0.3 * fractal(px + 9.7, py + 2.8, 3, seed + 29u);
            const double base = fractal(wx, wy, 6, seed);
            // Ridged detail: sharp crests where the noise crosses zero.
            const double ridge = 1.0 - std::fabs(fractal(wx * 0.8, wy * 0.8, 4, seed + 53u));
            h[static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)] =
                base + 0.5 * ridge * ridge * ridge;
        }
    }
    double lo = h[0];
    double hi = h[0];
    for (double v : h) {
        lo = v < lo ? v : lo;
        hi = v > hi ? v : hi;
    }
    for (double& v : h) {
        const double t = (v - lo) / (hi - lo);
        // Flatten the lowlands into valley floors, keep the peaks steep.
        v = std::pow(t, 1.6);
    }
    return h;
}

// Heights 0..1 to grey levels, written at quality 92.
bool writeHeightMap(const char* fileName, int size, const std::vector<double>& h)
{
    std::vector<unsigned char> grey(h.size());
    for (size_t k = 0; k < h.size(); ++k) {
        const double v = h[k] * 255.0;
        grey[k] = static_cast<unsigned char>(std::lround(v < 0.0 ? 0.0 : (v > 255.0 ? 255.0 : v)));
    }
    JpegOptions options;
    options.quality = 92;
    return writeJpeg(fileName, size, size, 1, grey, options);
}

// Whole decimal numbers from `minimum` to `maximum`: "12", not "", "+12",
// "0x10", "12abc" or " 12", which atoi and strtoul would take in part.
bool readNumber(const char* text, unsigned long minimum, unsigned long maximum, unsigned long& value)
{
    if (*text == '\0') {
        return false;
    }
    unsigned long v = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9') {
            return false;
        }
        const unsigned long digit = static_cast<unsigned long>(*c - '0');
        if (v > (maximum - digit) / 10) {
            return false;
        }
        v = v * 10 + digit;
    }
    value = v;
    return v >= minimum;
}

int usage(const char* problem)
{
    if (problem) {
        std::fprintf(stderr, "make-terrain: %s\n", problem);
    }
    std::fprintf(stderr,
                 "usage: make-terrain OUTPUT.jpg [SIZE [SEED]]\n"
                 "  SIZE: width and height in pixels, 2 to %u, the most the glider takes (default 256)\n"
                 "  SEED: a whole number from 0 to 4294967295 (default 7)\n",
                 maxTerrainSide);
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 4) {
        return usage(nullptr);
    }
    unsigned long size = 256;
    unsigned long seed = 7;
    if (argc > 2 && !readNumber(argv[2], 2, maxTerrainSide, size)) {
        return usage(("SIZE must be a whole number from 2 to " + std::to_string(maxTerrainSide)).c_str());
    }
    if (argc > 3 && !readNumber(argv[3], 0, 4294967295ul, seed)) {
        return usage("SEED must be a whole number from 0 to 4294967295");
    }
    if (!writeHeightMap(argv[1], static_cast<int>(size), landscape(static_cast<int>(size), static_cast<std::uint32_t>(seed)))) {
        std::fprintf(stderr, "make-terrain: could not write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
