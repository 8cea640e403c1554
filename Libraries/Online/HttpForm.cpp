/*
 * Collects named values in the order they were added and turns them into one text, either escaped
 * name=value pairs or, with m_raw at 1, the plain names and values. Encoding takes two passes over
 * the same fields: one measures, the other writes into a buffer of that size. The two must agree
 * byte for byte, so a change to the separators or the escaping belongs in both.
 */
#include "Libraries/Online/HttpForm.h"

#include <cstring>

namespace ravelo {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// The escaping pass writes one byte for a safe character and three for any other, so "x y" counts
// 1 + 3 + 1 = 5.
size_t ValueLength(const std::string& value, bool raw)
{
    if (raw)
        return value.size();
    size_t length = 0;
    for (const char c : value)
        length += IsFormSafeByte(static_cast<unsigned char>(c)) ? 1 : 3;
    return length;
}

}  // namespace

bool IsFormSafeByte(unsigned char byte)
{
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
           byte == '_' || byte == '.' || byte == '-' || byte == '*';
}

// This overload and the integer one end in the const char* overload, which alone checks and
// stores. Going through c_str() ends a value at its first zero byte.
int CHttpForm::AddField(const char* name, const std::string& value) { return AddField(name, value.c_str()); }

int CHttpForm::AddField(const char* name, int32_t value) { return AddField(name, std::to_string(value).c_str()); }

int CHttpForm::AddField(const char* name, const char* value)
{
    if (name == nullptr || value == nullptr || GetFieldCount() >= kMaxFields)
        return 0;
    m_fields.push_back({name, value});
    return 1;
}

// Starts at 1 for the terminating zero. Fields a="x y" and b="1" give "a=x%20y&b=1": 1 + (1 + 1 +
// 5) + 1 + (1 + 1 + 1) = 12, which is 11 characters and the zero.
size_t CHttpForm::GetEncodedLength() const
{
    size_t length = 1;
    const bool raw = m_raw == 1;
    for (size_t i = 0; i < m_fields.size(); ++i) {
        if (i > 0)
            ++length;
        length += m_fields[i].name.size() + (raw ? 0 : 1) + ValueLength(m_fields[i].value, raw);
    }
    return length;
}

void CHttpForm::Encode(char* buffer, size_t size) const
{
    if (size == 0)
        return;
    const bool raw = m_raw == 1;
    size_t at = 0;
    const auto put = [&](const char* bytes, size_t count) {
        // The extra 1 keeps a byte free for the terminating zero, so the final write at buffer[at]
        // stays inside size. A piece is written whole or not at all.
        if (at + count + 1 > size)
            return false;
        std::memcpy(buffer + at, bytes, count);
        at += count;
        return true;
    };
    for (size_t i = 0; i < m_fields.size(); ++i) {
        const SField& field = m_fields[i];
        if (i > 0 && !put("&", 1))
            break;
        if (!put(field.name.data(), field.name.size()))
            continue;
        if (raw) {
            if (!put(field.value.data(), field.value.size())) {
                buffer[0] = 0;
                return;
            }
            continue;
        }
        if (!put("=", 1))
            continue;
        for (const char c : field.value) {
            const auto byte = static_cast<unsigned char>(c);
            // The high four bits pick the first digit and the low four the second: a blank, 0x20,
            // becomes "%20".
            const char escaped[3] = {'%', kHexDigits[byte >> 4], kHexDigits[byte & 15]};
            if (IsFormSafeByte(byte) ? !put(&c, 1) : !put(escaped, 3)) {
                buffer[0] = 0;
                return;
            }
        }
    }
    buffer[at] = 0;
}

std::string CHttpForm::Encode() const
{
    std::string text(GetEncodedLength(), '\0');
    Encode(text.data(), text.size());
    // Cuts off the terminating zero that the measured length includes.
    text.resize(std::strlen(text.c_str()));
    return text;
}

}  // namespace ravelo
