/*
 * Replaces the global operator new and delete so that each successful allocation updates a shared
 * count, live total and peak. The operators funnel into two pairs of helpers, allocate with
 * release and allocateAligned with releaseAligned, and a block must be released by the partner of
 * the helper that made it. Callers read the totals through snapshot, and call resetPeak before a
 * stretch whose own peak they want.
 */
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

#include "Memory.h"

// Replacing the global allocation functions is the only way to see every
// allocation that the solvers and the standard containers make, without
// touching the code under measurement.

namespace {

unsigned long long allocationCount = 0;
std::size_t liveBytes = 0;
std::size_t peakBytes = 0;

// Runs only after an allocation has succeeded, so failed requests change none of the counters.
void noteAllocation(std::size_t bytes)
{
    ++allocationCount;
    liveBytes += bytes;
    if (liveBytes > peakBytes) {
        peakBytes = liveBytes;
    }
}

void* allocate(std::size_t size)
{
    // Asking for one byte when size is zero keeps a null result meaning failure only, which the
    // throwing operators depend on.
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p) {
        // Counts the size reported for the block, not the size requested, so that release can
        // subtract the same amount from the pointer alone.
        noteAllocation(heapBlockSize(p));
    }
    return p;
}

void* allocateAligned(std::size_t size, std::align_val_t alignment)
{
    std::size_t a = static_cast<std::size_t>(alignment);
    if (a < sizeof(void*)) {
        a = sizeof(void*);
    }
    void* p = allocateAlignedBlock(size == 0 ? 1 : size, a);
    if (p) {
        noteAllocation(alignedBlockSize(p));
    }
    return p;
}

void release(void* p) noexcept
{
    if (p) {
        // The size has to be read before the block is freed.
        liveBytes -= heapBlockSize(p);
        std::free(p);
    }
}

void releaseAligned(void* p) noexcept
{
    if (p) {
        liveBytes -= alignedBlockSize(p);
        freeAlignedBlock(p);
    }
}

}  // namespace

namespace allocation {

Snapshot snapshot()
{
    return Snapshot{allocationCount, liveBytes, peakBytes};
}

void resetPeak()
{
    // With 100 bytes live and a peak of 300, the peak drops to 100; allocating 50 more then makes
    // it 150.
    peakBytes = liveBytes;
}

}  // namespace allocation

void* operator new(std::size_t size)
{
    void* p = allocate(size);
    if (!p) {
        throw std::bad_alloc();
    }
    return p;
}

void* operator new[](std::size_t size)
{
    // Forwarding to the single-object form counts the allocation once and keeps its bad_alloc on
    // failure.
    return operator new(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    // Failure comes back as null here, since this form must not throw.
    return allocate(size);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return allocate(size);
}

void* operator new(std::size_t size, std::align_val_t alignment)
{
    void* p = allocateAligned(size, alignment);
    if (!p) {
        throw std::bad_alloc();
    }
    return p;
}

void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return operator new(size, alignment);
}

void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return allocateAligned(size, alignment);
}

void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return allocateAligned(size, alignment);
}

void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
// The size argument is ignored because release asks the heap for the block's size.
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }
// The alignment value only selects this overload; what matters is that the block goes back through
// releaseAligned.
void operator delete(void* p, std::align_val_t) noexcept { releaseAligned(p); }
void operator delete[](void* p, std::align_val_t) noexcept { releaseAligned(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { releaseAligned(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { releaseAligned(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { releaseAligned(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { releaseAligned(p); }
