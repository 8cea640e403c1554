/*
 * Keeps a set of texts and byte blocks under text keys, turns numbers into text and back, and
 * moves the whole set through a CTTBuffer. The Set methods for texts and numbers end in Store,
 * which holds one text per key. The typed getters, GetString and HasValue look a key up through
 * NumberText, so a null value counts as absent for them in one place; the numeric ones then parse
 * the text. Write fixes the byte layout, and Serialize with ReadPairs reads it back in the same
 * order, so a change to one side needs the same change to the other.
 */
#include "framework/kernel/Parameters.h"

#include <charconv>
#include <limits>
#include <system_error>
#include <utility>

#include "framework/kernel/TTBuffer.h"
#include "framework/kernel/TextConversion.h"

namespace ravelo {

namespace {

template <typename Int>
std::string IntegerText(Int value)
{
    // The longest 64-bit number takes 20 characters with its sign, so 24 always suffice. to_chars
    // writes no terminating zero; result.ptr marks the end.
    char text[24];
    auto result = std::to_chars(text, text + sizeof(text), value);
    return std::string(text, result.ptr);
}

// The C library's white space, fixed here so that no locale can widen it.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

const char* SkipBlanks(const char* p, const char* end)
{
    while (p != end && IsBlank(*p))
        ++p;
    return p;
}

// "%lf" rules with a decimal point whatever the locale.
bool ParseDouble(const std::string& text, double& value)
{
    // from_chars skips no blanks and takes no leading '+', so both are stepped over by hand. After
    // a '+' a second sign is refused, otherwise "+-5" would read as -5. Text after the number is
    // ignored: "1.5 ms" gives 1.5.
    const char* end = text.data() + text.size();
    const char* p = SkipBlanks(text.data(), end);
    if (p != end && *p == '+') {
        ++p;
        if (p != end && (*p == '-' || *p == '+'))
            return false;
    }
    double parsed = 0.0;
    auto result = std::from_chars(p, end, parsed, std::chars_format::general);
    if (result.ec != std::errc())
        return false;
    value = parsed;
    return true;
}

// Reads through 64 bits and then cuts to the size of Int, without a range check: "300" read as
// uint8_t gives 44 (0x12C becomes 0x2C), and "-1" gives 255. On false the caller's value is
// untouched.
template <typename Int>
bool GetNarrowed(const std::string* text, Int& value)
{
    int64_t wide = 0;
    if (text == nullptr || !ParseInteger(*text, wide))
        return false;
    // Keep the low bits, as C narrowing does.
    value = static_cast<Int>(static_cast<uint64_t>(wide));
    return true;
}

}  // namespace

CParameters::CParameters(std::string name) : m_name(std::move(name)) {}

CParameters::CParameters(std::string_view key, uint32_t value) { SetUInt(key, value); }

CParameters::~CParameters() = default;

// Without an argument the name is cleared too. The name is taken by value, so passing this set's
// own GetName() still works.
void CParameters::Reset(std::string name)
{
    m_texts.clear();
    m_blocks.clear();
    m_name = std::move(name);
}

bool CParameters::operator==(const CParameters& other) const
{
    // The name takes no part. When neither set holds blocks, equal counts plus every text found in
    // the other means the two maps are the same.
    if (m_texts.size() + m_blocks.size() != other.m_texts.size() + other.m_blocks.size())
        return false;
    for (const auto& [key, value] : m_texts) {
        auto it = other.m_texts.find(key);
        if (it == other.m_texts.end() || it->second != value)
            return false;
    }
    return true;
}

// Layout: u32 text count, key and value pairs, u32 block count, key and block pairs. The maps are
// ordered, so sets with equal entries write the same bytes whatever the order they were filled in.
// The name is not written.
void CParameters::Write(CTTBuffer& buffer) const
{
    buffer.Write(static_cast<uint32_t>(m_texts.size()));
    for (const auto& [key, value] : m_texts)
        buffer.WriteText(key).WriteText(value);
    buffer.Write(static_cast<uint32_t>(m_blocks.size()));
    for (const auto& [key, block] : m_blocks)
        buffer.WriteText(key).WriteBlock(block);
}

void CParameters::ReadPairs(CTTBuffer& buffer)
{
    // Nothing is reserved from a count: every entry takes at least 8 bytes
    // and the loop stops at the first failed read, so a garbage count only
    // costs the bytes that are really there.
    uint32_t count = 0;
    buffer.Read(count);
    for (uint32_t i = 0; i < count && !buffer.IsReadFailed(); ++i) {
        std::string key;
        std::string value;
        buffer.ReadText(key).ReadText(value);
        // Checked before the insert, so a pair cut off in the middle is never stored. A key that
        // comes twice, or that the set already holds, takes the later value.
        if (buffer.IsReadFailed())
            return;
        m_texts.insert_or_assign(std::move(key), std::move(value));
    }
}

void CParameters::Serialize(CTTBuffer& buffer, bool read)
{
    if (!read) {
        Write(buffer);
        return;
    }
    // Drops the old entries and the name before the failure check, so the set never keeps stale
    // content after a failed read.
    Reset();
    if (buffer.IsReadFailed())
        return;
    ReadPairs(buffer);
    uint32_t count = 0;
    buffer.Read(count);
    // When ReadPairs has run out of bytes the failure flag is already set, and this loop does not
    // start whatever count holds.
    for (uint32_t i = 0; i < count && !buffer.IsReadFailed(); ++i) {
        std::string key;
        std::vector<char> block;
        buffer.ReadText(key).ReadBlock(block);
        if (buffer.IsReadFailed())
            return;
        m_blocks.insert_or_assign(std::move(key), std::move(block));
    }
}

void CParameters::Store(std::string_view key, std::string text)
{
    // The maps compare with std::less<>, so a string_view is looked up directly; a std::string key
    // is built only for a new entry.
    auto it = m_texts.find(key);
    if (it != m_texts.end())
        it->second = std::move(text);
    else
        m_texts.emplace(std::string(key), std::move(text));
}

void CParameters::SetString(std::string_view key, const std::string& value) { Store(key, value); }

void CParameters::SetString(std::string_view key, std::string_view value) { Store(key, std::string(value)); }

// A string literal picks this overload; with only the other two the call would be ambiguous. The
// null test is needed because a std::string must not be built from a null pointer.
void CParameters::SetString(std::string_view key, const char* value)
{
    Store(key, value != nullptr ? std::string(value) : std::string());
}

void CParameters::SetInt(std::string_view key, int32_t value) { Store(key, IntegerText(value)); }

void CParameters::SetUInt8(std::string_view key, uint8_t value)
{
    Store(key, IntegerText(static_cast<int32_t>(value)));
}

void CParameters::SetInt16(std::string_view key, int16_t value)
{
    Store(key, IntegerText(static_cast<int32_t>(value)));
}

void CParameters::SetUInt16(std::string_view key, uint16_t value)
{
    Store(key, IntegerText(static_cast<int32_t>(value)));
}

void CParameters::SetUInt(std::string_view key, uint32_t value) { Store(key, IntegerText(value)); }

void CParameters::SetInt64(std::string_view key, int64_t value) { Store(key, IntegerText(value)); }

// Digits past the sixth decimal are lost: 0.1 is stored as "0.100000" and 0.0000001 as "0.000000",
// which reads back as 0.
void CParameters::SetDouble(std::string_view key, double value)
{
    // Six decimals in fixed notation; the largest double needs 309 digits
    // before the point.
    char text[400];
    auto result = std::to_chars(text, text + sizeof(text), value, std::chars_format::fixed, 6);
    Store(key, std::string(text, result.ptr));
}

// The pointer leads into m_texts and holds only until that entry is changed or removed, so the
// getters use it at once.
const std::string* CParameters::NumberText(std::string_view key) const
{
    auto it = m_texts.find(key);
    if (it == m_texts.end() || it->second == kNull)
        return nullptr;
    return &it->second;
}

bool CParameters::GetInt(std::string_view key, int32_t& value) const { return GetNarrowed(NumberText(key), value); }

bool CParameters::GetUInt8(std::string_view key, uint8_t& value) const { return GetNarrowed(NumberText(key), value); }

bool CParameters::GetInt16(std::string_view key, int16_t& value) const { return GetNarrowed(NumberText(key), value); }

bool CParameters::GetUInt(std::string_view key, uint32_t& value) const { return GetNarrowed(NumberText(key), value); }

bool CParameters::GetInt64(std::string_view key, int64_t& value) const { return GetNarrowed(NumberText(key), value); }

bool CParameters::GetDouble(std::string_view key, double& value) const
{
    const std::string* text = NumberText(key);
    return text != nullptr && ParseDouble(*text, value);
}

bool CParameters::GetString(std::string_view key, std::string& value) const
{
    const std::string* text = NumberText(key);
    if (text == nullptr)
        return false;
    value = *text;
    return true;
}

int64_t CParameters::GetInt64OrMax(std::string_view key) const
{
    int64_t value = std::numeric_limits<int64_t>::max();
    if (!GetInt64(key, value))
        return std::numeric_limits<int64_t>::max();
    return value;
}

// Unlike GetString, this does not go through NumberText: a null value comes back as the literal
// text "(NULL)", and a missing key looks the same as an empty text.
std::string CParameters::GetValue(std::string_view key) const
{
    auto it = m_texts.find(key);
    return it == m_texts.end() ? std::string() : it->second;
}

bool CParameters::HasValue(std::string_view key) const { return NumberText(key) != nullptr; }

// Removes the text only; a block under the same key stays.
void CParameters::Remove(std::string_view key)
{
    auto it = m_texts.find(key);
    if (it != m_texts.end())
        m_texts.erase(it);
}

void CParameters::SetBlock(std::string_view key, std::vector<char> block)
{
    auto it = m_blocks.find(key);
    if (it != m_blocks.end())
        it->second = std::move(block);
    else
        m_blocks.emplace(std::string(key), std::move(block));
}

// Null means no such key, while an empty block gives a pointer to an empty vector. The set keeps
// ownership, so the pointer must not be used after Reset or after the set is gone.
const std::vector<char>* CParameters::GetBlock(std::string_view key) const
{
    auto it = m_blocks.find(key);
    return it == m_blocks.end() ? nullptr : &it->second;
}

// Replaces what the set held, as Serialize does; ReadPairs is the call that merges into existing
// entries.
CTTBuffer& ReadParameters(CTTBuffer& buffer, CParameters& parameters)
{
    parameters.Serialize(buffer, true);
    return buffer;
}

CTTBuffer& WriteParameters(CTTBuffer& buffer, const CParameters& parameters)
{
    parameters.Write(buffer);
    return buffer;
}

}  // namespace ravelo
