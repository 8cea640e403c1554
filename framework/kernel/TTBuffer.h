#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/kernel/LittleEndian.h"

namespace ravelo {

// Positional little-endian byte buffer without type tags. Writer and reader
// agree on the field order; every write and read advances the position and
// returns the buffer so that calls chain.
//
// Reads never go past the used length: a read that needs more bytes than
// remain yields zero (or an empty text/block), moves the position to the end
// of the used bytes and sets a sticky read-failure flag that the reader of a
// message or file tests once after reading everything.
//
// A fixed buffer (after SetLength) never grows: a write that would pass its
// capacity is refused whole (nothing written, position unchanged) and sets a
// sticky write-failure flag.
//
// A body can be shared (ShareBody): a message fanned out to many receivers is written once and
// its bytes held by all of them, immutable while shared. Whatever could change the bytes (a
// write, growth, a writable pointer) first gives this buffer a copy of its own; the last holder
// frees the body.
//
// Threads: none of its own; one thread at a time uses a buffer (whoever holds it). Buffers that
// share a body may be used on different threads.
class CTTBuffer {
public:
    // Bodies of exactly this size (that of every new kernel message) come
    // from a block cache, all others from the heap.
    static constexpr uint32_t kCachedBodySize = 1024;

    explicit CTTBuffer(uint32_t initialSize);
    virtual ~CTTBuffer();

    CTTBuffer(const CTTBuffer&) = delete;
    CTTBuffer& operator=(const CTTBuffer&) = delete;

    // Integer forms. char and bool get their own one-byte overloads so that
    // they are never promoted to a four-byte int.
    CTTBuffer& Write(uint8_t value) { return WriteLittle(value); }
    CTTBuffer& Write(int8_t value) { return WriteLittle(value); }
    CTTBuffer& Write(char value) { return WriteLittle(static_cast<uint8_t>(value)); }
    CTTBuffer& Write(bool value) { return WriteLittle(static_cast<uint8_t>(value ? 1 : 0)); }
    CTTBuffer& Write(int16_t value) { return WriteLittle(value); }
    CTTBuffer& Write(uint16_t value) { return WriteLittle(value); }
    CTTBuffer& Write(int32_t value) { return WriteLittle(value); }
    CTTBuffer& Write(uint32_t value) { return WriteLittle(value); }
    CTTBuffer& Write(int64_t value) { return WriteLittle(value); }
    CTTBuffer& Write(uint64_t value) { return WriteLittle(value); }

    // u32 byte count of the UTF-8 text, then the bytes; no terminator.
    CTTBuffer& WriteText(const char* text);
    CTTBuffer& WriteText(const std::string& text);
    // u32 n, then n bytes.
    CTTBuffer& WriteBlock(const std::vector<char>& block);
    // The bytes only.
    CTTBuffer& WriteRaw(const void* data, uint32_t n);

    CTTBuffer& Read(uint8_t& value);
    CTTBuffer& Read(int8_t& value);
    CTTBuffer& Read(char& value);
    CTTBuffer& Read(bool& value);  // true for any nonzero byte
    CTTBuffer& Read(int16_t& value);
    CTTBuffer& Read(uint16_t& value);
    CTTBuffer& Read(int32_t& value);
    CTTBuffer& Read(uint32_t& value);
    CTTBuffer& Read(int64_t& value);
    CTTBuffer& Read(uint64_t& value);

    // The string is emptied first and then holds exactly the stored bytes.
    CTTBuffer& ReadText(std::string& text);
    // Copies min(n, size - 1) bytes and a terminating zero into destination,
    // always skips all n stored bytes; returns the number of bytes copied.
    uint32_t ReadText(char* destination, uint32_t size);
    // n > 0: the vector becomes the n bytes; n == 0: the vector is unchanged.
    CTTBuffer& ReadBlock(std::vector<char>& block);
    // n raw bytes; on failure the destination is zero-filled.
    CTTBuffer& ReadRaw(void* data, uint32_t n);

    // The print templates' forms. A float is its four IEEE bytes, low byte first, every bit kept.
    CTTBuffer& WriteFloat(float value);
    CTTBuffer& ReadFloat(float& value);
    // A short string: below 255 bytes one length byte, else the byte 0xFF and the length in 24
    // bits; then the bytes. A text of more than 16,777,215 bytes is refused (a write failure,
    // nothing written). A length that the remaining bytes do not hold fails the read: the text
    // comes back empty and nothing is allocated for it.
    CTTBuffer& WriteShortString(const std::string& text);
    CTTBuffer& ReadShortString(std::string& text);

