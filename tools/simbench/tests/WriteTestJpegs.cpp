// Writes the JPEG files that the simbench tests read, with libjpeg:
//   ramp.jpg    64 x 256 grayscale, grey rising down the image in steps of
//               8 every 8 rows, so that every 8 x 8 block is uniform and
//               decodes back to exactly the grey it was written with;
//   colour.jpg  16 x 16 RGB, which the terrain loader must refuse.

#include <cstdio>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace {

bool writeJpeg(const std::string& path, int width, int height, int components, const std::vector<JSAMPLE>& pixels)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        std::perror(path.c_str());
        return false;
    }
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = components;
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 100, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPLE*>(&pixels[cinfo.next_scanline * static_cast<size_t>(width * components)]);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return std::fclose(file) == 0;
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
    std::vector<JSAMPLE> ramp(static_cast<size_t>(rampWidth * rampHeight));
    for (int j = 0; j < rampHeight; ++j) {
        for (int i = 0; i < rampWidth; ++i) {
            ramp[static_cast<size_t>(j * rampWidth + i)] = static_cast<JSAMPLE>(j / 8 * 8);
        }
    }

    std::vector<JSAMPLE> colour(16 * 16 * 3);
    for (size_t k = 0; k < colour.size(); ++k) {
        colour[k] = static_cast<JSAMPLE>(k % 3 == 0 ? 200 : 40);
    }

    const bool ok = writeJpeg(dir + "/ramp.jpg", rampWidth, rampHeight, 1, ramp) &&
                    writeJpeg(dir + "/colour.jpg", 16, 16, 3, colour);
    return ok ? 0 : 1;
}
