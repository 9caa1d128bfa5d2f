#pragma once

#include "GliderScene.h"

// The keys that steer the glider, whatever device or window system they
// come from: the desktop's special keys, the page's keys and buttons, and
// simbench's scripted presses all act through applyGliderKey.
enum class GliderKey { Up, Down, Left, Right, F1 };

// What one press of the key does to the flying glider: the arrows shift the
// pilot's rest point by the settings' shifts; F1 puts the glider back at its
// start position, keeping its shape and the pilot shift.
void applyGliderKey(GliderScene& scene, GliderKey key, const GliderSettings& settings = gliderProgramSettings);
