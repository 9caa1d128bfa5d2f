#pragma once

// Vector lanes for the Verlet relaxation's inner loop. The loop is written
// once, as a template over the number of lanes W, with the compiler's generic
// vector types: each lane performs exactly the IEEE operation that the
// scalar code performs, so every width gives the same bits. The build forbids fused
// multiply-add (-ffp-contract=off), so wider instruction sets change only
// how many elements one instruction handles.
//
// On x86-64 the width is chosen when first needed: 8 doubles with AVX-512F,
// 4 with AVX, 2 (SSE2, always present) otherwise. Elsewhere it is 2.

#include <cstddef>

namespace lanes {

template <int W>
struct Vec {
    typedef double type __attribute__((vector_size(8 * W)));
};

#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__)
#define LANES_X86_DISPATCH 1
#define LANES_TARGET_AVX512 __attribute__((target("avx512f")))
#define LANES_TARGET_AVX __attribute__((target("avx")))
#endif

#define LANES_INLINE inline __attribute__((always_inline))

// The widest width this processor supports.
inline int available()
{
#if defined(LANES_X86_DISPATCH)
    static const int width = __builtin_cpu_supports("avx512f") ? 8 : __builtin_cpu_supports("avx") ? 4 : 2;
    return width;
#else
    return 2;
#endif
}

inline int& selected()
{
    static int width = available();
    return width;
}

// The width the solvers use now.
inline int current()
{
    return selected();
}

// Caps the width from now on: 1 runs the plain scalar code, 2, 4 or 8 the
// vector code, never wider than the processor allows. Lets tests and the
// benchmark compare the code paths on one machine. Returns the width in
// force.
inline int limit(int width)
{
    int w = 1;
    while (w * 2 <= width && w * 2 <= available()) {
        w *= 2;
    }
    selected() = w;
    return w;
}

typedef Vec<2>::type Pair;
typedef Vec<4>::type Quad;
typedef long long PairMask __attribute__((vector_size(16)));
typedef long long QuadMask __attribute__((vector_size(32)));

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
    const Quad t0 = __builtin_shuffle(r[0], r[1], QuadMask{0, 4, 2, 6});  // x0 x1 z0 z1
    const Quad t1 = __builtin_shuffle(r[0], r[1], QuadMask{1, 5, 3, 7});  // y0 y1 . .
    const Quad t2 = __builtin_shuffle(r[2], r[3], QuadMask{0, 4, 2, 6});  // x2 x3 z2 z3
    const Quad t3 = __builtin_shuffle(r[2], r[3], QuadMask{1, 5, 3, 7});  // y2 y3 . .
    x = __builtin_shuffle(t0, t2, QuadMask{0, 1, 4, 5});
    y = __builtin_shuffle(t1, t3, QuadMask{0, 1, 4, 5});
    z = __builtin_shuffle(t0, t2, QuadMask{2, 3, 6, 7});
}

// The inverse: lane l of x, y and z as point l (x_l, y_l, z_l, z_l).
LANES_INLINE void untranspose(const Quad& x, const Quad& y, const Quad& z, Quad (&r)[4])
{
    const Quad t0 = __builtin_shuffle(x, y, QuadMask{0, 4, 2, 6});  // x0 y0 x2 y2
    const Quad t1 = __builtin_shuffle(x, y, QuadMask{1, 5, 3, 7});  // x1 y1 x3 y3
    const Quad t2 = __builtin_shuffle(z, z, QuadMask{0, 4, 2, 6});  // z0 z0 z2 z2
    const Quad t3 = __builtin_shuffle(z, z, QuadMask{1, 5, 3, 7});  // z1 z1 z3 z3
    r[0] = __builtin_shuffle(t0, t2, QuadMask{0, 1, 4, 5});
    r[1] = __builtin_shuffle(t1, t3, QuadMask{0, 1, 4, 5});
    r[2] = __builtin_shuffle(t0, t2, QuadMask{2, 3, 6, 7});
    r[3] = __builtin_shuffle(t1, t3, QuadMask{2, 3, 6, 7});
}

}  // namespace lanes
