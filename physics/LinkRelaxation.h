#pragma once

// The Verlet solver's relaxation passes over flat arrays, at one of the
// vector widths 1 (the plain scalar code), 2, 4 or 8. Every width gives the
// same bits. VerletSystem fills the arrays; the width calibration
// (RelaxationWidth.cpp) runs the same passes on a cloth of its own.

#include <cstddef>

struct Anchor;

namespace relaxation {

// A point or a correction: x, y, z and a lane that nothing reads, so that one
// vector operation moves a whole point. Aligned to its size, so that no
// point straddles two cache lines.
struct alignas(32) Slot {
    double v[4];
};

struct Work {
    std::size_t linkCount;
    // Per link: where each end's slot starts in positions and corrections,
    // in doubles (4 times the particle's index), so that the passes need no
    // multiplication.
    const int* endA;
    const int* endB;
    const double* restLength;
    const double* inverseMassSum;
    const double* massA;
    const double* massB;
    // Per link: 1 when its ends' masses are equal (then q / massA and
    // q / massB are the same bits, and one division gives both), else 0.
    const unsigned char* equalMasses;
    double* positions;    // a Slot per particle
    double* corrections;  // a Slot per particle, all zeros between passes
    std::size_t particleCount;
    const double* scale;  // per particle: 1 / its number of links, 0 without links
    const Anchor* anchors;
    std::size_t anchorCount;
    int passes;
};

// Runs the passes: each computes every link's corrections from the
// positions at its start and adds them to its ends' sums in list order,
// moves every linked particle by the mean of its corrections and puts
// anchored particles back on their targets. width is 1, 2, 4 or 8 and no
// wider than the processor runs.
void run(int width, const Work& work);

}  // namespace relaxation
