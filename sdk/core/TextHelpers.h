#pragma once
// Text conversions the framework classes and the module clients share. The SDK keeps text as UTF-8.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quelto {

// The other form; the empty text when the text is empty or not valid in its encoding.
std::string Utf16ToUtf8(std::u16string_view text);
std::u16string Utf8ToUtf16(std::string_view text);

// 0 to 15 for "0" to "9", "A" to "F" and "a" to "f"; 16 for any other character.
unsigned HexDigitValue(char c);

// Two upper-case digits per byte and a terminator; returns 2n. With room below 2n + 1 nothing is
// written, overflow is set and the result is 0.
size_t BytesToHex(const uint8_t* data, size_t n, char* out, size_t room, bool& overflow);

// Hexadecimal text to bytes; an odd digit count makes the first digit alone the first byte. Room
// below the byte count sets overflow and gives 0; a character that is no hexadecimal digit gives 0.
size_t HexStringToBytes(std::string_view text, uint8_t* out, size_t room, bool& overflow);

// Base64 with "=" padding, no line breaks; returns the text's length.
int Base64Encode(const uint8_t* data, size_t n, std::string& out);
// Decodes group by group; stops at the first group that does not start with "=" or a letter of the
// alphabet. −1 for a cut group, a character after padding, more than two padding characters or a
// character outside the alphabet inside a group. Returns the number of bytes.
int Base64Decode(std::string_view text, std::vector<uint8_t>& out);

// A decimal number with optional sign, fraction and exponent; 0 without digits; the rest ignored.
double ParseDecimal(const char* text);

// 0 on success, −1 on failure.
int RenameFile(const std::string& from, const std::string& to);
int RemoveFile(const std::string& path);

}  // namespace quelto

namespace quelto {

// A time in microseconds as "h:mm:ss" with 0 to 6 decimals (truncated); beyond 50 days only its time
// of day, below as a duration (hours may pass 23, a negative value gets "-"). The short form leaves
// out zero hours, then zero minutes. INT64_MAX gives the empty text.
std::string TimeAsString(int64_t time, bool shortForm, int decimals);

}  // namespace quelto
