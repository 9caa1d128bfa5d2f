#include "VerletSystem.h"

#include "SimdLanes.h"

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
    const size_t nl = links.size();
    linkEndA.resize(nl);
    linkEndB.resize(nl);
    linkRestLength.resize(nl);
    linkInverseMassSum.resize(nl);
    linkMassA.resize(nl);
    linkMassB.resize(nl);
    correctionScale.resize(n);
    relaxPositions.assign(n, Slot{});
    relaxCorrections.assign(n, Slot{});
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
    loadRelaxation();
    relax();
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

void VerletSystem::loadRelaxation()
{
    // The links that prepare counted: the work arrays have one entry each.
    const size_t nl = linkEndA.size();
    for (size_t k = 0; k < nl; ++k) {
        const RigidLink& l = links[k];
        // Offsets of the ends' four-double slots, so that the passes need
        // no multiplication.
        linkEndA[k] = 4 * l.a->index;
        linkEndB[k] = 4 * l.b->index;
        linkRestLength[k] = l.restLength;
        linkInverseMassSum[k] = l.inverseMassSum;
        linkMassA[k] = l.a->mass;
        linkMassB[k] = l.b->mass;
    }
    const size_t n = correctionScale.size();
    for (size_t i = 0; i < n; ++i) {
        // The reciprocal that dividing by the count forms, once per step.
        correctionScale[i] = linkCounts[i] != 0 ? 1.0 / static_cast<double>(linkCounts[i]) : 0.0;
        const Vector3& p = previousPositions[i];
        double* q = relaxPositions[i].v;
        q[0] = p.x;
        q[1] = p.y;
        q[2] = p.z;
        q[3] = 0.0;
    }
}

