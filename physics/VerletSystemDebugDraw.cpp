// Kept apart from VerletSystem.cpp so that the solver library needs no GL.
#include <GL/gl.h>

#include "VerletSystem.h"

void VerletSystem::debugDraw() const
{
    glColor3d(1.0, 0.0, 0.0);
    glEnable(GL_LINE_SMOOTH);
    glPointSize(1.0f);
    glLineWidth(3.0f);

    glBegin(GL_POINTS);
    for (const Particle* p : particles) {
        glVertex3d(p->position.x, p->position.y, p->position.z);
    }
    glEnd();

    glBegin(GL_LINES);
    for (const RigidLink& l : links) {
        glVertex3d(l.a->position.x, l.a->position.y, l.a->position.z);
        glVertex3d(l.b->position.x, l.b->position.y, l.b->position.z);
    }
    glEnd();

    glBegin(GL_TRIANGLES);
    glColor3d(0.0, 0.7, 0.5);
    for (const AeroTriangle& t : triangles) {
        const Vector3& a = t.a->position;
        const Vector3& b = t.b->position;
        const Vector3& c = t.c->position;
        Vector3 n = (b - a).cross(c - a);
        // A collinear triangle covers no pixel and has no normal; skipping it
        // keeps a NaN normal from becoming the current one.
        if (n.lengthSquared() == 0.0) {
            continue;
        }
        n.normalize();
        glNormal3d(n.x, n.y, n.z);
        glVertex3d(a.x, a.y, a.z);
        glVertex3d(b.x, b.y, b.z);
        glVertex3d(c.x, c.y, c.z);
    }
    glEnd();
}
