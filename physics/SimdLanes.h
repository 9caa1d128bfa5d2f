#pragma once

// Vector lanes for the Verlet relaxation's inner loop. The loop is written
// once, as a template over the number of lanes W, with the generic vector
// types that GCC and Clang share: each lane performs exactly the IEEE
// operation that the scalar code performs, so every width gives the same
// bits. The build forbids fused multiply-add (-ffp-contract=off), so wider
// instruction sets change only how many elements one instruction handles.
//
// The width is that of cpu::widestVectorWidth() (platform/VectorWidth.h):
// on x86-64 chosen at run time, 8 doubles with AVX-512F, 4 with AVX, 2
// otherwise; elsewhere 2. The code for widths 4 and 8 is compiled for
// x86-64 only, where target attributes enable those instruction sets for
// single functions.

#include <cstddef>

#include "VectorWidth.h"

namespace lanes {

template <int W>
struct Vec {
    typedef double type __attribute__((vector_size(8 * W)));
};

#if defined(__x86_64__)
#define LANES_X86_DISPATCH 1
#define LANES_TARGET_AVX512 __attribute__((target("avx512f")))
#define LANES_TARGET_AVX __attribute__((target("avx")))
#endif

#define LANES_INLINE inline __attribute__((always_inline))

namespace detail {
// The width set by limit(); 0 until limit() is first called.
inline int limitedWidth = 0;
}  // namespace detail

// The width the solvers use now: the processor's widest until limit() caps
// it.
inline int current()
{
    return detail::limitedWidth != 0 ? detail::limitedWidth : cpu::widestVectorWidth();
}

// Caps the width from now on: 1 runs the plain scalar code, 2, 4 or 8 the
// vector code, never wider than the processor allows. Lets tests and the
// benchmark compare the code paths on one machine. Returns the width in
// force.
inline int limit(int width)
{
    int w = 1;
    while (w * 2 <= width && w * 2 <= cpu::widestVectorWidth()) {
        w *= 2;
    }
    detail::limitedWidth = w;
    return w;
}

typedef Vec<2>::type Pair;
typedef Vec<4>::type Quad;

// Sets lane j of out to lane I_j of a and b taken together: index i below
// the number of lanes n picks a[i], index n + i picks b[i]. Only moves values,
// so no bit changes. GCC spells this __builtin_shuffle with a mask vector,
// Clang __builtin_shufflevector with constant arguments. (The result is
// written through a reference: a function that returned a vector wider than
// the baseline registers would draw ABI warnings.)
template <int... I, typename V>
LANES_INLINE void shuffle(V& out, const V& a, const V& b)
{
    static_assert(sizeof...(I) * sizeof(double) == sizeof(V), "one index per lane");
#if defined(__clang__)
    out = __builtin_shufflevector(a, b, I...);
#else
    typedef long long Mask __attribute__((vector_size(sizeof(V))));
    out = __builtin_shuffle(a, b, Mask{I...});
#endif
}

// Unaligned loads and stores of whole vectors.
template <typename T>
LANES_INLINE void load(T& v, const double* p)
{
    __builtin_memcpy(&v, p, sizeof v);
}

template <typename T>
LANES_INLINE void store(double* p, const T& v)
{
    __builtin_memcpy(p, &v, sizeof v);
}

// Four points (x, y, z, anything) to one register per coordinate.
LANES_INLINE void transpose(const Quad (&r)[4], Quad& x, Quad& y, Quad& z)
{
    Quad t0, t1, t2, t3;
    shuffle<0, 4, 2, 6>(t0, r[0], r[1]);  // x0 x1 z0 z1
    shuffle<1, 5, 3, 7>(t1, r[0], r[1]);  // y0 y1 . .
    shuffle<0, 4, 2, 6>(t2, r[2], r[3]);  // x2 x3 z2 z3
    shuffle<1, 5, 3, 7>(t3, r[2], r[3]);  // y2 y3 . .
    shuffle<0, 1, 4, 5>(x, t0, t2);
    shuffle<0, 1, 4, 5>(y, t1, t3);
    shuffle<2, 3, 6, 7>(z, t0, t2);
}

// The inverse: lane l of x, y and z as point l (x_l, y_l, z_l, z_l).
LANES_INLINE void untranspose(const Quad& x, const Quad& y, const Quad& z, Quad (&r)[4])
{
    Quad t0, t1, t2, t3;
    shuffle<0, 4, 2, 6>(t0, x, y);  // x0 y0 x2 y2
    shuffle<1, 5, 3, 7>(t1, x, y);  // x1 y1 x3 y3
    shuffle<0, 4, 2, 6>(t2, z, z);  // z0 z0 z2 z2
    shuffle<1, 5, 3, 7>(t3, z, z);  // z1 z1 z3 z3
    shuffle<0, 1, 4, 5>(r[0], t0, t2);
    shuffle<0, 1, 4, 5>(r[1], t1, t3);
    shuffle<2, 3, 6, 7>(r[2], t0, t2);
    shuffle<2, 3, 6, 7>(r[3], t1, t3);
}

}  // namespace lanes
