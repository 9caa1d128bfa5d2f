/*
 * Compresses rows of samples held in memory into a JPEG file through libjpeg's usual sequence of
 * create, configure, start, write rows and finish. False means the file could not be opened or
 * closed; libjpeg's standard error handler ends the process on its own fatal errors.
 */
#include "JpegWriter.h"

#include <cstdio>

#include <jpeglib.h>

bool writeJpeg(const std::string& path, int width, int height, int components,
               const std::vector<unsigned char>& samples, const JpegOptions& options)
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
    // Needs in_color_space already set, and resets the other parameters, so quality, progression
    // and restart rows must follow it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, options.quality, TRUE);
    if (options.progressive) {
        jpeg_simple_progression(&cinfo);
    }
    cinfo.restart_in_rows = options.restartRows;
    jpeg_start_compress(&cinfo, TRUE);
    const size_t rowSize = static_cast<size_t>(width) * static_cast<size_t>(components);
    while (cinfo.next_scanline < cinfo.image_height) {
        // jpeg_write_scanlines advances next_scanline, which drives the loop.
        JSAMPROW row = const_cast<JSAMPLE*>(&samples[cinfo.next_scanline * rowSize]);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return std::fclose(file) == 0;
}
