#pragma once

#include <cstddef>
#include <cstdint>

// For the programs that draw with a software GL: the driver allocates and
// frees large buffers every frame. With glibc's defaults that memory goes
// back to the kernel (heap trimming, and munmap of blocks above the mmap
// threshold) and the next frame page-faults it in again, which costs most
// of the frame time; keeping it in the heap costs a few megabytes. Does
// nothing where the C library is not glibc.
void keepFrameBuffersInHeap();

// For the benchmark's allocation counter: the bytes that a block from
// std::malloc really holds (at least what was asked for).
std::size_t heapBlockSize(void* block);

// Blocks aligned beyond what std::malloc guarantees (alignment a power of
// two, at least sizeof(void*)); null when out of memory. Freed only with
// freeAlignedBlock; alignedBlockSize gives the bytes one holds.
void* allocateAlignedBlock(std::size_t size, std::size_t alignment);
void freeAlignedBlock(void* block);
std::size_t alignedBlockSize(void* block);

// The most memory this process has had resident at once, in KiB; 0 where
// the system does not say.
long peakResidentKiB();
