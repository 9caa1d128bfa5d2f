/*
 * Serves a millisecond count through a replaceable function pointer, which starts out at the
 * monotonic clock.
 */
#include "Ticks.h"

#include <ctime>

namespace {

std::uint32_t monotonicTicks()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const std::uint64_t ms =
        static_cast<std::uint64_t>(ts.tv_sec) * 1000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
    // The cast keeps the low 32 bits: 4294967297 becomes 1.
    return static_cast<std::uint32_t>(ms);
}

TickSource currentSource = monotonicTicks;

}  // namespace

std::uint32_t tickCount() { return currentSource(); }

void setTickSource(TickSource source) { currentSource = source ? source : monotonicTicks; }
