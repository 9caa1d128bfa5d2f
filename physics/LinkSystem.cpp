/*
 * Keeps the state behind velocities that are never stored: each is the move from previousPositions
 * to the current position, divided by velocityStep(). prepare must run first, since it sizes that
 * array and numbers the particles that index it. Forces, velocity queries, saving and restoring
 * then all read the same array.
 */
#include "LinkSystem.h"

#include "SavedState.h"

LinkSystem::LinkSystem(double gravity_, int stepsPerSecond) : ParticleSystem(gravity_, stepsPerSecond) {}

LinkSystem::~LinkSystem() = default;

int LinkSystem::addLink(const RigidLink& link)
{
    links.push_back(link);
    return static_cast<int>(links.size()) - 1;
}

void LinkSystem::prepare()
{
    ParticleSystem::prepare();
    const size_t n = particles.size();
    previousPositions.resize(n);
    for (size_t i = 0; i < n; ++i) {
        // Equal positions make the first velocity zero.
        previousPositions[i] = particles[i]->position;
    }
}

void LinkSystem::computeForces()
{
    ParticleSystem::computeForces();
    // Must run before predictPositions overwrites previousPositions with the new positions.
    addElementForces(previousPositions, velocityStep());
}

Vector3 LinkSystem::velocityOf(const Particle& particle) const
{
    return Vector3(previousPositions[static_cast<size_t>(particle.index)], particle.position) / velocityStep();
}

StructureEdge LinkSystem::structureEdge(std::size_t k) const
{
    if (k < links.size()) {
        const RigidLink& l = links[k];
        return StructureEdge{l.a, l.b, l.restLength};
    }
    // With 3 links, k = 4 gives spring 1.
    return ParticleSystem::structureEdge(k - links.size());
}

bool LinkSystem::nextTriangleForce(std::size_t k, Vector3& force) const
{
    const AeroTriangle& t = triangles[k];
    force = triangleForce(t, triangleAirVelocity(t, previousPositions, velocityStep()));
    return true;
}

void LinkSystem::keepVelocities(double hOld, double hNew)
{
    const double ratio = hNew / hOld;
    const size_t n = particles.size();
    for (size_t i = 0; i < n; ++i) {
        const Vector3& x = particles[i]->position;
        // With x = 1, previous 0.9 and h going from 0.1 to 0.05, previous becomes 0.95: velocity
        // stays 1.
        previousPositions[i] = x - (x - previousPositions[i]) * ratio;
    }
}

std::size_t LinkSystem::stateSize() const
{
    return ParticleSystem::stateSize() + previousPositions.size() * sizeof(Vector3);
}

unsigned char* LinkSystem::saveState(unsigned char* storage) const
{
    unsigned char* p = ParticleSystem::saveState(storage);
    for (const Vector3& v : previousPositions) {
        p = savedstate::put(p, v);
    }
    return p;
}

const unsigned char* LinkSystem::restoreState(const unsigned char* storage)
{
    const unsigned char* p = ParticleSystem::restoreState(storage);
    // No count is stored, so the array must already have the size it had when saved.
    for (Vector3& v : previousPositions) {
        p = savedstate::get(p, v);
    }
    return p;
}
