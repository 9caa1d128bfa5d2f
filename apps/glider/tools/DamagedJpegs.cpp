/*
 * Makes broken variants of a valid JPEG by editing its bytes directly, without a decoder. Both the
 * damage and the false sizes are placed by searching for a marker and counting offsets from it,
 * and the input is never modified.
 */
#include "DamagedJpegs.h"

bool damageJpeg(const std::vector<unsigned char>& bytes, DamagedJpegs& out)
{
    // Offset of the entropy-coded data: just after the start-of-scan header.
    std::size_t scan = 0;
    for (std::size_t k = 0; k + 3 < bytes.size(); ++k) {
        if (bytes[k] == 0xFF && bytes[k + 1] == 0xDA) {
            // The big-endian segment length counts its own two bytes but not the marker: a length
            // of 8 puts the data at k + 10.
            scan = k + 2 + static_cast<std::size_t>(bytes[k + 2] << 8 | bytes[k + 3]);
            break;
        }
    }
    // The garbling below reaches scan + 400, so shorter data is turned down before out is touched.
    if (scan == 0 || bytes.size() < scan + 400) {
        return false;
    }
    out.cutInData.assign(bytes.begin(), bytes.begin() + static_cast<long>(scan + 200));
    out.cutInHeader.assign(bytes.begin(), bytes.begin() + 30);
    // Garbled entropy data; the first variant also makes stray markers
    // (0xFF bytes), which libjpeg cannot skip, the second keeps clear of them.
    out.strayMarkers = bytes;
    out.garbledData = bytes;
    for (std::size_t k = scan + 100; k < scan + 400; ++k) {
        out.strayMarkers[k] = static_cast<unsigned char>(bytes[k] * 7 + 13);
        // Skipping 0xFF and the byte after it keeps stuffed pairs whole; 0xA5 would turn into
        // 0xFF, so it becomes 0x00.
        if (bytes[k] != 0xFF && bytes[k - 1] != 0xFF) {
            out.garbledData[k] = static_cast<unsigned char>((bytes[k] ^ 0x5A) == 0xFF ? 0x00 : bytes[k] ^ 0x5A);
        }
    }
    out.badMarker = bytes;
    out.badMarker[2] = 0xFF;
    out.badMarker[3] = 0xC3;
    return true;
}

std::vector<unsigned char> claimSize(const std::vector<unsigned char>& jpeg, unsigned width, unsigned height)
{
    for (std::size_t k = 0; k + 8 < jpeg.size(); ++k) {
        // Height starts at k + 5, after the marker, the length and one precision byte; 7000 is
        // stored as 0x1B, 0x58.
        if (jpeg[k] == 0xFF && jpeg[k + 1] == 0xC0) {
            std::vector<unsigned char> claimed = jpeg;
            // Height, then width, big-endian.
            claimed[k + 5] = static_cast<unsigned char>(height >> 8);
            claimed[k + 6] = static_cast<unsigned char>(height & 0xFF);
            claimed[k + 7] = static_cast<unsigned char>(width >> 8);
            claimed[k + 8] = static_cast<unsigned char>(width & 0xFF);
            return claimed;
        }
    }
    return {};
}

std::vector<unsigned char> claimHugeSize(const std::vector<unsigned char>& jpeg)
{
    return claimSize(jpeg, 65500, 65500);
}
