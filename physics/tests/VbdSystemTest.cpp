// The VBD solver against what its springs promise at rest, against the
// Verlet solver's bits where it must agree, and its colouring.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>
#include "ImplicitStep.h"
#include "SolverFixtures.h"
#include "VbdSystem.h"

namespace {

TEST(VbdSystem, FreeParticlesMoveAsUnderTheVerletSolver)
{
    // x = y is where the solve starts, and a particle without springs is
    // not solved: its step is the Verlet prediction.
    VbdSystem vbd(9.81, 100);
    vbd.iterations = 7;
    expectFreeParticlesMoveAsVerlet(vbd);
}

// A vertical chain hanging from an anchor: particle k below particle k - 1
// on a spring of stiffness k_k; the anchor's mass plays no part.
struct Chain {
    ParticlePool pool;
    std::vector<Particle*> p;

    Chain(VbdSystem& system, const std::vector<double>& masses, const std::vector<double>& stiffness)
    {
        for (std::size_t k = 0; k < masses.size(); ++k) {
            p.push_back(pool.addTo(system, 0.0, 0.0, 5.0 - 0.3 * static_cast<double>(k), k == 0 ? 1.0 : masses[k]));
            if (k > 0) {
                system.addSpring(Spring(p[k - 1], p[k], stiffness[k], 0.1));
            }
        }
        system.addAnchor(Anchor(p[0]));
        system.prepare();
    }

    double extension(std::size_t k) const { return p[k - 1]->position.distanceTo(p[k]->position) - 0.3; }
};

TEST(VbdSystem, AParticleHangsAtTheExtensionItsSpringGives)
{
    // At rest the spring holds m g: it stretches by m g / k, whatever the
    // iterations, once they converge (one particle: one Newton step per
    // iteration on a nearly linear spring).
    const double mass = 0.5;
    const double k = 200.0;
    for (const int iterations : {1, 4, 20}) {
        VbdSystem system(9.81, 100);
        system.iterations = iterations;
        Chain chain(system, {0.0, mass}, {0.0, k});
        for (int step = 0; step < 1500; ++step) {
            system.step();
        }
        const double expected = mass * 9.81 / k;
        EXPECT_NEAR(chain.extension(1), expected, 1e-3 * expected) << iterations << " iterations";
        EXPECT_EQ(chain.p[0]->position.z, 5.0) << "the anchor holds exactly";
    }
}

TEST(VbdSystem, EachSpringOfAHangingChainCarriesTheMassBelowIt)
{
    const std::vector<double> masses = {0.0, 0.05, 0.02, 0.08, 0.03};
    const std::vector<double> stiffness = {0.0, 40.0, 90.0, 25.0, 60.0};
    VbdSystem system(9.81, 100);
    system.iterations = 30;
    Chain chain(system, masses, stiffness);
    for (int step = 0; step < 3000; ++step) {
        system.step();
    }
    for (std::size_t k = 1; k < masses.size(); ++k) {
        double below = 0.0;
        for (std::size_t j = k; j < masses.size(); ++j) {
            below += masses[j];
        }
        const double expected = below * 9.81 / stiffness[k];
        EXPECT_NEAR(chain.extension(k), expected, 1e-3 * expected) << "spring " << k;
    }
}

// A 7 x 5 sheet with both diagonals of every cell, hanging from two
// corners, springs of the given damping.
struct Sheet {
    ParticlePool pool;

    Sheet(VbdSystem& system, double damping)
    {
        const int columns = 7;
        const int rows = 5;
        std::vector<Particle*> grid;
        for (int i = 0; i < rows; ++i) {
            for (int j = 0; j < columns; ++j) {
                grid.push_back(pool.addTo(system, 0.1 * j, 0.02 * ((i + j) % 3), 3.0 - 0.1 * i, 0.01));
            }
        }
        auto at = [&](int i, int j) { return grid[static_cast<std::size_t>(i * columns + j)]; };
        for (int i = 0; i < rows; ++i) {
            for (int j = 0; j < columns; ++j) {
                if (j + 1 < columns) {
                    system.addSpring(Spring(at(i, j), at(i, j + 1), 100.0, damping));
                }
                if (i + 1 < rows) {
                    system.addSpring(Spring(at(i, j), at(i + 1, j), 100.0, damping));
                }
                if (i + 1 < rows && j + 1 < columns) {
                    system.addSpring(Spring(at(i, j), at(i + 1, j + 1), 120.0, damping));
                    system.addSpring(Spring(at(i, j + 1), at(i + 1, j), 120.0, damping));
                }
            }
        }
        system.addAnchor(Anchor(at(0, 0)));
        system.addAnchor(Anchor(at(rows - 1, 0)));
        system.prepare();
    }
};

TEST(VbdSystem, ItsIterationsSolveTheImplicitEulerStep)
{
    // Undamped, the step's solution is the implicit Euler step's: the
    // residual of ImplicitStep falls to rounding, at the reference solve's
    // positions.
    VbdSystem system(9.81, 100);
    system.setWind(Vector3(5.0, 1.0, 0.0));
    Sheet sheet(system, 0.0);
    for (int step = 0; step < 20; ++step) {
        system.step();
    }
    system.beginStep();
    ImplicitStep implicit;
    implicit.h = system.timeStep;
    implicit.target = system.inertiaTarget();
    implicit.moves.assign(system.particles.size(), 1);
    for (const Particle* p : system.particles) {
        implicit.mass.push_back(p->mass);
    }
    for (const Anchor& a : system.anchors) {
        implicit.moves[static_cast<std::size_t>(a.particle->index)] = 0;
    }
    for (const Spring& s : system.springs) {
        implicit.springs.push_back(ImplicitStep::Spring{s.a->index, s.b->index, s.restLength, s.stiffness});
    }
    const double start = implicit.residual(system.previousPositions);
    system.sweep(100);
    const double solved = implicit.residual(system.previousPositions);
    EXPECT_LT(solved, 1e-9 * start);
    std::vector<Vector3> reference = implicit.target;
    std::vector<std::vector<Vector3>> iterates;
    implicit.solve(reference, 50, iterates);
    EXPECT_LT(implicit.residual(reference), 1e-9 * start);
    for (std::size_t i = 0; i < reference.size(); ++i) {
        EXPECT_LT(reference[i].distanceTo(system.previousPositions[i]), 1e-12) << i;
    }
}

TEST(VbdSystem, TheColouringKeepsEachColoursParticlesApart)
{
    // Greedy in particle order: the 4 colours of a grid whose neighbours
    // include the diagonal ones.
    VbdSystem system(9.81, 100);
    Sheet sheet(system, 0.1);
    EXPECT_EQ(system.colourCount(), 4);
    for (const Spring& s : system.springs) {
        EXPECT_NE(system.colourOf(static_cast<std::size_t>(s.a->index)),
                  system.colourOf(static_cast<std::size_t>(s.b->index)));
    }
}

}  // namespace
