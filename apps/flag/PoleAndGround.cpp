#include "PoleAndGround.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include "FlagGeometry.h"

void PoleAndGround::draw()
{
    const FlagScenery s = flagScenery(settings, methods);
    glPushMatrix();

    glColor3f(s.groundColour[0], s.groundColour[1], s.groundColour[2]);
    glNormal3f(s.groundNormal[0], s.groundNormal[1], s.groundNormal[2]);
    glBegin(GL_POLYGON);
    for (const float* corner : s.groundCorners) {
        glVertex3f(corner[0], corner[1], corner[2]);
    }
    glEnd();

    GLUquadric* quadric = gluNewQuadric();
    glColor3f(s.poleColour[0], s.poleColour[1], s.poleColour[2]);
    // The first pole stands on the origin in the program's settings: no
    // translation is sent then. Each next one is a step along x from the last.
    for (std::size_t k = 0; k < s.poleX.size(); ++k) {
        if (k == 0) {
            if (s.poleX[0] != 0.0 || s.poleY != 0.0) {
                glTranslated(s.poleX[0], s.poleY, 0.0);
            }
        } else {
            glTranslated(s.poleX[k] - s.poleX[k - 1], 0.0, 0.0);
        }
        gluCylinder(quadric, s.poleRadius, s.poleRadius, s.poleHeight, s.poleSlices, s.poleStacks);
    }
    gluDeleteQuadric(quadric);

    glPopMatrix();
}
