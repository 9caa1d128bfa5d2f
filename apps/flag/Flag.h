#pragma once

#include <vector>

#include "Particle.h"
#include "Vector3.h"

class LinkSystem;
class ParticleSystem;

// Rectangular cloth: a grid of particles, row 0 at the top edge, column 0
// at the pole. P[i][j] is particles[i * columns + j].
//
// The cloth itself is free of GL, so that the benchmark and the model tests
// build and run headless; FlagView draws it.
class Flag {
public:
    std::vector<Particle> particles;  // sized once: solvers keep pointers into it
    std::vector<Vector3> normals;     // per-vertex scratch, recomputed by each draw
    int columns;
    int rows;

    Flag(int n, int m, double x0, double y0, double z0, double width, double height, double mass);
    virtual ~Flag();

    Flag(const Flag&) = delete;
    Flag& operator=(const Flag&) = delete;

    Particle& at(int i, int j) { return particles[static_cast<size_t>(i * columns + j)]; }
    const Particle& at(int i, int j) const { return particles[static_cast<size_t>(i * columns + j)]; }

    // The cell diagonals' springs are this much stiffer than the others.
    static constexpr double diagonalStiffnessFactor = 1.2;

    // The cloth's particles, its two anchors at the pole, its triangles and
    // one distance element per cell edge and cell diagonal:
    // Springs (diagonals 1.2 x stiffness), for a solver that takes springs.
    void attachWithSprings(ParticleSystem& system, double stiffness, double damping);
    // Gives the springs that attachWithSprings added to system (its only
    // springs) a new base stiffness, diagonals keeping their factor.
    void setSpringStiffness(ParticleSystem& system, double stiffness) const;
    // Rigid links, for a position-based solver.
    void attachWithLinks(LinkSystem& system);

    // Vertex normals from the current positions (the first half of a draw).
    void computeVertexNormals();
    // Colour of column j, as sent to GL.
    void columnColour(int j, float rgb[3]) const;

    // Calls fn(a, b, c) with the particle indices of every drawn triangle,
    // in drawing order: for each cell (rows outer, columns inner), first
    // (T, U, V), then (W, V, U).
    template <typename Fn>
    void forEachDrawnTriangle(Fn fn) const
    {
        const std::size_t across = static_cast<std::size_t>(columns);
        for (int i = 0; i + 1 < rows; ++i) {
            for (int j = 0; j + 1 < columns; ++j) {
                const std::size_t t = static_cast<std::size_t>(i) * across + static_cast<std::size_t>(j);
                const std::size_t u = t + across;
                const std::size_t v = t + 1;
                const std::size_t w = u + 1;
                fn(t, u, v);
                fn(w, v, u);
            }
        }
    }
};
