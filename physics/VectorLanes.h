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
#include <utility>

#include "Processor.h"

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

// The sum of the lanes, halves first: exact for small whole numbers.
template <int W, typename V>
LANES_INLINE double sum(const V& v)
{
    if constexpr (W == 8) {
        Quad low, high;
        half<0>(low, v);
        half<1>(high, v);
        return sum<4>(Quad(low + high));
    } else if constexpr (W == 4) {
        const Pair low = __builtin_shufflevector(v, v, 0, 1);
        const Pair high = __builtin_shufflevector(v, v, 2, 3);
        return sum<2>(Pair(low + high));
    } else if constexpr (W == 2) {
        return v[0] + v[1];
    } else {
        return v[0];
    }
}

// A vector whose lane l is value(l), for l from 0 to W - 1: gathers what
// lies apart in memory.
template <typename V, typename Value, std::size_t... L>
LANES_INLINE void fillLanes(V& out, Value value, std::index_sequence<L...>)
{
    out = V{value(L)...};
}

template <int W, typename V, typename Value>
LANES_INLINE void fill(V& out, Value value)
{
    fillLanes(out, value, std::make_index_sequence<W>());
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

// The differences of the ends of links k .. k+W-1 (W = 2, 4 or 8), one
// link per lane, one coordinate per register: positions holds a point of
// four doubles (x, y, z and one nothing reads) at each offset of endA and
// endB. Each point is loaded into a variable of its own, so that it stays
// in a register (a copy into an array element could go through memory in
// halves, which the whole-point load after it would wait for).
template <int W>
LANES_INLINE void gatherDifferences(const double* positions, const int* endA, const int* endB, std::size_t k,
                                    typename Vec<W>::type& dx, typename Vec<W>::type& dy, typename Vec<W>::type& dz)
{
    if constexpr (W == 2) {
        Pair dxy[2], dzw[2];
        for (int l = 0; l < 2; ++l) {
            const double* a = positions + endA[k + l];
            const double* b = positions + endB[k + l];
            Pair axy, azw, bxy, bzw;
            load(axy, a);
            load(azw, a + 2);
            load(bxy, b);
            load(bzw, b + 2);
            dxy[l] = axy - bxy;
            dzw[l] = azw - bzw;
        }
        shuffle<0, 2>(dx, dxy[0], dxy[1]);
        shuffle<1, 3>(dy, dxy[0], dxy[1]);
        shuffle<0, 2>(dz, dzw[0], dzw[1]);
    } else if constexpr (W == 4) {
        Quad d[4];
        for (int l = 0; l < 4; ++l) {
            Quad a, b;
            load(a, positions + endA[k + l]);
            load(b, positions + endB[k + l]);
            d[l] = a - b;
        }
        transpose(d, dx, dy, dz);
    } else {
        Quad x[2], y[2], z[2];
        gatherDifferences<4>(positions, endA, endB, k, x[0], y[0], z[0]);
        gatherDifferences<4>(positions, endA, endB, k + 4, x[1], y[1], z[1]);
        join(dx, x[0], x[1]);
        join(dy, y[0], y[1]);
        join(dz, z[0], z[1]);
    }
}

// A kernel at every width: Kernel::run<W>(work), for W = 8 and 4 in
// functions that carry the platform's target attributes (Processor.h).
template <typename Kernel, typename Work>
PROCESSOR_TARGET_WIDTH8 void runWidth8(const Work& work)
{
    Kernel::template run<8>(work);
}

template <typename Kernel, typename Work>
PROCESSOR_TARGET_WIDTH4 void runWidth4(const Work& work)
{
    Kernel::template run<4>(work);
}

// Runs the kernel at width 8, 4, 2, or else 1 (the plain scalar code);
// widths the architecture cannot have are not built.
template <typename Kernel, typename Work>
void runAtWidth(int width, const Work& work)
{
    if constexpr (processor::widestPossibleWidth >= 8) {
        if (width == 8) {
            runWidth8<Kernel>(work);
            return;
        }
    }
    if constexpr (processor::widestPossibleWidth >= 4) {
        if (width == 4) {
            runWidth4<Kernel>(work);
            return;
        }
    }
    if constexpr (processor::widestPossibleWidth >= 2) {
        if (width == 2) {
            Kernel::template run<2>(work);
            return;
        }
    }
    Kernel::template run<1>(work);
}

}  // namespace vectorlanes
