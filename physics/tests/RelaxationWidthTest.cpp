// The Verlet relaxation and the XPBD solver's coloured sweep compute groups
// of links in vector lanes. Every width must give the bits of the plain
// scalar code, also for the cases that the programs' scenes never reach:
// coincident ends, a particle linked to itself, a link between two anchors,
// signed zeros, lists whose length is no multiple of the width.

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "ParticleBits.h"
#include "Processor.h"
#include "RelaxationWidth.h"
#include "SolverFixtures.h"
#include "Terrain.h"
#include "VbdSystem.h"
#include "VerletSystem.h"
#include "XpbdSystem.h"

namespace {

// Returns to the measured width when a test ends.
struct WidthGuard {
    ~WidthGuard() { relaxationwidth::force(0); }
};

class Lcg {
public:
    double next()  // uniform in [0, 1)
    {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<double>(state >> 11) * (1.0 / 9007199254740992.0);
    }

private:
    std::uint64_t state = 12345;
};

// A tangle of 37 particles with every kind of element, including the
// degenerate ones, built the same way for each run.
template <typename System>
struct MessyScene {
    ParticlePool pool;
    std::vector<Particle*> p;
    Terrain terrain{5, 4, -2.0, -2.0, 1.0, 0.0};
    System system;

    MessyScene(double gravity, int stepsPerSecond) : system(gravity, stepsPerSecond)
    {
        Lcg random;
        for (int i = 0; i < 37; ++i) {
            Particle* q = pool.addTo(system, 4 * random.next() - 2, 4 * random.next() - 2, 3 * random.next(),
                                     0.05 + random.next());
            q->ignoresGround = i % 7 == 3;
            p.push_back(q);
        }
        p[5]->position = p[4]->position;  // coincident with p[4]
        p[6]->position = Vector3(-0.0, 0.5, -0.0);
        p[7]->position = Vector3(0.0, -0.0, 0.25);
        for (int j = 0; j < 4; ++j) {
            for (int i = 0; i < 5; ++i) {
                terrain.height(i, j) = 0.3 * random.next();
            }
        }
        system.setTerrain(&terrain);
        system.setWind(Vector3(3.0, -1.0, 0.5));
        system.addAnchor(Anchor(p[0]));
        system.addAnchor(Anchor(p[9]));
        for (int i = 0; i + 3 < 37; ++i) {
            system.addTriangle(AeroTriangle(p[i], p[i + 1], p[i + 3]));
        }
        // Collinear and coincident corners.
        system.addTriangle(AeroTriangle(p[4], p[5], p[6]));
        system.addTriangle(AeroTriangle(p[4], p[4], p[8]));
    }

