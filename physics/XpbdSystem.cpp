#include "XpbdSystem.h"

#include <algorithm>

#include "LinkSweep.h"
#include "RelaxationWidth.h"

XpbdSystem::XpbdSystem(double gravity_, int stepsPerSecond) : LinkSystem(gravity_, stepsPerSecond) {}

XpbdSystem::~XpbdSystem() = default;

void XpbdSystem::prepare()
{
    LinkSystem::prepare();
    const size_t n = particles.size();
    inverseMasses.resize(n);
    for (size_t i = 0; i < n; ++i) {
        inverseMasses[i] = 1.0 / particles[i]->mass;
    }
    // An anchored particle takes no share of any correction: the links
    // pull the free ends only, and the anchor holds exactly.
    for (const Anchor& a : anchors) {
        inverseMasses[static_cast<size_t>(a.particle->index)] = 0.0;
    }
    const size_t nl = links.size();
    sweepEndA.resize(nl);
    sweepEndB.resize(nl);
    sweepRestLength.resize(nl);
    sweepInverseMassA.resize(nl);
    sweepInverseMassB.resize(nl);
    sweepAlphaTilde.resize(nl);
    sweepWeightSum.resize(nl);
    sweepEqualWeights.resize(nl);
    lambdas.assign(nl, 0.0);
    sweepPositions.assign(n, relaxation::Slot{});
    // The greedy colouring in list order: a link takes the first colour
    // that no earlier link at either end has. colourAt lists, per particle,
    // the colours of its links so far.
    std::vector<std::vector<int>> colourAt(n);
    std::vector<int> colours(nl);
    auto taken = [&colourAt](size_t particle, int colour) {
        const std::vector<int>& c = colourAt[particle];
        return std::find(c.begin(), c.end(), colour) != c.end();
    };
    for (size_t k = 0; k < nl; ++k) {
        const size_t a = static_cast<size_t>(links[k].a->index);
        const size_t b = static_cast<size_t>(links[k].b->index);
        int c = 0;
        while (taken(a, c) || taken(b, c)) {
            ++c;
        }
        colours[k] = c;
        colourAt[a].push_back(c);
        colourAt[b].push_back(c);
    }
    useColouring(colours);
}

void XpbdSystem::useColouring(const std::vector<int>& colours)
{
    const size_t nl = links.size();
    linkColour = colours;
    int count = 0;
    for (const int c : linkColour) {
        count = std::max(count, c + 1);
    }
    // A counting sort: colour by colour, in list order.
    colourStart.assign(static_cast<size_t>(count) + 1, 0);
    for (const int c : linkColour) {
        colourStart[static_cast<size_t>(c) + 1] += 1;
    }
    for (size_t c = 0; c < static_cast<size_t>(count); ++c) {
        colourStart[c + 1] += colourStart[c];
    }
    colouredOrder.resize(nl);
    sweepEndsLoaded = false;
    std::vector<size_t> next(colourStart.begin(), colourStart.end() - 1);
    for (size_t k = 0; k < nl; ++k) {
        colouredOrder[next[static_cast<size_t>(linkColour[k])]++] = static_cast<int>(k);
    }
    // Within a colour the order changes no bit (its links share no
    // particle): the links whose ends weigh alike go first, so that the few
    // others (at the anchors) fall into as few vector groups as they can.
    auto alike = [this](int k) {
        const RigidLink& l = links[static_cast<size_t>(k)];
        const double wa = inverseMasses[static_cast<size_t>(l.a->index)];
        return wa == inverseMasses[static_cast<size_t>(l.b->index)] && wa != 0.0;
    };
    for (size_t c = 0; c + 1 < colourStart.size(); ++c) {
        std::stable_partition(colouredOrder.begin() + static_cast<std::ptrdiff_t>(colourStart[c]),
                              colouredOrder.begin() + static_cast<std::ptrdiff_t>(colourStart[c + 1]), alike);
    }
}

void XpbdSystem::setSubsteps(int count)
{
    const double before = substepLength();
    substeps = count;
    keepVelocities(before, substepLength());
}

void XpbdSystem::step()
{
    // What the links are, once a step: callers change them between steps.
    loadSweep(substepLength());
    for (int k = 0; k < substeps; ++k) {
        startSubstep();
        sweep(iterations);
        endSubstep();
    }
}

