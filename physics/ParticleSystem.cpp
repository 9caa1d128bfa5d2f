#include "ParticleSystem.h"

#include "Terrain.h"

ParticleSystem::ParticleSystem(double gravity_, int stepsPerSecond)
    : timeStep(1.0 / static_cast<double>(stepsPerSecond)), gravity(gravity_), wind(),
      dragCoefficient(1.294217666), terrain(nullptr)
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

void ParticleSystem::addSpringForce(const Spring& s, const Vector3& w)
{
    const Vector3 d = s.a->position - s.b->position;
    const double L = d.length();
    // Coincident ends give the spring no direction: it exerts nothing
    // rather than turning every force in the system into NaN.
    if (L == 0.0) {
        return;
    }
    const double f = s.stiffness * (L - s.restLength) + (s.damping / L) * w.dot(d);
    const Vector3 F = (d * f) / L;
    forces[static_cast<size_t>(s.a->index)] -= F;
    forces[static_cast<size_t>(s.b->index)] += F;
}

void ParticleSystem::addTriangleForce(const AeroTriangle& t, const Vector3& u)
{
    const Vector3& pa = t.a->position;
    Vector3 n = (t.b->position - pa).cross(t.c->position - pa);
    const double s = u.dot(n);
    const double sign = s > 0.0 ? -1.0 : 1.0;
    const double q = n.lengthSquared();
    if (!(q > 0.0)) {
        return;  // collinear or coincident corners: no surface, no force
    }
    const double k = (dragCoefficient / q) * sign * s * s;
    n *= k;
    forces[static_cast<size_t>(t.a->index)] += n;
    forces[static_cast<size_t>(t.b->index)] += n;
    forces[static_cast<size_t>(t.c->index)] += n;
}
