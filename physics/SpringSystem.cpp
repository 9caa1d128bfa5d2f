/*
 * Advances particles under explicit forces: each step gathers forces, updates the velocities,
 * moves the positions, then applies ground contact and anchors. The velocities vector runs
 * parallel to particles and is also looked up by Particle::index, so the two must agree, and
 * prepare must run once the particles are in place, before stepping.
 */
#include "SpringSystem.h"

#include "SavedState.h"

namespace {

// Ground friction, per step and without unit: the share of its horizontal
// velocity that a particle in ground contact keeps.
constexpr double groundVelocityKept = 0.979;

}  // namespace

SpringSystem::SpringSystem(double gravity_, int stepsPerSecond) : ParticleSystem(gravity_, stepsPerSecond) {}

SpringSystem::~SpringSystem() = default;

void SpringSystem::prepare()
{
    ParticleSystem::prepare();
    velocities.assign(particles.size(), Vector3());
}

void SpringSystem::computeForces()
{
    ParticleSystem::computeForces();
    for (const Spring& s : springs) {
        const Vector3 w =
            velocities[static_cast<size_t>(s.a->index)] - velocities[static_cast<size_t>(s.b->index)];
        addSpringForce(s, w);
    }
    for (const AeroTriangle& t : triangles) {
        Vector3 u = velocities[static_cast<size_t>(t.a->index)] + velocities[static_cast<size_t>(t.b->index)] +
                    velocities[static_cast<size_t>(t.c->index)];
        u /= 3.0;
        u -= wind;
        addTriangleForce(t, u);
    }
}

void SpringSystem::step()
{
    computeForces();
    const size_t n = particles.size();
    for (size_t i = 0; i < n; ++i) {
        // The position loop below uses this new velocity; moving first would be plain explicit
        // Euler, which gains energy on springs.
        velocities[i] += (forces[i] / particles[i]->mass) * timeStep;
        forces[i] = Vector3();
    }
    for (size_t i = 0; i < n; ++i) {
        Particle& p = *particles[i];
        p.position += velocities[i] * timeStep;
        const double h = groundHeight(p.position.x, p.position.y);
        if (p.position.z <= h) {
            p.position.z = h;
            // With z cleared first, the factor acts on horizontal motion only: a speed of 1 drops
            // to 0.979, then to about 0.958 after a second step in contact.
            velocities[i].z = 0.0;
            velocities[i] *= groundVelocityKept;
        }
    }
    // Done last, so an anchor target below the ground still wins over ground contact.
    for (const Anchor& a : anchors) {
        a.particle->position = a.target;
        velocities[static_cast<size_t>(a.particle->index)] = Vector3();
    }
}

Vector3 SpringSystem::velocityOf(const Particle& particle) const
{
    return velocities[static_cast<size_t>(particle.index)];
}

std::size_t SpringSystem::stateSize() const
{
    return ParticleSystem::stateSize() + velocities.size() * sizeof(Vector3);
}

unsigned char* SpringSystem::saveState(unsigned char* storage) const
{
    unsigned char* p = ParticleSystem::saveState(storage);
    for (const Vector3& v : velocities) {
        p = savedstate::put(p, v);
    }
    return p;
}

const unsigned char* SpringSystem::restoreState(const unsigned char* storage)
{
    const unsigned char* p = ParticleSystem::restoreState(storage);
    // Reads as many velocities as the vector holds now, so the particle count must be that of the
    // save.
    for (Vector3& v : velocities) {
        p = savedstate::get(p, v);
    }
    return p;
}
