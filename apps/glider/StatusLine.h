#pragma once

#include <cstddef>

#include "Vector3.h"

// The status line buffer, terminating zero included.
constexpr std::size_t statusLineSize = 260;

// Writes the glider's status line into buffer, never more than size bytes
// with the terminating zero: a longer line (only after the simulation has
// diverged into huge numbers) is cut. Returns the length written.
std::size_t formatStatusLine(char* buffer, std::size_t size, int stepCount, double terrainHeight,
                             const Vector3& position, const Vector3& velocity, double speed);
