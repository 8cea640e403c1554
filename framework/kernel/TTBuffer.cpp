#include "framework/kernel/TTBuffer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "framework/kernel/BlockCache.h"
#include "framework/kernel/LittleEndian.h"

namespace ravelo {

namespace {

constexpr uint64_t kMaxSize = std::numeric_limits<uint32_t>::max();
constexpr uint32_t kFirstGrowthStep = 32768;
// From this size the heap maps a body of its own, zeroed as its pages are first touched.
constexpr uint32_t kLazyReserve = 1u << 20;

// Null when the process has no room for another cache: the heap then.
CBlockCache* CachedBodies()
{
    static CBlockCache* const cache = CBlockCache::ForSize(CTTBuffer::kCachedBodySize);
    return cache;
}

// A cached body is not zeroed here: most of a kernel message's 1 KiB is never used, and zeroing
// it all, on a block last written by another processor, cost more than the rest of the message's
// making. Bytes past a buffer's used length may be stale therefore: whatever extends the used
// length zeroes what it adds (Grow), and a fixed buffer zeroes all past it (SetLength), so that
// bytes skipped over by SetPosition never hold stale heap data.
uint8_t* AllocateBody(uint64_t size)
{
    if (size == CTTBuffer::kCachedBodySize && CachedBodies() != nullptr) {
        return static_cast<uint8_t*>(CachedBodies()->Allocate());
    }
    void* block = std::calloc(static_cast<size_t>(std::max<uint64_t>(size, 1)), 1);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    return static_cast<uint8_t*>(block);
}

// capacity is the size the body was allocated with.
void FreeBody(uint8_t* body, uint32_t capacity)
{
    if (capacity == CTTBuffer::kCachedBodySize && CachedBodies() != nullptr) {
        CachedBodies()->Free(body);
    } else {
        std::free(body);
    }
}

}  // namespace

CTTBuffer::CTTBuffer(uint32_t initialSize)
{
    // A zero step would make SetLength divide by zero.
    uint32_t size = std::max<uint32_t>(initialSize, 1);
    m_body = AllocateBody(size);
    m_capacity = size;
    m_step = size;
}

CTTBuffer::CTTBuffer(SSharingBodyOf sharing) : m_step(sharing.other.m_step) { ShareBody(sharing.other); }

CTTBuffer::~CTTBuffer() { ReleaseBody(); }

void CTTBuffer::ReleaseBody()
{
    if (m_shared == nullptr) {
        FreeBody(m_body, m_capacity);
    } else if (m_shared->holders.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        FreeBody(m_shared->body, m_shared->capacity);
        delete m_shared;
    }
    m_shared = nullptr;
    m_body = nullptr;
}

void CTTBuffer::UnshareBody()
{
    if (m_shared->holders.load(std::memory_order_acquire) == 1) {
        // The other holders are gone: the body is this buffer's alone again.
        delete m_shared;
        m_shared = nullptr;
        return;
    }
    uint8_t* body = AllocateBody(m_capacity);
    std::memcpy(body, m_body, m_used);
    const uint32_t capacity = m_capacity;
    ReleaseBody();
    m_body = body;
    m_capacity = capacity;
    ZeroPastUsed();
}

void CTTBuffer::ShareBody(const CTTBuffer& other)
{
    if (&other != this) {
        if (other.m_shared == nullptr)
            other.m_shared = new SSharedBody{{1}, other.m_body, other.m_capacity};
        other.m_shared->holders.fetch_add(1, std::memory_order_relaxed);
        ReleaseBody();
        m_shared = other.m_shared;
        m_body = other.m_body;
        m_capacity = other.m_capacity;
        m_used = other.m_used;
    }
    m_position = 0;
    m_growable = true;
    m_readFailed = false;
    m_writeFailed = false;
}

bool CTTBuffer::Grow(uint32_t n)
{
    Unshare();
    uint64_t required = static_cast<uint64_t>(m_position) + n;
    if (required > kMaxSize) {
        return false;
    }
    if (required > m_capacity) {
        if (m_step < kFirstGrowthStep) {
            m_step = kFirstGrowthStep;
        } else if (m_step <= (std::numeric_limits<uint32_t>::max() >> 1)) {
            m_step *= 2;
        }
        uint64_t capacity = (required / m_step + 1) * m_step;
        capacity = std::min(capacity, kMaxSize);
        uint8_t* body = AllocateBody(capacity);
        std::memcpy(body, m_body, m_capacity);
        ReleaseBody();
        m_body = body;
        m_capacity = static_cast<uint32_t>(capacity);
    }
    if (required > m_used) {
        // The bytes it adds are zero until written, as a fresh body's are (see ZeroPastUsed).
        if (m_used < kCachedBodySize) {
            std::memset(m_body + m_used, 0,
                        static_cast<size_t>(std::min<uint64_t>(required, kCachedBodySize) - m_used));
        }
        m_used = static_cast<uint32_t>(required);
    }
    return true;
}

void CTTBuffer::Reserve(uint32_t n)
{
    if (n <= m_capacity) {
        return;
    }
    Unshare();
    if (n >= kLazyReserve && m_capacity < n / 2) {
        // A small body reserved far ahead: fresh zeroed memory, whose pages the heap maps as they
        // are first written, so that the room costs little until it is filled.
        uint8_t* fresh = AllocateBody(n);
        std::memcpy(fresh, m_body, m_capacity);
        ReleaseBody();
        m_body = fresh;
        m_capacity = n;
        return;
    }
    // realloc can move a large body by remapping it, without a second copy
    // of it in memory.
    void* body = std::realloc(m_body, n);
    if (body == nullptr) {
        throw std::bad_alloc();
    }
    m_body = static_cast<uint8_t*>(body);
    std::memset(m_body + m_capacity, 0, n - m_capacity);
    m_capacity = n;
}

void CTTBuffer::SetLength(uint32_t n)
{
    uint64_t capacity = static_cast<uint64_t>(n) + m_step - (n % m_step);
    capacity = std::min(capacity, kMaxSize);
    if (capacity == m_capacity && n == m_used) {
        // A body reserved for this length and filled: it stays where it is,
        // rather than be held twice while it is copied. A shared body is left as it is: its
        // holders may read it on other threads; a copy of its own is zeroed when it is made.
        if (m_shared == nullptr) {
            ZeroPastUsed();
        }
        m_growable = false;
        return;
    }
    uint8_t* body = AllocateBody(capacity);
    const uint32_t kept = std::min(m_used, n);
    std::memcpy(body, m_body, kept);
    ReleaseBody();
    m_used = kept;
    m_body = body;
    m_capacity = static_cast<uint32_t>(capacity);
    // A fixed buffer takes writes anywhere in its capacity: none of it holds stale bytes.
    ZeroPastUsed();
    m_used = n;
    m_growable = false;
}

void CTTBuffer::ZeroPastUsed()
{
    // Only the first kCachedBodySize bytes of a body can be stale (see AllocateBody): every
    // larger body comes zeroed from the heap, with at most a cached body's bytes copied in.
    const uint32_t end = std::min(m_capacity, kCachedBodySize);
    if (m_used < end) {
        std::memset(m_body + m_used, 0, end - m_used);
    }
}

uint32_t CTTBuffer::SetPosition(uint32_t offset)
{
    uint32_t previous = m_position;
    m_position = offset;
    return previous;
}

void CTTBuffer::Truncate()
{
    m_used = 0;
    m_position = 0;
    m_readFailed = false;
    m_writeFailed = false;
}

void CTTBuffer::Cut(uint32_t n)
{
    m_used = std::min(m_used, n);
    m_position = std::min(m_position, m_used);
}

const uint8_t* CTTBuffer::Rewind()
{
    m_position = 0;
    return m_body;
}

void CTTBuffer::AssignBody(const uint8_t* data, uint32_t n)
{
    uint8_t* body = AllocateBody(n);
    if (n > 0) {
        std::memcpy(body, data, n);
    }
    ReleaseBody();
    m_body = body;
    m_capacity = n;
    m_used = n;
    m_position = 0;
    m_growable = true;
    m_readFailed = false;
    m_writeFailed = false;
}

bool CTTBuffer::PrepareWrite(uint32_t n)
{
    Unshare();
    bool fits = m_growable ? Grow(n) : static_cast<uint64_t>(m_position) + n <= m_capacity;
    if (!fits) {
        m_writeFailed = true;
    }
    return fits;
}

bool CTTBuffer::PrepareRead(uint32_t n)
{
    if (static_cast<uint64_t>(m_position) + n > m_used) {
        m_readFailed = true;
        m_position = std::max(m_position, m_used);
        return false;
    }
    return true;
}

void CTTBuffer::PutBytes(const void* data, uint32_t n)
{
    if (n > 0) {
        std::memcpy(m_body + m_position, data, n);
        m_position += n;
    }
}

void CTTBuffer::GetBytes(void* data, uint32_t n)
{
    if (n > 0) {
        std::memcpy(data, m_body + m_position, n);
        m_position += n;
    }
}

CTTBuffer& CTTBuffer::WriteOutOfRoom(const void* data, uint32_t n)
{
    if (PrepareWrite(n)) {
        PutBytes(data, n);
    }
    return *this;
}

template <typename T>
CTTBuffer& CTTBuffer::ReadLittle(T& value)
{
    if (!PrepareRead(sizeof(T))) {
        value = 0;
        return *this;
    }
    uint8_t bytes[sizeof(T)];
    GetBytes(bytes, sizeof(T));
    value = GetLittleEndian<T>(bytes);
    return *this;
}

CTTBuffer& CTTBuffer::Read(uint8_t& value) { return ReadLittle(value); }
CTTBuffer& CTTBuffer::Read(int8_t& value) { return ReadLittle(value); }
CTTBuffer& CTTBuffer::Read(int16_t& value) { return ReadLittle(value); }
CTTBuffer& CTTBuffer::Read(uint16_t& value) { return ReadLittle(value); }
CTTBuffer& CTTBuffer::Read(int32_t& value) { return ReadLittle(value); }
CTTBuffer& CTTBuffer::Read(uint32_t& value) { return ReadLittle(value); }
CTTBuffer& CTTBuffer::Read(int64_t& value) { return ReadLittle(value); }
CTTBuffer& CTTBuffer::Read(uint64_t& value) { return ReadLittle(value); }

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
    value = byte != 0;
    return *this;
}

