#pragma once

#include <cstdio>

class Terrain;

struct BenchmarkSettings {
    int repeats = 7;        // timed runs per scene, after one warm-up run
    long long steps = 1000; // clock steps per run
    bool csv = false;
    bool lanesForced = false;  // --lanes chose the solver's vector width
};

// Times every scene and prints the table (or CSV) on out.
void runBenchmark(const BenchmarkSettings& settings, const Terrain* terrain, std::FILE* out);
