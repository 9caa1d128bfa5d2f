#pragma once

#include <cstdio>

class Scene;

// Writes the CSV trace of a scene: step 0 as prepared, then every
// every-th clock step up to steps. Returns false if the output failed.
bool writeTrace(Scene& scene, long long steps, long long every, std::FILE* out);
