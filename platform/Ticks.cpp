#include "Ticks.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <ctime>
#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif
#endif

namespace {

std::uint32_t monotonicTicks()
{
#if defined(__EMSCRIPTEN__)
    // performance.now() in a page (node's high-resolution clock under node):
    // fractional milliseconds since the page loaded, whole ones kept.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(emscripten_get_now()));
#else
    // On Windows the performance counter, not GetTickCount64: that one
    // advances in steps of about 15.6 ms, which would hand out several
    // clock steps at once.
    return static_cast<std::uint32_t>(nanosecondCount() / 1000000u);
#endif
}

TickSource currentSource = monotonicTicks;

}  // namespace

std::uint32_t tickCount() { return currentSource(); }

std::uint64_t nanosecondCount()
{
#if defined(_WIN32)
    // Split so that the product cannot overflow however long the machine
    // has been up.
    LARGE_INTEGER count;
    LARGE_INTEGER frequency;
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    const std::uint64_t c = static_cast<std::uint64_t>(count.QuadPart);
    const std::uint64_t f = static_cast<std::uint64_t>(frequency.QuadPart);
    return c / f * 1000000000u + c % f * 1000000000u / f;
#else
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * 1000000000u + static_cast<std::uint64_t>(ts.tv_nsec);
#endif
}

void setTickSource(TickSource source) { currentSource = source ? source : monotonicTicks; }

void sleepMilliseconds(std::uint32_t ms)
{
    if (ms == 0) {
        return;
    }
#if defined(_WIN32)
    Sleep(ms);
#else
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(ms / 1000u);
    ts.tv_nsec = static_cast<long>(ms % 1000u) * 1000000L;
    nanosleep(&ts, nullptr);
#endif
}
