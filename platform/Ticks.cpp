#include "Ticks.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <ctime>
#endif

namespace {

std::uint32_t monotonicTicks()
{
#if defined(_WIN32)
    // Milliseconds since boot; the 64-bit counter never wraps, its low half
    // is the 32-bit counter.
    return static_cast<std::uint32_t>(GetTickCount64());
#else
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const std::uint64_t ms =
        static_cast<std::uint64_t>(ts.tv_sec) * 1000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
    return static_cast<std::uint32_t>(ms);
#endif
}

TickSource currentSource = monotonicTicks;

}  // namespace

std::uint32_t tickCount() { return currentSource(); }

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
