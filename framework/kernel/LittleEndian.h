#pragma once
// Integers as little-endian bytes, lowest byte first: the order of the
// buffers, links and answers the kernel writes. The type is always named at
// the call (PutLittleEndian<uint32_t>), so that the width never follows
// whatever type an argument happens to have.

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace ravelo {

template <typename T>
void PutLittleEndian(uint8_t* out, std::type_identity_t<T> value)
{
    using U = std::make_unsigned_t<T>;
    const U bits = static_cast<U>(value);
    for (size_t i = 0; i < sizeof(T); ++i)
        out[i] = static_cast<uint8_t>(bits >> (8 * i));
}

template <typename T>
T GetLittleEndian(const uint8_t* in)
{
    using U = std::make_unsigned_t<T>;
    U bits = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        bits = static_cast<U>(bits | (static_cast<U>(in[i]) << (8 * i)));
    return static_cast<T>(bits);
}

}  // namespace ravelo
