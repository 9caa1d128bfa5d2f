#include "VbdSystem.h"

#include <algorithm>

VbdSystem::VbdSystem(double gravity_, int stepsPerSecond) : LinkSystem(gravity_, stepsPerSecond) {}

VbdSystem::~VbdSystem() = default;

void VbdSystem::prepare()
{
    LinkSystem::prepare();
    const size_t n = particles.size();
    target.assign(n, Vector3());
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

void VbdSystem::sweep(int passes)
{
    for (int pass = 0; pass < passes; ++pass) {
        for (const int i : sweepOrder) {
            solveParticle(static_cast<size_t>(i));
        }
    }
}

void VbdSystem::endStep() { landAndHandOver(previousPositions); }

void VbdSystem::solveParticle(std::size_t i)
{
    Vector3* x = previousPositions.data();
    const Vector3 xi = x[i];
    const double mh = inertia[i];
    // Where the particle has moved in the step so far: the damping's
    // velocity, times h.
    const Vector3 moved = xi - particles[i]->position;
    Vector3 f = (target[i] - xi) * mh;
    double h00 = mh;
    double h11 = mh;
    double h22 = mh;
    double h01 = 0.0;
    double h02 = 0.0;
    double h12 = 0.0;
    for (int e = springStart[i]; e < springStart[i + 1]; ++e) {
        const size_t s = static_cast<size_t>(e);
        const size_t j = static_cast<size_t>(otherEnd[s]);
        const Vector3 d = xi - x[j];
        const double l = d.length();
        // Coincident ends give the spring no direction: it acts on neither.
        if (l == 0.0) {
            continue;
        }
        const double r = 1.0 / l;
        const Vector3 n = d * r;
        const double k = endStiffness[s];
        const double c = endDamping[s];
        const double approach = n.dot(moved - (x[j] - particles[j]->position));
        f -= n * (k * (l - endRestLength[s]) + c * approach);
        // k [n n^T + g (I - n n^T)] + c n n^T = a n n^T + b I, with the
        // transverse part g clamped at 0 (a compressed spring's is negative).
        const double g = 1.0 - endRestLength[s] * r;
        const double b = g > 0.0 ? k * g : 0.0;
        const double a = k - b + c;
        h00 += a * n.x * n.x + b;
        h11 += a * n.y * n.y + b;
        h22 += a * n.z * n.z + b;
        h01 += a * n.x * n.y;
        h02 += a * n.x * n.z;
        h12 += a * n.y * n.z;
    }
    // H^-1 f by the adjugate: H is symmetric positive definite (m / h^2 on
    // its diagonal, positive semidefinite terms added), so its determinant
    // is positive; anything else is NaN from a particle already lost.
    const double c00 = h11 * h22 - h12 * h12;
    const double c01 = h02 * h12 - h01 * h22;
    const double c02 = h01 * h12 - h02 * h11;
    const double c11 = h00 * h22 - h02 * h02;
    const double c12 = h01 * h02 - h00 * h12;
    const double c22 = h00 * h11 - h01 * h01;
    const double det = h00 * c00 + h01 * c01 + h02 * c02;
    if (!(det > 0.0)) {
        return;
    }
    const Vector3 adjugateF(c00 * f.x + c01 * f.y + c02 * f.z, c01 * f.x + c11 * f.y + c12 * f.z,
                            c02 * f.x + c12 * f.y + c22 * f.z);
    x[i] += adjugateF / det;
}
