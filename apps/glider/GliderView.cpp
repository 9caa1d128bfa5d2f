/*
 * Draws the glider in immediate mode from its particles' current positions, which serve directly
 * as vertices without a copy of the mesh.
 */
#include <GL/freeglut.h>

#include "GliderView.h"

#include "Glider.h"
#include "GliderGeometry.h"

void GliderView::draw()
{
    // Must come first: the triangles below read g.normals, which would otherwise still fit an
    // earlier shape of the sail.
    glider.computeSailNormals();
    const Glider& g = glider;
    const Particle& pilot = g.pilot;
    const Particle& hangPoint = g.hangPoint;
    glPushMatrix();

    glColor3f(gliderSailColour[0], gliderSailColour[1], gliderSailColour[2]);
    glBegin(GL_TRIANGLES);
    g.forEachRenderedTriangle([&g](size_t a, size_t b, size_t c) {
        for (size_t k : {a, b, c}) {
            const Vector3& n = g.normals[k];
            const Vector3& p = g.sailParticles[k].position;
            // glVertex takes the normal current at that moment, so the normal goes first.
            glNormal3d(n.x, n.y, n.z);
            glVertex3d(p.x, p.y, p.z);
        }
    });
    glEnd();

    // Hang strap, lit with the sail's last normal.
    glColor3f(gliderPilotColour[0], gliderPilotColour[1], gliderPilotColour[2]);
    glBegin(GL_LINES);
    glVertex3d(pilot.position.x, pilot.position.y, pilot.position.z);
    glVertex3d(hangPoint.position.x, hangPoint.position.y, hangPoint.position.z);
    glEnd();

    // The sphere is built around the origin, so the matrix is moved to the pilot for it alone.
    glPushMatrix();
    glTranslated(pilot.position.x, pilot.position.y, pilot.position.z);
    glutSolidSphere(pilotSphereRadius, pilotSphereSlices, pilotSphereStacks);
    glPopMatrix();

    glPopMatrix();
}
