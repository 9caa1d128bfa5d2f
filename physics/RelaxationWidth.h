#pragma once

// Which vector width the Verlet relaxation runs at. Every width gives the
// same bits, so the choice is one of speed only, and the fastest width is not
// always the widest: on some processors the 8-double instructions run slower
// than two 4-double ones. So the widths are timed once per process, on the
// first use, on a cloth of the calibration's own (the flag's size and
// structure: 273 particles, 992 links), and the fastest is kept.
namespace relaxationwidth {

struct Calibration {
    int chosen;  // the fastest width
    int count;   // widths measured: 1, 2, 4, 8, up to the processor's widest
    int widths[4];
    // Per width: one relaxation pass of the calibration cloth, in
    // microseconds; the fastest of several runs.
    double passMicroseconds[4];
};

// Measures the widths on the first call (a few milliseconds; it allocates
// nothing) and returns the same figures from then on.
const Calibration& calibration();

// The width the solvers use: the forced one, else the fastest measured.
int current();

// Forces a width from now on: 1 runs the plain scalar code, 2, 4 or 8 the
// vector code, never wider than the processor allows (other values round
// down to one of those). 0 returns to the measured choice. Lets tests and
// the benchmark compare the code paths on one machine. Returns the width in
// force, 0 for the measured one.
int force(int width);

}  // namespace relaxationwidth
