#pragma once

#include <vector>

#include "Particle.h"
#include "Vector3.h"

class VerletSystem;

// Hang glider made of particles, rigid links and aerodynamic triangles.
// Nose towards -y; +x is the pilot's left. Sail particle (i, j), row i from
// the nose, place j from the -x end, is sailParticles[i * (i + 1) / 2 + j].
//
// The model is free of GL, so that the benchmark, the fuzz target and the
// model tests build and run headless; GliderView draws it.
class Glider {
public:
    int rows;
    std::vector<Particle> sailParticles;  // sized once: the solver points into it
    int sailCount;
    Particle upperBrace;
    Particle hangPoint;
    Particle lowerBrace;
    std::vector<int> pilotLinks;   // link indices of the pilot lines, in edge order
    std::vector<Vector3> edgeRest; // construction positions of the edge particles
    Particle pilot;
    Vector3 pilotRest;
    VerletSystem* system;          // not owned; null until attachTo
    std::vector<Vector3> normals;  // per sail particle, recomputed by each draw

    Glider(const Vector3& position, double span, double chord, int rows, double sailMass, double pilotMass);
    virtual ~Glider();

    Glider(const Glider&) = delete;
    Glider& operator=(const Glider&) = delete;

    Particle& sail(int i, int j) { return sailParticles[static_cast<size_t>(i * (i + 1) / 2 + j)]; }
    const Particle& sail(int i, int j) const { return sailParticles[static_cast<size_t>(i * (i + 1) / 2 + j)]; }

    void attachTo(VerletSystem& solver);
    // Moves the whole glider so the hang point is at target, at rest.
    void placeAt(const Vector3& target);
    // Weight shift: moves the pilot's rest point and resets the pilot lines.
    void shiftPilot(double dx, double dy);
    // Vertex normals of the rendered sail (the first step of a draw).
    void computeSailNormals();

    // Calls fn(a, b, c) with the sail indices of every rendered triangle, in
    // drawing order: rhombi cut along their fore-and-aft diagonal, then the
    // single triangles along the trailing edge.
    template <typename Fn>
    void forEachRenderedTriangle(Fn fn) const
    {
        const int n = rows;
        auto idx = [](int i, int j) { return static_cast<size_t>(i * (i + 1) / 2 + j); };
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j <= i; ++j) {
                if (i < n - 1) {
                    fn(idx(i, j), idx(i + 1, j), idx(i + 2, j + 1));
                    fn(idx(i, j), idx(i + 2, j + 1), idx(i + 1, j + 1));
                } else {
                    fn(idx(i, j), idx(i + 1, j), idx(i + 1, j + 1));
                }
            }
        }
    }
};
