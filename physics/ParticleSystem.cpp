#include "ParticleSystem.h"

#include "SimdLanes.h"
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

namespace {

using lanes::Quad;

struct TrianglePass {
    const AeroTriangle* triangles;
    size_t count;
    const Vector3* cornerValues;
    double divisor;
    Vector3 wind;
    double dragCoefficient;
    Vector3* forces;
};

// The edges from corner a and the summed corner values of triangles
// k .. k+3, one coordinate per register.
LANES_INLINE void gatherTriangles(const TrianglePass& p, size_t k, Quad (&e)[9])
{
    Quad e1[4], e2[4], sum[4];
    for (int l = 0; l < 4; ++l) {
        const AeroTriangle& t = p.triangles[k + l];
        Quad a, b, c, va, vb, vc;
        lanes::loadPoint3(a, &t.a->position.x);
        lanes::loadPoint3(b, &t.b->position.x);
        lanes::loadPoint3(c, &t.c->position.x);
        e1[l] = b - a;
        e2[l] = c - a;
        lanes::loadPoint3(va, &p.cornerValues[t.a->index].x);
        lanes::loadPoint3(vb, &p.cornerValues[t.b->index].x);
        lanes::loadPoint3(vc, &p.cornerValues[t.c->index].x);
        sum[l] = va + vb + vc;
    }
    lanes::transpose(e1, e[0], e[1], e[2]);
    lanes::transpose(e2, e[3], e[4], e[5]);
    lanes::transpose(sum, e[6], e[7], e[8]);
}

// Triangles [0, count - count % W) in groups of W, one triangle per lane,
// every lane doing exactly the scalar operations of addTriangleForce; the
// forces are then added triangle by triangle in list order.
template <int W>
LANES_INLINE size_t triangleGroups(const TrianglePass& p)
{
    typedef typename lanes::Vec<W>::type V;
    size_t k = 0;
    for (; k + W <= p.count; k += W) {
        Quad parts[9][W / 4] = {};
        for (int h = 0; h < W / 4; ++h) {
            Quad e[9];
            gatherTriangles(p, k + 4 * static_cast<size_t>(h), e);
            for (int j = 0; j < 9; ++j) {
                parts[j][h] = e[j];
            }
        }
        V v[9];
        for (int j = 0; j < 9; ++j) {
            lanes::join<W>(parts[j], v[j]);
        }
        const V &e1x = v[0], &e1y = v[1], &e1z = v[2], &e2x = v[3], &e2y = v[4], &e2z = v[5];
        const V ux = v[6] / p.divisor - p.wind.x;
        const V uy = v[7] / p.divisor - p.wind.y;
        const V uz = v[8] / p.divisor - p.wind.z;
        const V nx = e1y * e2z - e1z * e2y;
        const V ny = e1z * e2x - e1x * e2z;
        const V nz = e1x * e2y - e1y * e2x;
        const V s = ux * nx + uy * ny + uz * nz;
        V sign;
        for (int l = 0; l < W; ++l) {
            sign[l] = s[l] > 0.0 ? -1.0 : 1.0;
        }
        const V q = nx * nx + ny * ny + nz * nz;
        const V scale = p.dragCoefficient / q * sign * s * s;
        const V f[3] = {nx * scale, ny * scale, nz * scale};
        for (int l = 0; l < W; ++l) {
            // Collinear or coincident corners: no surface, no force.
            if (!(q[l] > 0.0)) {
                continue;
            }
            const Quad F = {f[0][l], f[1][l], f[2][l], 0.0};
            const AeroTriangle& t = p.triangles[k + static_cast<size_t>(l)];
            lanes::addTo3(&p.forces[t.a->index].x, F);
            lanes::addTo3(&p.forces[t.b->index].x, F);
            lanes::addTo3(&p.forces[t.c->index].x, F);
        }
    }
    return k;
}

#if defined(LANES_X86_DISPATCH)
LANES_TARGET_AVX512 size_t triangleGroups8(const TrianglePass& p)
{
    return triangleGroups<8>(p);
}
LANES_TARGET_AVX size_t triangleGroups4(const TrianglePass& p)
{
    return triangleGroups<4>(p);
}
#endif

}  // namespace

void ParticleSystem::addTriangleForces(const Vector3* c, double divisor)
{
    const TrianglePass p{triangles.data(), triangles.size(), c, divisor, wind, dragCoefficient, forces.data()};
    size_t k = 0;
#if defined(LANES_X86_DISPATCH)
    switch (lanes::current()) {
    case 8:
        k = triangleGroups8(p);
        break;
    case 4:
        k = triangleGroups4(p);
        break;
    default:
        break;
    }
#endif
    for (; k < p.count; ++k) {
        const AeroTriangle& t = triangles[k];
        Vector3 u = c[t.a->index] + c[t.b->index] + c[t.c->index];
        u /= divisor;
        u -= wind;
        addTriangleForce(t, u);
    }
}
