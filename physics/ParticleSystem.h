#pragma once

#include <vector>

#include "Particle.h"
#include "Vector3.h"

class Terrain;

// Common base of the two solvers: time step, gravity, wind, drag, optional
// terrain, the particle and element lists and the force accumulator.
// Fields are public on purpose: scene objects and tools read them directly.
class ParticleSystem {
public:
    double timeStep;
    double gravity;
    Vector3 wind;
    double dragCoefficient;
    const Terrain* terrain;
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

protected:
    // Ground height under (x, y): the terrain's, or the plane z = 0.
    double groundHeight(double x, double y) const;
    // Adds the drag force of one triangle, given the mean corner velocity
    // relative to the air, to its three corners.
    void addTriangleForce(const AeroTriangle& t, const Vector3& u);
    // Adds a damped spring force given the relative velocity of its ends.
    void addSpringForce(const Spring& s, const Vector3& relativeVelocity);
};
