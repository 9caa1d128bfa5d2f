#pragma once

// The lighting every frame is drawn with. The viewer sets it once, with an
// identity modelview and the camera in the projection matrix, so the light
// stays at this world position whatever the camera does. Values not set
// here are the GL defaults, written out for a renderer that computes the
// lighting itself.

// Light 0: positional (w = 1), in world coordinates.
constexpr float lightPosition[4] = {-400.0f, 400.0f, 400.0f, 1.0f};
// GL defaults: light 0 is white (diffuse and specular 1), with no ambient
// part; the scene's ambient is 0.2; materials have no specular part and no
// emission; no attenuation.
constexpr float lightDiffuse[4] = {1.0f, 1.0f, 1.0f, 1.0f};
constexpr float lightAmbient[4] = {0.0f, 0.0f, 0.0f, 1.0f};
constexpr float sceneAmbient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
