#pragma once

// How many doubles one vector instruction of this processor handles, for the
// solvers' vector lanes (physics/SimdLanes.h). On x86-64 the answer depends
// on the processor the program runs on, so it is asked at run time, once:
// 8 with AVX-512F, 4 with AVX, otherwise 2 (SSE2 is part of x86-64).
// WebAssembly gets 1, the plain scalar code: there the two-double vectors
// measured 2.3 to 2.7 times slower than scalar code under node, with or
// without SIMD128. Every other platform gets 2 (AArch64's NEON holds two
// doubles).
namespace cpu {

inline int widestVectorWidth()
{
#if defined(__x86_64__)
    static const int width = __builtin_cpu_supports("avx512f") ? 8 : __builtin_cpu_supports("avx") ? 4 : 2;
    return width;
#elif defined(__wasm__)
    return 1;
#else
    return 2;
#endif
}

}  // namespace cpu
