/*
 * Advances particles by position Verlet and pulls rigid links towards their rest lengths in
 * repeated passes. A step computes forces, predicts positions into previousPositions, copies them
 * and the links into flat arrays, relaxes them there and hands the result over. Between prediction
 * and hand-over, previousPositions therefore holds the new positions, not the old ones. prepare
 * has to run before the first step, as it sizes the arrays.
 */
#include "VerletSystem.h"

#include "RelaxationWidth.h"

VerletSystem::VerletSystem(double gravity_, int stepsPerSecond) : LinkSystem(gravity_, stepsPerSecond) {}

VerletSystem::~VerletSystem() = default;

void VerletSystem::prepare()
{
    // Goes first: the counting below uses particle indices, which are -1 on a fresh particle.
    LinkSystem::prepare();
    const size_t n = particles.size();
    linkCounts.assign(n, 0);
    for (const RigidLink& l : links) {
        // A link with one particle at both ends counts twice for it.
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
    linkEqualMasses.resize(nl);
    correctionScale.resize(n);
    relaxPositions.assign(n, relaxation::Slot{});
    relaxCorrections.assign(n, relaxation::Slot{});
}

void VerletSystem::step()
{
    computeForces();
    predictPositions(previousPositions, timeStep * timeStep);
    loadRelaxation();
    relax();
    landAndHandOver(previousPositions);
}

void VerletSystem::loadRelaxation()
{
    // The links that prepare counted: the work arrays have one entry each.
    const size_t nl = linkEndA.size();
    // Links added after prepare are left out until the next prepare; the list must not have become
    // shorter than nl.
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
        linkEqualMasses[k] = l.a->mass == l.b->mass;
    }
    // A particle with four links gets 0.25, which turns the sum of its corrections in a pass into
    // their average; one without links gets 0 instead of a division by zero.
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

void VerletSystem::relax()
{
    // Only borrows the arrays, so none may be resized until run returns. The slots go in as plain
    // doubles, four to a particle, matching the offsets in linkEndA and linkEndB.
    const relaxation::Work work{linkEndA.size(),
                                linkEndA.data(),
                                linkEndB.data(),
                                linkRestLength.data(),
                                linkInverseMassSum.data(),
                                linkMassA.data(),
                                linkMassB.data(),
                                linkEqualMasses.data(),
                                reinterpret_cast<double*>(relaxPositions.data()),
                                reinterpret_cast<double*>(relaxCorrections.data()),
                                correctionScale.size(),
                                correctionScale.data(),
                                anchors.data(),
                                anchors.size(),
                                relaxationPasses};
    relaxation::run(relaxationwidth::current(), work);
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
        // Equal current and previous positions mean zero displacement, hence zero velocity.
        previousPositions[i] = particles[i]->position;
    }
}