CTTBuffer& CTTBuffer::WriteCounted(const void* data, size_t n)
{
    if (n > kMaxSize - 4) {
        m_writeFailed = true;
        return *this;
    }
    if (uint8_t* at = TakeRoom(static_cast<uint32_t>(n + 4))) {
        PutLittleEndian<uint32_t>(at, static_cast<uint32_t>(n));
        if (n > 0)
            std::memcpy(at + 4, data, n);
        return *this;
    }
    // Prefix and bytes are one field: either both fit or neither is written.
    if (PrepareWrite(static_cast<uint32_t>(n + 4))) {
        uint8_t prefix[4];
        PutLittleEndian<uint32_t>(prefix, static_cast<uint32_t>(n));
        PutBytes(prefix, 4);
        PutBytes(data, static_cast<uint32_t>(n));
    }
    return *this;
}

CTTBuffer& CTTBuffer::WriteText(const char* text)
{
    if (text == nullptr) {
        return WriteRaw("\0\0\0\0", 4);
    }
    return WriteCounted(text, std::strlen(text));
}

CTTBuffer& CTTBuffer::WriteText(const std::string& text) { return WriteCounted(text.data(), text.size()); }

CTTBuffer& CTTBuffer::WriteBlock(const std::vector<char>& block) { return WriteCounted(block.data(), block.size()); }