void XpbdSystem::loadSweep(double h)
{
    // The links that prepare counted, in the order's sequence: where the
    // order puts link k, its ends and weights (once for an order and a
    // colouring), its rest length and compliance (every step: callers may
    // change them).
    const size_t nl = sweepEndA.size();
    const bool coloured = order == Order::Colours;
    if (!sweepEndsLoaded || loadedOrder != order) {
        for (size_t s = 0; s < nl; ++s) {
            const RigidLink& l = links[coloured ? static_cast<size_t>(colouredOrder[s]) : s];
            const size_t a = static_cast<size_t>(l.a->index);
            const size_t b = static_cast<size_t>(l.b->index);
            sweepEndA[s] = 4 * static_cast<int>(a);
            sweepEndB[s] = 4 * static_cast<int>(b);
            sweepInverseMassA[s] = inverseMasses[a];
            sweepInverseMassB[s] = inverseMasses[b];
            sweepEqualWeights[s] = inverseMasses[a] == inverseMasses[b] && inverseMasses[a] != 0.0;
        }
        sweepEndsLoaded = true;
        loadedOrder = order;
    }
    const double alphaTilde = compliance / (h * h);
    for (size_t s = 0; s < nl; ++s) {
        const size_t k = coloured ? static_cast<size_t>(colouredOrder[s]) : s;
        const double at = linkCompliance.empty() ? alphaTilde : linkCompliance[k] / (h * h);
        sweepRestLength[s] = links[k].restLength;
        sweepAlphaTilde[s] = at;
        sweepWeightSum[s] = sweepInverseMassA[s] + sweepInverseMassB[s] + at;
    }
}

void XpbdSystem::beginSubstep()
{
    loadSweep(substepLength());
    startSubstep();
}

void XpbdSystem::startSubstep()
{
    const double h = substepLength();
    computeForces();
    // The Verlet solver's prediction, ground contact and hand-over: one
    // substep of one iteration moves a free particle with its bits.
    predictPositions(previousPositions, h * h);
    for (const Anchor& a : anchors) {
        previousPositions[static_cast<size_t>(a.particle->index)] = a.target;
    }
    std::fill(lambdas.begin(), lambdas.end(), 0.0);
    const size_t n = sweepPositions.size();
    for (size_t i = 0; i < n; ++i) {
        const Vector3& p = previousPositions[i];
        double* q = sweepPositions[i].v;
        q[0] = p.x;
        q[1] = p.y;
        q[2] = p.z;
        q[3] = 0.0;
    }
}

void XpbdSystem::sweep(int passes)
{
    const bool coloured = order == Order::Colours;
    // The list as one sequence, link after link, in the plain scalar code.
    const size_t listStart[2] = {0, sweepEndA.size()};
    const linksweep::Work work{sweepEndA.data(),
                               sweepEndB.data(),
                               sweepRestLength.data(),
                               sweepInverseMassA.data(),
                               sweepInverseMassB.data(),
                               sweepAlphaTilde.data(),
                               sweepWeightSum.data(),
                               sweepEqualWeights.data(),
                               lambdas.data(),
                               reinterpret_cast<double*>(sweepPositions.data()),
                               coloured ? colourStart.data() : listStart,
                               coloured ? colourStart.size() - 1 : 1,
                               passes};
    linksweep::run(coloured ? relaxationwidth::current() : 1, work);
}

void XpbdSystem::endSubstep()
{
    const size_t n = sweepPositions.size();
    for (size_t i = 0; i < n; ++i) {
        previousPositions[i] = solvePosition(i);
    }
    landAndHandOver(previousPositions);
}

Vector3 XpbdSystem::solvePosition(std::size_t particle) const
{
    const double* q = sweepPositions[particle].v;
    return Vector3(q[0], q[1], q[2]);
}

double XpbdSystem::elasticEnergy() const
{
    double e = 0.0;
    for (size_t k = 0; k < links.size(); ++k) {
        const double alpha = linkCompliance.empty() ? compliance : linkCompliance[k];
        if (alpha == 0.0) {
            continue;
        }
        const RigidLink& l = links[k];
        const double C = l.a->position.distanceTo(l.b->position) - l.restLength;
        e += C * C / (2.0 * alpha);
    }
    return e;
}
