#pragma once

#include <vector>

#include "LinkRelaxation.h"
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
//      links in the solver's order, each correcting the positions at once
//      (Gauss-Seidel; the Verlet solver averages a pass's corrections
//      instead):
//        C = |xa - xb| - L0,  n = (xa - xb) / |xa - xb|
//        dlambda = (-C - alpha~ lambda) / (wa + wb + alpha~),  alpha~ = alpha / h^2
//        xa += wa dlambda n,  xb -= wb dlambda n,  lambda += dlambda
//      with w = 1/m, and w = 0 for an anchored particle;
//   4. ground contact and the hand-over of x to x_prev as the Verlet solver
//      does them.
// The order: the links in list order, or colour by colour. The colours are
// a greedy colouring in list order, made by prepare (each link takes the
// first colour that no earlier link at either of its ends has), so that
// the links of a colour share no particle and their order within the
// colour changes no bit; a colour's links go in the vector lanes of the
// Verlet relaxation's width (RelaxationWidth.h), with the same bits at
// every width. The links themselves stay in list order: the solver
// permutes its own work arrays.
// With 1 substep of 1 iteration a free particle moves exactly as under the
// Verlet solver. Stepping allocates nothing. previousPositions hold the
// positions one substep earlier.
class XpbdSystem : public LinkSystem {
public:
    enum class Order { List, Colours };

    int substeps = 5;
    int iterations = 11;
    double compliance = 0.0;
    Order order = Order::Colours;
    // Per link, in list order: its own compliance in place of `compliance`;
    // empty: every link takes `compliance`. Read at every step.
    std::vector<double> linkCompliance;

    XpbdSystem(double gravity, int stepsPerSecond);
    ~XpbdSystem() override;

    // Sizes the work arrays and colours the links.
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

    // The colouring in use: the number of colours, and link k's colour.
    int colourCount() const { return static_cast<int>(colourStart.size()) - 1; }
    int colourOf(std::size_t link) const { return linkColour[link]; }
    // Replaces prepare's colouring until the next prepare: colours[k] for
    // link k, from 0. The links of a colour must share no particle, unless
    // a colour holds one link.
    void useColouring(const std::vector<int>& colours);

    // One substep in parts, as step() runs them, for studies of the solve
    // (the experiments): begin (forces, prediction, multipliers at 0),
    // passes over the links, end (ground contact and the hand-over). In
    // between, solvePosition gives a particle's position in the solve.
    void beginSubstep();
    void sweep(int passes);
    void endSubstep();
    Vector3 solvePosition(std::size_t particle) const;

private:
    void loadSweep(double h);
    void startSubstep();

    std::vector<double> inverseMasses;  // 0 for anchored particles
    // The colouring: each link's colour, the links in sweep order (colour
    // by colour; within each, in list order those whose ends weigh alike,
    // then the others), where each colour starts there.
    std::vector<int> linkColour;
    std::vector<int> colouredOrder;
    std::vector<std::size_t> colourStart;
    // The work arrays of the sweep (LinkSweep.h), in the order's sequence
    // of links (loadSweep).
    std::vector<int> sweepEndA;
    std::vector<int> sweepEndB;
    std::vector<double> sweepRestLength;
    std::vector<double> sweepInverseMassA;
    std::vector<double> sweepInverseMassB;
    std::vector<double> sweepAlphaTilde;
    std::vector<double> sweepWeightSum;
    std::vector<unsigned char> sweepEqualWeights;
    std::vector<double> lambdas;  // within a substep
    // Whether the ends and weights are loaded, and for which order.
    bool sweepEndsLoaded = false;
    Order loadedOrder = Order::List;
    std::vector<relaxation::Slot> sweepPositions;
};
