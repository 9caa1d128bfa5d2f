#include "ParticleSystem.h"

#include "Terrain.h"

namespace {

// Air drag of the aerodynamic triangles, in kg/m^3: a triangle of area A
// crossed by the air at normal speed v receives a force of this times
// v^2 times 2A, against the crossing.
constexpr double airDragCoefficient = 1.294217666;

}  // namespace

ParticleSystem::ParticleSystem(double gravity_, int stepsPerSecond)
    : timeStep(1.0 / static_cast<double>(stepsPerSecond)), gravity(gravity_), wind(),
      dragCoefficient(airDragCoefficient), terrain(nullptr)
{
}

ParticleSystem::~ParticleSystem() = default;

void ParticleSystem::computeForces()
{
    for (Particle* p : particles) {
        forces[static_cast<size_t>(p->index)].z -= p->mass * gravity;
    }
}

void ParticleSystem::prepare()
{
    const size_t n = particles.size();
    forces.assign(n, Vector3());
    for (size_t i = 0; i < n; ++i) {
        particles[i]->index = static_cast<int>(i);
    }
}

double ParticleSystem::groundHeight(double x, double y) const
{
    return terrain ? terrain->heightAt(x, y) : 0.0;
}
