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

// Every other plain form too, so that each allocation and its release meet
// in malloc and free (the library's temporary buffers take the nothrow
// form and give back through the sized delete).
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    allocations += 1;
    return std::malloc(size ? size : 1);
}

void* operator new[](std::size_t size)
{
    return operator new(size);
}

void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new(size, tag);
}

void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
