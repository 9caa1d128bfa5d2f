#pragma once

#include <cstdint>
#include <vector>

// Writes 8-bit RGB rows, top row first, as a PNG file (stored, not
// compressed: the tool writes a few frames, size does not matter). Returns
// false if the file cannot be written.
bool writePng(const char* fileName, int width, int height, const std::vector<std::uint8_t>& rgbTopDown);
