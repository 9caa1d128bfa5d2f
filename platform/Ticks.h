#pragma once

#include <cstdint>

// Millisecond tick counter: the system's monotonic clock in milliseconds,
// reduced to 32 bits, so it wraps to 0 every 2^32 ms (about 49.7 days). The
// step clock is written to cope with the wrap.
std::uint32_t tickCount();

// Test seam: replaces the tick source (null restores the real clock).
using TickSource = std::uint32_t (*)();
void setTickSource(TickSource source);

// Blocks the calling thread for about ms milliseconds (at least 1 ms on
// every system; 0 returns at once).
void sleepMilliseconds(std::uint32_t ms);
