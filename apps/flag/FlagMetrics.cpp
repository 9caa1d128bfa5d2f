#include "FlagMetrics.h"

#include <cstddef>

#include "Flag.h"
#include "SpringSystem.h"
#include "VerletSystem.h"
#include "XpbdSystem.h"

namespace {

// The parts every flag measures alike: the particles' energies and the
// free lower corner.
void measureParticles(const Flag& flag, const ParticleSystem& solver, FlagMeasures& m)
{
    m.kinetic = 0.0;
    m.potential = 0.0;
    for (const Particle* p : solver.particles) {
        const Vector3 v = solver.velocityOf(*p);
        m.kinetic += 0.5 * p->mass * v.lengthSquared();
        m.potential += p->mass * solver.gravity * p->position.z;
    }
    m.cornerZ = flag.at(flag.rows - 1, flag.columns - 1).position.z;
}

template <typename Edge>
void measureStretch(const std::vector<Edge>& edges, FlagMeasures& m)
{
    double largest = 0.0;
    double sum = 0.0;
    bool first = true;
    for (const Edge& e : edges) {
        const double stretch = e.a->position.distanceTo(e.b->position) / e.restLength - 1.0;
        if (first || stretch > largest) {
            largest = stretch;
            first = false;
        }
        sum += stretch;
    }
    m.stretchMax = largest;
    m.stretchMean = edges.empty() ? 0.0 : sum / static_cast<double>(edges.size());
}

}  // namespace

FlagMeasures measureLinkFlag(const Flag& flag, const VerletSystem& solver)
{
    FlagMeasures m{};
    measureStretch(solver.links, m);
    measureParticles(flag, solver, m);
    m.elastic = 0.0;
    return m;
}

FlagMeasures measureSpringFlag(const Flag& flag, const SpringSystem& solver)
{
    FlagMeasures m{};
    measureStretch(solver.springs, m);
    measureParticles(flag, solver, m);
    m.elastic = 0.0;
    for (const Spring& s : solver.springs) {
        const double extension = s.a->position.distanceTo(s.b->position) - s.restLength;
        m.elastic += 0.5 * s.stiffness * extension * extension;
    }
    return m;
}

FlagMeasures measureXpbdFlag(const Flag& flag, const XpbdSystem& solver)
{
    FlagMeasures m{};
    measureStretch(solver.links, m);
    measureParticles(flag, solver, m);
    m.elastic = solver.elasticEnergy();
    return m;
}
