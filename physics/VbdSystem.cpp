#include "VbdSystem.h"

#include <algorithm>

#include "RelaxationWidth.h"
#include "VectorLanes.h"

VbdSystem::VbdSystem(double gravity_, int stepsPerSecond) : LinkSystem(gravity_, stepsPerSecond) {}

VbdSystem::~VbdSystem() = default;

void VbdSystem::prepare()
{
    LinkSystem::prepare();
    const size_t n = particles.size();
    target.assign(n, Vector3());
    solvePositions.assign(3 * n, 0.0);
    startPositions.assign(3 * n, 0.0);
    targetPositions.assign(3 * n, 0.0);
    inertia.resize(n);
    for (size_t i = 0; i < n; ++i) {
        inertia[i] = particles[i]->mass / (timeStep * timeStep);
    }
    // Each particle's springs, in spring order.
    springStart.assign(n + 1, 0);
    for (const Spring& s : springs) {
        springStart[static_cast<size_t>(s.a->index) + 1] += 1;
        springStart[static_cast<size_t>(s.b->index) + 1] += 1;
    }
    for (size_t i = 0; i < n; ++i) {
        springStart[i + 1] += springStart[i];
    }
    springOf.resize(static_cast<size_t>(springStart[n]));
    otherEnd.resize(springOf.size());
    endRestLength.resize(springOf.size());
    endStiffness.resize(springOf.size());
    endDamping.resize(springOf.size());
    std::vector<int> next(springStart.begin(), springStart.end() - 1);
    for (size_t k = 0; k < springs.size(); ++k) {
        const int a = springs[k].a->index;
        const int b = springs[k].b->index;
        springOf[static_cast<size_t>(next[static_cast<size_t>(a)])] = static_cast<int>(k);
        otherEnd[static_cast<size_t>(next[static_cast<size_t>(a)]++)] = b;
        springOf[static_cast<size_t>(next[static_cast<size_t>(b)])] = static_cast<int>(k);
        otherEnd[static_cast<size_t>(next[static_cast<size_t>(b)]++)] = a;
    }
    // The greedy colouring in particle order: a particle takes the first
    // colour that none of its earlier neighbours has.
    particleColour.assign(n, 0);
    int colours = 0;
    std::vector<char> taken;
    for (size_t i = 0; i < n; ++i) {
        taken.assign(static_cast<size_t>(colours) + 1, 0);
        for (int s = springStart[i]; s < springStart[i + 1]; ++s) {
            const size_t j = static_cast<size_t>(otherEnd[static_cast<size_t>(s)]);
            if (j < i) {
                taken[static_cast<size_t>(particleColour[j])] = 1;
            }
        }
        int c = 0;
        while (taken[static_cast<size_t>(c)]) {
            ++c;
        }
        particleColour[i] = c;
        colours = std::max(colours, c + 1);
    }
    // The particles solved: free, and held by a spring.
    std::vector<char> anchored(n, 0);
    for (const Anchor& a : anchors) {
        anchored[static_cast<size_t>(a.particle->index)] = 1;
    }
    sweepOrder.clear();
    colourStart.assign(1, 0);
    for (int c = 0; c < colours; ++c) {
        for (size_t i = 0; i < n; ++i) {
            if (particleColour[i] == c && !anchored[i] && springStart[i + 1] > springStart[i]) {
                sweepOrder.push_back(static_cast<int>(i));
            }
        }
        colourStart.push_back(sweepOrder.size());
    }
}

void VbdSystem::computeForces()
{
    ParticleSystem::computeForces();
    addTriangleForces(previousPositions, velocityStep());
}

void VbdSystem::step()
{
    beginStep();
    sweep(iterations);
    endStep();
}

void VbdSystem::beginStep()
{
    computeForces();
    predictPositions(previousPositions, timeStep * timeStep);
    for (const Anchor& a : anchors) {
        previousPositions[static_cast<size_t>(a.particle->index)] = a.target;
    }
    std::copy(previousPositions.begin(), previousPositions.end(), target.begin());
    const size_t n = particles.size();
    for (size_t i = 0; i < n; ++i) {
        const Vector3& p = particles[i]->position;
        startPositions[3 * i] = p.x;
        startPositions[3 * i + 1] = p.y;
        startPositions[3 * i + 2] = p.z;
        targetPositions[3 * i] = target[i].x;
        targetPositions[3 * i + 1] = target[i].y;
        targetPositions[3 * i + 2] = target[i].z;
    }
    // The springs as they are this step (callers may change them between
    // steps), at each of their ends.
    const double h = timeStep;
    for (size_t e = 0; e < springOf.size(); ++e) {
        const Spring& s = springs[static_cast<size_t>(springOf[e])];
        endRestLength[e] = s.restLength;
        endStiffness[e] = s.stiffness;
        endDamping[e] = s.damping / h;
    }
}

