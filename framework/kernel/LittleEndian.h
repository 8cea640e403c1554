#pragma once
// Integers as little-endian bytes, lowest byte first: the order of the
// buffers, links and answers the kernel writes. The type is always named at
// the call (PutLittleEndian<uint32_t>), so that the width never follows
// whatever type an argument happens to have.

#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace ravelo {

// On a little-endian host the bytes are the value's own: one move, where the loop would stay a
// loop of byte stores at -O2 (a long list writes millions of fields).
template <typename T>
void PutLittleEndian(uint8_t* out, std::type_identity_t<T> value)
{
    using U = std::make_unsigned_t<T>;
    const U bits = static_cast<U>(value);
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(out, &bits, sizeof(U));
    } else {
        for (size_t i = 0; i < sizeof(T); ++i)
            out[i] = static_cast<uint8_t>(bits >> (8 * i));
    }
}

template <typename T>
T GetLittleEndian(const uint8_t* in)
{
    using U = std::make_unsigned_t<T>;
    U bits = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&bits, in, sizeof(U));
    } else {
        for (size_t i = 0; i < sizeof(T); ++i)
            bits = static_cast<U>(bits | (static_cast<U>(in[i]) << (8 * i)));
    }
    return static_cast<T>(bits);
}

// A record of fixed size packed field by field on the stack, for a writer that puts many records
// into one buffer: the buffer then takes each record as one field instead of one per member.
template <size_t N>
class CPackedRecord {
public:
    template <typename T>
    CPackedRecord& Put(std::type_identity_t<T> value)
    {
        assert(m_at + sizeof(T) <= N);
        PutLittleEndian<T>(m_bytes + m_at, value);
        m_at += sizeof(T);
        return *this;
    }
    // The record, every byte of it put.
    const uint8_t* Bytes() const
    {
        assert(m_at == N);
        return m_bytes;
    }

private:
    uint8_t m_bytes[N];
    size_t m_at = 0;
};

}  // namespace ravelo