CTTBuffer& CTTBuffer::WriteRaw(const void* data, uint32_t n)
{
    if (n > 0 && data == nullptr) {
        m_writeFailed = true;
        return *this;
    }
    if (uint8_t* at = TakeRoom(n)) {
        if (n > 0)
            std::memcpy(at, data, n);
        return *this;
    }
    return WriteOutOfRoom(data, n);
}

CTTBuffer& CTTBuffer::ReadText(std::string& text)
{
    text.clear();
    uint32_t n = 0;
    Read(n);
    if (PrepareRead(n)) {
        text.assign(reinterpret_cast<const char*>(m_body + m_position), n);
        m_position += n;
    }
    return *this;
}

uint32_t CTTBuffer::ReadText(char* destination, uint32_t size)
{
    if (destination != nullptr && size > 0) {
        destination[0] = '\0';
    }
    uint32_t n = 0;
    Read(n);
    if (!PrepareRead(n)) {
        return 0;
    }
    uint32_t copied = 0;
    if (destination != nullptr && size > 0) {
        copied = std::min(n, size - 1);
        std::memcpy(destination, m_body + m_position, copied);
        destination[copied] = '\0';
    }
    m_position += n;
    return copied;
}

CTTBuffer& CTTBuffer::ReadBlock(std::vector<char>& block)
{
    if (!PrepareRead(4)) {
        block.clear();
        return *this;
    }
    uint32_t n = 0;
    Read(n);
    if (n == 0) {
        return *this;
    }
    if (!PrepareRead(n)) {
        block.clear();
        return *this;
    }
    block.resize(n);
    GetBytes(block.data(), n);
    return *this;
}

