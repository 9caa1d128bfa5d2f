#include "SpringSystem.h"

#include "SimdLanes.h"

SpringSystem::SpringSystem(double gravity_, int stepsPerSecond) : ParticleSystem(gravity_, stepsPerSecond) {}

SpringSystem::~SpringSystem() = default;

void SpringSystem::prepare()
{
    ParticleSystem::prepare();
    velocities.assign(particles.size(), Vector3());
}

namespace {

using lanes::Quad;

struct SpringPass {
    const Spring* springs;
    size_t count;
    const Vector3* velocities;
    Vector3* forces;
};

// Of springs k .. k+3, one coordinate per register: d = a - b, the
// relative velocity w, and the springs' constants.
LANES_INLINE void gatherSprings(const SpringPass& p, size_t k, Quad (&g)[9])
{
    Quad d[4], w[4];
    for (int l = 0; l < 4; ++l) {
        const Spring& s = p.springs[k + l];
        Quad a, b, va, vb;
        lanes::loadPoint3(a, &s.a->position.x);
        lanes::loadPoint3(b, &s.b->position.x);
        d[l] = a - b;
        lanes::loadPoint3(va, &p.velocities[s.a->index].x);
        lanes::loadPoint3(vb, &p.velocities[s.b->index].x);
        w[l] = va - vb;
        g[6][l] = s.restLength;
        g[7][l] = s.stiffness;
        g[8][l] = s.damping;
    }
    lanes::transpose(d, g[0], g[1], g[2]);
    lanes::transpose(w, g[3], g[4], g[5]);
}

// Springs [0, count - count % W) in groups of W, one spring per lane, every
// lane doing exactly the scalar operations of addSpringForce; the forces
// are then added spring by spring in list order.
template <int W>
LANES_INLINE size_t springGroups(const SpringPass& p)
{
    typedef typename lanes::Vec<W>::type V;
    size_t k = 0;
    for (; k + W <= p.count; k += W) {
        Quad parts[9][W / 4] = {};
        for (int h = 0; h < W / 4; ++h) {
            Quad g[9];
            gatherSprings(p, k + 4 * static_cast<size_t>(h), g);
            for (int j = 0; j < 9; ++j) {
                parts[j][h] = g[j];
            }
        }
        V v[9];
        for (int j = 0; j < 9; ++j) {
            lanes::join<W>(parts[j], v[j]);
        }
        const V &dx = v[0], &dy = v[1], &dz = v[2], &wx = v[3], &wy = v[4], &wz = v[5];
        const V &restLength = v[6], &stiffness = v[7], &damping = v[8];
        V L = dx * dx + dy * dy + dz * dz;
        for (int l = 0; l < W; ++l) {
            L[l] = __builtin_sqrt(L[l]);
        }
        const V f = stiffness * (L - restLength) + damping / L * (wx * dx + wy * dy + wz * dz);
        const V r = 1.0 / L;
        const V F[3] = {dx * f * r, dy * f * r, dz * f * r};
        for (int l = 0; l < W; ++l) {
            // Coincident ends: no direction, no force.
            if (L[l] == 0.0) {
                continue;
            }
            const Quad force = {F[0][l], F[1][l], F[2][l], 0.0};
            const Spring& s = p.springs[k + static_cast<size_t>(l)];
            lanes::subtractFrom3(&p.forces[s.a->index].x, force);
            lanes::addTo3(&p.forces[s.b->index].x, force);
        }
    }
    return k;
}

#if defined(LANES_X86_DISPATCH)
LANES_TARGET_AVX512 size_t springGroups8(const SpringPass& p)
{
    return springGroups<8>(p);
}
LANES_TARGET_AVX size_t springGroups4(const SpringPass& p)
{
    return springGroups<4>(p);
}
#endif

}  // namespace

void SpringSystem::computeForces()
{
    ParticleSystem::computeForces();
    const SpringPass p{springs.data(), springs.size(), velocities.data(), forces.data()};
    size_t k = 0;
#if defined(LANES_X86_DISPATCH)
    switch (lanes::current()) {
    case 8:
        k = springGroups8(p);
        break;
    case 4:
        k = springGroups4(p);
        break;
    default:
        break;
    }
#endif
    for (; k < p.count; ++k) {
        const Spring& s = springs[k];
        const Vector3 w =
            velocities[static_cast<size_t>(s.a->index)] - velocities[static_cast<size_t>(s.b->index)];
        addSpringForce(s, w);
    }
    addTriangleForces(velocities.data(), 3.0);
}

void SpringSystem::step()
{
    computeForces();
    const size_t n = particles.size();
    for (size_t i = 0; i < n; ++i) {
        velocities[i] += (forces[i] / particles[i]->mass) * timeStep;
        forces[i] = Vector3();
    }
    for (size_t i = 0; i < n; ++i) {
        Particle& p = *particles[i];
        p.position += velocities[i] * timeStep;
        const double h = groundHeight(p.position.x, p.position.y);
        if (p.position.z <= h) {
            p.position.z = h;
            velocities[i].z = 0.0;
            velocities[i] *= 0.979;
        }
    }
    for (const Anchor& a : anchors) {
        a.particle->position = a.target;
        velocities[static_cast<size_t>(a.particle->index)] = Vector3();
    }
}

Vector3 SpringSystem::velocityOf(const Particle& particle) const
{
    return velocities[static_cast<size_t>(particle.index)];
}
