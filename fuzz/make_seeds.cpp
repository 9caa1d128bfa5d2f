// Writes the seed corpus for the terrain loader fuzzer: small JPEG files that
// reach the decoder's main paths (baseline and progressive, grayscale and
// colour, restart markers, odd and tiny sizes).
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "JpegWriter.h"

namespace {

// One row of the table in main, which fills the fields by position, so a reordered or inserted
// field means changing every row.
struct Seed {
    const char* name;
    int width;
    int height;
    int components;
    bool progressive;
    int restartRows;
    int quality;
};

bool writeSeed(const std::string& path, const Seed& s)
{
    // The product is formed in int before the cast, which the table's tiny sizes keep far from
    // overflow; 9 x 7 x 3 gives 189 samples.
    std::vector<unsigned char> samples(static_cast<size_t>(s.width * s.height * s.components));
    size_t k = 0;
    for (int y = 0; y < s.height; ++y) {
        for (int x = 0; x < s.width; ++x) {
            for (int c = 0; c < s.components; ++c) {
                // The sine keeps the value within 0 to 255, so the cast only truncates: 127 at x =
                // y = c = 0, 165 at x = 1. Adding c shifts the wave by one radian per component,
                // so colour channels differ.
                samples[k++] = static_cast<unsigned char>(127.5 + 127.5 * std::sin(0.3 * x + 0.2 * y + c));
            }
        }
    }
    JpegOptions options;
    options.quality = s.quality;
    options.progressive = s.progressive;
    options.restartRows = s.restartRows;
    return writeJpeg(path, s.width, s.height, s.components, samples, options);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
        return 2;
    }
    const Seed seeds[] = {
        {"gray-16x12.jpg", 16, 12, 1, false, 0, 75},
        {"gray-1x1.jpg", 1, 1, 1, false, 0, 75},
        {"gray-1x9.jpg", 1, 9, 1, false, 0, 90},
        {"gray-progressive-20x17.jpg", 20, 17, 1, true, 0, 75},
        {"gray-restart-24x24.jpg", 24, 24, 1, false, 1, 50},
        {"colour-8x8.jpg", 8, 8, 3, false, 0, 75},
        {"colour-progressive-9x7.jpg", 9, 7, 3, true, 1, 60},
    };
    for (const Seed& s : seeds) {
        // The first failed write ends the program with status 1, and later seeds are not
        // attempted.
        if (!writeSeed(std::string(argv[1]) + "/" + s.name, s)) {
            return 1;
        }
    }
    return 0;
}
