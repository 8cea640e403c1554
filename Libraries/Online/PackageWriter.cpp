/*
 * Builds upload packages in memory and turns them into the text the service reads. The table and
 * value methods all end in Write, which copies bytes at m_position and grows the buffer in
 * zero-filled steps. Encode gzips the buffer and hands on to SealCompressed, which encrypts,
 * encodes as text and appends the check blocks. Replace swaps in each stage's result and moves the
 * position to its end, so later writes append; the tables must be complete before Encode runs.
 */
#include "Libraries/Online/PackageWriter.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include <openssl/crypto.h>

#include "Libraries/Online/Rijndael.h"
#include "framework/kernel/Compression.h"
#include "platform/HexText.h"

namespace ravelo {

// A compiler may drop a plain memset on an object about to die; OPENSSL_cleanse is not dropped.
SPackageCipher::~SPackageCipher() { OPENSSL_cleanse(m_key, sizeof m_key); }

bool ParsePackageCipher(std::string_view hexKey, std::string_view alphabet, SPackageCipher& cipher)
{
    if (hexKey.size() != 2 * sizeof cipher.m_key || alphabet.size() != 64)
        return false;
    std::array<bool, 128> seen{};
    // A repeated character would stand for two six-bit values and could not be decoded. The range
    // tests come before seen[u] and keep its index inside the array.
    for (const char c : alphabet) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u >= 0x7f || c == '=' || seen[u])
            return false;
        seen[u] = true;
    }
    // The key is decoded into a local copy, so a bad digit halfway leaves cipher as it was. The
    // copy is wiped on both ways out.
    uint8_t key[sizeof cipher.m_key];
    for (size_t i = 0; i < sizeof key; ++i) {
        const int high = platform::HexDigitValue(hexKey[2 * i]);
        const int low = platform::HexDigitValue(hexKey[2 * i + 1]);
        if (high < 0 || low < 0) {
            OPENSSL_cleanse(key, sizeof key);
            return false;
        }
        key[i] = static_cast<uint8_t>(high << 4 | low);
    }
    std::memcpy(cipher.m_key, key, sizeof key);
    OPENSSL_cleanse(key, sizeof key);
    cipher.m_alphabet.assign(alphabet);
    return true;
}

// The package codes differ from the enum's values: kUInt32 is 0 in the enum but 2 in the package.
// Running times share code 5 with text.
uint8_t CPackageWriter::KindCode(EColumnKind kind)
{
    switch (kind) {
    case EColumnKind::kUInt32:
        return 2;
    case EColumnKind::kInt32:
        return 3;
    case EColumnKind::kDouble:
        return 4;
    case EColumnKind::kText:
    case EColumnKind::kRunningTime:
        return 5;
    case EColumnKind::kTime:
        return 6;
    case EColumnKind::kTimeDifference:
        return 12;
    case EColumnKind::kDate:
        return 7;
    case EColumnKind::kDateTime:
        return 8;
    case EColumnKind::kTransponders:
        return 10;
    case EColumnKind::kTable:
        return 100;
    }
    return 0;
}

CPackageWriter& CPackageWriter::Write(const void* data, size_t size)
{
    const size_t end = size_t{m_position} + size;
    // The new size is the next multiple of 4096 above end: 10 gives 4096, and 4096 gives 8192.
    if (end > m_buffer.size())
        m_buffer.resize(end / kGrowth * kGrowth + kGrowth, 0);
    if (size > 0)
        std::memcpy(m_buffer.data() + m_position, data, size);
    m_position = static_cast<uint32_t>(end);
    m_length = std::max(m_length, m_position);
    return *this;
}

namespace {

template <typename T>
std::array<uint8_t, sizeof(T)> LittleEndian(T value)
{
    std::array<uint8_t, sizeof(T)> bytes{};
    // Shifting makes the result independent of the machine's byte order: 0x00000102 gives 02 01 00
    // 00.
    for (size_t i = 0; i < sizeof(T); ++i)
        bytes[i] = static_cast<uint8_t>(value >> (8 * i));
    return bytes;
}

}  // namespace

CPackageWriter& CPackageWriter::BeginTable(uint32_t columns, uint32_t rows)
{
    m_openTables.push_back(m_position);
    return WriteInt32(columns).WriteInt32(rows);
}

CPackageWriter& CPackageWriter::EndTable()
{
    // Nothing is written, as the format has no end mark: a reader finds the end from the counts
    // given to BeginTable, which must therefore be right.
    if (!m_openTables.empty())
        m_openTables.pop_back();
    return *this;
}

CPackageWriter& CPackageWriter::AddColumn(EColumnKind kind, std::string_view name)
{
    const uint8_t code = KindCode(kind);
    return Write(&code, 1).WriteText(name);
}

CPackageWriter& CPackageWriter::WriteInt32(uint32_t value)
{
    const auto bytes = LittleEndian(value);
    return Write(bytes.data(), bytes.size());
}

CPackageWriter& CPackageWriter::WriteInt64(uint64_t value)
{
    const auto bytes = LittleEndian(value);
    return Write(bytes.data(), bytes.size());
}

CPackageWriter& CPackageWriter::WriteDouble(double value) { return WriteInt64(std::bit_cast<uint64_t>(value)); }

CPackageWriter& CPackageWriter::WriteText(std::string_view text)
{
    // A reader would take an inner zero byte for the end of the value and the rest for the next
    // value.
    const size_t zero = text.find('\0');
    if (zero != std::string_view::npos)
        text = text.substr(0, zero);
    const uint8_t terminator = 0;
    return Write(text.data(), text.size()).Write(&terminator, 1);
}

