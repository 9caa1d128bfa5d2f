// main() of the GoogleTest programs that need a current GL context: one
// GLUT window, created before the tests run.
#include <GL/glut.h>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(400, 400);
    glutCreateWindow(argv[0]);
    return RUN_ALL_TESTS();
}
