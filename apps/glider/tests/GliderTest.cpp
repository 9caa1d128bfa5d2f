/*
 * Checks how a glider is built into a Verlet system and how the pilot's controls act on it.
 * Attaching the glider registers its own particles in the system and adds the links and triangles
 * between them; the tests then inspect those lists directly, including their order, because the
 * glider refers to its pilot lines by link index. Shifting the pilot changes a rest point and the
 * rest lengths of those lines, and the particles follow only when the system steps. Placing the
 * glider moves every particle and clears its velocity but keeps the shift. Stepping and velocity
 * checks come after prepare().
 */
#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "Glider.h"
#include "GliderControls.h"
#include "GliderScene.h"
#include "VerletSystem.h"

namespace {

// The glider that the program flies.
std::unique_ptr<Glider> programGlider()
{
    const GliderSettings& s = gliderProgramSettings;
    return std::make_unique<Glider>(s.startPosition, s.span, s.chord, s.sailRows, s.sailMass, s.pilotMass);
}

// The tolerance allows only for rounding in the last digits of coordinates around 150.
void expectAt(const Vector3& p, double x, double y, double z)
{
    EXPECT_NEAR(p.x, x, 1e-12);
    EXPECT_NEAR(p.y, y, 1e-12);
    EXPECT_NEAR(p.z, z, 1e-12);
}

// Counts links between two particles in either direction, so a pair that is joined twice gives 2.
int countLinks(const VerletSystem& s, const Particle* a, const Particle* b)
{
    int n = 0;
    for (const RigidLink& l : s.links) {
        if ((l.a == a && l.b == b) || (l.a == b && l.b == a)) {
            ++n;
        }
    }
    return n;
}

TEST(Glider, ProgramGliderHasItsStrapBracesAndDoubledNoseLinks)
{
    auto g = programGlider();
    VerletSystem s(9.80665, 100);
    // The system stores pointers to the glider's own particles, so the glider must stay alive and
    // in place while the system is used.
    g->attachTo(s);

    // Eight rows have 1 + 2 + ... + 9 = 45 particles and 8 x 8 = 64 triangles. Two braces, the
    // hang point and the pilot bring the particles to 49.
    EXPECT_EQ(g->sailCount, 45);
    ASSERT_EQ(s.particles.size(), 49u);
    EXPECT_EQ(s.links.size(), 198u);
    EXPECT_EQ(s.triangles.size(), 64u);
    EXPECT_EQ(g->system, &s);

    // Sail, braces and hang point each weigh a 45th of 15 kg; 61 kg in all.
    double total = 0.0;
    // The sail mass is divided among the 45 sail particles, and the braces and hang point each get
    // the same share on top: 48 / 3 = 16 kg, plus 45 kg for the pilot.
    for (const Particle* p : s.particles) {
        total += p->mass;
        if (p != &g->pilot) {
            EXPECT_DOUBLE_EQ(p->mass, 1.0 / 3.0);
        }
    }
    EXPECT_EQ(g->pilot.mass, 45.0);
    EXPECT_NEAR(total, 61.0, 1e-12);

    // Particle order: sail by index, then upper brace, hang point, lower
    // brace, pilot.
    for (int k = 0; k < 45; ++k) {
        EXPECT_EQ(s.particles[static_cast<size_t>(k)], &g->sailParticles[static_cast<size_t>(k)]);
    }
    EXPECT_EQ(s.particles[45], &g->upperBrace);
    EXPECT_EQ(s.particles[46], &g->hangPoint);
    EXPECT_EQ(s.particles[47], &g->lowerBrace);
    EXPECT_EQ(s.particles[48], &g->pilot);

    // The sail is tilted by 0.2 in z per unit of y about the hang point: the nose, 1.5 ahead, is
    // 0.3 higher, and the trailing corners, 1.5 behind, are 0.3 lower. The corners lie half a
    // span, 2.75, to either side.
    expectAt(g->sail(0, 0).position, 0.0, 148.5, 135.3);
    expectAt(g->sail(8, 0).position, -2.75, 151.5, 134.7);
    expectAt(g->sail(8, 8).position, 2.75, 151.5, 134.7);
    expectAt(g->upperBrace.position, 0.0, 150.0, 136.1);
    expectAt(g->lowerBrace.position, 0.0, 150.0, 133.9);
    expectAt(g->hangPoint.position, 0.0, 150.0, 135.0);
    expectAt(g->pilot.position, 0.0, 150.2, 134.6);
    expectAt(g->pilotRest, 0.0, 150.2, 134.6);
    // (4, 2) coincides with the hang point exactly, and nothing joins them:
    // such a link would have zero length.
    EXPECT_EQ(g->sail(4, 2).position.x, 0.0);
    EXPECT_EQ(g->sail(4, 2).position.y, 150.0);
    EXPECT_EQ(g->sail(4, 2).position.z, 135.0);
    EXPECT_EQ(countLinks(s, &g->sail(4, 2), &g->hangPoint), 0);

    // Only the braces pass through the ground.
    for (const Particle* p : s.particles) {
        EXPECT_EQ(p->ignoresGround, p == &g->upperBrace || p == &g->lowerBrace);
    }

    // Every link starts at its rest length with the inverse masses of its ends.
    for (const RigidLink& l : s.links) {
        // Exact, because no particle has moved since attachTo() measured the lengths.
        EXPECT_EQ(l.restLength, l.a->position.distanceTo(l.b->position));
        EXPECT_GT(l.restLength, 0.0);
        // For a link between two light particles this is 3 + 3 = 6; for one to the pilot it is 3 +
        // 1/45.
        EXPECT_EQ(l.inverseMassSum, 1.0 / l.b->mass + 1.0 / l.a->mass);
    }
}

TEST(Glider, PilotLinesAreTheListedLinksInEdgeOrder)
{
    auto g = programGlider();
    VerletSystem s(9.80665, 100);
    g->attachTo(s);

    // The nose's line comes first, then one pair per row. Each row's block holds nine links, so
    // the pairs are nine apart: 118 and 119, then 127 and 128. That makes 1 + 2 x 8 = 17 lines.
    const std::vector<int> expected = {114, 118, 119, 127, 128, 136, 137, 145, 146,
                                       154, 155, 163, 164, 172, 173, 181, 182};
    EXPECT_EQ(g->pilotLinks, expected);

    // Entry m joins edge particle m (nose, then (i, 0) and (i, i) per row)
    // to the pilot, and edgeRest holds the same particles' start positions.
    std::vector<const Particle*> edge = {&g->sail(0, 0)};
    for (int i = 1; i <= 8; ++i) {
        edge.push_back(&g->sail(i, 0));
        edge.push_back(&g->sail(i, i));
    }
    ASSERT_EQ(g->edgeRest.size(), edge.size());
    for (size_t m = 0; m < edge.size(); ++m) {
        // pilotLinks holds indices into the system's link list, so adding or reordering links in
        // attachTo() shifts these values.
        const RigidLink& l = s.links[static_cast<size_t>(g->pilotLinks[m])];
        EXPECT_EQ(l.a, edge[m]);
        EXPECT_EQ(l.b, &g->pilot);
        EXPECT_EQ(g->edgeRest[m].x, edge[m]->position.x);
        EXPECT_EQ(g->edgeRest[m].y, edge[m]->position.y);
        EXPECT_EQ(g->edgeRest[m].z, edge[m]->position.z);
    }

    // The hang strap comes right after the last edge links, then the
    // centre line; the nose's brace links therefore appear twice.
    const size_t strap = 3 * 8 * 9 / 2 + 3 + 4 + 9 * 8;
    // For eight rows the index is 108 + 3 + 4 + 72 = 187: 108 edges of the triangular mesh, seven
    // fixed links and nine per row come before the strap.
    EXPECT_EQ(s.links[strap].a, &g->hangPoint);
    EXPECT_EQ(s.links[strap].b, &g->pilot);
    // The nose is both an edge particle and the first of the centre line, and each of those steps
    // links it to both braces. The centre line does not link to the hang point, so that link stays
    // single.
    EXPECT_EQ(countLinks(s, &g->sail(0, 0), &g->upperBrace), 2);
    EXPECT_EQ(countLinks(s, &g->sail(0, 0), &g->lowerBrace), 2);
    EXPECT_EQ(countLinks(s, &g->sail(0, 0), &g->hangPoint), 1);
}

TEST(Glider, RowCountsGiveTheirParticleLinkAndTriangleTotals)
{
    // Expected totals for n rows: (n + 1)(n + 2) / 2 sail particles, n x n triangles and 2n + 1
    // pilot lines. Links are 3n(n + 1) / 2 + 7 + 9n, one strap and two per centre row; for n = 3
    // that is 18 + 7 + 27 + 1 + 4 = 57.
    struct Case {
        int rows;
        int sail;
        size_t links;
        size_t triangles;
        size_t pilotLines;
        std::vector<int> centreRows;  // rows whose centre particle joins both braces
    } cases[] = {
        {1, 3, 22, 1, 3, {0}},
        {2, 6, 39, 4, 5, {0, 2}},
        {3, 10, 57, 9, 7, {0, 2}},
        {8, 45, 198, 64, 17, {0, 2, 4, 6, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        Glider g(Vector3(1.0, 2.0, 3.0), 4.0, 2.0, c.rows, 10.0, 50.0);
        VerletSystem s(9.81, 100);
        g.attachTo(s);
        EXPECT_EQ(g.sailCount, c.sail);
        EXPECT_EQ(s.particles.size(), static_cast<size_t>(c.sail + 4));
        EXPECT_EQ(s.links.size(), c.links);
        EXPECT_EQ(s.triangles.size(), c.triangles);
        EXPECT_EQ(g.pilotLinks.size(), c.pilotLines);

        size_t rendered = 0;
        // Rendering visits each triangle of the sail once: the rows contribute 1, 3, 5 and so on,
        // which add up to the square of the row count.
        g.forEachRenderedTriangle([&rendered](size_t, size_t, size_t) { ++rendered; });
        EXPECT_EQ(rendered, static_cast<size_t>(c.rows * c.rows));

        // Interior centre-line particles (not on an edge) are braced only
        // through the centre-line step.
        std::vector<int> braced;
        for (int i = 0; i <= c.rows; ++i) {
            for (int j = 0; j <= i; ++j) {
                // Row i has i + 1 particles, so only even rows have one exactly in the middle, at
                // j = i / 2. Three rows therefore give rows 0 and 2.
                if (2 * j == i && countLinks(s, &g.sail(i, j), &g.upperBrace) > 0 &&
                    countLinks(s, &g.sail(i, j), &g.lowerBrace) > 0) {
                    braced.push_back(i);
                }
            }
        }
        EXPECT_EQ(braced, c.centreRows);
    }
}

TEST(Glider, ShiftPilotRewritesOnlyThePilotLines)
{
    auto g = programGlider();
    VerletSystem s(9.80665, 100);
    g->attachTo(s);
    // A copy of the lengths before any shift, against which both the changed and the unchanged
    // links are compared.
    std::vector<double> before;
    for (const RigidLink& l : s.links) {
        before.push_back(l.restLength);
    }

    // A shift of zero still has to give back each length bit for bit, so the recomputed lengths
    // must come from the same start positions as the original ones.
    g->shiftPilot(0.0, 0.0);
    for (size_t k = 0; k < s.links.size(); ++k) {
        EXPECT_EQ(s.links[k].restLength, before[k]) << "link " << k;
    }

    g->shiftPilot(0.01, 0.0);
    expectAt(g->pilotRest, 0.01, 150.2, 134.6);
    const std::vector<int>& lines = g->pilotLinks;
    const double nose = s.links[static_cast<size_t>(lines[0])].restLength;
    // The rest length runs from the particle's start position to the shifted rest point. The sums
    // are written out because the comparison is exact, and 150.0 + 0.2 must be rounded as in the
    // glider.
    EXPECT_EQ(nose, g->sail(0, 0).position.distanceTo(Vector3(0.01, 150.0 + 0.2, 135.0 - 0.4)));
    EXPECT_GT(nose, before[static_cast<size_t>(lines[0])]);

    // Trailing corners: (8, 0) at -x, (8, 8) at +x; equal before the shift.
    const size_t minusX = static_cast<size_t>(lines[15]);
    // Row 8 occupies entries 2 x 8 - 1 = 15 and 16 of the pilot lines, (8, 0) before (8, 8).
    const size_t plusX = static_cast<size_t>(lines[16]);
    EXPECT_EQ(before[minusX], before[plusX]);
    // The rest point moved towards +x, away from the corner at -x, so that line grows and the
    // opposite one shrinks.
    EXPECT_GT(s.links[minusX].restLength, before[minusX]);
    EXPECT_LT(s.links[plusX].restLength, before[plusX]);

    // Looks at every link in the system: one whose index is not among the pilot lines must keep
    // its length exactly.
    for (size_t k = 0; k < s.links.size(); ++k) {
        bool isPilotLine = false;
        for (int m : lines) {
            isPilotLine = isPilotLine || static_cast<size_t>(m) == k;
        }
        if (!isPilotLine) {
            EXPECT_EQ(s.links[k].restLength, before[k]) << "link " << k;
        }
    }

    // Shifts accumulate, fore and aft as well, and never touch z.
    for (int k = 0; k < 10; ++k) {
        g->shiftPilot(0.0, -0.05);
    }
    // Ten shifts of -0.05 build up rounding error in y, hence the tolerance; z is not part of the
    // sum and stays exact.
    EXPECT_NEAR(g->pilotRest.y, 150.2 - 0.5, 1e-12);
    EXPECT_EQ(g->pilotRest.z, 135.0 - 0.4);
}

TEST(Glider, PlaceAtMovesTheWholeGliderAndStopsIt)
{
    auto g = programGlider();
    VerletSystem s(9.80665, 100);
    g->attachTo(s);
    // velocityOf() and step() are used below, so the system is prepared first.
    s.prepare();

    // At its own position: nothing moves, everything stays at rest.
    std::vector<Vector3> start;
    for (const Particle* p : s.particles) {
        start.push_back(p->position);
    }
    g->placeAt(g->hangPoint.position);
    for (size_t k = 0; k < s.particles.size(); ++k) {
        EXPECT_EQ(s.particles[k]->position.x, start[k].x);
        EXPECT_EQ(s.particles[k]->position.y, start[k].y);
        EXPECT_EQ(s.particles[k]->position.z, start[k].z);
        // Exactly zero requires the previous positions to be placed along with the present ones;
        // otherwise the move itself would read as velocity.
        const Vector3 v = s.velocityOf(*s.particles[k]);
        EXPECT_EQ(v.x, 0.0);
        EXPECT_EQ(v.y, 0.0);
        EXPECT_EQ(v.z, 0.0);
    }

    // After some flight and a pilot shift: back to the start, at rest, same
    // shape, shift kept.
    g->shiftPilot(0.05, 0.1);
    for (int k = 0; k < 150; ++k) {
        s.step();
    }
    // Makes sure the glider really is flying, as the check for rest after placeAt() would
    // otherwise prove nothing.
    EXPECT_GT(s.velocityOf(g->pilot).length(), 1.0);
    // Measured after the flight, so the later comparison shows that the glider keeps its flown
    // shape and is not rebuilt in its original one.
    const double strut = g->sail(8, 0).position.distanceTo(g->pilot.position);
    g->placeAt(Vector3(0.0, 150.0, 135.0));
    expectAt(g->hangPoint.position, 0.0, 150.0, 135.0);
    EXPECT_NEAR(g->sail(8, 0).position.distanceTo(g->pilot.position), strut, 1e-9);
    for (const Particle* p : s.particles) {
        EXPECT_EQ(s.velocityOf(*p).length(), 0.0);
    }
    // The rest point keeps the shift of (0.05, 0.1): 0 + 0.05 and 150.2 + 0.1.
    expectAt(g->pilotRest, 0.05, 150.3, 134.6);
}

TEST(GliderControls, EachKeyMovesThePilotRestPointItsWay)
{
    struct Case {
        GliderKey key;
        double dx;
        double dy;
    };
    const Case cases[] = {
        {GliderKey::Left, 0.01, 0.0},
        {GliderKey::Up, 0.0, -0.05},
        {GliderKey::Right, -0.01, 0.0},
        {GliderKey::Down, 0.0, 0.05},
        {GliderKey::F1, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        // A new scene for each key, so that shifts from one case do not add to the next. The scene
        // is built without a terrain.
        GliderScene scene(nullptr);
        scene.solver->prepare();
        for (int press = 0; press < 10; ++press) {
            applyGliderKey(scene, c.key);
        }
        // Ten presses of Left give 10 x 0.01 = 0.1 in x; F1 leaves the rest point where it was.
        expectAt(scene.glider->pilotRest, 10 * c.dx, 150.2 + 10 * c.dy, 134.6);
    }

    // The shifts come from the settings given.
    GliderSettings wide = gliderProgramSettings;
    wide.sideShift = 0.5;
    wide.foreAftShift = 0.25;
    GliderScene scene(nullptr, wide);
    scene.solver->prepare();
    // The settings are passed with each key as well as to the scene, since the shift is taken from
    // the argument of this call. Right gives -0.5 in x, Down 150.2 + 0.25 = 150.45 in y.
    applyGliderKey(scene, GliderKey::Right, wide);
    applyGliderKey(scene, GliderKey::Down, wide);
    expectAt(scene.glider->pilotRest, -0.5, 150.45, 134.6);
}

TEST(GliderControls, F1PutsTheFlyingGliderBackAtRestKeepingTheShift)
{
    GliderScene scene(nullptr);
    scene.solver->prepare();
    // One shift before the flight, so that the final check can tell a kept shift from a reset one.
    applyGliderKey(scene, GliderKey::Left);
    for (int k = 0; k < 150; ++k) {
        scene.clockStep();
    }
    applyGliderKey(scene, GliderKey::F1);
    expectAt(scene.glider->hangPoint.position, 0.0, 150.0, 135.0);
    for (const Particle* p : scene.solver->particles) {
        EXPECT_EQ(scene.solver->velocityOf(*p).length(), 0.0);
    }
    expectAt(scene.glider->pilotRest, 0.01, 150.2, 134.6);
}

TEST(Glider, FlatSailHasOneNormalEverywhere)
{
    // Length of (0, -0.2, -1), the unscaled normal of a sail that drops 0.2 in z per unit of y,
    // about 1.0198. The unit normal is then about (0, -0.196, -0.981) and points downwards.
    const double len = std::sqrt(0.2 * 0.2 + 1.0);
    const struct {
        double span, chord;
        int rows;
    } cases[] = {{5.5, 3.0, 8}, {2.0, 7.0, 1}, {10.0, 1.0, 3}, {1.0, 1.0, 12}};
    // The tilt does not depend on span, chord or row count, so sails of quite different
    // proportions, down to a single triangle, share one expected normal.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows);
        Glider g(Vector3(-3.0, 4.0, 50.0), c.span, c.chord, c.rows, 15.0, 45.0);
        g.computeSailNormals();
        // There is one normal per sail particle, and on a flat sail those at edges and corners
        // must equal the inner ones although fewer triangles meet there.
        ASSERT_EQ(g.normals.size(), static_cast<size_t>(g.sailCount));
        for (const Vector3& n : g.normals) {
            EXPECT_NEAR(n.x, 0.0, 1e-12);
            EXPECT_NEAR(n.y, -0.2 / len, 1e-12);
            EXPECT_NEAR(n.z, -1.0 / len, 1e-12);
        }
    }
}

}  // namespace
