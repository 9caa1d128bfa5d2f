// Writes the JPEG files that the simbench tests read, with libjpeg:
//   ramp.jpg    64 x 256 grayscale, grey rising down the image in steps of
//               8 every 8 rows, so that every 8 x 8 block is uniform and
//               decodes back to exactly the grey it was written with;
//   colour.jpg  16 x 16 RGB, which the terrain loader must refuse.

#include <cstdio>
#include <string>
#include <vector>

#include "JpegWriter.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_test_jpegs DIRECTORY\n");
        return 2;
    }
    const std::string dir = argv[1];

    const int rampWidth = 64;
    const int rampHeight = 256;
    std::vector<unsigned char> ramp(static_cast<size_t>(rampWidth * rampHeight));
    for (int j = 0; j < rampHeight; ++j) {
        for (int i = 0; i < rampWidth; ++i) {
            ramp[static_cast<size_t>(j * rampWidth + i)] = static_cast<unsigned char>(j / 8 * 8);
        }
    }

    std::vector<unsigned char> colour(16 * 16 * 3);
    for (size_t k = 0; k < colour.size(); ++k) {
        colour[k] = static_cast<unsigned char>(k % 3 == 0 ? 200 : 40);
    }

    const bool ok = writeJpeg(dir + "/ramp.jpg", rampWidth, rampHeight, 1, ramp) &&
                    writeJpeg(dir + "/colour.jpg", 16, 16, 3, colour);
    return ok ? 0 : 1;
}
