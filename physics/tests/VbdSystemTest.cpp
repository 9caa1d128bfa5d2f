// The VBD solver against what its springs promise at rest, against the
// Verlet solver's bits where it must agree, and its colouring.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>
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

TEST(VbdSystem, TheColouringKeepsEachColoursParticlesApart)
{
    // A 7 x 5 sheet with both diagonals of every cell: greedy in particle
    // order gives the 4 colours of a grid whose neighbours include the
    // diagonal ones.
    ParticlePool pool;
    VbdSystem system(9.81, 100);
    const int columns = 7;
    const int rows = 5;
    std::vector<Particle*> grid;
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < columns; ++j) {
            grid.push_back(pool.addTo(system, 0.1 * j, 0.0, 3.0 - 0.1 * i, 0.01));
        }
    }
    auto at = [&](int i, int j) { return grid[static_cast<std::size_t>(i * columns + j)]; };
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < columns; ++j) {
            if (j + 1 < columns) {
                system.addSpring(Spring(at(i, j), at(i, j + 1), 100.0, 0.1));
            }
            if (i + 1 < rows) {
                system.addSpring(Spring(at(i, j), at(i + 1, j), 100.0, 0.1));
            }
            if (i + 1 < rows && j + 1 < columns) {
                system.addSpring(Spring(at(i, j), at(i + 1, j + 1), 120.0, 0.1));
                system.addSpring(Spring(at(i, j + 1), at(i + 1, j), 120.0, 0.1));
            }
        }
    }
    system.prepare();
    EXPECT_EQ(system.colourCount(), 4);
    for (const Spring& s : system.springs) {
        EXPECT_NE(system.colourOf(static_cast<std::size_t>(s.a->index)),
                  system.colourOf(static_cast<std::size_t>(s.b->index)));
    }
}

}  // namespace