    template <typename AddEdge>
    void addEdges(AddEdge add)
    {
        // First, so that they fall into the first group at every width.
        add(p[4], p[5]);    // coincident ends
        add(p[11], p[11]);  // one particle at both ends
        add(p[6], p[7]);
        for (int i = 0; i + 1 < 37; ++i) {
            add(p[i], p[i + 1]);
            add(p[i], p[(i * 7 + 3) % 37]);
        }
    }
};

// Positions and velocities, as bits, after every step of a run.
template <typename System>
std::vector<std::uint64_t> record(MessyScene<System>& scene, int steps)
{
    std::vector<std::uint64_t> bits;
    for (int s = 0; s < steps; ++s) {
        scene.system.step();
        appendParticleBits(scene.system, bits);
        for (const Vector3& f : scene.system.forces) {
            EXPECT_TRUE(f.x == 0.0 && f.y == 0.0 && f.z == 0.0) << "forces not cleared after a step";
        }
    }
    return bits;
}

// 20 steps, the links' rest lengths scaled by `factor` (a change between
// steps takes effect in the next one), 20 more.
template <typename System>
std::vector<std::uint64_t> recordAcrossRestChange(MessyScene<System>& scene, double factor)
{
    std::vector<std::uint64_t> bits = record(scene, 20);
    for (RigidLink& l : scene.system.links) {
        l.restLength *= factor;
    }
    const std::vector<std::uint64_t> more = record(scene, 20);
    bits.insert(bits.end(), more.begin(), more.end());
    return bits;
}

// run(width) at widths 2, 4 and 8 against run(1), the plain scalar code.
template <typename Run>
void expectTheScalarBitsAtEveryWidth(Run run)
{
    const std::vector<std::uint64_t> scalar = run(1);
    for (const int width : {2, 4, 8}) {
        SCOPED_TRACE(width);
        EXPECT_TRUE(run(width) == scalar);
    }
}

TEST(RelaxationWidth, VerletSystemGivesTheScalarBitsAtEveryWidth)
{
    WidthGuard guard;
    // With random masses the links' ends weigh differently; with equal ones
    // every group of links shares its division, coincident ends included.
    for (bool equalMasses : {false, true}) {
        SCOPED_TRACE(equalMasses ? "equal masses" : "random masses");
        auto run = [equalMasses](int width) {
            relaxationwidth::force(width);
            MessyScene<VerletSystem> scene(9.81, 100);
            if (equalMasses) {
                for (Particle* q : scene.p) {
                    q->mass = 0.7;
                }
            }
            scene.addEdges([&scene](Particle* a, Particle* b) { scene.system.addLink(RigidLink(a, b)); });
            scene.system.addSpring(Spring(scene.p[2], scene.p[20], 40.0, 0.3));
            scene.system.prepare();
            return recordAcrossRestChange(scene, 0.9);
        };
        expectTheScalarBitsAtEveryWidth(run);
    }
}

TEST(RelaxationWidth, ColouredXpbdGivesTheScalarBitsAtEveryWidth)
{
    WidthGuard guard;
    // Rigid and compliant links, with random masses and with equal ones, a
    // link between the two anchors among them.
    for (const double compliance : {0.0, 2e-3}) {
        for (const bool equalMasses : {false, true}) {
            SCOPED_TRACE(compliance);
            SCOPED_TRACE(equalMasses ? "equal masses" : "random masses");
            auto run = [compliance, equalMasses](int width) {
                relaxationwidth::force(width);
                MessyScene<XpbdSystem> scene(9.81, 100);
                scene.system.substeps = 2;
                scene.system.iterations = 3;
                scene.system.compliance = compliance;
                if (equalMasses) {
                    for (Particle* q : scene.p) {
                        q->mass = 0.7;
                    }
                }
                scene.addEdges([&scene](Particle* a, Particle* b) { scene.system.addLink(RigidLink(a, b)); });
                scene.system.addLink(RigidLink(scene.p[0], scene.p[9]));
                scene.system.prepare();
                EXPECT_GT(scene.system.colourCount(), 4);
                // The rest lengths change by little: the tangle of rigid
                // links would fly apart, and a NaN's sign is no bit the
                // solvers keep.
                return recordAcrossRestChange(scene, 0.98);
            };
            expectTheScalarBitsAtEveryWidth(run);
        }
    }
}

TEST(RelaxationWidth, VbdGivesTheScalarBitsAtEveryWidth)
{
    WidthGuard guard;
    // Springs of random and of equal masses, coincident ends and a particle
    // sprung to itself among them, damped and undamped.
    for (const double damping : {0.0, 0.3}) {
        for (const bool equalMasses : {false, true}) {
            SCOPED_TRACE(damping);
            SCOPED_TRACE(equalMasses ? "equal masses" : "random masses");
            auto run = [damping, equalMasses](int width) {
                relaxationwidth::force(width);
                MessyScene<VbdSystem> scene(9.81, 100);
                scene.system.iterations = 3;
                if (equalMasses) {
                    for (Particle* q : scene.p) {
                        q->mass = 0.7;
                    }
                }
                double k = 30.0;
                scene.addEdges([&scene, &k, damping](Particle* a, Particle* b) {
                    scene.system.addSpring(Spring(a, b, k, damping));
                    k = k < 300.0 ? k * 1.1 : 30.0;
                });
                scene.system.prepare();
                EXPECT_GT(scene.system.colourCount(), 3);
                std::vector<std::uint64_t> bits = record(scene, 20);
                // A stiffness changed between steps takes effect in the next.
                for (Spring& s : scene.system.springs) {
                    s.stiffness *= 1.5;
                }
                const std::vector<std::uint64_t> more = record(scene, 20);
                bits.insert(bits.end(), more.begin(), more.end());
                return bits;
            };
            expectTheScalarBitsAtEveryWidth(run);
        }
    }
}

TEST(RelaxationWidth, ForcingNeverExceedsTheProcessor)
{
    WidthGuard guard;
    EXPECT_EQ(relaxationwidth::force(1), 1);
    EXPECT_EQ(relaxationwidth::current(), 1);
    EXPECT_EQ(relaxationwidth::force(3), processor::widestVectorWidth() >= 2 ? 2 : 1);
    EXPECT_EQ(relaxationwidth::force(64), processor::widestVectorWidth());
    EXPECT_EQ(relaxationwidth::current(), processor::widestVectorWidth());
    EXPECT_EQ(relaxationwidth::force(0), 0);
    EXPECT_EQ(relaxationwidth::current(), relaxationwidth::calibration().chosen);
}

TEST(RelaxationWidth, CalibrationTimesEveryWidthAndKeepsTheFastest)
{
    const relaxationwidth::Calibration& c = relaxationwidth::calibration();
    ASSERT_GE(c.count, 1);
    double fastest = c.passMicroseconds[0];
    for (int i = 0; i < c.count; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(c.widths[i], 1 << i);
        EXPECT_GT(c.passMicroseconds[i], 0.0);
        if (c.passMicroseconds[i] < fastest) {
            fastest = c.passMicroseconds[i];
        }
    }
    EXPECT_EQ(c.widths[c.count - 1], processor::widestVectorWidth());
    for (int i = 0; i < c.count; ++i) {
        if (c.widths[i] == c.chosen) {
            EXPECT_EQ(c.passMicroseconds[i], fastest);
        }
    }
    // Measured once: the same figures on every call.
    EXPECT_EQ(&relaxationwidth::calibration(), &c);
}

}  // namespace
