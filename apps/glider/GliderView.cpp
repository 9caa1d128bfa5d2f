#include <GL/freeglut.h>

#include "Glider.h"

void Glider::draw()
{
    computeSailNormals();
    glPushMatrix();

    glColor3f(0.8f, 0.2f, 0.1f);
    glBegin(GL_TRIANGLES);
    forEachRenderedTriangle([this](size_t a, size_t b, size_t c) {
        for (size_t k : {a, b, c}) {
            const Vector3& n = normals[k];
            const Vector3& p = sailParticles[k].position;
            glNormal3d(n.x, n.y, n.z);
            glVertex3d(p.x, p.y, p.z);
        }
    });
    glEnd();

    // Hang strap.
    glColor3f(0.2f, 0.3f, 0.8f);
    glBegin(GL_LINES);
    glVertex3d(pilot.position.x, pilot.position.y, pilot.position.z);
    glVertex3d(hangPoint.position.x, hangPoint.position.y, hangPoint.position.z);
    glEnd();

    glPushMatrix();
    glTranslated(pilot.position.x, pilot.position.y, pilot.position.z);
    glutSolidSphere(0.3, 8, 8);
    glPopMatrix();

    glPopMatrix();
}
