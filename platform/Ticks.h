#pragma once

#include <cstdint>

// Millisecond tick counter: the system's monotonic clock in milliseconds,
// reduced to 32 bits, so it wraps to 0 every 2^32 ms (about 49.7 days). The
// step clock is written to cope with the wrap.
std::uint32_t tickCount();

// A finer monotonic clock, in nanoseconds from an arbitrary start, for
// timing work of a few microseconds. Its resolution is the system's (1 ns
// on Linux, 100 ns or better on Windows, about 1 us in a browser).
std::uint64_t nanosecondCount();

// Test seam: replaces the tick source (null restores the real clock).
using TickSource = std::uint32_t (*)();
void setTickSource(TickSource source);

// Blocks the calling thread for about ms milliseconds (at least 1 ms on
// every system; 0 returns at once).
void sleepMilliseconds(std::uint32_t ms);
