#pragma once

#include <cstddef>

#include "Vector3.h"

struct GliderScene;
class Terrain;

// The status line buffer, terminating zero included.
constexpr std::size_t statusLineSize = 260;

// Writes the glider's status line into buffer, never more than size bytes
// with the terminating zero: a longer line (only after the simulation has
// diverged into huge numbers) is cut. The time shown is stepCount steps of
// timeStep seconds each. Returns the length written.
std::size_t formatStatusLine(char* buffer, std::size_t size, int stepCount, double timeStep, double terrainHeight,
                             const Vector3& position, const Vector3& velocity, double speed);

// The status line of a running scene: its pilot's position and velocity, the
// height of terrain under him, and the time after stepCount steps of the
// scene's solver.
std::size_t formatSceneStatusLine(char* buffer, std::size_t size, const GliderScene& scene, const Terrain& terrain,
                                  int stepCount);
