/*
 * Refreshes the flag's normals, then sends each triangle the flag lists as its own polygon, with
 * normal and colour set before each position.
 */
#include <GL/gl.h>

#include "FlagView.h"

#include "Flag.h"

void FlagView::draw()
{
    flag.computeVertexNormals();
    const Flag& f = flag;
    const std::size_t columns = static_cast<std::size_t>(f.columns);
    auto vertex = [&f, columns](std::size_t k) {
        float rgb[3];
        // Particles are numbered row by row: with 21 columns, k = 25 is column 4.
        f.columnColour(static_cast<int>(k % columns), rgb);
        glNormal3d(f.normals[k].x, f.normals[k].y, f.normals[k].z);
        glColor3f(rgb[0], rgb[1], rgb[2]);
        const Vector3& p = f.particles[k].position;
        glVertex3d(p.x, p.y, p.z);
    };
    f.forEachDrawnTriangle([&vertex](std::size_t a, std::size_t b, std::size_t c) {
        glBegin(GL_POLYGON);
        vertex(a);
        vertex(b);
        vertex(c);
        glEnd();
    });
}
