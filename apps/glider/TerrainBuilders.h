#pragma once

class Terrain;

// Terrain from an 8-bit grayscale JPEG: one grid point per pixel, cellSize
// apart, height = heightScale * grey level, centred on the origin. The
// image's top row becomes grid row 0 (smallest y).
//
// Returns null, after a message on standard error, when the file cannot be
// opened, is not grayscale, or is too large: more than maxTerrainSide
// pixels a side (refused from its header, before anything is decoded), or
// more than the memory left holds. Recoverable damage is a warning and the
// partial image is kept. The caller owns the result.
//
// What the JPEG decoder cannot handle is libjpeg's fatal error: its message
// goes to standard error, then with DecoderErrors::ExitProcess (the
// programs) the process ends with status 1 through libjpeg's standard error
// manager; with DecoderErrors::Return (the web pages, which must outlive any
// file a user gives them) the decoder and the partial grid are freed and
// null is returned with *decodeFailed set, so the caller can keep the
// terrain it had. *decodeFailed, when given, is false after every other
// outcome.
enum class DecoderErrors { ExitProcess, Return };
// The most pixels a side of a terrain image: a 1 km square at a metre per
// pixel, 32 MB of heights and normals, about a tenth of what a page's heap
// may hold (two terrains live at once while one replaces the other).
constexpr unsigned maxTerrainSide = 1024;
Terrain* loadTerrain(const char* fileName, double cellSize, double heightScale,
                     DecoderErrors onDecoderError = DecoderErrors::ExitProcess, bool* decodeFailed = nullptr);

// Generated terrain: two crossing sine waves of the given amplitude plus a
// little noise, cells of 5 m, centred on the origin. The noise generator
// starts from the same fixed state in every call, so every run (and every
// call) builds the same terrain. Never fails.
Terrain* makeFallbackTerrain(int columns, int rows, double amplitude);
