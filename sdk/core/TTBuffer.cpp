#include "sdk/core/TTBuffer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

#include <zlib.h>

#include "sdk/core/SdkLog.h"

namespace quelto {

CTTBuffer::CTTBuffer()
{
    m_data = static_cast<uint8_t*>(std::calloc(kHeaderLength + m_capacity, 1));
    if (m_data == nullptr)
        throw std::bad_alloc();
}

CTTBuffer::~CTTBuffer() { std::free(m_data); }

uint32_t CTTBuffer::Word32(size_t offset) const
{
    const uint8_t* p = m_data + offset;
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

void CTTBuffer::SetWord32(size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        m_data[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

uint16_t CTTBuffer::Word16(size_t offset) const
{
    return static_cast<uint16_t>(m_data[offset] | m_data[offset + 1] << 8);
}

void CTTBuffer::SetWord16(size_t offset, uint16_t value)
{
    m_data[offset] = static_cast<uint8_t>(value);
    m_data[offset + 1] = static_cast<uint8_t>(value >> 8);
}

void CTTBuffer::Resize(uint32_t capacity)
{
    auto* grown = static_cast<uint8_t*>(std::realloc(m_data, size_t{kHeaderLength} + capacity));
    if (grown == nullptr)
        throw std::bad_alloc();
    if (capacity > m_capacity)
        std::memset(grown + kHeaderLength + m_capacity, 0, capacity - m_capacity);
    m_data = grown;
    m_capacity = capacity;
}

bool CTTBuffer::Grow(uint32_t n)
{
    const uint64_t need = uint64_t{m_cursor} + n;
    if (need > kMaxBodyLength) {
        m_writeFailed = true;
        return false;
    }
    if (need > m_capacity) {
        m_step = m_step < 0x8000 ? 0x8000 : m_step * 2;
        Resize(static_cast<uint32_t>((need / m_step + 1) * m_step));
    }
    if (need > GetBodyLength())
        SetBodyLength(GetBodyLength() + n);
    return true;
}

void CTTBuffer::Reserve(uint32_t n)
{
    if (n > m_capacity)
        Resize(n);
}

uint8_t* CTTBuffer::Reset(uint32_t size, bool keepSize)
{
    if (size > kMaxBodyLength)
        return nullptr;
    const uint32_t capacity = size > m_step ? size : m_step;
    if (capacity > m_capacity)
        Resize(capacity);
    m_cursor = 0;
    m_readFailed = false;
    SetBodyLength(keepSize ? size : 0);
    return GetBody();
}

bool CTTBuffer::ExpectBody(uint32_t length)
{
    if (length > kMaxBodyLength)
        return false;
    m_cursor = 0;
    m_readFailed = false;
    SetBodyLength(length);
    return true;
}

uint8_t* CTTBuffer::BodyRoom(uint32_t at, uint32_t n)
{
    const uint64_t need = uint64_t{at} + n;
    if (need > m_capacity) {
        // Doubling keeps the copies few; the body length bounds the last step.
        const uint64_t doubled = uint64_t{m_capacity} * 2;
        Resize(static_cast<uint32_t>(std::min<uint64_t>(std::max(need, doubled), GetBodyLength())));
    }
    return GetBody() + at;
}

uint32_t CTTBuffer::SetCursor(uint32_t offset)
{
    const uint32_t previous = m_cursor;
    m_cursor = offset;
    return previous;
}

template <typename T>
CTTBuffer& CTTBuffer::WriteLittle(T value)
{
    using U = std::make_unsigned_t<T>;
    if (!Grow(sizeof(T)))
        return *this;
    const auto bits = static_cast<U>(value);
    uint8_t* at = GetBody() + m_cursor;
    for (size_t i = 0; i < sizeof(T); ++i)
        at[i] = static_cast<uint8_t>(bits >> (8 * i));
    m_cursor += sizeof(T);
    return *this;
}

bool CTTBuffer::TakeRead(size_t n, uint8_t*& at)
{
    if (n > GetRemaining()) {
        m_readFailed = true;
        m_cursor = m_cursor > GetBodyLength() ? m_cursor : GetBodyLength();
        return false;
    }
    at = GetBody() + m_cursor;
    m_cursor += static_cast<uint32_t>(n);
    return true;
}

template <typename T>
CTTBuffer& CTTBuffer::ReadLittle(T& value)
{
    using U = std::make_unsigned_t<T>;
    uint8_t* at = nullptr;
    if (!TakeRead(sizeof(T), at)) {
        value = 0;
        return *this;
    }
    U bits = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        bits = static_cast<U>(bits | static_cast<U>(at[i]) << (8 * i));
    value = static_cast<T>(bits);
    return *this;
}

CTTBuffer& CTTBuffer::Write(uint8_t value) { return WriteLittle(value); }
CTTBuffer& CTTBuffer::Write(int8_t value) { return WriteLittle(value); }
CTTBuffer& CTTBuffer::Write(char value) { return WriteLittle(static_cast<uint8_t>(value)); }
CTTBuffer& CTTBuffer::Write(bool value) { return WriteLittle(static_cast<uint8_t>(value ? 1 : 0)); }
CTTBuffer& CTTBuffer::Write(uint16_t value) { return WriteLittle(value); }
CTTBuffer& CTTBuffer::Write(int16_t value) { return WriteLittle(value); }
CTTBuffer& CTTBuffer::Write(uint32_t value) { return WriteLittle(value); }
CTTBuffer& CTTBuffer::Write(int32_t value) { return WriteLittle(value); }
CTTBuffer& CTTBuffer::Write(uint64_t value) { return WriteLittle(value); }
CTTBuffer& CTTBuffer::Write(int64_t value) { return WriteLittle(value); }

CTTBuffer& CTTBuffer::WriteCounted(const void* data, size_t n)
{
    if (n > kMaxBodyLength || !Grow(static_cast<uint32_t>(4 + n))) {
        m_writeFailed = true;
        return *this;
    }
    // Grow has made room already: the count and the bytes land in it.
    uint8_t* at = GetBody() + m_cursor;
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(n >> (8 * i));
    if (n > 0)
        std::memcpy(at + 4, data, n);
    m_cursor += static_cast<uint32_t>(4 + n);
    return *this;
}

CTTBuffer& CTTBuffer::Write(const char* text) { return WriteCounted(text, text == nullptr ? 0 : std::strlen(text)); }
CTTBuffer& CTTBuffer::Write(const std::string& text) { return WriteCounted(text.data(), text.size()); }
CTTBuffer& CTTBuffer::Write(const std::vector<uint8_t>& blob) { return WriteCounted(blob.data(), blob.size()); }

CTTBuffer& CTTBuffer::WriteBlock(const void* data, size_t n)
{
    if (n > kMaxBodyLength || !Grow(static_cast<uint32_t>(n)))
        return *this;
    if (n > 0)
        std::memcpy(GetBody() + m_cursor, data, n);
    m_cursor += static_cast<uint32_t>(n);
    return *this;
}

CTTBuffer& CTTBuffer::Read(uint8_t& value) { return ReadLittle(value); }
CTTBuffer& CTTBuffer::Read(int8_t& value) { return ReadLittle(value); }

CTTBuffer& CTTBuffer::Read(char& value)
{
    uint8_t byte = 0;
    ReadLittle(byte);
    value = static_cast<char>(byte);
    return *this;
}

CTTBuffer& CTTBuffer::Read(bool& value)
{
    uint8_t byte = 0;
    ReadLittle(byte);
    value = byte == 1;
    return *this;
}

CTTBuffer& CTTBuffer::Read(uint16_t& value) { return ReadLittle(value); }
CTTBuffer& CTTBuffer::Read(int16_t& value) { return ReadLittle(value); }
CTTBuffer& CTTBuffer::Read(uint32_t& value) { return ReadLittle(value); }
CTTBuffer& CTTBuffer::Read(int32_t& value) { return ReadLittle(value); }
CTTBuffer& CTTBuffer::Read(uint64_t& value) { return ReadLittle(value); }
CTTBuffer& CTTBuffer::Read(int64_t& value) { return ReadLittle(value); }

CTTBuffer& CTTBuffer::Read(std::string& text)
{
    uint32_t n = 0;
    ReadLittle(n);
    uint8_t* at = nullptr;
    text.clear();
    if (!m_readFailed && TakeRead(n, at))
        text.assign(reinterpret_cast<const char*>(at), n);
    return *this;
}

CTTBuffer& CTTBuffer::Read(std::vector<uint8_t>& blob)
{
    uint32_t n = 0;
    ReadLittle(n);
    uint8_t* at = nullptr;
    blob.clear();
    if (!m_readFailed && TakeRead(n, at))
        blob.assign(at, at + n);
    return *this;
}

CTTBuffer& CTTBuffer::ReadBlock(void* data, size_t n)
{
    uint8_t* at = nullptr;
    if (TakeRead(n, at))
        std::memcpy(data, at, n);
    else if (n > 0)
        std::memset(data, 0, n);
    return *this;
}

CTTBuffer& CTTBuffer::Skip(size_t n)
{
    uint8_t* at = nullptr;
    TakeRead(n, at);
    return *this;
}

bool CTTBuffer::Decompress()
{
    if (!IsCompressed())
        return true;
    const uint32_t length = GetBodyLength();
    if (length < 4)
        return false;
    const uint32_t expanded = Word32(kHeaderLength);
    if (expanded > kMaxBodyLength)
        return false;
    auto* block = static_cast<uint8_t*>(std::calloc(size_t{kHeaderLength} + expanded + 1, 1));
    if (block == nullptr)
        return false;
    std::memcpy(block, m_data, kHeaderLength);
    z_stream stream{};
    if (inflateInit2(&stream, -15) != Z_OK) {
        std::free(block);
        return false;
    }
    stream.next_in = GetBody() + 4;
    stream.avail_in = length - 4;
    stream.next_out = block + kHeaderLength;
    stream.avail_out = expanded;
    if (inflate(&stream, Z_FINISH) != Z_STREAM_END) {
        inflateEnd(&stream);
        std::free(block);
        return false;
    }
    if (stream.total_out != expanded)
        WriteSdkLog("Strange situation: decompressed data-length != Length after decompression\n");
    if (inflateEnd(&stream) != Z_OK) {
        std::free(block);
        return false;
    }
    std::free(m_data);
    m_data = block;
    m_capacity = expanded;
    SetBodyLength(expanded);
    SetWord16(44, static_cast<uint16_t>(Word16(44) & ~1u));
    m_cursor = 0;
    m_readFailed = false;
    return true;
}

void CTTBuffer::Assign(const CTTBuffer& other)
{
    if (&other == this)
        return;
    if (other.m_capacity > m_capacity)
        Resize(other.m_capacity);
    const uint32_t length = other.GetBodyLength();
    std::memcpy(GetBody(), other.GetBody(), length);
    m_step = other.m_step;
    SetWord16(44, other.Word16(44));
    SetVersion(other.GetVersion());
    SetBodyLength(length);
    m_cursor = 0;
    m_readFailed = false;
}

}  // namespace quelto
