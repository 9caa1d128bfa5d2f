/*
 * Evaluates and minimises the energy of one implicit Euler step of particles joined by springs.
 * The force left over is the negative gradient of that energy, so its norm measures how far
 * positions are from the minimum. The solver repeats one cycle: left-over force, Hessian into a
 * band matrix, Cholesky factorisation, step, then a line search on the energy. Its numbering of
 * the unknowns, with -1 for anchored particles, ties the matrix rows to the particles and fixes
 * the bandwidth.
 */
#include "ImplicitStep.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// Writes the inertia term first, then lets each spring add to its ends. target, mass and moves
// need an entry for every position, and h must not be 0, as h2 divides.
void ImplicitStep::leftOver(const std::vector<Vector3>& x, std::vector<Vector3>& force) const
{
    const std::size_t n = x.size();
    force.assign(n, Vector3());
    const double h2 = h * h;
    for (std::size_t i = 0; i < n; ++i) {
        if (moves[i]) {
            force[i] = (target[i] - x[i]) * (mass[i] / h2);
        }
    }
    for (const Spring& s : springs) {
        const std::size_t a = static_cast<std::size_t>(s.a);
        const std::size_t b = static_cast<std::size_t>(s.b);
        const Vector3 d = x[a] - x[b];
        const double l = d.length();
        // Coincident ends have no direction, and d / l would put NaN into both sums.
        if (l == 0.0) {
            continue;
        }
        // Positive along a - b when stretched, so a is pulled back and b forward. With a at (3, 0,
        // 0), b at the origin, rest length 2 and stiffness 10, f is (10, 0, 0).
        const Vector3 f = (d / l) * (s.stiffness * (l - s.restLength));
        if (moves[a]) {
            force[a] -= f;
        }
        if (moves[b]) {
            force[b] += f;
        }
    }
}

double ImplicitStep::residual(const std::vector<Vector3>& x) const
{
    std::vector<Vector3> force;
    leftOver(x, force);
    double sum = 0.0;
    for (const Vector3& f : force) {
        sum += f.lengthSquared();
    }
    return std::sqrt(sum);
}

// Springs with coincident ends count here, since a length needs no direction. A spring between two
// anchored particles adds a constant, which does not affect which step lowers the energy.
double ImplicitStep::energy(const std::vector<Vector3>& x) const
{
    const double h2 = h * h;
    double e = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (moves[i]) {
            e += mass[i] / (2.0 * h2) * (x[i] - target[i]).lengthSquared();
        }
    }
    for (const Spring& s : springs) {
        const double extension = x[static_cast<std::size_t>(s.a)].distanceTo(x[static_cast<std::size_t>(s.b)]) - s.restLength;
        e += 0.5 * s.stiffness * extension * extension;
    }
    return e;
}

namespace {

// A symmetric positive definite matrix of half bandwidth `band`, its lower
// triangle stored row by row: entry (i, j), i - band <= j <= i, at
// i * (band + 1) + (i - j).
struct BandMatrix {
    std::size_t size = 0;
    std::size_t band = 0;
    std::vector<double> values;

    void reset(std::size_t n, std::size_t b)
    {
        size = n;
        band = b;
        values.assign(n * (b + 1), 0.0);
    }
    // Needs j <= i and i - j <= band, and checks neither. With band 2, entry (3, 1) is at 3 * 3 +
    // 2 = 11.
    double& at(std::size_t i, std::size_t j) { return values[i * (band + 1) + (i - j)]; }

    // Adds v at (i, j) of the whole matrix: its lower triangle holds it.
    void add(std::size_t i, std::size_t j, double v)
    {
        // Callers add whole symmetric 3 x 3 blocks on the diagonal; the upper entries are dropped
        // because their mirror images arrive as well.
        if (i >= j) {
            at(i, j) += v;
        }
    }

    // In place, L L^T with L lower triangular; false if a pivot is not
    // positive.
    bool factor()
    {
        // Goes row by row, so the entries of L that a sum needs are already in place. For the rows
        // (4, 2) and (2, 5), L has the rows (2, 0) and (1, 2). A failure leaves the values half
        // overwritten, so the matrix must be assembled again before another try.
        for (std::size_t i = 0; i < size; ++i) {
            const std::size_t first = i > band ? i - band : 0;
            for (std::size_t j = first; j <= i; ++j) {
                double sum = at(i, j);
                const std::size_t from = std::max(first, j > band ? j - band : 0);
                for (std::size_t k = from; k < j; ++k) {
                    sum -= at(i, k) * at(j, k);
                }
                if (i == j) {
                    // Written as a negation so that a NaN pivot fails too.
                    if (!(sum > 0.0)) {
                        return false;
                    }
                    at(i, i) = std::sqrt(sum);
                } else {
                    at(i, j) = sum / at(j, j);
                }
            }
        }
        return true;
    }

