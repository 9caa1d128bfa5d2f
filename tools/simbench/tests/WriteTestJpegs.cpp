// Writes the JPEG files that the simbench tests read, with libjpeg:
//   ramp.jpg    64 x 256 grayscale, grey rising down the image in steps of
//               8 every 8 rows, so that every 8 x 8 block is uniform and
//               decodes back to exactly the grey it was written with;
//   colour.jpg  16 x 16 RGB, which the terrain loader must refuse;
//   good.jpg    64 x 64 grayscale, and damaged copies of it that the web
//               page's file input must survive: text.jpg (not a JPEG),
//               empty.jpg, cut-header.jpg, bad-marker.jpg (a lossless
//               frame), markers.jpg (stray markers in the image data) end
//               the desktop program; cut-data.jpg and garbled.jpg load with
//               libjpeg's warning; huge.jpg claims 65500 x 65500 pixels,
//               over-cap.jpg 7000 x 7000 (over the loader's cap a side,
//               and 1.57 GB of grid without it).

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "DamagedJpegs.h"
#include "JpegWriter.h"

namespace {

bool writeBytes(const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// good.jpg, then its damaged copies.
bool writeDamagedJpegs(const std::string& dir)
{
    std::vector<unsigned char> samples(64 * 64);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            samples[static_cast<size_t>(y * 64 + x)] = static_cast<unsigned char>((x * 3 + y * 5) % 256);
        }
    }
    const std::string good = dir + "/good.jpg";
    if (!writeJpeg(good, 64, 64, 1, samples)) {
        return false;
    }
    std::ifstream in(good, std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    DamagedJpegs damaged;
    const std::vector<unsigned char> huge = claimHugeSize(bytes);
    const std::vector<unsigned char> overCap = claimSize(bytes, 7000, 7000);
    if (!damageJpeg(bytes, damaged) || huge.empty() || overCap.empty()) {
        std::fprintf(stderr, "write_test_jpegs: cannot damage %s\n", good.c_str());
        return false;
    }
    const char* text = "P2\n2 2\n255\n0 0 0 0\n";
    return writeBytes(dir + "/text.jpg", std::vector<unsigned char>(text, text + std::strlen(text))) &&
           writeBytes(dir + "/empty.jpg", {}) && writeBytes(dir + "/cut-header.jpg", damaged.cutInHeader) &&
           writeBytes(dir + "/bad-marker.jpg", damaged.badMarker) &&
           writeBytes(dir + "/cut-data.jpg", damaged.cutInData) &&
           writeBytes(dir + "/markers.jpg", damaged.strayMarkers) &&
           writeBytes(dir + "/garbled.jpg", damaged.garbledData) &&
           writeBytes(dir + "/huge.jpg", huge) && writeBytes(dir + "/over-cap.jpg", overCap);
}

}  // namespace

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
                    writeJpeg(dir + "/colour.jpg", 16, 16, 3, colour) && writeDamagedJpegs(dir);
    return ok ? 0 : 1;
}
