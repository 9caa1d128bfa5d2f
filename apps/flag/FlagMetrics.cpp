/*
 * Reduces a flag and its solver to one FlagMeasures: the solver's edges give the stretch, its
 * particles the energies and the flag's grid the corner height. Flag and solver come in by const
 * reference and are only read.
 */
#include "FlagMetrics.h"

#include <cstddef>

#include "Flag.h"
#include "ParticleSystem.h"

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

void measureStretch(const ParticleSystem& solver, FlagMeasures& m)
{
    double largest = 0.0;
    double sum = 0.0;
    const std::size_t count = solver.structureEdgeCount();
    for (std::size_t k = 0; k < count; ++k) {
        const StructureEdge e = solver.structureEdge(k);
        const double stretch = e.a->position.distanceTo(e.b->position) / e.restLength - 1.0;
        // The first edge sets the maximum whatever its sign, so a cloth with every edge compressed
        // reports a negative value such as -0.02, not the starting 0.
        if (k == 0 || stretch > largest) {
            largest = stretch;
        }
        sum += stretch;
    }
    m.stretchMax = largest;
    // Without edges both stretches are 0, as 0 / 0 would give NaN.
    m.stretchMean = count == 0 ? 0.0 : sum / static_cast<double>(count);
}

}  // namespace

FlagMeasures measureFlag(const Flag& flag, const ParticleSystem& solver,
                         double (*elasticEnergy)(const ParticleSystem& solver))
{
    FlagMeasures m{};
    measureStretch(solver, m);
    measureParticles(flag, solver, m);
    m.elastic = elasticEnergy ? elasticEnergy(solver) : 0.0;
    return m;
}