    // Solves L L^T u = v in place.
    void solve(std::vector<double>& v)
    {
        // Forward substitution with L, then backward with its transpose, read as column i of L.
        // With L of rows (2, 0) and (1, 2), v = (8, 12) becomes (4, 4), then (1, 2).
        for (std::size_t i = 0; i < size; ++i) {
            const std::size_t first = i > band ? i - band : 0;
            double sum = v[i];
            for (std::size_t k = first; k < i; ++k) {
                sum -= at(i, k) * v[k];
            }
            v[i] = sum / at(i, i);
        }
        // The decrement sits in the test so that the unsigned index handles row 0 and then stops.
        for (std::size_t i = size; i-- > 0;) {
            const std::size_t last = std::min(size - 1, i + band);
            double sum = v[i];
            for (std::size_t k = i + 1; k <= last; ++k) {
                sum -= at(k, i) * v[k];
            }
            v[i] = sum / at(i, i);
        }
    }
};

}  // namespace

namespace {

// H = M / h^2 + the springs' Hessians, over the unknowns (3 per particle
// that moves, unknown[i] its first or -1); projected: each spring's
// transverse part g clamped at 0.
void assembleHessian(const ImplicitStep& step, const std::vector<Vector3>& x, const std::vector<long>& unknown,
                     bool projected, BandMatrix& matrix)
{
    // Keeps the dimensions the caller set and clears the values, which a previous factorisation
    // has overwritten.
    matrix.reset(matrix.size, matrix.band);
    const double h2 = step.h * step.h;
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (unknown[i] >= 0) {
            const std::size_t u = static_cast<std::size_t>(unknown[i]);
            for (std::size_t c = 0; c < 3; ++c) {
                matrix.add(u + c, u + c, step.mass[i] / h2);
            }
        }
    }
    for (const ImplicitStep::Spring& s : step.springs) {
        const Vector3 d = x[static_cast<std::size_t>(s.a)] - x[static_cast<std::size_t>(s.b)];
        const double l = d.length();
        // Skipped as in leftOver, so that matrix and force describe the same springs.
        if (l == 0.0) {
            continue;
        }
        const Vector3 dir = d / l;
        const double along[3] = {dir.x, dir.y, dir.z};
        // 0 at rest length, negative when compressed: rest length 2 gives 0.5 at length 4 and -1
        // at length 1. The transverse stiffness is then k / 2 and -k, the latter replaced by 0
        // when projected.
        const double g = 1.0 - s.restLength / l;
        const double across = projected && !(g > 0.0) ? 0.0 : s.stiffness * g;
        double block[3][3];
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) {
                // Stiffness k along the spring and across at right angles to it: for the direction
                // (1, 0, 0) the block is diagonal with k, across, across.
                block[r][c] = (s.stiffness - across) * along[r] * along[c] + (r == c ? across : 0.0);
            }
        }
        const long ends[2] = {unknown[static_cast<std::size_t>(s.a)], unknown[static_cast<std::size_t>(s.b)]};
        for (const long e : ends) {
            // An anchored end has no rows, but the spring still stiffens its moving end.
            if (e < 0) {
                continue;
            }
            for (std::size_t r = 0; r < 3; ++r) {
                for (std::size_t c = 0; c < 3; ++c) {
                    matrix.add(static_cast<std::size_t>(e) + r, static_cast<std::size_t>(e) + c, block[r][c]);
                }
            }
        }
        if (ends[0] >= 0 && ends[1] >= 0) {
            // Ordering the ends puts the coupling block below the diagonal, where add keeps it.
            // The block is symmetric, so swapping the ends does not change it.
            const std::size_t hi = static_cast<std::size_t>(std::max(ends[0], ends[1]));
            const std::size_t lo = static_cast<std::size_t>(std::min(ends[0], ends[1]));
            for (std::size_t r = 0; r < 3; ++r) {
                for (std::size_t c = 0; c < 3; ++c) {
                    matrix.add(hi + r, lo + c, -block[r][c]);
                }
            }
        }
    }
}

}  // namespace

