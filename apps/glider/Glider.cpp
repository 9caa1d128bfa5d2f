/*
 * Builds a triangular sail of particles with its braces, hang point and pilot, and hands them to a
 * Verlet solver as particles, rigid links and aerodynamic triangles. The constructor sets only
 * positions, masses and rest geometry; attachTo gives the solver pointers into this object, so the
 * glider must stay alive while the solver uses them. It has to run before placeAt, which goes
 * through the solver pointer, and before shiftPilot has any lines to change.
 */
#include "Glider.h"

#include "VerletSystem.h"

// Row i holds i + 1 particles, so 4 rows of cells give 5 * 6 / 2 = 15. rows_ must be at least 1,
// because the positions divide by it.
Glider::Glider(const Vector3& position, double span, double chord, int rows_, double sailMass, double pilotMass)
    : rows(rows_), sailParticles(static_cast<size_t>((rows_ + 1) * (rows_ + 2) / 2)),
      sailCount((rows_ + 1) * (rows_ + 2) / 2), system(nullptr), normals(static_cast<size_t>(sailCount))
{
    const int n = rows;
    const double s = span;
    const double c = chord;
    const Vector3& P = position;
    const double share = sailMass / sailCount;
    for (int i = 0; i <= n; ++i) {
        // e goes from -0.5 at the nose to 0.5 at the trailing edge, which puts the nose 0.1 chord
        // above P and the trailing edge 0.1 chord below it.
        const double e = static_cast<double>(i) / n - 0.5;
        for (int j = 0; j <= i; ++j) {
            Particle& p = sail(i, j);
            // Row i covers i / n of the span, centred on P.x. With n = 4, row 0 gives 4/8 - 0.5 =
            // 0, and row 4 runs from 0/8 - 0.5 = -0.5 to 8/8 - 0.5 = 0.5.
            p.position = Vector3(P.x + (static_cast<double>(n + 2 * j - i) / (2 * n) - 0.5) * s, P.y + e * c,
                                 P.z + (-e * 0.2) * c);
            p.mass = share;
        }
    }
    upperBrace.position = P + Vector3(0.0, 0.0, 0.2 * s);
    // The braces and the hang point each weigh one more share, on top of sailMass.
    upperBrace.mass = share;
    upperBrace.ignoresGround = true;
    lowerBrace.position = P + Vector3(0.0, 0.0, -0.2 * s);
    lowerBrace.mass = share;
    lowerBrace.ignoresGround = true;
    hangPoint.position = P;
    hangPoint.mass = share;
    pilot.position = P - Vector3(0.0, -0.2, 0.4);
    pilot.mass = pilotMass;
    pilotRest = pilot.position;

    // Nose first, then both ends of each row: entry 2i - 1 is sail(i, 0) and entry 2i is sail(i,
    // i). attachTo fills pilotLinks in this same order, and shiftPilot pairs the two lists by
    // index.
    edgeRest.reserve(static_cast<size_t>(2 * n + 1));
    edgeRest.push_back(sail(0, 0).position);
    for (int i = 1; i <= n; ++i) {
        edgeRest.push_back(sail(i, 0).position);
        edgeRest.push_back(sail(i, i).position);
    }
}

Glider::~Glider() = default;

void Glider::attachTo(VerletSystem& solver)
{
    system = &solver;
    const int n = rows;
    for (Particle& p : sailParticles) {
        solver.addParticle(&p);
    }
    solver.addParticle(&upperBrace);
    solver.addParticle(&hangPoint);
    solver.addParticle(&lowerBrace);
    solver.addParticle(&pilot);

    auto link = [&solver](Particle& a, Particle& b) { return solver.addLink(RigidLink(&a, &b)); };

    // Each pass links the three sides of one cell, so every sail edge is linked once. The triangle
    // added for j < i fills the gap to the next cell; its sides are already linked by other
    // passes, and it is wound the same way as the first.
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j <= i; ++j) {
            link(sail(i, j), sail(i + 1, j));
            link(sail(i, j), sail(i + 1, j + 1));
            link(sail(i + 1, j), sail(i + 1, j + 1));
            solver.addTriangle(AeroTriangle(&sail(i, j), &sail(i + 1, j), &sail(i + 1, j + 1)));
            if (j < i) {
                solver.addTriangle(AeroTriangle(&sail(i, j), &sail(i + 1, j + 1), &sail(i, j + 1)));
            }
        }
    }

    link(upperBrace, lowerBrace);
    link(upperBrace, hangPoint);
    link(hangPoint, lowerBrace);

    pilotLinks.clear();
    pilotLinks.reserve(static_cast<size_t>(2 * n + 1));
    for (int i = 0; i <= n; ++i) {
        Particle& F = sail(i, 0);
        Particle& L = sail(i, i);
        link(F, upperBrace);
        link(F, hangPoint);
        link(F, lowerBrace);
        pilotLinks.push_back(link(F, pilot));
        // In row 0, F and L are both the nose, so the second set would repeat its links and tie
        // the nose to itself.
        if (i > 0) {
            pilotLinks.push_back(link(L, pilot));
            link(F, L);
            link(L, upperBrace);
            link(L, hangPoint);
            link(L, lowerBrace);
        }
    }

    // Not recorded in pilotLinks, so a weight shift leaves this length alone.
    link(hangPoint, pilot);

    // The nose (k = 0) gets its brace links a second time here. The duplicate
    // counts twice in every relaxation pass and so shapes the flight, which
    // the trace checksums hold: keep it.
    for (int k = 0; k <= n / 2; ++k) {
        // The middle particle of an even row, on the centre line: for n = 4 these are (0, 0), (2,
        // 1) and (4, 2).
        Particle& K = sail(2 * k, k);
        link(K, upperBrace);
        link(K, lowerBrace);
    }
}

// Shifts add up in pilotRest. The lengths come from the construction positions, not the flying
// ones, so the sail's present bending and place in the world do not leak into them.
void Glider::shiftPilot(double dx, double dy)
{
    pilotRest.x += dx;
    pilotRest.y += dy;
    const size_t count = pilotLinks.size();
    for (size_t m = 0; m < count; ++m) {
        system->links[static_cast<size_t>(pilotLinks[m])].restLength = edgeRest[m].distanceTo(pilotRest);
    }
}

void Glider::placeAt(const Vector3& target)
{
    system->translate(target - hangPoint.position);
}

void Glider::computeSailNormals()
{
    for (Vector3& v : normals) {
        v = Vector3();
    }
    forEachRenderedTriangle([this](size_t a, size_t b, size_t c) {
        const Vector3& pa = sailParticles[a].position;
        const Vector3& pb = sailParticles[b].position;
        const Vector3& pc = sailParticles[c].position;
        Vector3 n = (pb - pa).cross(pc - pb);
        if (n.lengthSquared() == 0.0) {
            return;  // a collapsed face has no direction to add
        }
        // Unit length before adding, so each face counts equally at a vertex whatever its area.
        n.normalize();
        normals[a] += n;
        normals[b] += n;
        normals[c] += n;
    });
    for (Vector3& v : normals) {
        // Only possible if every face around a vertex collapsed: keep zero
        // rather than NaN.
        if (v.lengthSquared() != 0.0) {
            v.normalize();
        }
    }
}
