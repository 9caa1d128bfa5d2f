/*
 * Draws a string as bitmap glyphs, each one advancing the raster position.
 */
#include "StatusLineView.h"

#include <GL/freeglut.h>

void drawStatusLineText(const char* text, std::size_t length)
{
    glColor3f(1.0f, 0.0f, 0.0f);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);

    // Latches the current colour, so the red and the lighting switch come first.
    glRasterPos3d(-5.1, -3.8, -10.0);
    for (std::size_t k = 0; k < length; ++k) {
        glutBitmapCharacter(GLUT_BITMAP_HELVETICA_18, static_cast<unsigned char>(text[k]));
    }

    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
}
