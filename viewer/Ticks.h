#pragma once

#include <cstdint>

// Millisecond tick counter: a monotonic clock reduced to 32 bits, so it
// wraps to 0 every 2^32 ms (about 49.7 days), like the classic counter.
std::uint32_t tickCount();

// Test seam: replaces the tick source (null restores the real clock).
using TickSource = std::uint32_t (*)();
void setTickSource(TickSource source);