// GCC 12 takes an eight-lane vector built from its lanes into an element of
// an array of them (vectorlanes::fill) for one that may be used
// uninitialised; every lane is set.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace {

// What the passes read and write, flat: three doubles per particle, and per
// spring end (springStart, otherEnd: VbdSystem's lists) the spring's rest
// length, stiffness and damping over h.
struct Passes {
    double* x;             // the solve's positions
    const double* start;   // the positions at the step's start
    const double* target;  // y
    const double* inertia; // m / h^2
    const int* springStart;
    const int* otherEnd;
    const double* restLength;
    const double* stiffness;
    const double* damping;
    const int* order;  // the particles solved, colour by colour
    const std::size_t* colourStart;
    std::size_t colourCount;
    int passes;
};

// The Newton steps of W particles of one colour at once, one per lane
// (W = 1: the plain scalar code, in one-lane vectors): each lane performs
// exactly the operations of the header's update, its particle's springs in
// list order. A lane whose particle has fewer springs than another's is
// given, for the rest, its own position as the spring's other end: a
// spring of coincident ends, which changes nothing. The particles of a
// colour share no spring, so each reads only positions that no other lane
// writes.
template <int W>
LANES_INLINE void solveGroup(const Passes& w, const int* particles)
{
    typedef typename vectorlanes::Vec<W>::type V;
    std::size_t at[W];
    int first[W];
    int count[W];
    int most = 0;
    for (int l = 0; l < W; ++l) {
        at[l] = 3 * static_cast<std::size_t>(particles[l]);
        first[l] = w.springStart[particles[l]];
        count[l] = w.springStart[particles[l] + 1] - first[l];
        most = count[l] > most ? count[l] : most;
    }
    V xi[3], si[3], yi[3], mh;
    for (std::size_t c = 0; c < 3; ++c) {
        vectorlanes::fill<W>(xi[c], [&](std::size_t l) { return w.x[at[l] + c]; });
        vectorlanes::fill<W>(si[c], [&](std::size_t l) { return w.start[at[l] + c]; });
        vectorlanes::fill<W>(yi[c], [&](std::size_t l) { return w.target[at[l] + c]; });
    }
    vectorlanes::fill<W>(mh, [&](std::size_t l) { return w.inertia[at[l] / 3]; });
    // Where the particle has moved in the step so far: the damping's
    // velocity, times h.
    V moved[3], f[3];
    for (int c = 0; c < 3; ++c) {
        moved[c] = xi[c] - si[c];
        f[c] = (yi[c] - xi[c]) * mh;
    }
    V h00 = mh;
    V h11 = mh;
    V h22 = mh;
    V h01 = {};
    V h02 = {};
    V h12 = {};
    for (int e = 0; e < most; ++e) {
        // Per lane: its spring end, and where the other end is (its own
        // particle once its springs are done).
        std::size_t end[W];
        std::size_t other[W];
        for (int l = 0; l < W; ++l) {
            const bool has = e < count[l];
            end[l] = static_cast<std::size_t>(has ? first[l] + e : first[l]);
            other[l] = has ? 3 * static_cast<std::size_t>(w.otherEnd[end[l]]) : at[l];
        }
        V xj[3], sj[3], restLength, k, damping;
        for (std::size_t c = 0; c < 3; ++c) {
            vectorlanes::fill<W>(xj[c], [&](std::size_t l) { return w.x[other[l] + c]; });
            vectorlanes::fill<W>(sj[c], [&](std::size_t l) { return w.start[other[l] + c]; });
        }
        vectorlanes::fill<W>(restLength, [&](std::size_t l) { return w.restLength[end[l]]; });
        vectorlanes::fill<W>(k, [&](std::size_t l) { return w.stiffness[end[l]]; });
        vectorlanes::fill<W>(damping, [&](std::size_t l) { return w.damping[end[l]]; });
        V d[3];
        for (int c = 0; c < 3; ++c) {
            d[c] = xi[c] - xj[c];
        }
        V length = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        for (int l = 0; l < W; ++l) {
            length[l] = __builtin_sqrt(length[l]);
        }
        // Coincident ends give the spring no direction: it acts on neither.
        const auto coincident = length == 0.0;
        const V r = 1.0 / length;
        V n[3], q[3];
        for (int c = 0; c < 3; ++c) {
            n[c] = d[c] * r;
            q[c] = moved[c] - (xj[c] - sj[c]);
        }
        const V approach = n[0] * q[0] + n[1] * q[1] + n[2] * q[2];
        const V pull = k * (length - restLength) + damping * approach;
        for (int c = 0; c < 3; ++c) {
            f[c] = coincident ? f[c] : f[c] - n[c] * pull;
        }
        // k [n n^T + g (I - n n^T)] + c n n^T = a n n^T + b I, with the
        // transverse part g clamped at 0 (a compressed spring's is negative).
        const V g = 1.0 - restLength * r;
        const V b = g > 0.0 ? k * g : 0.0;
        const V a = k - b + damping;
        h00 = coincident ? h00 : h00 + (a * n[0] * n[0] + b);
        h11 = coincident ? h11 : h11 + (a * n[1] * n[1] + b);
        h22 = coincident ? h22 : h22 + (a * n[2] * n[2] + b);
        h01 = coincident ? h01 : h01 + a * n[0] * n[1];
        h02 = coincident ? h02 : h02 + a * n[0] * n[2];
        h12 = coincident ? h12 : h12 + a * n[1] * n[2];
    }
    // H^-1 f by the adjugate: H is symmetric positive definite (m / h^2 on
    // its diagonal, positive semidefinite terms added), so its determinant
    // is positive; anything else is NaN from a particle already lost, which
    // stays where it is.
    const V c00 = h11 * h22 - h12 * h12;
    const V c01 = h02 * h12 - h01 * h22;
    const V c02 = h01 * h12 - h02 * h11;
    const V c11 = h00 * h22 - h02 * h02;
    const V c12 = h01 * h02 - h00 * h12;
    const V c22 = h00 * h11 - h01 * h01;
    const V det = h00 * c00 + h01 * c01 + h02 * c02;
    const V scale = 1.0 / det;
    const V step[3] = {(c00 * f[0] + c01 * f[1] + c02 * f[2]) * scale, (c01 * f[0] + c11 * f[1] + c12 * f[2]) * scale,
                       (c02 * f[0] + c12 * f[1] + c22 * f[2]) * scale};
    for (int l = 0; l < W; ++l) {
        if (det[l] > 0.0) {
            for (std::size_t c = 0; c < 3; ++c) {
                w.x[at[l] + c] = xi[c][l] + step[c][l];
            }
        }
    }
}

