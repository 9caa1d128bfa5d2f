#pragma once

// The GL, GLU and GLUT functions that the recorder (GlRecorder.h) defines,
// one line each:
//
//   X(result, name, (parameters), (arguments forwarded), (arguments recorded), scope, extra)
//
// - The arguments recorded are what the call's line shows, in order: GL
//   enumerants and masks (unsigned) in hex, integers in decimal, floats and
//   doubles; Floats{n, p} stands for n floats read from p, Name{"text"} for
//   a pointer shown by a fixed name. A pointer left out is not shown.
// - scope: Gl, or Library for the GLU and GLUT calls whose own GL calls are
//   inner calls.
// - extra: what the wrapper does beyond recording and forwarding, called
//   with the arguments forwarded: keep the client-array state, expand a
//   draw from the arrays into array vertices, run the swap hook.
//
// A function the programs call must be here for the held call streams to
// see it; call_stream_coverage checks that.

#include <GL/freeglut.h>
#include <GL/gl.h>
#include <GL/glu.h>

// clang-format off
#define GLRECORD_FUNCTIONS(X) \
    X(void, glBegin, (GLenum mode), (mode), (mode), Gl, nothing) \
    X(void, glEnd, (), (), (), Gl, nothing) \
    X(void, glVertex3d, (GLdouble x, GLdouble y, GLdouble z), (x, y, z), (x, y, z), Gl, nothing) \
    X(void, glVertex3f, (GLfloat x, GLfloat y, GLfloat z), (x, y, z), (x, y, z), Gl, nothing) \
    X(void, glVertex3fv, (const GLfloat* v), (v), (Floats{3, v}), Gl, nothing) \
    X(void, glNormal3d, (GLdouble x, GLdouble y, GLdouble z), (x, y, z), (x, y, z), Gl, nothing) \
    X(void, glNormal3f, (GLfloat x, GLfloat y, GLfloat z), (x, y, z), (x, y, z), Gl, nothing) \
    X(void, glNormal3fv, (const GLfloat* v), (v), (Floats{3, v}), Gl, nothing) \
    X(void, glTexCoord2f, (GLfloat s, GLfloat t), (s, t), (s, t), Gl, nothing) \
    X(void, glColor3f, (GLfloat r, GLfloat g, GLfloat b), (r, g, b), (r, g, b), Gl, nothing) \
    X(void, glColor3d, (GLdouble r, GLdouble g, GLdouble b), (r, g, b), (r, g, b), Gl, nothing) \
    X(void, glEnable, (GLenum cap), (cap), (cap), Gl, nothing) \
    X(void, glDisable, (GLenum cap), (cap), (cap), Gl, nothing) \
    X(void, glClear, (GLbitfield mask), (mask), (mask), Gl, nothing) \
    X(void, glClearColor, (GLclampf r, GLclampf g, GLclampf b, GLclampf a), (r, g, b, a), (r, g, b, a), Gl, nothing) \
    X(void, glColorMaterial, (GLenum face, GLenum mode), (face, mode), (face, mode), Gl, nothing) \
    X(void, glLightModeli, (GLenum pname, GLint param), (pname, param), (pname, param), Gl, nothing) \
    X(void, glLightfv, (GLenum light, GLenum pname, const GLfloat* params), (light, pname, params), \
      (light, pname, Floats{lightValueCount(pname), params}), Gl, nothing) \
    X(void, glShadeModel, (GLenum mode), (mode), (mode), Gl, nothing) \
    X(void, glLineWidth, (GLfloat width), (width), (width), Gl, nothing) \
    X(void, glPointSize, (GLfloat size), (size), (size), Gl, nothing) \
    X(void, glLoadIdentity, (), (), (), Gl, nothing) \
    X(void, glMatrixMode, (GLenum mode), (mode), (mode), Gl, nothing) \
    X(void, glPushMatrix, (), (), (), Gl, nothing) \
    X(void, glPopMatrix, (), (), (), Gl, nothing) \
    X(void, glRotatef, (GLfloat angle, GLfloat x, GLfloat y, GLfloat z), (angle, x, y, z), (angle, x, y, z), Gl, nothing) \
    X(void, glTranslatef, (GLfloat x, GLfloat y, GLfloat z), (x, y, z), (x, y, z), Gl, nothing) \
    X(void, glTranslated, (GLdouble x, GLdouble y, GLdouble z), (x, y, z), (x, y, z), Gl, nothing) \
    X(void, glViewport, (GLint x, GLint y, GLsizei width, GLsizei height), (x, y, width, height), \
      (x, y, width, height), Gl, nothing) \
    X(void, glFrustum, (GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble zNear, GLdouble zFar), \
      (left, right, bottom, top, zNear, zFar), (left, right, bottom, top, zNear, zFar), Gl, nothing) \
    X(void, glFlush, (), (), (), Gl, nothing) \
    X(void, glRasterPos3d, (GLdouble x, GLdouble y, GLdouble z), (x, y, z), (x, y, z), Gl, nothing) \
    X(void, glEnableClientState, (GLenum array), (array), (array), Gl, enableArray) \
    X(void, glDisableClientState, (GLenum array), (array), (array), Gl, disableArray) \
    X(void, glVertexPointer, (GLint size, GLenum type, GLsizei stride, const GLvoid* pointer), \
      (size, type, stride, pointer), (size, type, stride), Gl, setVertexArray) \
    X(void, glNormalPointer, (GLenum type, GLsizei stride, const GLvoid* pointer), (type, stride, pointer), \
      (type, stride), Gl, setNormalArray) \
    X(void, glDrawArrays, (GLenum mode, GLint first, GLsizei count), (mode, first, count), (mode, first, count), \
      Gl, expandArrays) \
    X(void, glDrawElements, (GLenum mode, GLsizei count, GLenum type, const GLvoid* indices), \
      (mode, count, type, indices), (mode, count, type), Gl, expandElements) \
    X(GLUquadric*, gluNewQuadric, (), (), (), Library, nothing) \
    X(void, gluDeleteQuadric, (GLUquadric* quadric), (quadric), (Name{"quadric"}), Library, nothing) \
    X(void, gluCylinder, (GLUquadric* quadric, GLdouble base, GLdouble top, GLdouble height, GLint slices, GLint stacks), \
      (quadric, base, top, height, slices, stacks), (Name{"quadric"}, base, top, height, slices, stacks), Library, nothing) \
    X(void, glutSolidSphere, (double radius, GLint slices, GLint stacks), (radius, slices, stacks), \
      (radius, slices, stacks), Library, nothing) \
    X(void, glutBitmapCharacter, (void* font, int character), (font, character), (fontName(font), character), \
      Library, nothing) \
    X(void, glutSwapBuffers, (), (), (), Library, runSwapHook)
// clang-format on
