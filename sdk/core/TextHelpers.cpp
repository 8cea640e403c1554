#include "sdk/core/TextHelpers.h"

#include <cctype>
#include <cstdio>

namespace quelto {

namespace {

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Base64Value(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

std::string Utf16ToUtf8(std::u16string_view text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF)
                return {};
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            return {};
        }
        AppendUtf8(out, cp);
    }
    return out;
}

std::u16string Utf8ToUtf16(std::string_view text)
{
    std::u16string out;
    for (size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        size_t extra = 0;
        char32_t cp = 0;
        if (b < 0x80) {
            cp = b;
        } else if ((b & 0xE0) == 0xC0) {
            extra = 1;
            cp = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2;
            cp = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            extra = 3;
            cp = b & 0x07;
        } else {
            return {};
        }
        if (i + extra >= text.size())
            return {};
        for (size_t k = 1; k <= extra; ++k) {
            const auto c = static_cast<unsigned char>(text[i + k]);
            if ((c & 0xC0) != 0x80)
                return {};
            cp = (cp << 6) | (c & 0x3F);
        }
        static constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kLeast[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return {};
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
        i += extra + 1;
    }
    return out;
}

unsigned HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return static_cast<unsigned>(c - '0');
    if (c >= 'A' && c <= 'F')
        return static_cast<unsigned>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f')
        return static_cast<unsigned>(c - 'a' + 10);
    return 16;
}

size_t BytesToHex(const uint8_t* data, size_t n, char* out, size_t room, bool& overflow)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    if (room < 2 * n + 1) {
        overflow = true;
        return 0;
    }
    for (size_t i = 0; i < n; ++i) {
        out[2 * i] = kDigits[data[i] >> 4];
        out[2 * i + 1] = kDigits[data[i] & 0x0F];
    }
    out[2 * n] = '\0';
    return 2 * n;
}

size_t HexStringToBytes(std::string_view text, uint8_t* out, size_t room, bool& overflow)
{
    const size_t bytes = (text.size() + 1) / 2;
    if (room < bytes) {
        overflow = true;
        return 0;
    }
    for (char c : text)
        if (HexDigitValue(c) > 15)
            return 0;
    size_t at = 0;
    size_t i = 0;
    if (text.size() % 2 == 1)
        out[at++] = static_cast<uint8_t>(HexDigitValue(text[i++]));
    for (; i < text.size(); i += 2)
        out[at++] = static_cast<uint8_t>(HexDigitValue(text[i]) << 4 | HexDigitValue(text[i + 1]));
    return at;
}

int Base64Encode(const uint8_t* data, size_t n, std::string& out)
{
    out.clear();
    out.reserve((n + 2) / 3 * 4);
    for (size_t i = 0; i < n; i += 3) {
        const uint32_t b0 = data[i];
        const uint32_t b1 = i + 1 < n ? data[i + 1] : 0;
        const uint32_t b2 = i + 2 < n ? data[i + 2] : 0;
        const uint32_t bits = b0 << 16 | b1 << 8 | b2;
        out += kBase64[(bits >> 18) & 0x3F];
        out += kBase64[(bits >> 12) & 0x3F];
        out += i + 1 < n ? kBase64[(bits >> 6) & 0x3F] : '=';
        out += i + 2 < n ? kBase64[bits & 0x3F] : '=';
    }
    return static_cast<int>(out.size());
}

int Base64Decode(std::string_view text, std::vector<uint8_t>& out)
{
    out.clear();
    for (size_t i = 0;; i += 4) {
        if (i >= text.size() || (text[i] != '=' && Base64Value(text[i]) < 0))
            return static_cast<int>(out.size());
        if (i + 4 > text.size())
            return -1;
        uint32_t bits = 0;
        int padding = 0;
        for (size_t k = 0; k < 4; ++k) {
            const char c = text[i + k];
            if (c == '=') {
                ++padding;
                bits <<= 6;
                continue;
            }
            const int v = Base64Value(c);
            if (padding > 0 || v < 0)
                return -1;
            bits = bits << 6 | static_cast<uint32_t>(v);
        }
        if (padding > 2)
            return -1;
        out.push_back(static_cast<uint8_t>(bits >> 16));
        if (padding <= 1)
            out.push_back(static_cast<uint8_t>(bits >> 8));
        if (padding == 0)
            out.push_back(static_cast<uint8_t>(bits));
    }
}

double ParseDecimal(const char* text)
{
    if (text == nullptr)
        return 0;
    const char* p = text;
    while (std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    double value = 0;
    long power = 0;
    bool fraction = false;
    for (;; ++p) {
        if (*p >= '0' && *p <= '9') {
            value = value * 10 + (*p - '0');
            if (fraction)
                --power;
        } else if (*p == '.' && !fraction) {
            fraction = true;
        } else {
            break;
        }
    }
    if (*p == 'e' || *p == 'E') {
        ++p;
        bool minus = false;
        if (*p == '+' || *p == '-')
            minus = *p++ == '-';
        long exponent = 0;
        // Beyond a few hundred the double is 0 or infinite anyway; the cap keeps the loop short.
        for (; *p >= '0' && *p <= '9'; ++p)
            exponent = exponent < 100000 ? exponent * 10 + (*p - '0') : exponent;
        power += minus ? -exponent : exponent;
    }
    if (negative)
        value = -value;
    for (; power > 0 && value != 0; --power)
        value *= 10;
    for (; power < 0 && value != 0; ++power)
        value /= 10;
    return value;
}

int RenameFile(const std::string& from, const std::string& to)
{
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : -1;
}

int RemoveFile(const std::string& path) { return std::remove(path.c_str()) == 0 ? 0 : -1; }

}  // namespace quelto

namespace quelto {

std::string TimeAsString(int64_t time, bool shortForm, int decimals)
{
    constexpr int64_t kDay = 86400000000;
    if (time == INT64_MAX)
        return {};
    if (time > 50 * kDay)
        time %= kDay;
    const char* sign = time < 0 ? "-" : "";
    // INT64_MIN has no magnitude in int64_t.
    const uint64_t magnitude = time < 0 ? 0 - static_cast<uint64_t>(time) : static_cast<uint64_t>(time);
    const uint64_t hours = magnitude / 3600000000;
    const unsigned minutes = static_cast<unsigned>((magnitude / 60000000) % 60);
    const unsigned seconds = static_cast<unsigned>((magnitude / 1000000) % 60);
    char text[64];
    if (!shortForm || hours != 0)
        std::snprintf(text, sizeof text, "%s%llu:%02u:%02u", sign, static_cast<unsigned long long>(hours), minutes,
                      seconds);
    else if (minutes != 0)
        std::snprintf(text, sizeof text, "%s%u:%02u", sign, minutes, seconds);
    else
        std::snprintf(text, sizeof text, "%s%u", sign, seconds);
    std::string out = text;
    if (decimals >= 1 && decimals <= 6) {
        unsigned fraction = static_cast<unsigned>(magnitude % 1000000);
        for (int i = decimals; i < 6; ++i)
            fraction /= 10;
        std::snprintf(text, sizeof text, ".%0*u", decimals, fraction);
        out += text;
    }
    return out;
}

}  // namespace quelto
