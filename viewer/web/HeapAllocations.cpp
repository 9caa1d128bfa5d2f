#include "WebPage.h"

#include <cstddef>

// Every heap allocation of the module goes through malloc (operator new
// included), so counting its calls shows whether a frame allocates.
// Emscripten's allocator keeps its own entry points under these names for
// a program that replaces malloc and free.
extern "C" void* emscripten_builtin_malloc(std::size_t size);
extern "C" void emscripten_builtin_free(void* block);

namespace {

unsigned long long mallocCalls = 0;

}  // namespace

extern "C" void* malloc(std::size_t size)
{
    ++mallocCalls;
    return emscripten_builtin_malloc(size);
}

extern "C" void free(void* block) { emscripten_builtin_free(block); }

unsigned long long heapAllocations() { return mallocCalls; }
