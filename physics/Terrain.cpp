/*
 * Keeps ground heights on a regular grid, interpolates between them for height queries, and
 * derives point normals from two triangles per cell. Queries read heights directly, but normals,
 * minHeight and maxHeight are refreshed only by computeNormals, which must run again after heights
 * change. Neither path tests heights for null, so callers check it after construction.
 */
#include "Terrain.h"

#include <cmath>
#include <new>

Terrain::Terrain(int columns_, int rows_, double originX_, double originY_, double cellSize_, double initialHeight)
    : heights(nullptr), normals(nullptr), columns(columns_), rows(rows_), cellSize(cellSize_), originX(originX_),
      originY(originY_), minHeight(0.0), maxHeight(0.0)
{
    const size_t n = pointCount();
    heights = new (std::nothrow) double[n];
    if (heights) {
        for (size_t k = 0; k < n; ++k) {
            heights[k] = initialHeight;
        }
    }
}

Terrain::~Terrain()
{
    delete[] heights;
    delete[] normals;
}

double Terrain::heightAt(double x, double y) const
{
    const double r = 1.0 / cellSize;
    double gx = (x - originX) * r;
    double gy = (y - originY) * r;
    // Written so that NaN falls into the first branch: a diverged particle
    // then reads the border instead of an arbitrary cell.
    if (!(gx >= 0.0)) {
        gx = 0.0;
    } else if (gx >= columns - 1) {
        gx = columns - 1;
    }
    if (!(gy >= 0.0)) {
        gy = 0.0;
    } else if (gy >= rows - 1) {
        gy = rows - 1;
    }
    const int i0 = static_cast<int>(gx);
    const int j0 = static_cast<int>(gy);
    const double fx = gx - std::floor(gx);
    const double fy = gy - std::floor(gy);

    double h0;
    // On a grid line the next column is not read, since it may not exist: with 5 columns, gx = 7
    // is clamped to 4, fx is 0 and only column 4 is used. The fy test below does the same for
    // rows.
    if (fx != 0.0) {
        h0 = (1.0 - fx) * height(i0, j0) + fx * height(i0 + 1, j0);
    } else {
        h0 = height(i0, j0);
    }
    if (!(fy > 0.0)) {
        return h0;
    }
    double h1;
    if (fx != 0.0) {
        h1 = (1.0 - fx) * height(i0, j0 + 1) + fx * height(i0 + 1, j0 + 1);
    } else {
        h1 = height(i0, j0 + 1);
    }
    // For example, heights 0 and 2 in row j0, 4 and 6 in the next, with fx = 0.5 and fy = 0.25,
    // give h0 = 1, h1 = 5 and a result of 2.
    return (1.0 - fy) * h0 + fy * h1;
}

namespace {

// Unit face normal added to three corners; a zero-area face adds nothing
// instead of NaN.
void addFaceNormal(Vector3* normals, size_t a, size_t b, size_t c, Vector3 n)
{
    if (n.lengthSquared() == 0.0) {
        return;
    }
    // Scaled before adding, so a face counts equally at its corners whatever its area.
    n.normalize();
    normals[a] += n;
    normals[b] += n;
    normals[c] += n;
}

}  // namespace

void Terrain::computeNormals()
{
    const size_t n = pointCount();
    if (!normals) {
        normals = new (std::nothrow) Vector3[n];
        if (!normals) {
            // minHeight and maxHeight keep their former values in this case too.
            return;
        }
    } else {
        // Face normals are summed into the array, so a repeat call must clear the old sums.
        for (size_t k = 0; k < n; ++k) {
            normals[k] = Vector3();
        }
    }
    const size_t cols = static_cast<size_t>(columns);
    for (int i = 0; i + 1 < columns; ++i) {
        for (int j = 0; j + 1 < rows; ++j) {
            const Vector3 sw = point(i, j);
            const Vector3 se = point(i + 1, j);
            const Vector3 nw = point(i, j + 1);
            const Vector3 ne = point(i + 1, j + 1);
            const size_t kSW = static_cast<size_t>(i) + static_cast<size_t>(j) * cols;
            const size_t kSE = kSW + 1;
            const size_t kNW = kSW + cols;
            const size_t kNE = kNW + 1;
            // The cell is split along its sw-ne diagonal. The operand order makes both normals
            // point up: on level ground, east cross north and west cross south are both +z.
            addFaceNormal(normals, kSW, kNW, kNE, (ne - nw).cross(nw - sw));
            addFaceNormal(normals, kSW, kSE, kNE, (sw - se).cross(se - ne));
        }
    }
    minHeight = heights[0];
    maxHeight = heights[0];
    for (size_t k = 0; k < n; ++k) {
        // A point in no cell (a single row or column) has no faces: it gets
        // the upward normal of level ground.
        if (normals[k].lengthSquared() == 0.0) {
            normals[k] = Vector3(0.0, 0.0, 1.0);
        } else {
            normals[k].normalize();
        }
        const double h = heights[k];
        // The else is enough because both bounds start at the first height: nothing can lie below
        // the minimum and above the maximum at once.
        if (h < minHeight) {
            minHeight = h;
        } else if (h > maxHeight) {
            maxHeight = h;
        }
    }
}
