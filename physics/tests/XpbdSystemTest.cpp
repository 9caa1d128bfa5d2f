// The XPBD solver against the Verlet solver's bits where they must agree,
// and against what its compliance promises where they differ.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>
#include "ParticleBits.h"
#include "RelaxationWidth.h"
#include "SolverFixtures.h"
#include "Terrain.h"
#include "VerletSystem.h"
#include "XpbdSystem.h"

namespace {

// Particles the systems point to, kept at fixed addresses.
struct Particles : ParticlePool {
    Particle* add(ParticleSystem& system, const Vector3& position, double mass)
    {
        return addTo(system, position.x, position.y, position.z, mass);
    }
};

// A chain of n particles hanging in x from an anchor at (0, 0, z), links of
// the given rest length.
template <typename System>
void hangChain(System& system, Particles& particles, int n, double z, double length, double mass)
{
    Particle* previous = nullptr;
    for (int k = 0; k < n; ++k) {
        Particle* p = particles.add(system, Vector3(k * length, 0.0, z), mass);
        if (previous) {
            system.addLink(RigidLink(previous, p));
        } else {
            system.addAnchor(Anchor(p));
        }
        previous = p;
    }
}

double largestStretch(const XpbdSystem& system)
{
    double s = 0.0;
    for (const RigidLink& l : system.links) {
        s = std::max(s, std::fabs(l.a->position.distanceTo(l.b->position) / l.restLength - 1.0));
    }
    return s;
}

TEST(XpbdSystem, OneSubstepOfOneIterationMovesFreeParticlesAsTheVerletSolver)
{
    XpbdSystem xpbd(9.81, 100);
    xpbd.substeps = 1;
    xpbd.iterations = 1;
    expectFreeParticlesMoveAsVerlet(xpbd);
}

TEST(XpbdSystem, RigidLinksHoldTheChainCloserAsIterationsGrow)
{
    double previous = 1.0;
    for (const int iterations : {1, 4, 16, 64}) {
        Particles particles;
        XpbdSystem system(9.81, 100);
        system.substeps = 1;
        system.iterations = iterations;
        system.compliance = 0.0;
        hangChain(system, particles, 12, 5.0, 0.1, 0.01);
        system.prepare();
        for (int step = 0; step < 200; ++step) {
            system.step();
        }
        const double stretch = largestStretch(system);
        EXPECT_LT(stretch, previous) << iterations << " iterations";
        previous = stretch;
    }
    EXPECT_LT(previous, 1e-3);
}

TEST(XpbdSystem, AParticleHangsAtTheStretchItsComplianceGives)
{
    // One link of compliance alpha from an anchor: at rest the link holds
    // m g, so it stretches by m g alpha whatever the substeps and
    // iterations, once they converge.
    const double mass = 0.5;
    const double alpha = 1e-3;
    const double expected = mass * 9.81 * alpha;
    for (const int substeps : {1, 5, 20}) {
        Particles particles;
        XpbdSystem system(9.81, 100);
        system.substeps = substeps;
        system.iterations = 20;
        system.compliance = alpha;
        Particle* top = particles.add(system, Vector3(0.0, 0.0, 2.0), 1.0);
        Particle* bob = particles.add(system, Vector3(0.0, 0.0, 1.0), mass);
        system.addAnchor(Anchor(top));
        system.addLink(RigidLink(top, bob));
        system.prepare();
        for (int step = 0; step < 1000; ++step) {
            system.step();
        }
        const double stretch = top->position.distanceTo(bob->position) - 1.0;
        // Within 1 % of m g alpha after 10 s: the oscillation of the
        // start has died down.
        EXPECT_NEAR(stretch, expected, 0.01 * expected) << substeps << " substeps";
        EXPECT_EQ(top->position.z, 2.0) << "the anchor holds exactly";
    }
}

// A sheet of columns x rows particles hanging from two corners, its links
// across, down and along both diagonals of every cell (the flag's order).
std::vector<Particle*> hangSheet(XpbdSystem& system, Particles& particles, int columns, int rows)
{
    std::vector<Particle*> grid;
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < columns; ++j) {
            grid.push_back(particles.add(system, Vector3(j * 0.1, 0.01 * ((i + j) % 3), 10.0 - i * 0.1), 0.01));
        }
    }
    auto at = [&](int i, int j) { return grid[static_cast<size_t>(i * columns + j)]; };
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j + 1 < columns; ++j) {
            system.addLink(RigidLink(at(i, j), at(i, j + 1)));
        }
    }
    for (int i = 0; i + 1 < rows; ++i) {
        for (int j = 0; j < columns; ++j) {
            system.addLink(RigidLink(at(i, j), at(i + 1, j)));
        }
    }
    for (int i = 0; i + 1 < rows; ++i) {
        for (int j = 0; j + 1 < columns; ++j) {
            system.addLink(RigidLink(at(i, j), at(i + 1, j + 1)));
            system.addLink(RigidLink(at(i, j + 1), at(i + 1, j)));
        }
    }
    system.addAnchor(Anchor(at(0, 0)));
    system.addAnchor(Anchor(at(rows - 1, 0)));
    system.setWind(Vector3(4.0, 0.5, 0.2));
    for (int i = 0; i + 1 < rows; ++i) {
        for (int j = 0; j + 1 < columns; ++j) {
            system.addTriangle(AeroTriangle(at(i, j), at(i + 1, j), at(i, j + 1)));
        }
    }
    return grid;
}

