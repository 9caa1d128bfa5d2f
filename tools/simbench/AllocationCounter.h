#pragma once

#include <cstddef>

// Counts what goes through the global operator new and delete of this
// program (they are replaced in AllocationCounter.cpp). Single-threaded,
// like everything that simbench measures.
namespace allocation {

struct Snapshot {
    unsigned long long allocations;  // calls of operator new since start
    std::size_t liveBytes;           // usable bytes currently held
    std::size_t peakBytes;           // highest liveBytes since the last resetPeak
};

Snapshot snapshot();
// Starts a new peak measurement from the bytes held now.
void resetPeak();

}  // namespace allocation
