#pragma once

#include "Vector3.h"

struct GliderScene;
class Terrain;

// What the glider page plots and `simbench metrics` prints of the flight,
// from the state between clock steps; v is the solver's velocity of the
// pilot over the last step.
struct GliderMeasures {
    double height;      // pilot z minus the terrain's height under him, m
    double airspeed;    // |v - wind|, m/s
    double sinkRate;    // -v.z, m/s
    double glideRatio;  // horizontal speed over sink rate; NaN unless sinking
    double distance;    // horizontal distance from the pilot's start, m
};

GliderMeasures measureGlider(const GliderScene& scene, const Terrain& terrain, const Vector3& pilotStart);
