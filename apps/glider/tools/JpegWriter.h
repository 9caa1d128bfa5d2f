#pragma once

#include <string>
#include <vector>

// Writing JPEG files with libjpeg, for the terrain generator and for the
// tests and fuzz seeds that need real files.
struct JpegOptions {
    int quality = 100;  // 100: uniform 8 x 8 blocks decode to exactly what was written
    bool progressive = false;
    int restartRows = 0;  // restart marker every this many MCU rows; 0: none
};

// samples: height rows of width * components bytes (1 component: grey,
// 3: RGB). Reports a file it cannot write on standard error.
bool writeJpeg(const std::string& path, int width, int height, int components,
               const std::vector<unsigned char>& samples, const JpegOptions& options = JpegOptions());
