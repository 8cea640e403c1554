#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace ravelo {

class CTTBuffer;

// Named set of text values under text keys, plus a separate map of byte
// blocks. Numbers are held as decimal text, written and read the same way
// whatever the process locale. The value "(NULL)" is present but null: the
// typed getters treat it like a missing key.
//
// Choices where the behaviour is otherwise open:
// - A numeric getter whose text holds no number (no digits after optional
//   blanks and sign, or a double out of range) returns false and leaves its
//   out value unchanged; GetInt64OrMax then yields 0x7FFFFFFFFFFFFFFF, as for
//   a missing key and for "(NULL)".
// - Integer texts beyond 64 bits saturate; the narrower getters then keep the
//   low bits of the value, so GetUInt reads back "4294967295" and GetInt reads
//   it as -1, as C narrowing does.
// - SetString with a null zero-terminated text stores the empty text.
// - Serialize(read) on a buffer whose read-failure flag is already set reads
//   nothing and leaves the set empty. A read that runs out of bytes keeps the
//   entries completed before that point and leaves the buffer's flag set.
//
// Threads: no lock; one thread at a time (the kernel's parameters belong to the
// kernel thread).
class CParameters {
public:
    static constexpr const char* kNull = "(NULL)";

    explicit CParameters(std::string name = std::string());
    // A nameless set with one entry, stored as SetUInt stores it.
    CParameters(std::string_view key, uint32_t value);
    virtual ~CParameters();

    CParameters(const CParameters&) = default;
    CParameters& operator=(const CParameters&) = default;
    CParameters(CParameters&&) = default;
    CParameters& operator=(CParameters&&) = default;

    void Reset(std::string name = std::string());
    const std::string& GetName() const { return m_name; }

    // Same total entry count (texts and blocks together) and every text entry
    // of this set, key and value, among the other's; blocks are not compared.
    bool operator==(const CParameters& other) const;

    void Serialize(CTTBuffer& buffer, bool read);
    // A u32 count, then that many name and value texts, each stored as
    // SetString stores it; the entries held before stay. A read that runs
    // out of bytes keeps the pairs completed before it.
    void ReadPairs(CTTBuffer& buffer);
    void Write(CTTBuffer& buffer) const;

    void SetString(std::string_view key, const std::string& value);
    void SetString(std::string_view key, std::string_view value);
    void SetString(std::string_view key, const char* value);
    void SetInt(std::string_view key, int32_t value);
    void SetUInt8(std::string_view key, uint8_t value);
    void SetInt16(std::string_view key, int16_t value);
    void SetUInt16(std::string_view key, uint16_t value);
    void SetUInt(std::string_view key, uint32_t value);
    void SetInt64(std::string_view key, int64_t value);
    void SetDouble(std::string_view key, double value);

    bool GetInt(std::string_view key, int32_t& value) const;
    bool GetUInt8(std::string_view key, uint8_t& value) const;
    bool GetInt16(std::string_view key, int16_t& value) const;
    bool GetUInt(std::string_view key, uint32_t& value) const;
    bool GetInt64(std::string_view key, int64_t& value) const;
    bool GetDouble(std::string_view key, double& value) const;
    bool GetString(std::string_view key, std::string& value) const;
    int64_t GetInt64OrMax(std::string_view key) const;
    std::string GetValue(std::string_view key) const;
    bool HasValue(std::string_view key) const;
    void Remove(std::string_view key);

    // Byte blocks live in their own map; a key may exist in both maps.
    void SetBlock(std::string_view key, std::vector<char> block);
    const std::vector<char>* GetBlock(std::string_view key) const;

    int GetTextCount() const { return static_cast<int>(m_texts.size()); }
    int GetBlockCount() const { return static_cast<int>(m_blocks.size()); }
    // The text entries in key order.
    const std::map<std::string, std::string, std::less<>>& GetTexts() const { return m_texts; }

private:
    // Value text that a typed getter may parse: null when absent or "(NULL)".
    const std::string* NumberText(std::string_view key) const;
    void Store(std::string_view key, std::string text);

    std::string m_name;
    // std::string orders by unsigned bytes, a prefix first.
    std::map<std::string, std::string, std::less<>> m_texts;
    std::map<std::string, std::vector<char>, std::less<>> m_blocks;
};

// Chainable stream helpers: Serialize with read true / false.
CTTBuffer& ReadParameters(CTTBuffer& buffer, CParameters& parameters);
CTTBuffer& WriteParameters(CTTBuffer& buffer, const CParameters& parameters);

}  // namespace ravelo
