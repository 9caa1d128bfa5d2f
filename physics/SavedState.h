#pragma once

#include <cstring>
#include <type_traits>

// Plain values into and out of a saved state, byte for byte: restoring what
// was saved gives the same bits from there on.
namespace savedstate {

template <typename T>
unsigned char* put(unsigned char* to, const T& value)
{
    static_assert(std::is_trivially_copyable<T>::value, "saved state is copied byte for byte");
    std::memcpy(to, &value, sizeof value);
    return to + sizeof value;
}

template <typename T>
const unsigned char* get(const unsigned char* from, T& value)
{
    static_assert(std::is_trivially_copyable<T>::value, "saved state is copied byte for byte");
    std::memcpy(&value, from, sizeof value);
    return from + sizeof value;
}

}  // namespace savedstate
