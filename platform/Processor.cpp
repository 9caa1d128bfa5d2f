/*
 * Finds a printable name for the processor and keeps it in a static buffer. On x86-64 the name
 * comes from CPUID; without the brand leaves, or on another architecture, /proc/cpuinfo is
 * searched. The first call fills the buffer, and later calls return the same pointer.
 */
#include <cstdio>
#include <cstring>

#include "Processor.h"

#if defined(__x86_64__)
#include <cpuid.h>
#endif

namespace {

void readModel(char* out, std::size_t size)
{
    // Written first, so that every early return below leaves a terminated string in out.
    std::snprintf(out, size, "unknown processor");
#if defined(__x86_64__)
    unsigned int highest = __get_cpuid_max(0x80000000u, nullptr);
    if (highest >= 0x80000004u) {
        unsigned int words[12];
        // Three leaves of four 4-byte registers give 3 x 16 = 48 bytes, stored in the order eax,
        // ebx, ecx, edx.
        for (unsigned int leaf = 0; leaf < 3; ++leaf) {
            __get_cpuid(0x80000002u + leaf, &words[4 * leaf], &words[4 * leaf + 1], &words[4 * leaf + 2],
                        &words[4 * leaf + 3]);
        }
        char brand[49];
        std::memcpy(brand, words, 48);
        brand[48] = '\0';
        // The brand string is padded with spaces on either side.
        const char* first = brand;
        while (*first == ' ') {
            ++first;
        }
        std::size_t length = std::strlen(first);
        while (length > 0 && first[length - 1] == ' ') {
            --length;
        }
        // An all-blank brand keeps the fallback, and /proc/cpuinfo is not tried.
        if (length > 0) {
            std::snprintf(out, size, "%.*s", static_cast<int>(length), first);
        }
        return;
    }
#endif
    std::FILE* file = std::fopen("/proc/cpuinfo", "r");
    if (!file) {
        return;
    }
    char line[256];
    while (std::fgets(line, sizeof line, file)) {
        if (std::strncmp(line, "model name", 10) != 0) {
            continue;
        }
        const char* colon = std::strchr(line, ':');
        if (colon) {
            const char* value = colon + 1;
            while (*value == ' ' || *value == '\t') {
                ++value;
            }
            // Stops before the newline that fgets keeps, or at the terminator if the line was cut
            // at 255 characters.
            std::size_t length = std::strcspn(value, "\r\n");
            if (length > 0) {
                std::snprintf(out, size, "%.*s", static_cast<int>(length), value);
            }
        }
        break;
    }
    std::fclose(file);
}

}  // namespace

const char* processor::modelName()
{
    static char model[128];
    static bool read = false;
    if (!read) {
        readModel(model, sizeof model);
        read = true;
    }
    return model;
}
