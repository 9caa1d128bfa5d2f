#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// SHA-256 (FIPS 180-4), which names a terrain file in a saved run: the
// pages and simbench hash the same bytes with this one function.
class Sha256 {
public:
    Sha256();
    void add(const void* data, std::size_t length);
    // The digest of everything added; the object is spent afterwards.
    void finish(unsigned char digest[32]);

private:
    void block(const unsigned char* p);

    std::uint32_t h[8];
    unsigned char pending[64];
    std::size_t pendingLength = 0;
    std::uint64_t totalLength = 0;
};

// The digest as 64 lower-case hexadecimal digits.
std::string sha256Hex(const unsigned char digest[32]);
std::string sha256Hex(const void* data, std::size_t length);

// A file's digest and size; false if it cannot be read.
bool sha256File(const char* path, unsigned char digest[32], unsigned long long& size);
