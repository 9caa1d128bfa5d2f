#include "CountedAllocations.h"

#include <atomic>
#include <cstdlib>
#include <new>

// In a file of its own, so that no caller sees the replacement inlined.

namespace {
std::atomic<long long> allocations{0};
}

long long countedAllocations() { return allocations.load(); }

void* operator new(std::size_t size)
{
    allocations += 1;
    if (void* p = std::malloc(size ? size : 1)) {
        return p;
    }
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
