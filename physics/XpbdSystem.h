#pragma once

#include <vector>

#include "LinkSystem.h"

// Extended position-based solver (XPBD) with substeps: rigid-link records
// become distance constraints of one compliance alpha (m/N, the inverse of
// stiffness; 0 is rigid), each with a Lagrange multiplier accumulated over
// a substep's iterations, so that once the iterations converge a link's
// stiffness no longer depends on their number or on the step length.
//
// One clock step (timeStep) is `substeps` substeps of h = timeStep /
// substeps. One substep:
//   1. forces: gravity, springs and triangles from the positions and from
//      the velocities (x - x_prev) / h at the substep's start;
//   2. prediction by the Verlet rule, x* = 2x - x_prev + h^2 f / m;
//      anchored particles are predicted onto their targets;
//   3. lambda = 0 for every constraint, then `iterations` passes over the
//      links in list order, each correcting the positions at once
//      (Gauss-Seidel; the Verlet solver averages a pass's corrections
//      instead):
//        C = |xa - xb| - L0,  n = (xa - xb) / |xa - xb|
//        dlambda = (-C - alpha~ lambda) / (wa + wb + alpha~),  alpha~ = alpha / h^2
//        xa += wa dlambda n,  xb -= wb dlambda n,  lambda += dlambda
//      with w = 1/m, and w = 0 for an anchored particle;
//   4. ground contact and the hand-over of x to x_prev as the Verlet solver
//      does them.
// With 1 substep of 1 iteration a free particle moves exactly as under the
// Verlet solver. Stepping allocates nothing. previousPositions hold the
// positions one substep earlier.
class XpbdSystem : public LinkSystem {
public:
    int substeps = 5;
    int iterations = 11;
    double compliance = 0.0;

    XpbdSystem(double gravity, int stepsPerSecond);
    ~XpbdSystem() override;

    void prepare() override;
    void step() override;
    // Velocities are over the last substep.
    double velocityStep() const override { return substepLength(); }

    double substepLength() const { return timeStep / substeps; }
    // Another number of substeps from the next step on, every particle
    // keeping its velocity (LinkSystem::keepVelocities): without that, the
    // next prediction would reuse the old substep's displacement over the
    // new substep and scale every velocity by old / new.
    void setSubsteps(int count);
    // Sum over the links of C^2 / (2 alpha): the energy the compliance holds;
    // 0 for rigid links.
    double elasticEnergy() const;

private:
    void substep(double h);
    void solveLinks(double h);

    std::vector<double> inverseMasses;  // 0 for anchored particles
    std::vector<double> lambdas;        // one per link, within a substep
    std::vector<int> linkEndA;
    std::vector<int> linkEndB;
};