TEST(XpbdSystem, TheGreedyColouringKeepsEachColoursLinksApart)
{
    Particles particles;
    XpbdSystem system(9.81, 100);
    hangSheet(system, particles, 9, 6);
    system.prepare();
    ASSERT_GT(system.colourCount(), 1);
    for (int c = 0; c < system.colourCount(); ++c) {
        std::vector<int> uses(system.particles.size(), 0);
        int links = 0;
        for (std::size_t k = 0; k < system.links.size(); ++k) {
            if (system.colourOf(k) == c) {
                uses[static_cast<size_t>(system.links[k].a->index)] += 1;
                uses[static_cast<size_t>(system.links[k].b->index)] += 1;
                links += 1;
            }
        }
        EXPECT_GT(links, 0) << "colour " << c;
        EXPECT_LE(*std::max_element(uses.begin(), uses.end()), 1) << "colour " << c;
    }
    // Greedy in list order: the first link takes colour 0, and a link takes
    // a higher colour only where every lower one is taken at one of its ends.
    EXPECT_EQ(system.colourOf(0), 0);
}

TEST(XpbdSystem, OneColourPerLinkSweepsTheListWithItsBits)
{
    // Colour by colour with a colour per link is list order, whatever the
    // vector width: the coloured sweep's arithmetic is the list's.
    struct WidthGuard {
        ~WidthGuard() { relaxationwidth::force(0); }
    } guard;
    auto run = [](XpbdSystem::Order order, int width) {
        relaxationwidth::force(width);
        Particles particles;
        XpbdSystem system(9.81, 100);
        system.compliance = 1e-3;
        system.order = order;
        hangSheet(system, particles, 9, 6);
        system.prepare();
        if (order == XpbdSystem::Order::Colours) {
            std::vector<int> own(system.links.size());
            for (std::size_t k = 0; k < own.size(); ++k) {
                own[k] = static_cast<int>(k);
            }
            system.useColouring(own);
        }
        std::vector<std::uint64_t> bits;
        for (int step = 0; step < 30; ++step) {
            system.step();
            appendParticleBits(system, bits);
        }
        return bits;
    };
    const std::vector<std::uint64_t> list = run(XpbdSystem::Order::List, 0);
    for (const int width : {1, 2, 4, 8}) {
        EXPECT_TRUE(run(XpbdSystem::Order::Colours, width) == list) << "width " << width;
    }
}

TEST(XpbdSystem, AnOrderChangedBetweenStepsSweepsFromTheNextStep)
{
    // A solver switched from list to colours and back goes on as a solver
    // built with the new order from the state it had.
    auto build = [](Particles& particles, XpbdSystem& system, XpbdSystem::Order order) {
        system.compliance = 1e-3;
        system.order = order;
        hangSheet(system, particles, 9, 6);
        system.prepare();
    };
    Particles pa;
    XpbdSystem switched(9.81, 100);
    build(pa, switched, XpbdSystem::Order::List);
    for (const XpbdSystem::Order order : {XpbdSystem::Order::Colours, XpbdSystem::Order::List}) {
        for (int step = 0; step < 10; ++step) {
            switched.step();
        }
        std::vector<unsigned char> state(switched.stateSize());
        switched.saveState(state.data());
        switched.order = order;
        Particles pb;
        XpbdSystem fresh(9.81, 100);
        build(pb, fresh, order);
        fresh.restoreState(state.data());
        for (int step = 0; step < 10; ++step) {
            switched.step();
            fresh.step();
        }
        std::vector<std::uint64_t> a;
        std::vector<std::uint64_t> b;
        appendParticleBits(switched, a);
        appendParticleBits(fresh, b);
        EXPECT_TRUE(a == b) << (order == XpbdSystem::Order::List ? "back to list" : "to colours");
    }
}