void ImplicitStep::solve(std::vector<Vector3>& x, int maxIterations, std::vector<std::vector<Vector3>>& iterates) const
{
    const std::size_t n = x.size();
    // Three unknowns per particle that moves, in particle order.
    std::vector<long> unknown(n, -1);
    std::size_t count = 0;
    // With moves 1, 0, 1 the entries become 0, -1, 3 and count ends at 2.
    for (std::size_t i = 0; i < n; ++i) {
        if (moves[i]) {
            unknown[i] = static_cast<long>(3 * count++);
        }
    }
    std::size_t band = 2;
    for (const Spring& s : springs) {
        const long a = unknown[static_cast<std::size_t>(s.a)];
        const long b = unknown[static_cast<std::size_t>(s.b)];
        if (a >= 0 && b >= 0) {
            // The farthest entry couples the last coordinate of one end to the first of the other:
            // unknowns 0 and 6 reach (8, 0), a band of 8. Storage grows with it, so particles
            // joined by springs should have close indices.
            band = std::max(band, static_cast<std::size_t>(std::labs(a - b)) + 2);
        }
    }
    BandMatrix matrix;
    matrix.size = 3 * count;
    matrix.band = band;
    std::vector<Vector3> force;
    std::vector<double> step(3 * count);
    std::vector<Vector3> trial(n);
    // Holds the result from the start, so each way out of the loop returns positions whose
    // residual is no larger than the initial one.
    std::vector<Vector3> best = x;
    double bestResidual = residual(x);
    for (int iteration = 0; iteration < maxIterations; ++iteration) {
        // The Newton system H dx = -grad E = the force left over, with each
        // spring's Hessian k [n n^T + g (I - n n^T)]: exact while H is
        // positive definite, else with every g clamped at 0 (projected).
        leftOver(x, force);
        bool factored = false;
        for (int projected = 0; projected < 2 && !factored; ++projected) {
            assembleHessian(*this, x, unknown, projected == 1, matrix);
            factored = matrix.factor();
        }
        if (!factored) {
            break;
        }
        // step carries the right-hand side in and the solution out.
        for (std::size_t i = 0; i < n; ++i) {
            if (unknown[i] >= 0) {
                const std::size_t u = static_cast<std::size_t>(unknown[i]);
                step[u] = force[i].x;
                step[u + 1] = force[i].y;
                step[u + 2] = force[i].z;
            }
        }
        matrix.solve(step);
        // Backtracking: the largest of 1, 1/2, 1/4, ... that lowers E by a
        // share of what the slope promises.
        double slope = 0.0;
        for (std::size_t i = 0; i < n; ++i) {
            if (unknown[i] >= 0) {
                const std::size_t u = static_cast<std::size_t>(unknown[i]);
                // The gradient along the step; force is the negative gradient, hence the minus.
                slope -= force[i].x * step[u] + force[i].y * step[u + 1] + force[i].z * step[u + 2];
            }
        }
        const double start = energy(x);
        double alpha = 1.0;
        bool lowered = false;
        for (int halving = 0; halving < 40 && !lowered; ++halving) {
            for (std::size_t i = 0; i < n; ++i) {
                // Anchored particles keep the position x came in with, so the caller must have put
                // them on their targets.
                trial[i] = x[i];
                if (unknown[i] >= 0) {
                    const std::size_t u = static_cast<std::size_t>(unknown[i]);
                    trial[i] += Vector3(step[u], step[u + 1], step[u + 2]) * alpha;
                }
            }
            // With start 10, slope -4 and alpha 0.5 the trial must reach 9.9998 or less. A NaN
            // energy fails the test and halves the step.
            lowered = energy(trial) <= start + 1e-4 * alpha * slope;
            if (!lowered) {
                alpha *= 0.5;
            }
        }
        if (!lowered) {
            break;  // no step lowers E any more: rounding
        }
        x = trial;
        // Recorded before the residual is checked, so the last entry may be worse than the x
        // returned. The starting positions are not recorded, and earlier contents of iterates
        // stay.
        iterates.push_back(x);
        const double r = residual(x);
        // Lower energy does not ensure a smaller residual; the first one that fails to shrink, or
        // is NaN, ends the solve.
        if (!(r < bestResidual)) {
            break;
        }
        best = x;
        bestResidual = r;
    }
    x = best;
}
