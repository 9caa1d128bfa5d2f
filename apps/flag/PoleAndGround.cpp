#include "PoleAndGround.h"

#include <GL/gl.h>
#include <GL/glu.h>

void PoleAndGround::draw()
{
    glPushMatrix();

    // 5 cm below the solvers' ground plane, so that resting cloth does not
    // fight the square for depth.
    glColor3f(0.7f, 0.7f, 0.7f);
    glNormal3f(0.0f, 0.0f, 1.0f);
    glBegin(GL_POLYGON);
    glVertex3f(-10.0f, -10.0f, -0.05f);
    glVertex3f(10.0f, -10.0f, -0.05f);
    glVertex3f(10.0f, 10.0f, -0.05f);
    glVertex3f(-10.0f, 10.0f, -0.05f);
    glEnd();

    GLUquadric* quadric = gluNewQuadric();
    glColor3f(0.7f, 0.7f, 0.9f);
    gluCylinder(quadric, 0.03, 0.03, 2.5, 20, 2);
    glTranslated(2.0, 0.0, 0.0);
    gluCylinder(quadric, 0.03, 0.03, 2.5, 20, 2);
    gluDeleteQuadric(quadric);

    glPopMatrix();
}
