// Writes the seed corpus for the terrain loader fuzzer: small JPEG files that
// reach the decoder's main paths (baseline and progressive, grayscale and
// colour, restart markers, odd and tiny sizes).
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace {

struct Seed {
    const char* name;
    int width;
    int height;
    int components;
    bool progressive;
    int restartRows;
    int quality;
};

bool writeJpeg(const std::string& path, const Seed& s)
{
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) {
        std::perror(path.c_str());
        return false;
    }
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, out);
    c.image_width = static_cast<JDIMENSION>(s.width);
    c.image_height = static_cast<JDIMENSION>(s.height);
    c.input_components = s.components;
    c.in_color_space = s.components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, s.quality, TRUE);
    if (s.progressive) {
        jpeg_simple_progression(&c);
    }
    c.restart_in_rows = s.restartRows;
    jpeg_start_compress(&c, TRUE);
    std::vector<JSAMPLE> row(static_cast<size_t>(s.width * s.components));
    while (c.next_scanline < c.image_height) {
        const int y = static_cast<int>(c.next_scanline);
        for (int x = 0; x < s.width; ++x) {
            for (int k = 0; k < s.components; ++k) {
                const double v = 127.5 + 127.5 * std::sin(0.3 * x + 0.2 * y + k);
                row[static_cast<size_t>(x * s.components + k)] = static_cast<JSAMPLE>(v);
            }
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::fclose(out);
    return true;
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
        if (!writeJpeg(std::string(argv[1]) + "/" + s.name, s)) {
            return 1;
        }
    }
    return 0;
}
