#pragma once

#include <cstddef>
#include <vector>

#include "Particle.h"
#include "Vector3.h"

class Terrain;

// Two particles that an element of a solver holds at a distance: a spring or
// a rigid link, as the solver sees it.
struct StructureEdge {
    const Particle* a;
    const Particle* b;
    double restLength;
};

// Common base of every solver: time step, gravity, wind, drag, optional
// terrain, the particle and element lists and the force accumulator.
// Fields are public on purpose: scene objects and tools read them directly.
class ParticleSystem {
public:
    double timeStep;
    double gravity;
    Vector3 wind;
    double dragCoefficient;
    const Terrain* terrain;
    // Particles and elements are added before prepare, which numbers the
    // particles and sizes the work arrays from these lists; the solver is
    // used only after that. Whatever is added later needs another prepare,
    // which also starts every particle again from rest.
    std::vector<Particle*> particles;  // not owned
    std::vector<Anchor> anchors;
    std::vector<Spring> springs;
    std::vector<AeroTriangle> triangles;
    std::vector<Vector3> forces;  // one per particle once prepared

    ParticleSystem(double gravity, int stepsPerSecond);
    virtual ~ParticleSystem();

    ParticleSystem(const ParticleSystem&) = delete;
    ParticleSystem& operator=(const ParticleSystem&) = delete;

    // Adds gravity into forces; solvers add their own forces after this.
    virtual void computeForces();
    // Numbers the particles and sizes the work arrays.
    virtual void prepare();
    virtual void step() = 0;
    virtual Vector3 velocityOf(const Particle& particle) const = 0;

    void addParticle(Particle* particle) { particles.push_back(particle); }
    void addAnchor(const Anchor& anchor) { anchors.push_back(anchor); }
    void addSpring(const Spring& spring) { springs.push_back(spring); }
    void addTriangle(const AeroTriangle& triangle) { triangles.push_back(triangle); }
    void setWind(const Vector3& w) { wind = w; }
    void setTerrain(const Terrain* t) { terrain = t; }

    // The solver's whole state between two steps, into storage the caller
    // provides (stateSize() bytes, any alignment): the positions, then what
    // the solver carries from step to step. Restoring it into a solver built
    // and prepared alike gives the same bits from there on. Each returns
    // the end of what it wrote or read. Element parameters that callers
    // set (a spring's stiffness, a link's restLength) are theirs to save.
    virtual std::size_t stateSize() const;
    virtual unsigned char* saveState(unsigned char* storage) const;
    virtual const unsigned char* restoreState(const unsigned char* storage);

    // Every distance element, for views of the structure: a solver's own
    // links first (in list order), then the springs.
    virtual std::size_t structureEdgeCount() const { return springs.size(); }
    virtual StructureEdge structureEdge(std::size_t k) const;
    // The force that triangle k will add to each of its corners in the next
    // step, from the same arithmetic the step uses; false for a solver that
    // cannot tell it before stepping.
    virtual bool nextTriangleForce(std::size_t k, Vector3& force) const;

protected:
    // Ground height under (x, y): the terrain's, or the plane z = 0.
    double groundHeight(double x, double y) const;

    // The position-based solvers' shared arithmetic, over a step of length
    // h, with `previous` the positions one step earlier, one per particle.
    // The springs' and triangles' forces from the velocities
    // (position - previous) / h.
    void addElementForces(const std::vector<Vector3>& previous, double h);
    // The triangles' part of that alone, for a solver that holds its springs
    // otherwise.
    void addTriangleForces(const std::vector<Vector3>& previous, double h);
    // A triangle's mean corner velocity relative to the air over that step.
    Vector3 triangleAirVelocity(const AeroTriangle& t, const std::vector<Vector3>& previous, double h) const;
    // The position-Verlet prediction 2x - x_prev + h^2 f / m into `previous`,
    // which then holds the new positions; forces are left at zero.
    void predictPositions(std::vector<Vector3>& previous, double h2);
    // Ground contact and the hand-over: a new position in `next` at or
    // below the ground is set onto it and stops there (previous = new);
    // otherwise previous = the position before the step. Particles take the
    // new positions.
    void landAndHandOver(std::vector<Vector3>& next);
    // The drag force of one triangle on each corner, given the mean corner
    // velocity relative to the air; zero for a triangle without a surface.
    Vector3 triangleForce(const AeroTriangle& t, const Vector3& u) const;
    // Adds that force to the triangle's three corners.
    void addTriangleForce(const AeroTriangle& t, const Vector3& u);
    // Adds a damped spring force given the relative velocity of its ends.
    void addSpringForce(const Spring& s, const Vector3& relativeVelocity);
};

// Inline: the solvers call these once per spring and triangle in their
// innermost loops.
inline void ParticleSystem::addSpringForce(const Spring& s, const Vector3& w)
{
    const Vector3 d = s.a->position - s.b->position;
    const double L = d.length();
    // Coincident ends give the spring no direction: it exerts nothing
    // rather than turning every force in the system into NaN.
    if (L == 0.0) {
        return;
    }
    const double f = s.stiffness * (L - s.restLength) + (s.damping / L) * w.dot(d);
    const Vector3 F = (d * f) / L;
    forces[static_cast<size_t>(s.a->index)] -= F;
    forces[static_cast<size_t>(s.b->index)] += F;
}

inline Vector3 ParticleSystem::triangleForce(const AeroTriangle& t, const Vector3& u) const
{
    const Vector3& pa = t.a->position;
    Vector3 n = (t.b->position - pa).cross(t.c->position - pa);
    const double s = u.dot(n);
    const double sign = s > 0.0 ? -1.0 : 1.0;
    const double q = n.lengthSquared();
    if (!(q > 0.0)) {
        return Vector3();  // collinear or coincident corners: no surface, no force
    }
    const double k = (dragCoefficient / q) * sign * s * s;
    n *= k;
    return n;
}

inline void ParticleSystem::addTriangleForce(const AeroTriangle& t, const Vector3& u)
{
    const Vector3 n = triangleForce(t, u);
    forces[static_cast<size_t>(t.a->index)] += n;
    forces[static_cast<size_t>(t.b->index)] += n;
    forces[static_cast<size_t>(t.c->index)] += n;
}