    // Makes room for n bytes at the position and extends the used length to
    // cover them. Returns false when that is impossible (beyond 4 GiB).
    bool Grow(uint32_t n);
    // Turns the buffer into a fixed buffer of n used bytes.
    void SetLength(uint32_t n);
    // Makes the capacity exactly n bytes when it is less (the bytes are kept,
    // the new ones are zero; position and used length stay), with no growth
    // step added: for bodies filled as their bytes arrive. SetLength of the
    // used length whose capacity comes out the same keeps the body.
    void Reserve(uint32_t n);
    // Empties the used bytes and rewinds, keeping the body, its capacity and the growth step, so
    // that a buffer refilled again and again does not allocate; the failure flags clear.
    void Truncate();
    // Keeps the first n used bytes (n past the length changes nothing); the position goes no
    // further than their end.
    void Cut(uint32_t n);
    // Returns the previous offset.
    uint32_t SetPosition(uint32_t offset);
    const uint8_t* Rewind();

    // Holds other's used bytes without copying them (position rewound, growable); both keep
    // them until one of them changes its own.
    void ShareBody(const CTTBuffer& other);
    bool IsShared() const { return m_shared != nullptr; }
    // A writable pointer: a shared body is copied first.
    uint8_t* GetData()
    {
        Unshare();
        return m_body;
    }
    const uint8_t* GetData() const { return m_body; }
    uint32_t GetLength() const { return m_used; }
    uint32_t GetPosition() const { return m_position; }
    uint32_t GetCapacity() const { return m_capacity; }
    uint32_t GetGrowthStep() const { return m_step; }
    bool IsGrowable() const { return m_growable; }
    // Bytes between the position and the end of the used bytes.
    uint32_t GetRemaining() const { return m_position < m_used ? m_used - m_position : 0; }

    // Whole-buffer file transfer on an open file descriptor (Datablock.cpp).
    // LoadFromFile fixes the buffer at count bytes (SetLength), reads them and
    // rewinds; a short file leaves only the bytes read. Both return the number
    // of bytes transferred, or -1.
    int LoadFromFile(int handle, int count);
    int SaveToFile(int handle);

    bool IsReadFailed() const { return m_readFailed; }
    void ClearReadFailed() { m_readFailed = false; }
    bool IsWriteFailed() const { return m_writeFailed; }
    void ClearWriteFailed() { m_writeFailed = false; }

protected:
    // A buffer that holds other's used bytes from the start (as ShareBody), never taking a body
    // of its own for them.
    struct SSharingBodyOf {
        const CTTBuffer& other;
    };
    explicit CTTBuffer(SSharingBodyOf sharing);

    // Replaces the body with a copy of n bytes; capacity and step become n
    // (at least 1), the buffer stays growable and the position is rewound.
    void AssignBody(const uint8_t* data, uint32_t n);

private:
    // The holders of one body and what it was allocated as.
    struct SSharedBody {
        std::atomic<uint32_t> holders;
        uint8_t* body;
        uint32_t capacity;
    };
    void Unshare()
    {
        if (m_shared != nullptr)
            UnshareBody();
    }
    void UnshareBody();
    // Zeroes the room past the used length that may hold stale bytes.
    void ZeroPastUsed();
    // Frees the body, or leaves it to its other holders.
    void ReleaseBody();

    // Where n bytes go at the position, which moves past them, when the room is there already, the
    // body is this buffer's own and no gap is left past the used bytes (so nothing needs zeroing);
    // null otherwise, and nothing changed: the caller takes the general way (PrepareWrite).
    uint8_t* TakeRoom(uint32_t n)
    {
        const uint64_t end = static_cast<uint64_t>(m_position) + n;
        if (m_shared != nullptr || !m_growable || m_position > m_used || end > m_capacity)
            return nullptr;
        uint8_t* at = m_body + m_position;
        m_position = static_cast<uint32_t>(end);
        if (m_position > m_used)
            m_used = m_position;
        return at;
    }
    bool PrepareWrite(uint32_t n);
    bool PrepareRead(uint32_t n);
    void PutBytes(const void* data, uint32_t n);
    void GetBytes(void* data, uint32_t n);
    // u32 n, then the n bytes at data, as one field.
    CTTBuffer& WriteCounted(const void* data, size_t n);
    template <typename T>
    CTTBuffer& WriteLittle(T value)
    {
        if (uint8_t* at = TakeRoom(sizeof(T))) {
            PutLittleEndian<T>(at, value);
            return *this;
        }
        uint8_t bytes[sizeof(T)];
        PutLittleEndian<T>(bytes, value);
        return WriteOutOfRoom(bytes, sizeof(T));
    }
    // A write the room at hand does not take: grows, copies a shared body or zeroes a gap first.
    CTTBuffer& WriteOutOfRoom(const void* data, uint32_t n);
    template <typename T>
    CTTBuffer& ReadLittle(T& value);

    uint8_t* m_body = nullptr;
    // Set while the body may be held by other buffers too; mutable as sharing a buffer's body
    // changes none of its bytes.
    mutable SSharedBody* m_shared = nullptr;
    uint32_t m_position = 0;
    uint32_t m_capacity = 0;
    uint32_t m_step = 0;
    uint32_t m_used = 0;
    bool m_growable = true;
    bool m_readFailed = false;
    bool m_writeFailed = false;
};

}  // namespace ravelo