struct Sweeps {
    template <int W>
    static LANES_INLINE void run(const Passes& work)
    {
        // A local copy: the stores could alias the struct.
        const Passes w = work;
        for (int pass = 0; pass < w.passes; ++pass) {
            for (std::size_t c = 0; c < w.colourCount; ++c) {
                std::size_t k = w.colourStart[c];
                const std::size_t end = w.colourStart[c + 1];
                if constexpr (W > 1) {
                    for (; k + W <= end; k += W) {
                        solveGroup<W>(w, w.order + k);
                    }
                }
                for (; k < end; ++k) {
                    solveGroup<1>(w, w.order + k);
                }
            }
        }
    }
};

}  // namespace

void VbdSystem::sweep(int passes)
{
    const size_t n = particles.size();
    for (size_t i = 0; i < n; ++i) {
        solvePositions[3 * i] = previousPositions[i].x;
        solvePositions[3 * i + 1] = previousPositions[i].y;
        solvePositions[3 * i + 2] = previousPositions[i].z;
    }
    const Passes work{solvePositions.data(),
                      startPositions.data(),
                      targetPositions.data(),
                      inertia.data(),
                      springStart.data(),
                      otherEnd.data(),
                      endRestLength.data(),
                      endStiffness.data(),
                      endDamping.data(),
                      sweepOrder.data(),
                      colourStart.data(),
                      colourStart.size() - 1,
                      passes};
    vectorlanes::runAtWidth<Sweeps>(relaxationwidth::current(), work);
    for (size_t i = 0; i < n; ++i) {
        previousPositions[i] = Vector3(solvePositions[3 * i], solvePositions[3 * i + 1], solvePositions[3 * i + 2]);
    }
}

void VbdSystem::endStep() { landAndHandOver(previousPositions); }
