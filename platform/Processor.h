#pragma once

// What the program needs to know of the processor it runs on: its widest
// vector, its name, and the instruction sets of the wide vector kernels.
namespace processor {

// How many doubles one vector instruction of this processor handles, for the
// solvers' vector lanes (physics/VectorLanes.h). On x86-64 the answer depends
// on the processor the program runs on, so it is asked at run time, once:
// 8 with AVX-512F, 4 with AVX, otherwise 2 (SSE2 is part of x86-64).
// WebAssembly gets 1, the plain scalar code, which is faster there than
// two-double vectors, with or without SIMD128. Every other platform gets 2
// (AArch64's NEON holds two doubles). This is the widest width the processor
// can run; which of the narrower ones is fastest is measured
// (physics/RelaxationWidth.h).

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

// The widest width any processor of this architecture can have: the
// kernels of wider widths are not built (on WebAssembly, none but the
// scalar code, which keeps them out of the pages).
#if defined(__x86_64__)
constexpr int widestPossibleWidth = 8;
#elif defined(__wasm__)
constexpr int widestPossibleWidth = 1;
#else
constexpr int widestPossibleWidth = 2;
#endif

// The processor's name as it gives it (on x86-64 the brand string, on Linux
// otherwise the "model name" of /proc/cpuinfo), or "unknown processor".
// Read once; never allocates after that.
const char* modelName();

}  // namespace processor

// The instruction sets that the kernels of widths 8 and 4 are compiled for.
// Put on a single function, so that the rest of the program still runs on
// any processor of the architecture; whether the processor has them is
// widestVectorWidth's answer. Elsewhere the kernels are built for the
// baseline and never chosen.
#if defined(__x86_64__)
#define PROCESSOR_TARGET_WIDTH8 __attribute__((target("avx512f")))
#define PROCESSOR_TARGET_WIDTH4 __attribute__((target("avx")))
#else
#define PROCESSOR_TARGET_WIDTH8
#define PROCESSOR_TARGET_WIDTH4
#endif
