#pragma once

#include <vector>

#include "Vector3.h"

// The implicit Euler step of a cloth of springs as an equation, for
// studies of how solvers converge to it (the convergence experiment): with
// the forces other than the springs' held in the inertia target y, the
// step's positions x are those where, for every particle the step moves,
//   M (x - y) / h^2 = f_elastic(x),
// f_elastic the springs' forces -k (l - L0) n (undamped), and the anchored
// particles stay where y has them. Equivalently, x minimises
//   E(x) = sum of m |x - y|^2 / (2 h^2) + sum of k (l - L0)^2 / 2.
struct ImplicitStep {
    struct Spring {
        int a;
        int b;
        double restLength;
        double stiffness;
    };

    double h = 0.0;
    std::vector<Vector3> target;  // y, one per particle
    std::vector<double> mass;
    std::vector<char> moves;  // 1 for a particle the step moves, 0 for an anchored one
    std::vector<Spring> springs;

    // The residual |M (x - y) / h^2 - f_elastic(x)| over the particles the
    // step moves, the Euclidean norm of all their components together, in
    // newtons: 0 at the step's solution. One function for every solver, so
    // that their figures compare.
    double residual(const std::vector<Vector3>& x) const;
    // E(x), J.
    double energy(const std::vector<Vector3>& x) const;
    // The reference solve: projected Newton (each spring's Hessian with
    // its indefinite part clamped, the linear system solved by a banded
    // Cholesky factorisation) with a backtracking line search on E, from x
    // on, until the residual no longer falls (rounding) or after
    // `maxIterations`; x ends at the iterate of the smallest residual.
    // Each iteration's positions are appended to iterates.
    void solve(std::vector<Vector3>& x, int maxIterations, std::vector<std::vector<Vector3>>& iterates) const;

private:
    // -(M (x - y) / h^2 - f_elastic(x)) per particle (0 for an anchored
    // one): the force that is left over.
    void leftOver(const std::vector<Vector3>& x, std::vector<Vector3>& force) const;
};
