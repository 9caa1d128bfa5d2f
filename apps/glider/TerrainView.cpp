/*
 * Sends the terrain to the GL strip by strip, refilling one buffer for each column of cells.
 */
#include "TerrainView.h"

#include <GL/gl.h>

#include "Terrain.h"
#include "TerrainGeometry.h"

// Sized once from the row count, which must not grow afterwards: fillTerrainStrip writes 2 * rows
// entries unchecked.
TerrainView::TerrainView(const Terrain& grid) : terrain(grid), strip(terrainStripVertexCount(grid)) {}

void TerrainView::draw()
{
    const float k = terrainColourScale(terrain);
    for (int i = 0; i < terrainStripCount(terrain); ++i) {
        fillTerrainStrip(terrain, k, i, strip.data());
        glBegin(GL_TRIANGLE_STRIP);
        for (const LitVertex& v : strip) {
            glNormal3f(v.normal[0], v.normal[1], v.normal[2]);
            glColor3f(v.colour[0], v.colour[1], v.colour[2]);
            glVertex3f(v.position[0], v.position[1], v.position[2]);
        }
        glEnd();
    }
}
