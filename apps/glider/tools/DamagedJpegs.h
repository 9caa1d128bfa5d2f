#pragma once

#include <cstddef>
#include <vector>

// Damaged copies of a good baseline JPEG: the files a user can hand the
// terrain loader by mistake, for the tests of every front end.
struct DamagedJpegs {
    std::vector<unsigned char> cutInHeader;   // the first 30 bytes
    std::vector<unsigned char> badMarker;     // the first header segment read as a lossless frame
    std::vector<unsigned char> cutInData;     // 200 bytes into the image data
    std::vector<unsigned char> strayMarkers;  // garbled image data with 0xFF bytes libjpeg cannot skip
    std::vector<unsigned char> garbledData;   // garbled image data clear of markers
};

// False when good has no image data (start of scan) 400 bytes long.
bool damageJpeg(const std::vector<unsigned char>& good, DamagedJpegs& out);

// A copy whose frame header claims another size (at most 65535 a side),
// its image data unchanged; empty when jpeg has no baseline frame header.
std::vector<unsigned char> claimSize(const std::vector<unsigned char>& jpeg, unsigned width, unsigned height);
// The largest size libjpeg accepts, 65500 x 65500 pixels.
std::vector<unsigned char> claimHugeSize(const std::vector<unsigned char>& jpeg);
