/*
 * Turns simulation state into one line of text. The scene version gathers the pilot's values and
 * the ground height, then hands them to the plain formatter, which also takes numbers from
 * elsewhere.
 */
#include "StatusLine.h"

#include <cstdio>

#include "Glider.h"
#include "GliderScene.h"
#include "Terrain.h"
#include "VerletSystem.h"

std::size_t formatStatusLine(char* buffer, std::size_t size, int stepCount, double timeStep, double terrainHeight,
                             const Vector3& position, const Vector3& velocity, double speed)
{
    // There is no room even for the terminating zero, and size - 1 below would wrap around.
    if (size == 0) {
        return 0;
    }
    const int n = std::snprintf(buffer, size,
                                "Time=%.02lf Terrain=%0.1lf Pos=(%0.1lf, %0.1lf, %0.1lf) Vel=(%0.1lf, %0.1lf, %0.1lf)  "
                                "Speed=%0.1lf",
                                stepCount * timeStep, terrainHeight, position.x, position.y, position.z, velocity.x,
                                velocity.y, velocity.z, speed);
    if (n < 0) {
        buffer[0] = '\0';
        return 0;
    }
    // snprintf returns the length the uncut line would have: with size 260, an n of 300 gives 259,
    // the characters really stored.
    return static_cast<std::size_t>(n) < size ? static_cast<std::size_t>(n) : size - 1;
}

std::size_t formatSceneStatusLine(char* buffer, std::size_t size, const GliderScene& scene, const Terrain& terrain,
                                  int stepCount)
{
    const Vector3 vel = scene.solver->velocityOf(scene.glider->pilot);
    const Vector3& pos = scene.glider->pilot.position;
    const double h = terrain.heightAt(pos.x, pos.y);
    return formatStatusLine(buffer, size, stepCount, scene.solver->timeStep, h, pos, vel, vel.length());
}
