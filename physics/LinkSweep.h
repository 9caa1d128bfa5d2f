#pragma once

// The XPBD solver's Gauss-Seidel passes over flat arrays, colour by colour,
// at one of the vector widths 1 (the plain scalar code), 2, 4 or 8. The
// links of one colour share no particle, so the links of a colour can be
// corrected in any order, or W at a time in vector lanes, with the same
// result; every width gives the same bits. XpbdSystem fills the arrays in
// its sweep order.

#include <cstddef>

namespace linksweep {

struct Work {
    // Per link, in sweep order: where each end's slot starts in positions,
    // in doubles (4 times the particle's index), its rest length, its ends'
    // inverse masses, its compliance over h^2, the sum wa + wb + that, and
    // its Lagrange multiplier.
    const int* endA;
    const int* endB;
    const double* restLength;
    const double* inverseMassA;
    const double* inverseMassB;
    const double* alphaTilde;
    const double* weightSum;
    // Per link: 1 when its ends' inverse masses are equal and not 0, else 0.
    const unsigned char* equalWeights;
    double* lambda;
    double* positions;  // a relaxation::Slot per particle (x, y, z, a lane nothing reads)
    // The links of colour c are [colourStart[c], colourStart[c + 1]).
    const std::size_t* colourStart;
    std::size_t colourCount;
    int passes;
};

// Runs the passes: each corrects the links colour by colour, each link at
// once (its ends move before the next colour reads them):
//   C = |xa - xb| - L0,  n = (xa - xb) / |xa - xb|
//   dlambda = (-C - alphaTilde lambda) / (wa + wb + alphaTilde)
//   xa += wa dlambda n,  xb -= wb dlambda n,  lambda += dlambda
// A link whose ends coincide, or whose weight sum is 0, changes nothing.
// width is 1, 2, 4 or 8 and no wider than the processor runs; a width
// above 1 needs every colour's links to share no particle (a colour of one
// link always qualifies).
void run(int width, const Work& work);

}  // namespace linksweep
