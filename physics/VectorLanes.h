#pragma once

// Vector lanes for the Verlet relaxation's inner loop. The loop is written
// once, as a template over the number of lanes W, with the generic vector
// types that GCC and Clang share: each lane performs exactly the IEEE
// operation that the scalar code performs, so every width gives the same
// bits. The build forbids fused multiply-add (-ffp-contract=off), so wider
// instruction sets change only how many elements one instruction handles.
//
// Which width runs is chosen by measurement (RelaxationWidth.h), up to the widest
// the processor has (platform/Processor.h). The kernels of widths 4 and 8
// carry the platform's target attributes, which enable those instruction
// sets for single functions.

#include <cstddef>
#include <cstdint>

namespace vectorlanes {

template <int W>
struct Vec {
    typedef double type __attribute__((vector_size(8 * W)));
};

#define LANES_INLINE inline __attribute__((always_inline))

typedef Vec<2>::type Pair;
typedef Vec<4>::type Quad;

// Sets lane j of out to lane I_j of a and b taken together: index i below
// the number of lanes n picks a[i], index n + i picks b[i]. Only moves values,
// so no bit changes. (GCC has the builtin from version 12 on, Clang for
// long. The result is written through a reference: a function that returned
// a vector wider than the baseline registers would draw ABI warnings.)
template <int... I, typename V>
LANES_INLINE void shuffle(V& out, const V& a, const V& b)
{
    static_assert(sizeof...(I) * sizeof(double) == sizeof(V), "one index per lane");
    out = __builtin_shufflevector(a, b, I...);
}

typedef Vec<8>::type Octet;

// An eight-lane vector from two four-lane ones, and its halves back.
LANES_INLINE void join(Octet& out, const Quad& low, const Quad& high)
{
    out = __builtin_shufflevector(low, high, 0, 1, 2, 3, 4, 5, 6, 7);
}

template <int H>
LANES_INLINE void half(Quad& out, const Octet& v)
{
    out = __builtin_shufflevector(v, v, 4 * H, 4 * H + 1, 4 * H + 2, 4 * H + 3);
}

// Whether all W flags (bytes of 0 or 1) from flags on are 1: one
// comparison for W of them (W is 2, 4 or 8).
template <int W>
LANES_INLINE bool allSet(const unsigned char* flags)
{
    if constexpr (W == 2) {
        std::uint16_t v;
        __builtin_memcpy(&v, flags, sizeof v);
        return v == 0x0101u;
    } else if constexpr (W == 4) {
        std::uint32_t v;
        __builtin_memcpy(&v, flags, sizeof v);
        return v == 0x01010101u;
    } else {
        std::uint64_t v;
        __builtin_memcpy(&v, flags, sizeof v);
        return v == 0x0101010101010101u;
    }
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

}  // namespace vectorlanes
