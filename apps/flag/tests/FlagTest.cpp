// The cloth model without GL: grid, masses, the topology that both attach
// operations hand to the real solvers, and the vertex normals.
#include <cmath>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Flag.h"
#include "FlagScene.h"
#include "SpringSystem.h"
#include "VerletSystem.h"

namespace {

// The program's spring flag, from the program's own settings.
const FlagSettings& settings = flagProgramSettings;
const int n = settings.cellColumns;
const int m = settings.cellRows;
const double x0 = flagClothMethods()[1].poleX;
const double z0 = settings.poleTopZ;
const double width = settings.width;
const double height = settings.height;
const double mass = settings.mass;

Flag makeFlag() { return Flag(n, m, x0, settings.poleY, z0, width, height, mass); }

TEST(Flag, GridPositionsAndMasses)
{
    const Flag flag = makeFlag();
    ASSERT_EQ(flag.columns, 21);
    ASSERT_EQ(flag.rows, 13);
    ASSERT_EQ(flag.particles.size(), 273u);
    for (int i = 0; i < flag.rows; ++i) {
        for (int j = 0; j < flag.columns; ++j) {
            const Particle& p = flag.particles[static_cast<size_t>(i * 21 + j)];
            EXPECT_DOUBLE_EQ(p.position.x, x0 + width * j / 21);
            EXPECT_EQ(p.position.y, 0.0);
            EXPECT_DOUBLE_EQ(p.position.z, z0 - height * i / 13);
            // The whole mass argument scaled by rows / columns, per particle.
            EXPECT_DOUBLE_EQ(p.mass, 0.027 * 13 / 21);
            EXPECT_EQ(p.index, -1);
            EXPECT_FALSE(p.ignoresGround);
        }
    }
    EXPECT_NEAR(flag.at(0, 20).position.x, 3.19, 0.01);
    EXPECT_NEAR(flag.at(12, 0).position.z, 1.81, 0.01);
}

// Particle indices of every element, in the order the attach operations must
// add them: horizontal, vertical, then per cell the diagonals T-W and V-U.
std::vector<std::pair<int, int>> expectedEdges()
{
    std::vector<std::pair<int, int>> e;
    const int c = n + 1;
    for (int i = 0; i <= m; ++i) {
        for (int j = 0; j < n; ++j) {
            e.emplace_back(i * c + j, i * c + j + 1);
        }
    }
    for (int i = 0; i < m; ++i) {
        for (int j = 0; j <= n; ++j) {
            e.emplace_back(i * c + j, (i + 1) * c + j);
        }
    }
    for (int i = 0; i < m; ++i) {
        for (int j = 0; j < n; ++j) {
            const int t = i * c + j;
            e.emplace_back(t, t + c + 1);  // T-W
            e.emplace_back(t + 1, t + c);  // V-U
        }
    }
    return e;
}

int indexIn(const Flag& flag, const Particle* p) { return static_cast<int>(p - flag.particles.data()); }

void expectCommonTopology(const Flag& flag, const ParticleSystem& system)
{
    ASSERT_EQ(system.particles.size(), 273u);
    for (size_t k = 0; k < system.particles.size(); ++k) {
        EXPECT_EQ(system.particles[k], &flag.particles[k]);
    }
    ASSERT_EQ(system.anchors.size(), 2u);
    EXPECT_EQ(system.anchors[0].particle, &flag.at(0, 0));
    EXPECT_EQ(system.anchors[1].particle, &flag.at(12, 0));
    EXPECT_EQ(system.anchors[1].target.z, flag.at(12, 0).position.z);

    ASSERT_EQ(system.triangles.size(), 480u);
    const int c = n + 1;
    size_t k = 0;
    for (int i = 0; i < m; ++i) {
        for (int j = 0; j < n; ++j) {
            const int t = i * c + j;
            const int u = t + c;
            const int v = t + 1;
            const int w = u + 1;
            const AeroTriangle& first = system.triangles[k++];
            const AeroTriangle& second = system.triangles[k++];
            EXPECT_EQ(indexIn(flag, first.a), t);
            EXPECT_EQ(indexIn(flag, first.b), u);
            EXPECT_EQ(indexIn(flag, first.c), v);
            EXPECT_EQ(indexIn(flag, second.a), w);
            EXPECT_EQ(indexIn(flag, second.b), v);
            EXPECT_EQ(indexIn(flag, second.c), u);
        }
    }
}

TEST(Flag, AttachWithSprings)
{
    Flag flag = makeFlag();
    SpringSystem system(9.81, 1000);
    flag.attachWithSprings(system, 500, 0.1);
    expectCommonTopology(flag, system);

    const auto edges = expectedEdges();
    ASSERT_EQ(system.springs.size(), 992u);
    ASSERT_EQ(edges.size(), 992u);
    const double diagonal = std::sqrt(width / 21 * (width / 21) + height / 13 * (height / 13));
    for (size_t k = 0; k < edges.size(); ++k) {
        SCOPED_TRACE(k);
        const Spring& s = system.springs[k];
        EXPECT_EQ(indexIn(flag, s.a), edges[k].first);
        EXPECT_EQ(indexIn(flag, s.b), edges[k].second);
        EXPECT_EQ(s.damping, 0.1);
        if (k < 260) {
            EXPECT_EQ(s.stiffness, 500);
            EXPECT_NEAR(s.restLength, width / 21, 1e-12);
        } else if (k < 512) {
            EXPECT_EQ(s.stiffness, 500);
            EXPECT_NEAR(s.restLength, height / 13, 1e-12);
        } else {
            EXPECT_EQ(s.stiffness, 1.2 * 500);
            EXPECT_NEAR(s.restLength, diagonal, 1e-12);
        }
    }
}

TEST(Flag, AttachWithLinks)
{
    Flag flag = makeFlag();
    VerletSystem system(9.81, 100);
    flag.attachWithLinks(system);
    expectCommonTopology(flag, system);
    EXPECT_TRUE(system.springs.empty());

    const auto edges = expectedEdges();
    ASSERT_EQ(system.links.size(), 992u);
    const double pm = 0.027 * 13 / 21;
    for (size_t k = 0; k < edges.size(); ++k) {
        SCOPED_TRACE(k);
        const RigidLink& l = system.links[k];
        EXPECT_EQ(indexIn(flag, l.a), edges[k].first);
        EXPECT_EQ(indexIn(flag, l.b), edges[k].second);
        EXPECT_EQ(l.restLength, l.a->position.distanceTo(l.b->position));
        EXPECT_EQ(l.inverseMassSum, 1.0 / pm + 1.0 / pm);
    }
}

TEST(Flag, NoCellsWhenNOrMIsZero)
{
    struct Case {
        int n, m;
        size_t particles, edges;
    } cases[] = {{0, 12, 13, 12}, {20, 0, 21, 20}, {0, 0, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "n=" << c.n << " m=" << c.m);
        Flag a(c.n, c.m, 0, 0, 2.5, 1.25, 0.75, 0.027);
        Flag b(c.n, c.m, 0, 0, 2.5, 1.25, 0.75, 0.027);
        SpringSystem springs(9.81, 1000);
        VerletSystem links(9.81, 100);
        a.attachWithSprings(springs, 500, 0.1);
        b.attachWithLinks(links);
        EXPECT_EQ(springs.particles.size(), c.particles);
        EXPECT_EQ(springs.springs.size(), c.edges);  // no diagonals
        EXPECT_EQ(links.links.size(), c.edges);
        EXPECT_TRUE(springs.triangles.empty());
        EXPECT_TRUE(links.triangles.empty());
        ASSERT_EQ(springs.anchors.size(), 2u);
        if (c.m == 0) {
            EXPECT_EQ(springs.anchors[0].particle, springs.anchors[1].particle);
        }
        // No faces: the normals stay finite.
        a.computeVertexNormals();
        for (const Vector3& v : a.normals) {
            EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
        }
    }
}

TEST(Flag, UndisturbedNormalsPointAlongMinusY)
{
    Flag flag = makeFlag();
    flag.computeVertexNormals();
    for (const Vector3& v : flag.normals) {
        EXPECT_NEAR(v.x, 0.0, 1e-15);
        EXPECT_DOUBLE_EQ(v.y, -1.0);
        EXPECT_NEAR(v.z, 0.0, 1e-15);
    }
}

TEST(Flag, DegenerateCellsKeepNormalsFinite)
{
    // A 1 x 1 flag whose cell collapses to a line: no face has a normal.
    Flag flag(1, 1, 0, 0, 1, 1, 1, 1);
    flag.at(0, 1).position = flag.at(0, 0).position;
    flag.at(1, 1).position = flag.at(1, 0).position;
    flag.computeVertexNormals();
    for (const Vector3& v : flag.normals) {
        EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
    }

    // Two coincident corners leave the faces that do not use both of them.
    Flag bent = makeFlag();
    bent.at(0, 1).position = bent.at(0, 0).position;
    bent.computeVertexNormals();
    for (const Vector3& v : bent.normals) {
        EXPECT_DOUBLE_EQ(v.y, -1.0);
    }
}

// The program's scene, simulated for two seconds of simulated time: both
// flags stay finite, anchored at the pole and within reach of it.
TEST(Flag, ProgramSceneStaysOnItsPoles)
{
    FlagScene scene;
    for (int k = 0; k < 200; ++k) {
        scene.clockStep();
    }
    ASSERT_EQ(scene.cloths.size(), 2u);
    for (const Cloth& cloth : scene.cloths) {
        const Flag* f = cloth.flag.get();
        const double pole = f->at(0, 0).position.x;
        EXPECT_EQ(f->at(0, 0).position.z, z0);
        EXPECT_EQ(f->at(m, 0).position.z, z0 - height * m / (m + 1));
        for (const Particle& p : f->particles) {
            ASSERT_TRUE(std::isfinite(p.position.x) && std::isfinite(p.position.y) && std::isfinite(p.position.z));
            // The cloth stretches little.
            EXPECT_LT(p.position.distanceTo(Vector3(pole, settings.poleY, z0)), 1.6);
            EXPECT_GE(p.position.z, 0.0);
        }
        // The wind along +x has blown the free edge out to the +x side.
        EXPECT_GT(f->at(m / 2, n).position.x, pole + 0.8);
    }
    // Each flag on its own pole: the Verlet flag at x = 0, the spring flag at x = 2.
    EXPECT_EQ(scene.cloths[0].flag->at(0, 0).position.x, 0.0);
    EXPECT_EQ(scene.cloths[1].flag->at(0, 0).position.x, 2.0);
}

// The page's stiffness control: every spring gets the new base value, the
// diagonals keep their factor, and going back to the built value restores
// the very bits attachWithSprings gave.
TEST(Flag, SetSpringStiffnessKeepsTheDiagonalFactor)
{
    Flag flag = makeFlag();
    SpringSystem system(9.81, 1000);
    flag.attachWithSprings(system, 500, 0.1);
    const std::vector<Spring> built = system.springs;

    flag.setSpringStiffness(system, 700);
    for (size_t k = 0; k < system.springs.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(system.springs[k].stiffness, k < 512 ? 700.0 : 1.2 * 700);
        EXPECT_EQ(system.springs[k].restLength, built[k].restLength);
        EXPECT_EQ(system.springs[k].damping, built[k].damping);
    }
    flag.setSpringStiffness(system, 500);
    for (size_t k = 0; k < system.springs.size(); ++k) {
        EXPECT_EQ(system.springs[k].stiffness, built[k].stiffness) << k;
    }
}

// The scene's settings reach the running solvers, and a scene changed at
// run time moves as one built with the changed settings.
TEST(FlagScene, ChangesWhileRunningMatchASceneBuiltWithThem)
{
    const ClothMethod& links = flagClothMethods()[0];
    const ClothMethod& springs = flagClothMethods()[1];
    const int passes = clothSettingRow(links, "passes");
    const int stiffness = clothSettingRow(springs, "stiffness");
    FlagSettings changed = flagProgramSettings;
    changed.wind = flagProgramSettings.wind * 1.5;
    std::vector<ClothSetup> setups = defaultCloths();
    setups[0].values[static_cast<size_t>(passes)] = 20;
    setups[1].values[static_cast<size_t>(stiffness)] = 800;
    FlagScene built(changed, setups);
    EXPECT_EQ(static_cast<const VerletSystem&>(*built.cloths[0].solver).relaxationPasses, 20);

    FlagScene running;
    EXPECT_EQ(static_cast<const VerletSystem&>(*running.cloths[0].solver).relaxationPasses, 55);
    running.setWind(changed.wind);
    links.set(*running.cloths[0].solver, *running.cloths[0].flag, passes, 20);
    springs.set(*running.cloths[1].solver, *running.cloths[1].flag, stiffness, 800);
    for (int k = 0; k < 50; ++k) {
        built.clockStep();
        running.clockStep();
    }
    for (size_t c = 0; c < built.cloths.size(); ++c) {
        const Flag* a = built.cloths[c].flag.get();
        const Flag* b = running.cloths[c].flag.get();
        for (size_t k = 0; k < a->particles.size(); ++k) {
            SCOPED_TRACE(k);
            ASSERT_EQ(a->particles[k].position.x, b->particles[k].position.x);
            ASSERT_EQ(a->particles[k].position.y, b->particles[k].position.y);
            ASSERT_EQ(a->particles[k].position.z, b->particles[k].position.z);
        }
    }
}

}  // namespace
