/*
 * Turns the height grid into coloured triangle-strip vertices. The colour scale is computed once
 * per terrain and passed to each strip, so a caller can refill one small buffer or fill a single
 * large array.
 */
#include "TerrainGeometry.h"

#include "Terrain.h"

float terrainColourScale(const Terrain& terrain)
{
    const double range = terrain.maxHeight - terrain.minHeight;
    // Negated so that a NaN range also ends here.
    if (!(range > 0.0)) {
        return 0.0f;
    }
    // Heights from 10 to 45 give 0.7 / 35 = 0.02, so a point at 30 gets green 0.3 + 0.02 * 20 =
    // 0.7.
    return static_cast<float>(0.7 / range);
}

int terrainStripCount(const Terrain& terrain) { return terrain.columns > 1 ? terrain.columns - 1 : 0; }

std::size_t terrainStripVertexCount(const Terrain& terrain) { return 2 * static_cast<std::size_t>(terrain.rows); }

void fillTerrainStrip(const Terrain& t, float k, int i, LitVertex* out)
{
    const double minHeight = t.minHeight;
    const std::size_t columns = static_cast<std::size_t>(t.columns);
    const float x[2] = {static_cast<float>(t.originX + t.cellSize * i), static_cast<float>(t.originX + t.cellSize * (i + 1))};
    for (int j = 0; j < t.rows; ++j) {
        const float y = static_cast<float>(t.originY + t.cellSize * j);
        // Heights lie row by row: with 100 columns, point (3, 2) is at 203 and its neighbour at
        // 204. A strip index above columns - 2 would make a + 1 run into the next row.
        const std::size_t a = static_cast<std::size_t>(i) + static_cast<std::size_t>(j) * columns;
        for (std::size_t side = 0; side < 2; ++side) {
            const double h = t.heights[a + side];
            const Vector3& n = t.normals[a + side];
            *out++ = LitVertex{{x[side], y, static_cast<float>(h)},
                               {static_cast<float>(n.x), static_cast<float>(n.y), static_cast<float>(n.z)},
                               {0.5f, static_cast<float>(0.3 + k * (h - minHeight)), 0.5f}};
        }
    }
}

void fillTerrainStrips(const Terrain& terrain, LitVertex* out)
{
    const float k = terrainColourScale(terrain);
    const std::size_t length = terrainStripVertexCount(terrain);
    for (int i = 0; i < terrainStripCount(terrain); ++i) {
        fillTerrainStrip(terrain, k, i, out + length * static_cast<std::size_t>(i));
    }
}
