#pragma once
// Single characters of UTF-8 and UTF-16 texts, read and written. The text
// conversions on top decide what a bad sequence means: TextConversion rejects
// the whole text, the XML document puts U+FFFD in its place.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace ravelo {

// Appends one code point as UTF-8 (1 to 4 bytes, without checking it).
inline void AppendUtf8(std::string& out, uint32_t cp)
{
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Appends one code point as UTF-16: a surrogate pair from U+10000 on.
inline void AppendUtf16(std::u16string& out, uint32_t cp)
{
    if (cp < 0x10000) {
        out.push_back(static_cast<char16_t>(cp));
    } else {
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    }
}

// One character read from the front of a text.
struct CodePointRead {
    uint32_t codePoint = 0;  // meaningful only when valid
    size_t units = 1;        // what the character, or the bad sequence, takes (at least 1)
    bool valid = false;
};

// The character at the front of text[0, length), length > 0. Overlong forms,
// surrogates, values above U+10FFFF and cut sequences are not valid; a bad
// sequence takes its lead byte and the continuation bytes read behind it.
inline CodePointRead ReadUtf8Char(const unsigned char* text, size_t length)
{
    const unsigned char lead = text[0];
    if (lead < 0x80)
        return {lead, 1, true};
    size_t extra;
    uint32_t min;
    uint32_t cp;
    if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1, min = 0x80, cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2, min = 0x800, cp = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3, min = 0x10000, cp = lead & 0x07;
    } else {
        return {0, 1, false};
    }
    size_t k = 1;
    for (; k <= extra && k < length; ++k) {
        const unsigned char c = text[k];
        if ((c & 0xC0) != 0x80)
            break;
        cp = (cp << 6) | (c & 0x3F);
    }
    if (k <= extra)
        return {0, k, false};
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return {0, extra + 1, false};
    return {cp, extra + 1, true};
}

// The character at the front of text[0, length), length > 0: a surrogate pair
// is one code point, an unpaired surrogate is not valid and takes one unit.
inline CodePointRead ReadUtf16Char(const char16_t* text, size_t length)
{
    const uint32_t unit = text[0];
    if (unit < 0xD800 || unit > 0xDFFF)
        return {unit, 1, true};
    if (unit <= 0xDBFF && length > 1 && text[1] >= 0xDC00 && text[1] <= 0xDFFF)
        return {0x10000 + ((unit - 0xD800) << 10) + (text[1] - 0xDC00u), 2, true};
    return {unit, 1, false};
}

// The longest part of text from its start, at most max bytes, that does not
// end inside a UTF-8 character.
inline size_t Utf8PrefixLength(std::string_view text, size_t max)
{
    if (text.size() <= max)
        return text.size();
    size_t n = max;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    return n;
}

// Cuts text to at most max bytes without splitting a character.
inline void CutUtf8(std::string& text, size_t max) { text.resize(Utf8PrefixLength(text, max)); }

// Every sequence of text is well-formed UTF-8.
inline bool IsValidUtf8(std::string_view text)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (size_t at = 0; at < text.size();) {
        const CodePointRead read = ReadUtf8Char(bytes + at, text.size() - at);
        if (!read.valid)
            return false;
        at += read.units;
    }
    return true;
}

// Makes text valid UTF-8 in place: every bad sequence becomes U+FFFD. True when
// something was replaced.
inline bool RepairUtf8(std::string& text)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    size_t at = 0;
    while (at < text.size()) {
        const CodePointRead read = ReadUtf8Char(bytes + at, text.size() - at);
        if (!read.valid)
            break;
        at += read.units;
    }
    if (at == text.size())
        return false;
    std::string repaired(text, 0, at);
    while (at < text.size()) {
        const CodePointRead read = ReadUtf8Char(bytes + at, text.size() - at);
        if (read.valid)
            repaired.append(text, at, read.units);
        else
            AppendUtf8(repaired, 0xFFFD);
        at += read.units;
    }
    text = std::move(repaired);
    return true;
}

}  // namespace ravelo
