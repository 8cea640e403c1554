#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quelto {

// One allocation: the 48-byte header of the appliance stream, then the body. Typed values are read
// and written little-endian at one cursor in the body; the body length is header word 8.
//
// Reads never pass the body length: a read that needs more bytes than remain yields zeros (an empty
// text or blob), moves the cursor to the end of the body and sets a sticky read-failure flag, which
// readers of outside bytes test once after reading. A count read from outside is checked against
// the bytes left before anything is allocated for it.
//
// Threads: none; one owner at a time.
class CTTBuffer {
public:
    static constexpr uint32_t kHeaderLength = 48;
    // The largest body the buffer holds (a received or expanded body beyond it is refused).
    static constexpr uint32_t kMaxBodyLength = 64u << 20;

    CTTBuffer();
    virtual ~CTTBuffer();
    CTTBuffer(const CTTBuffer&) = delete;
    CTTBuffer& operator=(const CTTBuffer&) = delete;

    CTTBuffer& Write(uint8_t value);
    CTTBuffer& Write(int8_t value);
    CTTBuffer& Write(char value);
    CTTBuffer& Write(bool value);
    CTTBuffer& Write(uint16_t value);
    CTTBuffer& Write(int16_t value);
    CTTBuffer& Write(uint32_t value);
    CTTBuffer& Write(int32_t value);
    CTTBuffer& Write(uint64_t value);
    CTTBuffer& Write(int64_t value);
    // u32 byte count, then the bytes; no terminator (a null text is the empty text).
    CTTBuffer& Write(const char* text);
    CTTBuffer& Write(const std::string& text);
    CTTBuffer& Write(const std::vector<uint8_t>& blob);
    // The bytes alone.
    CTTBuffer& WriteBlock(const void* data, size_t n);

    CTTBuffer& Read(uint8_t& value);
    CTTBuffer& Read(int8_t& value);
    CTTBuffer& Read(char& value);
    CTTBuffer& Read(bool& value);  // true only for the byte 1
    CTTBuffer& Read(uint16_t& value);
    CTTBuffer& Read(int16_t& value);
    CTTBuffer& Read(uint32_t& value);
    CTTBuffer& Read(int32_t& value);
    CTTBuffer& Read(uint64_t& value);
    CTTBuffer& Read(int64_t& value);
    CTTBuffer& Read(std::string& text);
    CTTBuffer& Read(std::vector<uint8_t>& blob);
    // n bytes; zeros (and the failure flag) when fewer remain.
    CTTBuffer& ReadBlock(void* data, size_t n);
    // Moves the cursor n bytes on, as a read of n bytes would.
    CTTBuffer& Skip(size_t n);

    // Makes room for n more bytes at the cursor and extends the body length over them; false (and
    // the write-failure flag) when the body would pass kMaxBodyLength.
    bool Grow(uint32_t n);
    void Reserve(uint32_t n);
    // Prepares for a body of size bytes; null when size passes kMaxBodyLength.
    uint8_t* Reset(uint32_t size, bool keepSize);
    // For a body that arrives piece by piece: the body length becomes length (false beyond
    // kMaxBodyLength) while the capacity grows only as BodyRoom asks, so an announced length sizes
    // nothing before its bytes are there.
    bool ExpectBody(uint32_t length);
    // Room for n bytes at offset at of an expected body (at + n not beyond its length).
    uint8_t* BodyRoom(uint32_t at, uint32_t n);
    void Rewind() { m_cursor = 0; }
    uint32_t GetCursor() const { return m_cursor; }
    uint32_t SetCursor(uint32_t offset);
    bool AtEnd() const { return m_cursor >= GetBodyLength(); }
    uint32_t GetRemaining() const { return AtEnd() ? 0 : GetBodyLength() - m_cursor; }

    uint8_t* GetBody() { return m_data + kHeaderLength; }
    const uint8_t* GetBody() const { return m_data + kHeaderLength; }
    uint32_t GetBodyLength() const { return Word32(8); }
    uint8_t* GetData() { return m_data; }
    const uint8_t* GetData() const { return m_data; }
    uint32_t GetDataLength() const { return GetBodyLength() + kHeaderLength; }
    static uint32_t GetHeaderLength() { return kHeaderLength; }
    uint32_t GetCapacity() const { return m_capacity; }
    uint32_t GetGrowthStep() const { return m_step; }

    uint32_t GetVersion() const { return Word32(0); }
    void SetVersion(uint32_t version) { SetWord32(0, version); }
    uint32_t GetSessionId() const { return Word32(4); }
    void SetSessionId(uint32_t id) { SetWord32(4, id); }
    uint16_t GetFlags() const { return Word16(44); }
    bool IsCompressed() const { return (Word16(44) & 1) != 0; }
    void MarkBulkData() { SetWord16(44, static_cast<uint16_t>(Word16(44) | 8)); }

    // Expands a deflated body in place; true on success or when the body was not compressed. A
    // prefix beyond kMaxBodyLength, or a body too short for its prefix, fails.
    bool Decompress();
    void Assign(const CTTBuffer& other);

    bool IsReadFailed() const { return m_readFailed; }
    bool IsWriteFailed() const { return m_writeFailed; }

    uint32_t Word32(size_t offset) const;
    void SetWord32(size_t offset, uint32_t value);
    uint16_t Word16(size_t offset) const;
    void SetWord16(size_t offset, uint16_t value);

protected:
    void SetBodyLength(uint32_t n) { SetWord32(8, n); }

private:
    void Resize(uint32_t capacity);
    bool TakeRead(size_t n, uint8_t*& at);
    template <typename T>
    CTTBuffer& WriteLittle(T value);
    template <typename T>
    CTTBuffer& ReadLittle(T& value);
    CTTBuffer& WriteCounted(const void* data, size_t n);

    uint8_t* m_data = nullptr;
    uint32_t m_capacity = 1024;
    uint32_t m_cursor = 0;
    uint32_t m_step = 1024;
    bool m_readFailed = false;
    bool m_writeFailed = false;
};

}  // namespace quelto
