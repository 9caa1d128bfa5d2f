#include "Flag.h"

#include "LinkSystem.h"

Flag::Flag(int n, int m, double x0, double y0, double z0, double width, double height, double mass)
    : particles(static_cast<size_t>(n + 1) * static_cast<size_t>(m + 1)),
      normals(static_cast<size_t>(n + 1) * static_cast<size_t>(m + 1)), columns(n + 1), rows(m + 1)
{
    // Spacing divides by the point counts, not the cell counts, and every
    // particle gets the whole mass argument times rows / columns, not a share
    // of it: the cloth's motion, which the trace checksums hold, rests on
    // exactly these values.
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < columns; ++j) {
            Particle& p = at(i, j);
            p.position = Vector3(x0 + width * j / columns, y0, z0 - height * i / rows);
            p.mass = mass * rows / columns;
        }
    }
}

Flag::~Flag() = default;

namespace {

// Adds the shared topology; makeEdge(a, b, diagonal) adds one spring or link.
template <typename System, typename MakeEdge>
void attachTopology(Flag& flag, System& system, MakeEdge makeEdge)
{
    for (Particle& p : flag.particles) {
        system.addParticle(&p);
    }
    system.addAnchor(Anchor(&flag.at(0, 0)));
    system.addAnchor(Anchor(&flag.at(flag.rows - 1, 0)));
    for (int i = 0; i < flag.rows; ++i) {
        for (int j = 0; j + 1 < flag.columns; ++j) {
            makeEdge(&flag.at(i, j), &flag.at(i, j + 1), false);
        }
    }
    for (int i = 0; i + 1 < flag.rows; ++i) {
        for (int j = 0; j < flag.columns; ++j) {
            makeEdge(&flag.at(i, j), &flag.at(i + 1, j), false);
        }
    }
    for (int i = 0; i + 1 < flag.rows; ++i) {
        for (int j = 0; j + 1 < flag.columns; ++j) {
            Particle* t = &flag.at(i, j);
            Particle* u = &flag.at(i + 1, j);
            Particle* v = &flag.at(i, j + 1);
            Particle* w = &flag.at(i + 1, j + 1);
            makeEdge(t, w, true);
            makeEdge(v, u, true);
            system.addTriangle(AeroTriangle(t, u, v));
            system.addTriangle(AeroTriangle(w, v, u));
        }
    }
}

}  // namespace

void Flag::attachWithSprings(ParticleSystem& system, double stiffness, double damping)
{
    attachTopology(*this, system, [&](Particle* a, Particle* b, bool diagonal) {
        system.addSpring(Spring(a, b, diagonal ? diagonalStiffnessFactor * stiffness : stiffness, damping));
    });
}

void Flag::setSpringStiffness(ParticleSystem& system, double stiffness) const
{
    const Particle* first = particles.data();
    for (Spring& s : system.springs) {
        const long ka = s.a - first;
        const long kb = s.b - first;
        // A diagonal joins particles that differ in both row and column.
        const bool diagonal = ka / columns != kb / columns && ka % columns != kb % columns;
        s.stiffness = diagonal ? diagonalStiffnessFactor * stiffness : stiffness;
    }
}

void Flag::attachWithLinks(LinkSystem& system)
{
    attachTopology(*this, system, [&](Particle* a, Particle* b, bool) { system.addLink(RigidLink(a, b)); });
}

namespace {

// Unit normal of a face; a degenerate face (zero area) contributes nothing.
void addUnit(Vector3 n, Vector3& r1, Vector3& r2, Vector3& r3)
{
    if (n.lengthSquared() == 0.0) {
        return;
    }
    n.normalize();
    r1 += n;
    r2 += n;
    r3 += n;
}

}  // namespace

void Flag::computeVertexNormals()
{
    for (Vector3& n : normals) {
        n = Vector3();
    }
    for (int i = 0; i + 1 < rows; ++i) {
        for (int j = 0; j + 1 < columns; ++j) {
            const size_t kT = static_cast<size_t>(i * columns + j);
            const size_t kU = kT + static_cast<size_t>(columns);
            const size_t kV = kT + 1;
            const size_t kW = kU + 1;
            const Vector3& T = particles[kT].position;
            const Vector3& U = particles[kU].position;
            const Vector3& V = particles[kV].position;
            const Vector3& W = particles[kW].position;
            addUnit((U - T).cross(V - T), normals[kT], normals[kU], normals[kV]);
            addUnit((V - W).cross(T - V), normals[kT], normals[kV], normals[kW]);
            addUnit((W - U).cross(V - W), normals[kU], normals[kV], normals[kW]);
            addUnit((U - T).cross(W - U), normals[kT], normals[kU], normals[kW]);
        }
    }
    for (Vector3& n : normals) {
        // A vertex whose faces all collapsed keeps a zero normal rather
        // than NaN; GL_NORMALIZE leaves it unlit instead of corrupt.
        if (n.lengthSquared() != 0.0) {
            n.normalize();
        }
    }
}

void Flag::columnColour(int j, float rgb[3]) const
{
    const float red = 0.7f * static_cast<float>(j) / static_cast<float>(columns);
    rgb[0] = red;
    rgb[1] = 0.7f - red;
    rgb[2] = 0.3f;
}