namespace {

// What one relaxation pass reads and writes. Points are four doubles apart.
struct LinkPass {
    size_t count;
    const int* endA;  // offsets of the ends' slots in positions and corrections
    const int* endB;
    const double* restLength;
    const double* inverseMassSum;
    const double* massA;
    const double* massB;
    const double* positions;  // as at the start of the pass
    double* corrections;      // accumulated in list order
};

// One link's corrections, added to the accumulators of its ends. A link
// whose ends coincide has no direction to push along and changes nothing.
inline void relaxLink(const LinkPass& p, size_t k)
{
    const double* pa = p.positions + p.endA[k];
    const double* pb = p.positions + p.endB[k];
    const Vector3 d(pa[0] - pb[0], pa[1] - pb[1], pa[2] - pb[2]);
    const double L = d.length();
    if (L == 0.0) {
        return;
    }
    const double q = (L - p.restLength[k]) / (L * p.inverseMassSum[k]);
    const Vector3 ca = d * (q / p.massA[k]);
    const Vector3 cb = d * (q / p.massB[k]);
    double* fa = p.corrections + p.endA[k];
    double* fb = p.corrections + p.endB[k];
    fa[0] -= ca.x;
    fa[1] -= ca.y;
    fa[2] -= ca.z;
    fb[0] += cb.x;
    fb[1] += cb.y;
    fb[2] += cb.z;
}

using lanes::load;
using lanes::Pair;
using lanes::Quad;
using lanes::shuffle;
using lanes::store;

// The differences Pa - Pb of links k .. k+3, one coordinate per register.
// Like addCorrections, used by widths 4 and 8 only, which exist on x86-64
// only: other builds leave both unused.
[[maybe_unused]] LANES_INLINE void gatherDifferences(const LinkPass& p, size_t k, Quad& dx, Quad& dy, Quad& dz)
{
    Quad d[4];
    for (int l = 0; l < 4; ++l) {
        Quad a, b;
        load(a, p.positions + p.endA[k + l]);
        load(b, p.positions + p.endB[k + l]);
        d[l] = a - b;
    }
    lanes::transpose(d, dx, dy, dz);
}

// Adds the corrections of links k .. k+3 (c: a's x, y, z, then b's) in list
// order.
[[maybe_unused]] LANES_INLINE void addCorrections(const int* endA, const int* endB, double* corrections, const Quad (&c)[6])
{
    Quad ca[4], cb[4];
    lanes::untranspose(c[0], c[1], c[2], ca);
    lanes::untranspose(c[3], c[4], c[5], cb);
    for (int l = 0; l < 4; ++l) {
        double* fa = corrections + endA[l];
        double* fb = corrections + endB[l];
        Quad a, b;
        load(a, fa);
        store(fa, a - ca[l]);
        load(b, fb);
        store(fb, b + cb[l]);
    }
}

// Adds the corrections of link l (0 or 1) of a pair (c: a's x, y, z, then
// b's, one link per lane) to the accumulators of its ends, whose slots start
// at offsets endA and endB.
template <int l>
LANES_INLINE void addPairCorrections(int endA, int endB, double* corrections, const Pair (&c)[6])
{
    double* fa = corrections + endA;
    double* fb = corrections + endB;
    // The link's x and y, and its z twice (the fourth slot is never read).
    Pair xyA, zzA, xyB, zzB;
    shuffle<l, l + 2>(xyA, c[0], c[1]);
    shuffle<l, l>(zzA, c[2], c[2]);
    shuffle<l, l + 2>(xyB, c[3], c[4]);
    shuffle<l, l>(zzB, c[5], c[5]);
    Pair xy, zw;
    load(xy, fa);
    load(zw, fa + 2);
    store(fa, xy - xyA);
    store(fa + 2, zw - zzA);
    load(xy, fb);
    load(zw, fb + 2);
    store(fb, xy + xyB);
    store(fb + 2, zw + zzB);
}

// Links [0, count - count % W) in groups of W (2, 4 or 8). All links of a
// pass read the positions of the pass start, so a group is computed at once,
// one link per lane, every lane doing exactly the scalar operations. The
// corrections are then added link by link in list order, as the rounding
// of each particle's sum depends on that order. Points are loaded and
// accumulated whole (x, y, z and the unused lane) and transposed to and
// from one-coordinate-per-register form.
template <int W>
LANES_INLINE size_t relaxLinkGroups(const LinkPass& pass)
{
    typedef typename lanes::Vec<W>::type V;
    // A local copy: the stores below go through memcpy, which the compiler
    // must assume may overwrite the struct, and reload every pointer.
    const LinkPass p = pass;
    size_t k = 0;
    for (; k + W <= p.count; k += W) {
        V dx, dy, dz;
        if constexpr (W == 2) {
            Pair dxy[2], dzw[2];
            for (int l = 0; l < 2; ++l) {
                const double* a = p.positions + p.endA[k + l];
                const double* b = p.positions + p.endB[k + l];
                Pair axy, azw, bxy, bzw;
                load(axy, a);
                load(azw, a + 2);
                load(bxy, b);
                load(bzw, b + 2);
                dxy[l] = axy - bxy;
                dzw[l] = azw - bzw;
            }
            shuffle<0, 2>(dx, dxy[0], dxy[1]);
            shuffle<1, 3>(dy, dxy[0], dxy[1]);
            shuffle<0, 2>(dz, dzw[0], dzw[1]);
        } else if constexpr (W == 4) {
            gatherDifferences(p, k, dx, dy, dz);
        } else {
            Quad x0, y0, z0, x1, y1, z1;
            gatherDifferences(p, k, x0, y0, z0);
            gatherDifferences(p, k + 4, x1, y1, z1);
            dx = V{x0[0], x0[1], x0[2], x0[3], x1[0], x1[1], x1[2], x1[3]};
            dy = V{y0[0], y0[1], y0[2], y0[3], y1[0], y1[1], y1[2], y1[3]};
            dz = V{z0[0], z0[1], z0[2], z0[3], z1[0], z1[1], z1[2], z1[3]};
        }
        V restLength, inverseMassSum, massA, massB;
        load(restLength, p.restLength + k);
        load(inverseMassSum, p.inverseMassSum + k);
        load(massA, p.massA + k);
        load(massB, p.massB + k);

        V L = dx * dx + dy * dy + dz * dz;
        for (int l = 0; l < W; ++l) {
            L[l] = __builtin_sqrt(L[l]);
        }
        const V q = (L - restLength) / (L * inverseMassSum);
        const V sa = q / massA;
        const V sb = q / massB;
        // A link whose ends coincide has no direction to push along and must
        // change nothing: its corrections become +0 for a (subtracted) and -0
        // for b (added). x - (+0) and x + (-0) give back x for every x,
        // signed zeros included, exactly as if the link were skipped.
        const auto degenerate = L == 0.0;
        const V c[6] = {degenerate ? 0.0 : dx * sa,  degenerate ? 0.0 : dy * sa,  degenerate ? 0.0 : dz * sa,
                        degenerate ? -0.0 : dx * sb, degenerate ? -0.0 : dy * sb, degenerate ? -0.0 : dz * sb};

        if constexpr (W == 2) {
            addPairCorrections<0>(p.endA[k], p.endB[k], p.corrections, c);
            addPairCorrections<1>(p.endA[k + 1], p.endB[k + 1], p.corrections, c);
        } else if constexpr (W == 4) {
            addCorrections(p.endA + k, p.endB + k, p.corrections, c);
        } else {
            for (int h = 0; h < 8; h += 4) {
                Quad half[6];
                for (int j = 0; j < 6; ++j) {
                    half[j] = Quad{c[j][h], c[j][h + 1], c[j][h + 2], c[j][h + 3]};
                }
                addCorrections(p.endA + k + h, p.endB + k + h, p.corrections, half);
            }
        }
    }
    return k;
}

// Moves every linked particle by the mean of its corrections and clears
// them for the next pass.
LANES_INLINE void applyCorrections(size_t n, const double* scale, double* positions, double* corrections)
{
    const Quad zero = {0.0, 0.0, 0.0, 0.0};
    for (size_t i = 0; i < n; ++i) {
        double* c = corrections + 4 * i;
        if (scale[i] != 0.0) {
            double* q = positions + 4 * i;
            Quad position, correction;
            load(position, q);
            load(correction, c);
            store(q, position + correction * scale[i]);
        }
        store(c, zero);
    }
}

struct RelaxWork {
    LinkPass pass;
    double* positions;  // the same array as pass.positions
    size_t particleCount;
    const double* scale;
    const Anchor* anchors;
    size_t anchorCount;
    int passes;
};

template <int W>
LANES_INLINE void relaxAll(const RelaxWork& w)
{
    const LinkPass& p = w.pass;
    double* positions = w.positions;
    for (int pass = 0; pass < w.passes; ++pass) {
        size_t k = 0;
        if constexpr (W > 1) {
            k = relaxLinkGroups<W>(p);
        }
        for (; k < p.count; ++k) {
            relaxLink(p, k);
        }
        applyCorrections(w.particleCount, w.scale, positions, p.corrections);
        for (size_t a = 0; a < w.anchorCount; ++a) {
            const Anchor& anchor = w.anchors[a];
            double* q = positions + 4 * anchor.particle->index;
            q[0] = anchor.target.x;
            q[1] = anchor.target.y;
            q[2] = anchor.target.z;
        }
    }
}

#if defined(LANES_X86_DISPATCH)
LANES_TARGET_AVX512 void relaxAll8(const RelaxWork& w)
{
    relaxAll<8>(w);
}
LANES_TARGET_AVX void relaxAll4(const RelaxWork& w)
{
    relaxAll<4>(w);
}
#endif
void relaxAll2(const RelaxWork& w)
{
    relaxAll<2>(w);
}
void relaxAllScalar(const RelaxWork& w)
{
    relaxAll<1>(w);
}

}  // namespace

void VerletSystem::relax()
{
    const RelaxWork w{{linkEndA.size(), linkEndA.data(), linkEndB.data(), linkRestLength.data(),
                       linkInverseMassSum.data(), linkMassA.data(), linkMassB.data(), reinterpret_cast<double*>(relaxPositions.data()),
                       reinterpret_cast<double*>(relaxCorrections.data())},
                      reinterpret_cast<double*>(relaxPositions.data()),
                      correctionScale.size(),
                      correctionScale.data(),
                      anchors.data(),
                      anchors.size(),
                      relaxationPasses};
    switch (lanes::current()) {
#if defined(LANES_X86_DISPATCH)
    case 8:
        relaxAll8(w);
        break;
    case 4:
        relaxAll4(w);
        break;
#endif
    case 1:
        relaxAllScalar(w);
        break;
    default:
        relaxAll2(w);
        break;
    }
    const size_t n = correctionScale.size();
    for (size_t i = 0; i < n; ++i) {
        const double* q = relaxPositions[i].v;
        previousPositions[i] = Vector3(q[0], q[1], q[2]);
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
