#include "ParticleSystem.h"

#include "SavedState.h"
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

void ParticleSystem::addElementForces(const std::vector<Vector3>& previous, double h)
{
    auto displacementOf = [&previous](const Particle& p) {
        return p.position - previous[static_cast<size_t>(p.index)];
    };
    for (const Spring& s : springs) {
        const Vector3 w = displacementOf(*s.a) / h - displacementOf(*s.b) / h;
        addSpringForce(s, w);
    }
    addTriangleForces(previous, h);
}

void ParticleSystem::addTriangleForces(const std::vector<Vector3>& previous, double h)
{
    for (const AeroTriangle& t : triangles) {
        addTriangleForce(t, triangleAirVelocity(t, previous, h));
    }
}

Vector3 ParticleSystem::triangleAirVelocity(const AeroTriangle& t, const std::vector<Vector3>& previous,
                                            double h) const
{
    auto displacementOf = [&previous](const Particle& p) {
        return p.position - previous[static_cast<size_t>(p.index)];
    };
    Vector3 u = displacementOf(*t.a) + displacementOf(*t.b) + displacementOf(*t.c);
    u /= h * 3.0;
    u -= wind;
    return u;
}

StructureEdge ParticleSystem::structureEdge(std::size_t k) const
{
    const Spring& s = springs[k];
    return StructureEdge{s.a, s.b, s.restLength};
}

bool ParticleSystem::nextTriangleForce(std::size_t, Vector3&) const { return false; }

void ParticleSystem::predictPositions(std::vector<Vector3>& previous, double h2)
{
    const size_t n = particles.size();
    for (size_t i = 0; i < n; ++i) {
        const Particle& p = *particles[i];
        Vector3& next = previous[i];
        next = Vector3(2.0 * p.position.x - next.x, 2.0 * p.position.y - next.y, 2.0 * p.position.z - next.z);
        next += forces[i] * (h2 / p.mass);
        forces[i] = Vector3();
    }
}

void ParticleSystem::landAndHandOver(std::vector<Vector3>& next)
{
    const size_t n = particles.size();
    for (size_t i = 0; i < n; ++i) {
        Particle& p = *particles[i];
        Vector3 position = next[i];
        if (!p.ignoresGround) {
            const double h = groundHeight(position.x, position.y);
            if (position.z <= h) {
                position.z = h;
                p.position = position;  // the ground stops the particle completely
            }
        }
        next[i] = p.position;
        p.position = position;
    }
}

double ParticleSystem::groundHeight(double x, double y) const
{
    return terrain ? terrain->heightAt(x, y) : 0.0;
}

std::size_t ParticleSystem::stateSize() const { return particles.size() * sizeof(Vector3); }

unsigned char* ParticleSystem::saveState(unsigned char* storage) const
{
    unsigned char* p = storage;
    for (const Particle* particle : particles) {
        p = savedstate::put(p, particle->position);
    }
    return p;
}

const unsigned char* ParticleSystem::restoreState(const unsigned char* storage)
{
    const unsigned char* p = storage;
    for (Particle* particle : particles) {
        p = savedstate::get(p, particle->position);
    }
    return p;
}
