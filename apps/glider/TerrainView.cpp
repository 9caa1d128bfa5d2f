#include "TerrainView.h"

#include <GL/gl.h>

#include "Terrain.h"

float TerrainView::colourScale() const
{
    const double range = terrain.maxHeight - terrain.minHeight;
    // Level ground has no range to spread the colours over; 0.7 / 0 would
    // turn every colour into NaN.
    if (!(range > 0.0)) {
        return 0.0f;
    }
    return static_cast<float>(0.7 / range);
}

void TerrainView::draw()
{
    const Terrain& t = terrain;
    const float k = colourScale();
    const double minHeight = t.minHeight;
    const size_t columns = static_cast<size_t>(t.columns);
    const double* heights = t.heights;
    const Vector3* normals = t.normals;
    for (int i = 0; i + 1 < t.columns; ++i) {
        const float x0 = static_cast<float>(t.originX + t.cellSize * i);
        const float x1 = static_cast<float>(t.originX + t.cellSize * (i + 1));
        glBegin(GL_TRIANGLE_STRIP);
        for (int j = 0; j < t.rows; ++j) {
            const float y = static_cast<float>(t.originY + t.cellSize * j);
            const size_t a = static_cast<size_t>(i) + static_cast<size_t>(j) * columns;
            const size_t b = a + 1;

            const double ha = heights[a];
            const Vector3& na = normals[a];
            glNormal3f(static_cast<float>(na.x), static_cast<float>(na.y), static_cast<float>(na.z));
            glColor3f(0.5f, static_cast<float>(0.3 + k * (ha - minHeight)), 0.5f);
            glVertex3f(x0, y, static_cast<float>(ha));

            const double hb = heights[b];
            const Vector3& nb = normals[b];
            glNormal3f(static_cast<float>(nb.x), static_cast<float>(nb.y), static_cast<float>(nb.z));
            glColor3f(0.5f, static_cast<float>(0.3 + k * (hb - minHeight)), 0.5f);
            glVertex3f(x1, y, static_cast<float>(hb));
        }
        glEnd();
    }
}
