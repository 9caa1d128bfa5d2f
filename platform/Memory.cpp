#include "Memory.h"

#include <cstdlib>  // defines __GLIBC__ where the C library is glibc

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <malloc.h>
#include <windows.h>
#include <psapi.h>
#else
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

void keepFrameBuffersInHeap()
{
#if defined(__GLIBC__)
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
#endif
}

std::size_t heapBlockSize(void* block)
{
#if defined(_WIN32)
    return _msize(block);
#else
    return malloc_usable_size(block);
#endif
}

#if defined(_WIN32)
namespace {

// The Windows C runtime has no posix_memalign, and msvcrt.dll cannot tell
// the size of an _aligned_malloc block: over-allocate with malloc and keep
// the malloc pointer just before the aligned block.
void*& mallocPointerOf(void* block) { return static_cast<void**>(block)[-1]; }

}  // namespace
#endif

void* allocateAlignedBlock(std::size_t size, std::size_t alignment)
{
#if defined(_WIN32)
    void* raw = std::malloc(size + alignment + sizeof(void*));
    if (!raw) {
        return nullptr;
    }
    const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(raw) + sizeof(void*);
    void* block = reinterpret_cast<void*>((first + alignment - 1) & ~(static_cast<std::uintptr_t>(alignment) - 1));
    mallocPointerOf(block) = raw;
    return block;
#else
    void* block = nullptr;
    return posix_memalign(&block, alignment, size) == 0 ? block : nullptr;
#endif
}

void freeAlignedBlock(void* block)
{
#if defined(_WIN32)
    if (block) {
        std::free(mallocPointerOf(block));
    }
#else
    std::free(block);
#endif
}

std::size_t alignedBlockSize(void* block)
{
#if defined(_WIN32)
    return _msize(mallocPointerOf(block));
#else
    return malloc_usable_size(block);
#endif
}

long peakResidentKiB()
{
#if defined(_WIN32)
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    // The kernel32 entry point: no psapi.dll to import.
    if (!K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) {
        return 0;
    }
    return static_cast<long>(counters.PeakWorkingSetSize / 1024);
#else
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0) {
        return 0;
    }
    return usage.ru_maxrss;  // KiB on Linux
#endif
}
