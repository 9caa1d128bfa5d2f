#include <GL/gl.h>

#include "FlagView.h"

#include "Flag.h"

void FlagView::draw()
{
    flag.computeVertexNormals();
    const Flag& f = flag;
    auto vertex = [&f](int i, int j) {
        const size_t k = static_cast<size_t>(i * f.columns + j);
        float rgb[3];
        f.columnColour(j, rgb);
        glNormal3d(f.normals[k].x, f.normals[k].y, f.normals[k].z);
        glColor3f(rgb[0], rgb[1], rgb[2]);
        const Vector3& p = f.particles[k].position;
        glVertex3d(p.x, p.y, p.z);
    };
    for (int i = 0; i + 1 < f.rows; ++i) {
        for (int j = 0; j + 1 < f.columns; ++j) {
            glBegin(GL_POLYGON);  // T, U, V
            vertex(i, j);
            vertex(i + 1, j);
            vertex(i, j + 1);
            glEnd();
            glBegin(GL_POLYGON);  // W, V, U
            vertex(i + 1, j + 1);
            vertex(i, j + 1);
            vertex(i + 1, j);
            glEnd();
        }
    }
}
