#include "TerrainBuilders.h"

#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <new>

#include <jpeglib.h>

#include "Files.h"
#include "Terrain.h"

namespace {

// Releases everything a failed load holds and reports the grid as unusable.
Terrain* giveUpTooLarge(jpeg_decompress_struct& cinfo, FILE* file, Terrain* terrain, unsigned width, unsigned height)
{
    std::fprintf(stderr, "Erreur : image trop grande (%u x %u)\n", width, height);
    delete terrain;
    jpeg_destroy_decompress(&cinfo);  // also aborts the decompression cycle
    std::fclose(file);
    return nullptr;
}

// Fixed 15-bit linear congruential generator. Its own state, never seeded
// from the clock, so the fallback terrain is the same on every run and
// every machine (unlike rand(), whose range and sequence vary).
class Random15 {
public:
    int next()
    {
        state = state * 1103515245u + 12345u;
        return static_cast<int>((state / 65536u) % 32768u);
    }

private:
    std::uint32_t state = 1;
};

// libjpeg's standard error manager, with a way back into the loader for
// DecoderErrors::Return.
struct LoaderErrorManager {
    jpeg_error_mgr pub;  // first: libjpeg sees only this part
    std::jmp_buf back;
};

// A fatal error prints libjpeg's message as the standard manager does, then
// returns to the loader instead of ending the process.
[[noreturn]] void returnToLoader(j_common_ptr cinfo)
{
    (*cinfo->err->output_message)(cinfo);
    std::longjmp(reinterpret_cast<LoaderErrorManager*>(cinfo->err)->back, 1);
}

}  // namespace

Terrain* loadTerrain(const char* fileName, double cellSize, double heightScale, DecoderErrors onDecoderError,
                     bool* decodeFailed)
{
    if (decodeFailed) {
        *decodeFailed = false;
    }
    jpeg_decompress_struct cinfo;
    // libjpeg's standard error manager: with ExitProcess, a file it cannot
    // decode ends the process with its own message and status 1.
    LoaderErrorManager jerr;
    cinfo.err = jpeg_std_error(&jerr.pub);
    if (onDecoderError == DecoderErrors::Return) {
        jerr.pub.error_exit = returnToLoader;
    }
    // Written after setjmp and read after the jump: volatile, so the jump
    // finds their latest values.
    FILE* volatile file = nullptr;
    Terrain* volatile terrain = nullptr;
    JSAMPLE* volatile row = nullptr;
    if (setjmp(jerr.back)) {
        delete[] row;
        delete terrain;
        jpeg_destroy_decompress(&cinfo);
        if (file) {
            std::fclose(file);
        }
        if (decodeFailed) {
            *decodeFailed = true;
        }
        return nullptr;
    }
    jpeg_create_decompress(&cinfo);

    // A FIFO or device named like the height map must not hang the start:
    // it counts as a file that cannot be opened.
    file = openFileForReading(fileName);
    if (!file) {
        std::fprintf(stderr, "Erreur : impossible d'ouvrir %s\n", fileName);
        jpeg_destroy_decompress(&cinfo);
        return nullptr;
    }

    jpeg_stdio_src(&cinfo, file);
    jpeg_read_header(&cinfo, TRUE);
    if (cinfo.out_color_space != JCS_GRAYSCALE) {
        std::fprintf(stderr, "Error : l'image doit etre en niveaux de gris\n");
        jpeg_destroy_decompress(&cinfo);
        std::fclose(file);
        return nullptr;
    }

    // A header may announce up to 65500 x 65500 pixels (34 GB of heights),
    // and decoding a progressive image allocates for all of them: the size
    // is refused from the header, before anything is decoded or allocated.
    // With no scaling asked for, the output has the image's size.
    if (cinfo.image_width > maxTerrainSide || cinfo.image_height > maxTerrainSide) {
        return giveUpTooLarge(cinfo, file, nullptr, cinfo.image_width, cinfo.image_height);
    }

    jpeg_start_decompress(&cinfo);
    const JDIMENSION width = cinfo.output_width;
    const JDIMENSION height = cinfo.output_height;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(cinfo.output_components);

    const double w = width;
    const double h = height;
    terrain = new (std::nothrow)
        Terrain(static_cast<int>(width), static_cast<int>(height), -cellSize * w / 2, -cellSize * h / 2, cellSize, 0.0);
    if (!terrain || !terrain->heights) {
        return giveUpTooLarge(cinfo, file, terrain, width, height);
    }

    row = new (std::nothrow) JSAMPLE[rowBytes];
    if (!row) {
        return giveUpTooLarge(cinfo, file, terrain, width, height);
    }
    // Plain copies for the pixel loop: neither pointer changes in it.
    Terrain* const grid = terrain;
    JSAMPLE* const samples = row;
    JSAMPROW rows[1] = {samples};
    while (cinfo.output_scanline < cinfo.output_height) {
        const int j = static_cast<int>(cinfo.output_scanline);
        jpeg_read_scanlines(&cinfo, rows, 1);
        for (int i = 0; i < static_cast<int>(width); ++i) {
            grid->height(i, j) = heightScale * samples[i];
        }
    }
    delete[] row;
    row = nullptr;

    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    std::fclose(file);

    terrain->computeNormals();
    if (!terrain->normals) {
        // Heights fitted but their normals do not: the grid is still unusable.
        std::fprintf(stderr, "Erreur : image trop grande (%u x %u)\n", width, height);
        delete terrain;
        return nullptr;
    }
    return terrain;
}

Terrain* makeFallbackTerrain(int columns, int rows, double amplitude)
{
    Terrain* terrain = new Terrain(columns, rows, -2.5 * columns, -2.5 * rows, 5.0, 0.0);
    Random15 random;
    for (int i = 0; i < columns; ++i) {
        const float sx = static_cast<float>(std::sin(0.25 * (i - columns / 2)));
        for (int j = 0; j < rows; ++j) {
            const int r = random.next();
            terrain->height(i, j) = amplitude * (0.1 * r / 32768 + std::sin(0.25 * (j - rows / 2)) + sx);
        }
    }
    terrain->computeNormals();
    return terrain;
}
