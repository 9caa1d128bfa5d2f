#include "VerletSystem.h"

VerletSystem::VerletSystem(double gravity_, int stepsPerSecond) : ParticleSystem(gravity_, stepsPerSecond) {}

VerletSystem::~VerletSystem() = default;

int VerletSystem::addLink(const RigidLink& link)
{
    links.push_back(link);
    return static_cast<int>(links.size()) - 1;
}

void VerletSystem::prepare()
{
    ParticleSystem::prepare();
    const size_t n = particles.size();
    linkCounts.assign(n, 0);
    previousPositions.resize(n);
    for (size_t i = 0; i < n; ++i) {
        previousPositions[i] = particles[i]->position;
    }
    for (const RigidLink& l : links) {
        linkCounts[static_cast<size_t>(l.a->index)] += 1;
        linkCounts[static_cast<size_t>(l.b->index)] += 1;
    }
}

Vector3 VerletSystem::velocityOf(const Particle& particle) const
{
    return Vector3(previousPositions[static_cast<size_t>(particle.index)], particle.position) / timeStep;
}

void VerletSystem::computeForces()
{
    ParticleSystem::computeForces();
    for (const Spring& s : springs) {
        const Vector3 w = displacementOf(*s.a) / timeStep - displacementOf(*s.b) / timeStep;
        addSpringForce(s, w);
    }
    for (const AeroTriangle& t : triangles) {
        Vector3 u = displacementOf(*t.a) + displacementOf(*t.b) + displacementOf(*t.c);
        u /= timeStep * 3.0;
        u -= wind;
        addTriangleForce(t, u);
    }
}

void VerletSystem::step()
{
    computeForces();
    const double h2 = timeStep * timeStep;
    const size_t n = particles.size();
    for (size_t i = 0; i < n; ++i) {
        const Particle& p = *particles[i];
        Vector3& next = previousPositions[i];
        next = Vector3(2.0 * p.position.x - next.x, 2.0 * p.position.y - next.y, 2.0 * p.position.z - next.z);
        next += forces[i] * (h2 / p.mass);
        forces[i] = Vector3();
    }
    for (int pass = 0; pass < relaxationPasses; ++pass) {
        relaxLinks();
        applyCorrections();
        enforceAnchors();
    }
    for (size_t i = 0; i < n; ++i) {
        Particle& p = *particles[i];
        Vector3 next = previousPositions[i];
        if (!p.ignoresGround) {
            const double h = groundHeight(next.x, next.y);
            if (next.z <= h) {
                next.z = h;
                p.position = next;  // the ground stops the particle completely
            }
        }
        previousPositions[i] = p.position;
        p.position = next;
    }
}

void VerletSystem::relaxLinks()
{
    // All links of a pass read the positions of the pass start: corrections
    // only accumulate in forces until applyCorrections.
    for (const RigidLink& l : links) {
        const Particle& a = *l.a;
        const Particle& b = *l.b;
        const Vector3 d = previousPositions[static_cast<size_t>(a.index)] - previousPositions[static_cast<size_t>(b.index)];
        const double L = d.length();
        // Coincident ends give no direction to push along: skip rather than
        // spread NaN through every linked particle.
        if (L == 0.0) {
            continue;
        }
        const double q = (L - l.restLength) / (L * l.inverseMassSum);
        forces[static_cast<size_t>(a.index)] -= d * (q / a.mass);
        forces[static_cast<size_t>(b.index)] += d * (q / b.mass);
    }
}

void VerletSystem::applyCorrections()
{
    const size_t n = particles.size();
    for (size_t i = 0; i < n; ++i) {
        if (linkCounts[i] != 0) {
            previousPositions[i] += forces[i] / static_cast<double>(linkCounts[i]);
        }
        forces[i] = Vector3();
    }
}

void VerletSystem::enforceAnchors()
{
    for (const Anchor& a : anchors) {
        previousPositions[static_cast<size_t>(a.particle->index)] = a.target;
    }
}

void VerletSystem::translate(const Vector3& offset)
{
    const size_t n = particles.size();
    for (size_t i = 0; i < n; ++i) {
        particles[i]->position += offset;
        previousPositions[i] = particles[i]->position;
    }
}
