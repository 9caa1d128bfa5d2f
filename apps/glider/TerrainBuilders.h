#pragma once

class Terrain;

// Terrain from an 8-bit grayscale JPEG: one grid point per pixel, cellSize
// apart, height = heightScale * grey level, centred on the origin. The
// image's top row becomes grid row 0 (smallest y).
//
// Returns null, after a message on standard error, when the file cannot be
// opened, is not grayscale, or is too large to hold in memory. Anything the
// JPEG decoder cannot handle ends the process with status 1 through
// libjpeg's standard error manager; recoverable damage is a warning and the
// partial image is kept. The caller owns the result.
//
// Built with TERRAIN_JPEG_ERRORS_RETURN (the web pages), a decoder error
// prints libjpeg's message the same way, frees the decoder and returns null
// with *decodeFailed set, so the caller can keep the terrain it had.
Terrain* loadTerrain(const char* fileName, double cellSize, double heightScale, bool* decodeFailed = nullptr);

// Generated terrain: two crossing sine waves of the given amplitude plus a
// little noise, cells of 5 m, centred on the origin. The noise generator
// starts from the same fixed state in every call, so every run (and every
// call) builds the same terrain. Never fails.
Terrain* makeFallbackTerrain(int columns, int rows, double amplitude);