CTTBuffer& CTTBuffer::ReadRaw(void* data, uint32_t n)
{
    if (n == 0) {
        return *this;
    }
    if (!PrepareRead(n)) {
        if (data != nullptr) {
            std::memset(data, 0, n);
        }
        return *this;
    }
    if (data == nullptr) {
        m_position += n;
        return *this;
    }
    GetBytes(data, n);
    return *this;
}

CTTBuffer& CTTBuffer::WriteFloat(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return Write(bits);
}

CTTBuffer& CTTBuffer::ReadFloat(float& value)
{
    uint32_t bits = 0;
    Read(bits);
    std::memcpy(&value, &bits, sizeof value);
    return *this;
}

namespace {
constexpr uint32_t kShortStringLongForm = 0xFF;
constexpr uint32_t kShortStringMax = 0xFFFFFF;
}  // namespace

CTTBuffer& CTTBuffer::WriteShortString(const std::string& text)
{
    if (text.size() > kShortStringMax) {
        m_writeFailed = true;
        return *this;
    }
    const auto n = static_cast<uint32_t>(text.size());
    const uint32_t prefix = n < kShortStringLongForm ? 1 : 4;
    if (static_cast<uint64_t>(prefix) + n > kMaxSize || !PrepareWrite(prefix + n)) {
        m_writeFailed = true;
        return *this;
    }
    uint8_t head[4];
    if (prefix == 1) {
        head[0] = static_cast<uint8_t>(n);
    } else {
        PutLittleEndian<uint32_t>(head, (n << 8) | kShortStringLongForm);
    }
    PutBytes(head, prefix);
    PutBytes(text.data(), n);
    return *this;
}

CTTBuffer& CTTBuffer::ReadShortString(std::string& text)
{
    text.clear();
    uint8_t first = 0;
    Read(first);
    uint32_t n = first;
    if (first == kShortStringLongForm) {
        uint8_t length[3] = {};
        ReadRaw(length, 3);
        n = length[0] | (length[1] << 8) | (static_cast<uint32_t>(length[2]) << 16);
    }
    if (m_readFailed || !PrepareRead(n)) {
        return *this;
    }
    text.assign(reinterpret_cast<const char*>(m_body + m_position), n);
    m_position += n;
    return *this;
}

}  // namespace ravelo
