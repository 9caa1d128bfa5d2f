#include "ParticleSystem.h"

#include "RelaxationWidth.h"
#include "SavedState.h"
#include "Terrain.h"
#include "VectorLanes.h"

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

namespace {

// The triangles' forces from the positions and the previous positions, W
// triangles at a time in vector lanes (W = 1: the plain scalar code in
// one-lane vectors), each lane with exactly the operations of
// triangleAirVelocity and triangleForce; the forces are then added to the
// corners triangle by triangle, in list order, as the rounding of each
// particle's sum depends on that order.
struct TriangleForces {
    const AeroTriangle* triangles;
    std::size_t count;
    const Vector3* previous;
    Vector3* forces;
    double h;
    Vector3 wind;
    double dragCoefficient;

    template <int W>
    static LANES_INLINE void group(const TriangleForces& w, std::size_t first)
    {
        typedef typename vectorlanes::Vec<W>::type V;
        const AeroTriangle* t = w.triangles + first;
        // Each corner's position, and its displacement over the step.
        V p[3][3], d[3][3];
        for (int corner = 0; corner < 3; ++corner) {
            auto particle = [t, corner](std::size_t l) {
                return corner == 0 ? t[l].a : corner == 1 ? t[l].b : t[l].c;
            };
            const Vector3* previous = w.previous;
            vectorlanes::fill<W>(p[corner][0], [&](std::size_t l) { return particle(l)->position.x; });
            vectorlanes::fill<W>(p[corner][1], [&](std::size_t l) { return particle(l)->position.y; });
            vectorlanes::fill<W>(p[corner][2], [&](std::size_t l) { return particle(l)->position.z; });
            vectorlanes::fill<W>(d[corner][0], [&](std::size_t l) { return previous[particle(l)->index].x; });
            vectorlanes::fill<W>(d[corner][1], [&](std::size_t l) { return previous[particle(l)->index].y; });
            vectorlanes::fill<W>(d[corner][2], [&](std::size_t l) { return previous[particle(l)->index].z; });
            for (int c = 0; c < 3; ++c) {
                d[corner][c] = p[corner][c] - d[corner][c];
            }
        }
        // The mean corner velocity relative to the air.
        const double wind[3] = {w.wind.x, w.wind.y, w.wind.z};
        V u[3];
        for (int c = 0; c < 3; ++c) {
            u[c] = (d[0][c] + d[1][c] + d[2][c]) / (w.h * 3.0);
            u[c] -= wind[c];
        }
        // The normal (b - a) x (c - a), and the drag along it.
        V e1[3], e2[3];
        for (int c = 0; c < 3; ++c) {
            e1[c] = p[1][c] - p[0][c];
            e2[c] = p[2][c] - p[0][c];
        }
        V n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
        const V s = u[0] * n[0] + u[1] * n[1] + u[2] * n[2];
        const V sign = s > 0.0 ? -1.0 : 1.0;
        const V q = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
        const V k = (w.dragCoefficient / q) * sign * s * s;
        // Collinear or coincident corners: no surface, no force (+0).
        const auto surface = q > 0.0;
        for (int c = 0; c < 3; ++c) {
            n[c] = surface ? n[c] * k : 0.0;
        }
        for (int l = 0; l < W; ++l) {
            const Vector3 f(n[0][l], n[1][l], n[2][l]);
            w.forces[static_cast<std::size_t>(t[l].a->index)] += f;
            w.forces[static_cast<std::size_t>(t[l].b->index)] += f;
            w.forces[static_cast<std::size_t>(t[l].c->index)] += f;
        }
    }

    template <int W>
    static LANES_INLINE void run(const TriangleForces& w)
    {
        // Eight lanes gather more than they save here: at width 8 the
        // groups are of 4 (the same bits, as at every width).
        constexpr int lanes = W > 4 ? 4 : W;
        std::size_t k = 0;
        if constexpr (lanes > 1) {
            for (; k + lanes <= w.count; k += lanes) {
                group<lanes>(w, k);
            }
        }
        for (; k < w.count; ++k) {
            group<1>(w, k);
        }
    }
};

}  // namespace

void ParticleSystem::addTriangleForces(const std::vector<Vector3>& previous, double h)
{
    const TriangleForces work{triangles.data(), triangles.size(), previous.data(), forces.data(), h, wind,
                              dragCoefficient};
    vectorlanes::runAtWidth<TriangleForces>(relaxationwidth::current(), work);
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
