#pragma once
// The upload package's byte writer: self-describing typed tables in a growable buffer, and the
// encoding that turns the finished buffer into the package text the online results service
// reads (gzip, AES-128 in ECB mode, a 64-character text encoding, ten chained CRC-32 blocks).
// Also serves as a plain byte writer for the offline upload form. One thread at a time.
//
// Serial form of a table, little-endian, no padding: column count (u32), row count (u32), per
// column its kind code (one byte), name and a zero byte; then the rows, each value in column
// order (4 bytes for kinds 0, 1, 7, 8; 8 bytes for 2, 4, 6; zero-terminated UTF-8 for 3, 5; a
// whole nested table for 9 and 100).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace ravelo {

enum class EColumnKind : uint32_t {
    kUInt32 = 0,
    kInt32 = 1,
    kDouble = 2,
    kText = 3,
    kTime = 4,
    kRunningTime = 5,
    kTimeDifference = 6,
    kDate = 7,
    kDateTime = 8,
    kTransponders = 9,
    kTable = 100,
};

// The key and alphabet the service reads packages with. Deployment settings with no built-in
// value; the key bytes are wiped when the object goes.
struct SPackageCipher {
    uint8_t m_key[16] = {};
    std::string m_alphabet;

    SPackageCipher() = default;
    SPackageCipher(const SPackageCipher&) = delete;
    SPackageCipher& operator=(const SPackageCipher&) = delete;
    ~SPackageCipher();
};

// Fills cipher from the settings' texts: a key of 32 hexadecimal digits and an alphabet of 64
// distinct printable ASCII characters other than the padding '='. False (cipher untouched) for
// anything else, so that no package is built with a missing or broken setting.
bool ParsePackageCipher(std::string_view hexKey, std::string_view alphabet, SPackageCipher& cipher);

class CPackageWriter {
public:
    static constexpr size_t kGrowth = 4096;
    static constexpr int kCheckBlocks = 10;

    CPackageWriter() = default;
    CPackageWriter(const CPackageWriter&) = delete;
    CPackageWriter& operator=(const CPackageWriter&) = delete;
    ~CPackageWriter() = default;

    // The code byte a column declaration carries for the kind (0 for a kind the package lacks).
    static uint8_t KindCode(EColumnKind kind);

    // A table begun inside another is the current value of the enclosing table.
    CPackageWriter& BeginTable(uint32_t columns, uint32_t rows);
    CPackageWriter& EndTable();
    CPackageWriter& AddColumn(EColumnKind kind, std::string_view name);
    CPackageWriter& WriteInt32(uint32_t value);
    CPackageWriter& WriteInt64(uint64_t value);
    CPackageWriter& WriteDouble(double value);
    // The text up to its first zero byte, then one zero byte.
    CPackageWriter& WriteText(std::string_view text);
    // The other writer's written bytes (its length, not its buffer's size).
    CPackageWriter& AppendWriter(const CPackageWriter& other);
    // The same; places rows written into a separate writer behind a table header.
    CPackageWriter& AppendTableBody(const CPackageWriter& other);
    // The text's bytes without a terminator.
    CPackageWriter& AppendString(std::string_view text);

    // Replaces the written tables by the package text: the whole buffer gzipped, then sealed as
    // SealCompressed does. False (buffer untouched) when the cipher's key cannot be used or the
    // compression fails.
    bool Encode(const SPackageCipher& cipher);
    // The steps after the compression, on the written bytes as they stand: 16 zero bytes added,
    // every complete 16-byte block encrypted on its own, the text encoding, the ten check blocks
    // and one zero byte.
    bool SealCompressed(const SPackageCipher& cipher);

    // The buffer's bytes (its whole size); after Encode a zero-terminated text.
    const uint8_t* GetBuffer() const { return m_buffer.data(); }
    std::string_view Written() const { return {reinterpret_cast<const char*>(m_buffer.data()), m_length}; }
    uint32_t GetLength() const { return m_length; }
    size_t GetBufferSize() const { return m_buffer.size(); }
    size_t OpenTables() const { return m_openTables.size(); }

    // Removes the zero byte after the package text.
    void DropTerminator();
    // Writes the written bytes to the file; the bytes written, or -1 when the write fails.
    long SaveToFile(std::FILE* file) const;
    void Reset();

private:
    CPackageWriter& Write(const void* data, size_t size);
    void Replace(std::vector<uint8_t> content);
    void EncodePackageText(const std::string& alphabet);
    void AppendCheckBlocks();

    std::vector<uint8_t> m_buffer;
    uint32_t m_position = 0;
    uint32_t m_length = 0;
    // Where each table begun and not yet ended starts.
    std::vector<uint32_t> m_openTables;
};

}  // namespace ravelo
