/*
 * Derives the flight figures from the pilot's position and the solver's velocity for him, changing
 * nothing in the scene.
 */
#include "GliderMetrics.h"

#include <cmath>
#include <limits>

#include "Glider.h"
#include "GliderScene.h"
#include "Terrain.h"
#include "VerletSystem.h"

GliderMeasures measureGlider(const GliderScene& scene, const Terrain& terrain, const Vector3& pilotStart)
{
    const Particle& pilot = scene.glider->pilot;
    const Vector3& p = pilot.position;
    const Vector3 v = scene.solver->velocityOf(pilot);
    GliderMeasures m{};
    m.height = p.z - terrain.heightAt(p.x, p.y);
    // Relative to the air: moving at (0, -10, 0) in a wind of (0, 4, 0) gives 14.
    m.airspeed = (v - scene.solver->wind).length();
    m.sinkRate = 0.0 - v.z;  // +0 when level, never -0
    // With v = (0, -8, -2) this is 8 and the sink rate 2, so the glide ratio is 4.
    const double horizontal = std::sqrt(v.x * v.x + v.y * v.y);
    // No ratio while level or climbing: it would be infinite or negative.
    m.glideRatio = m.sinkRate > 0.0 ? horizontal / m.sinkRate : std::numeric_limits<double>::quiet_NaN();
    const double dx = p.x - pilotStart.x;
    const double dy = p.y - pilotStart.y;
    m.distance = std::sqrt(dx * dx + dy * dy);
    return m;
}
