#pragma once

#include <vector>

#include "LinkSystem.h"

// Vertex block descent (VBD): the implicit Euler step of a cloth of damped
// springs, solved by Gauss-Seidel over the particles, a 3 x 3 Newton step
// each. One step of length h:
//   1. forces held for the step: gravity and the triangles' air forces from
//      the positions and from the velocities (x - x_prev) / h at its start;
//   2. the inertia target y = 2x - x_prev + h^2 f / m (the Verlet
//      prediction), anchored particles on their targets; the solve starts
//      from x = y;
//   3. `iterations` passes over the particles, colour by colour (a greedy
//      colouring in particle order: particles of a colour share no spring),
//      each free particle i at a time, the others held where they are:
//        f = (m / h^2)(y - x) + sum over its springs of
//              -[k (l - L0) + (c / h) n.(dx_i - dx_j)] n
//        H = (m / h^2) I + sum of k [n n^T + g (I - n n^T)] + (c / h) n n^T
//        x += H^-1 f
//      with d = x_i - x_j, l = |d|, n = d (1 / l), g = max(0, 1 - L0 (1 / l))
//      (the spring's Hessian with its indefinite part clamped), dx = x -
//      x_start (the spring's damping c, taken implicitly: its force from the
//      velocities (x - x_start) / h the step ends with), and H^-1 f by the
//      adjugate over the determinant (no eigen-decomposition: the C
//      libraries' trigonometry differs between targets);
//   4. ground contact and the hand-over of x to x_prev as the Verlet solver
//      does them.
// The particles of a colour are solved W at a time in the vector lanes of
// the Verlet relaxation's width (RelaxationWidth.h), each lane with the
// plain code's operations: every width gives the same bits. A particle
// without springs is not solved, so it moves with the Verlet solver's bits. The springs are the solver's elements (the particle base's
// spring list), not forces: computeForces leaves them out. Stepping
// allocates nothing. previousPositions hold the positions one step earlier.
class VbdSystem : public LinkSystem {
public:
    int iterations = 20;

    VbdSystem(double gravity, int stepsPerSecond);
    ~VbdSystem() override;

    // Each particle's springs, and the colouring.
    void prepare() override;
    void step() override;
    double velocityStep() const override { return timeStep; }
    // Gravity and the triangles' air forces: the springs act in the solve.
    void computeForces() override;

    // The colouring: the number of colours, and particle i's colour.
    int colourCount() const { return static_cast<int>(colourStart.size()) - 1; }
    int colourOf(std::size_t particle) const { return particleColour[particle]; }

    // One step in parts, as step() runs them, for studies of the solve (the
    // experiments): begin (forces, the inertia target, x = y), passes over
    // the particles, end (ground contact and the hand-over). In between the
    // solve's positions are previousPositions, and inertiaTarget() is y.
    void beginStep();
    void sweep(int passes);
    void endStep();
    const std::vector<Vector3>& inertiaTarget() const { return target; }

private:
    std::vector<Vector3> target;  // y, within a step
    std::vector<double> inertia;  // m / h^2
    // The solve's positions, the step's start and y as three doubles per
    // particle, for the passes.
    std::vector<double> solvePositions;
    std::vector<double> startPositions;
    std::vector<double> targetPositions;
    // Per particle, its springs: those of particle i are
    // [springStart[i], springStart[i + 1]) in springOf (the spring's place
    // in springs) and otherEnd (the other end's index).
    std::vector<int> springStart;
    std::vector<int> springOf;
    std::vector<int> otherEnd;
    // Per spring end, loaded at every step's start: the spring's rest
    // length, stiffness, and damping over h.
    std::vector<double> endRestLength;
    std::vector<double> endStiffness;
    std::vector<double> endDamping;
    // The particles solved, colour by colour (particle order within each):
    // the free ones with a spring. Colour c is [colourStart[c],
    // colourStart[c + 1]) of sweepOrder.
    std::vector<int> particleColour;
    std::vector<int> sweepOrder;
    std::vector<std::size_t> colourStart;
};