CPackageWriter& CPackageWriter::AppendWriter(const CPackageWriter& other)
{
    return Write(other.m_buffer.data(), other.m_length);
}

CPackageWriter& CPackageWriter::AppendTableBody(const CPackageWriter& other) { return AppendWriter(other); }

CPackageWriter& CPackageWriter::AppendString(std::string_view text) { return Write(text.data(), text.size()); }

void CPackageWriter::Replace(std::vector<uint8_t> content)
{
    m_buffer = std::move(content);
    m_length = static_cast<uint32_t>(m_buffer.size());
    m_position = m_length;
    // The recorded table starts refer to the old bytes.
    m_openTables.clear();
}

bool CPackageWriter::Encode(const SPackageCipher& cipher)
{
    // The key is tried before anything is replaced; SealCompressed would find a bad one only after
    // the tables are gone.
    CRijndael probe;
    if (cipher.m_alphabet.size() != 64 || !probe.MakeKey(cipher.m_key, sizeof cipher.m_key))
        return false;
    // The whole buffer goes in, the zero bytes of the last growth too: the service expects it so.
    std::vector<uint8_t> compressed(2 * m_buffer.size() + 64);
    size_t compressedLength = compressed.size();
    if (GzipBuffer(compressed.data(), compressedLength, m_buffer.data(), m_buffer.size()) != 0)
        return false;
    compressed.resize(compressedLength);
    Replace(std::move(compressed));
    return SealCompressed(cipher);
}

bool CPackageWriter::SealCompressed(const SPackageCipher& cipher)
{
    CRijndael aes;
    if (cipher.m_alphabet.size() != 64 || !aes.MakeKey(cipher.m_key, sizeof cipher.m_key))
        return false;
    std::vector<uint8_t> bytes(m_buffer.begin(), m_buffer.begin() + m_length);
    // With 16 bytes added, every written byte falls in a complete block. 20 bytes become 36: two
    // blocks are encrypted and four zero bytes stay plain.
    bytes.resize(bytes.size() + CRijndael::kBlockSize, 0);
    // Only complete blocks are encrypted; a short tail stays as the extension's zero bytes.
    const size_t blocks = bytes.size() / CRijndael::kBlockSize;
    for (size_t i = 0; i < blocks; ++i) {
        uint8_t* block = bytes.data() + i * CRijndael::kBlockSize;
        if (!aes.EncryptBlock(block, block))
            return false;
    }
    Replace(std::move(bytes));
    EncodePackageText(cipher.m_alphabet);
    AppendCheckBlocks();
    const uint8_t terminator = 0;
    Write(&terminator, 1);
    return true;
}

void CPackageWriter::EncodePackageText(const std::string& alphabet)
{
    std::vector<uint8_t> text;
    text.reserve((m_length + 2) / 3 * 4);
    const auto put = [&](unsigned sixBits) { text.push_back(static_cast<uint8_t>(alphabet[sixBits & 0x3f])); };
    size_t i = 0;
    for (; i + 3 <= m_length; i += 3) {
        const unsigned group = unsigned{m_buffer[i]} << 16 | unsigned{m_buffer[i + 1]} << 8 | m_buffer[i + 2];
        put(group >> 18);
        put(group >> 12);
        put(group >> 6);
        put(group);
    }
    // One byte left gives two characters and two '=', two bytes give three and one. A single 0x4D
    // forms the group 0x4D0000 and picks alphabet entries 19 and 16.
    const size_t rest = m_length - i;
    if (rest > 0) {
        const unsigned group = unsigned{m_buffer[i]} << 16 | (rest == 2 ? unsigned{m_buffer[i + 1]} << 8 : 0u);
        put(group >> 18);
        put(group >> 12);
        if (rest == 2)
            put(group >> 6);
        text.insert(text.end(), 3 - rest, '=');
    }
    Replace(std::move(text));
}

void CPackageWriter::AppendCheckBlocks()
{
    for (int block = 0; block < kCheckBlocks; ++block) {
        char digits[9];
        // Each CRC covers the text and all blocks before it: after 48 characters the first covers
        // 48 bytes, the second 56 and the last 120. Using m_length keeps the buffer's spare zeros
        // out.
        std::snprintf(digits, sizeof digits, "%08X", Crc32(0, m_buffer.data(), m_length));
        Write(digits, 8);
    }
}

// Takes off whichever byte is last, so call it once, after the package is sealed. The buffer
// shrinks as well, and its text is then no longer zero-terminated.
void CPackageWriter::DropTerminator()
{
    if (m_length == 0)
        return;
    --m_length;
    m_position = std::min(m_position, m_length);
    if (m_buffer.size() > m_length)
        m_buffer.resize(m_length);
}

long CPackageWriter::SaveToFile(std::FILE* file) const
{
    if (file == nullptr)
        return -1;
    if (m_length > 0 && std::fwrite(m_buffer.data(), 1, m_length, file) != m_length)
        return -1;
    // The flush brings out write errors that stdio's buffering would otherwise hold back. The file
    // stays open for the caller.
    return std::fflush(file) == 0 ? static_cast<long>(m_length) : -1;
}

void CPackageWriter::Reset()
{
    m_buffer.clear();
    m_buffer.shrink_to_fit();
    m_position = 0;
    m_length = 0;
    m_openTables.clear();
}

}  // namespace ravelo
