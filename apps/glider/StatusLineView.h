#pragma once

#include <cstddef>

// Draws a formatted status line over the scene: red bitmap text at
// (-5.1, -3.8, -10) in eye coordinates, so the caller has the bare frustum
// in the projection matrix and an identity modelview. Lighting and the depth
// test are off while it draws and on again afterwards.
void drawStatusLineText(const char* text, std::size_t length);
