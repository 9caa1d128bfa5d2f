#include "XpbdSystem.h"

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
    lambdas.assign(nl, 0.0);
    linkEndA.resize(nl);
    linkEndB.resize(nl);
    for (size_t k = 0; k < nl; ++k) {
        linkEndA[k] = links[k].a->index;
        linkEndB[k] = links[k].b->index;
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
    const double h = substepLength();
    for (int k = 0; k < substeps; ++k) {
        substep(h);
    }
}

void XpbdSystem::substep(double h)
{
    computeForces();
    // The Verlet solver's prediction, ground contact and hand-over: one
    // substep of one iteration moves a free particle with its bits.
    predictPositions(previousPositions, h * h);
    for (const Anchor& a : anchors) {
        previousPositions[static_cast<size_t>(a.particle->index)] = a.target;
    }
    solveLinks(h);
    landAndHandOver(previousPositions);
}

void XpbdSystem::solveLinks(double h)
{
    const double alphaTilde = compliance / (h * h);
    const size_t nl = links.size();
    for (size_t k = 0; k < nl; ++k) {
        lambdas[k] = 0.0;
    }
    Vector3* x = previousPositions.data();
    for (int pass = 0; pass < iterations; ++pass) {
        for (size_t k = 0; k < nl; ++k) {
            const size_t a = static_cast<size_t>(linkEndA[k]);
            const size_t b = static_cast<size_t>(linkEndB[k]);
            const double wa = inverseMasses[a];
            const double wb = inverseMasses[b];
            const double wSum = wa + wb + alphaTilde;
            const Vector3 d = x[a] - x[b];
            const double L = d.length();
            // Coincident ends give no direction; two anchored ends (or a
            // rigid link between them) nothing to move.
            if (L == 0.0 || wSum == 0.0) {
                continue;
            }
            const double C = L - links[k].restLength;
            const double dLambda = (-C - alphaTilde * lambdas[k]) / wSum;
            const Vector3 nDir = d / L;
            x[a] += nDir * (wa * dLambda);
            x[b] -= nDir * (wb * dLambda);
            lambdas[k] += dLambda;
        }
    }
}

double XpbdSystem::elasticEnergy() const
{
    if (compliance == 0.0) {
        return 0.0;
    }
    double e = 0.0;
    for (const RigidLink& l : links) {
        const double C = l.a->position.distanceTo(l.b->position) - l.restLength;
        e += C * C / (2.0 * compliance);
    }
    return e;
}
