#pragma once

#include <cstddef>

#include "Vector3.h"

// Regular grid of ground heights over the x-y plane. Grid point (i, j) is
// element i + j * columns of heights and lies at
// (originX + cellSize * i, originY + cellSize * j, H(i, j)).
//
// The grid itself is pure data so that the solvers can use it headless; the
// glider program draws it through its own drawable.
class Terrain {
public:
    double* heights;   // columns * rows, owned; null if it could not be allocated
    Vector3* normals;  // columns * rows unit normals, owned; null until computeNormals
    int columns;
    int rows;
    double cellSize;
    double originX;
    double originY;
    double minHeight;
    double maxHeight;

    // Allocation failure (a huge grid) leaves heights null rather than
    // throwing; builders check it and give up on the grid.
    Terrain(int columns, int rows, double originX, double originY, double cellSize, double initialHeight);
    virtual ~Terrain();

    Terrain(const Terrain&) = delete;
    Terrain& operator=(const Terrain&) = delete;

    size_t pointCount() const { return static_cast<size_t>(columns) * static_cast<size_t>(rows); }
    double& height(int i, int j) { return heights[static_cast<size_t>(i) + static_cast<size_t>(j) * static_cast<size_t>(columns)]; }
    double height(int i, int j) const { return heights[static_cast<size_t>(i) + static_cast<size_t>(j) * static_cast<size_t>(columns)]; }
    Vector3 point(int i, int j) const { return Vector3(originX + cellSize * i, originY + cellSize * j, height(i, j)); }

    // Clamped bilinear height at (x, y); never reads outside the grid, for
    // any double input including NaN and infinities.
    double heightAt(double x, double y) const;

    // Fills normals (allocating them on first use), minHeight and maxHeight.
    // Leaves normals null if they cannot be allocated.
    void computeNormals();
};