TEST(XpbdSystem, EachLinkOfAHangingChainCarriesTheMassBelowIt)
{
    // Link k (from the top) of a still chain holds the weight of the
    // particles below it: it stretches by that weight times alpha, in
    // either order.
    const double alpha = 2e-3;
    const double masses[] = {0.0, 0.05, 0.02, 0.08, 0.03};
    for (const XpbdSystem::Order order : {XpbdSystem::Order::List, XpbdSystem::Order::Colours}) {
        Particles particles;
        XpbdSystem system(9.81, 100);
        system.substeps = 2;
        system.iterations = 40;
        system.compliance = alpha;
        system.order = order;
        std::vector<Particle*> chain;
        for (int k = 0; k < 5; ++k) {
            chain.push_back(particles.add(system, Vector3(0.0, 0.0, 3.0 - 0.2 * k), k == 0 ? 1.0 : masses[k]));
            if (k > 0) {
                system.addLink(RigidLink(chain[k - 1], chain[k]));
            }
        }
        system.addAnchor(Anchor(chain[0]));
        system.prepare();
        for (int step = 0; step < 3000; ++step) {
            system.step();
        }
        for (int k = 1; k < 5; ++k) {
            double below = 0.0;
            for (int j = k; j < 5; ++j) {
                below += masses[j];
            }
            const double expected = below * 9.81 * alpha;
            const double stretch = chain[k - 1]->position.distanceTo(chain[k]->position) - 0.2;
            EXPECT_NEAR(stretch, expected, 0.01 * expected) << "link " << k;
        }
    }
}

TEST(XpbdSystem, ClothEnergyDoesNotGrowWithoutWindOrGround)
{
    // A 9 x 6 sheet of compliant links hanging from two corners, no wind,
    // far above the ground: kinetic + gravitational + elastic energy may
    // only fall (the solver dissipates), never rise.
    Particles particles;
    XpbdSystem system(9.81, 100);
    system.compliance = 1e-4;
    const int columns = 9;
    const int rows = 6;
    const double cell = 0.1;
    std::vector<Particle*> grid;
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < columns; ++j) {
            grid.push_back(particles.add(system, Vector3(j * cell, 0.0, 100.0 - i * cell), 0.01));
        }
    }
    auto at = [&](int i, int j) { return grid[static_cast<size_t>(i * columns + j)]; };
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < columns; ++j) {
            if (j + 1 < columns) {
                system.addLink(RigidLink(at(i, j), at(i, j + 1)));
            }
            if (i + 1 < rows) {
                system.addLink(RigidLink(at(i, j), at(i + 1, j)));
            }
            if (i + 1 < rows && j + 1 < columns) {
                system.addLink(RigidLink(at(i, j), at(i + 1, j + 1)));
            }
        }
    }
    system.addAnchor(Anchor(at(0, 0)));
    system.addAnchor(Anchor(at(rows - 1, 0)));
    system.prepare();
    auto energy = [&]() {
        double e = system.elasticEnergy();
        for (const Particle* p : system.particles) {
            const Vector3 v = system.velocityOf(*p);
            e += 0.5 * p->mass * v.lengthSquared() + p->mass * 9.81 * p->position.z;
        }
        return e;
    };
    const double start = energy();
    double largest = start;
    for (int step = 0; step < 1000; ++step) {
        system.step();
        largest = std::max(largest, energy());
    }
    // The velocity is a backward difference over one substep, so the
    // kinetic term lags the positions a little: allow 1e-6 of the total.
    EXPECT_LE(largest, start + 1e-6 * std::fabs(start));
    EXPECT_LT(energy(), start) << "the cloth has fallen and swung: some energy is gone";
}

// Changing the substeps keeps every velocity: a free-falling particle's
// (x - x_prev) / h goes on falling as -g t across the change (within
// g dh / 2, the shift of the time it stands for), both ways, where reusing
// the old displacement over the new substep would scale it by old / new.
TEST(XpbdSystem, ChangingTheSubstepsKeepsTheVelocities)
{
    const double g = 9.81;
    for (const auto& change : {std::make_pair(5, 10), std::make_pair(10, 5), std::make_pair(5, 1)}) {
        SCOPED_TRACE(change.first);
        Particles particles;
        XpbdSystem system(g, 100);
        system.substeps = change.first;
        Particle* p = particles.add(system, Vector3(0.0, 0.0, 100.0), 1.0);
        system.prepare();
        for (int k = 0; k < 20; ++k) {
            system.step();
        }
        const double hOld = system.substepLength();
        const double before = system.velocityOf(*p).z;
        EXPECT_NEAR(before, -g * 0.2, 1e-6);
        system.setSubsteps(change.second);
        const double hNew = system.substepLength();
        EXPECT_NEAR(system.velocityOf(*p).z, before, 1e-9) << "kept as it was";
        system.step();
        EXPECT_NEAR(system.velocityOf(*p).z, -g * 0.21, g * std::fabs(hNew - hOld) / 2.0);
    }
}

}  // namespace
