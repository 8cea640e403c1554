#pragma once
// The bytes a buffer (or message) holds as a string, and hexadecimal texts of bytes: strings
// compare, slice and print in test expectations, and hex pairs carry payloads on command lines.

#include <string>

#include "framework/kernel/TTBuffer.h"

namespace ravelo::test {

inline std::string BytesOf(const CTTBuffer& buffer)
{
    return std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetLength());
}

// Two lower-case hexadecimal digits a byte.
inline std::string Hex(const std::string& bytes)
{
    static const char* digits = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : bytes) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

// The bytes of a text of hexadecimal pairs; a trailing half pair is left out.
inline std::string FromHex(const std::string& hex)
{
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

}  // namespace ravelo::test
