// The flag program: two identical flags in the same wind, the one on the pole
// at x = 0 held by rigid links (Verlet solver), the one at x = 2 by springs.
#include "FlagDesktop.h"
#include "FlagProgram.h"

int main(int argc, char** argv)
{
    // Both flags and solvers, attached and prepared, and their views.
    FlagProgram* program = new FlagProgram();
    FlagDesktop* desktop = new FlagDesktop(*program);
    runDesktop(&argc, argv, desktop->desktop());

    // Only reached if the main loop returns; GLUT normally ends the process.
    delete desktop;
    delete program;
    return 0;
}
