#pragma once
// Text helpers used everywhere: UTF-8 <-> UTF-16 and code-page conversions,
// escapes, byte-wise comparing and trimming, and number texts.
//
// Texts are UTF-8 in std::string; the wide form is UTF-16 in std::u16string.
// Nothing here throws for bad input: a conversion that fails gives an empty
// text, a null text pointer counts as an empty text. Number texts never depend
// on the process locale.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ravelo {

// --- UTF-8 and UTF-16 ------------------------------------------------------
// Both directions validate: malformed UTF-8 (overlong forms, surrogates, values
// above U+10FFFF, cut sequences) and unpaired UTF-16 surrogates give "".

std::string WideToUtf8(const char16_t* text);  // up to its zero
std::string WideStringToUtf8(const std::u16string& text);
std::u16string Utf8ToWide(const char* text);  // up to its zero
std::u16string Utf8StringToWide(const std::string& text);

// The UTF-8 text with its terminating zero as the last character (length 1
// for an empty text); "" when the text cannot be converted.
std::string WideToUtf8Terminated(const std::u16string& text);

// Code pages by their Windows numbers (437, 850, 866, 874, 932, 936, 949, 950,
// 1250-1258, 20127, 20866, 21866, 28591-28605, 65000, 65001 and a few more).
// An unknown code page gives "".
// Reads an 8-bit text in the code page; a byte sequence the code page does not
// define becomes U+FFFD.
std::string CodePageToUtf8(uint32_t codePage, const char* text);
// The same over the whole length, zero bytes included.
std::string CodePageToUtf8(uint32_t codePage, std::string_view text);
// Writes a UTF-8 text in the code page without best-fit replacements: a
// character the code page lacks becomes '?'. Malformed UTF-8 gives "".
std::string Utf8ToCodePage(uint32_t codePage, const std::string& text);

// The characters from start for count, both counted in UTF-16 units. A start
// beyond the end gives "", a count beyond the end takes the rest; half of a
// surrogate pair at either edge is left out.
std::string Utf8Mid(const std::string& text, size_t start, size_t count);

// Shows the system message box (platform/MessageBox.h) and returns the button
// pressed.
int Utf8MessageBox(void* owner, const std::string& text, const std::string& caption, uint32_t type);

// --- Escaping and replacing ------------------------------------------------

// '<' '&' '>' '\'' '"' become "&lt;" "&amp;" "&gt;" "&apos;" "&quot;".
std::string EscapeXml(const std::string& text);
std::string EscapeXml(const char* text);
// A text for an XML file declared UTF-8: repaired to UTF-8, escaped, with CR, LF and TAB as
// character references so that they read back; other control characters, which no XML file
// may hold, are left out.
std::string XmlValue(const std::string& text);

// The text as the inside of a JSON string: '"' and '\\' get a backslash in
// front, bytes below 0x20 become "\u00XX" (upper-case hex digits); every other
// byte, non-ASCII ones included, is copied unchanged.
std::string EscapeJson(std::string_view text);
// The same, appended to out.
void AppendEscapedJson(std::string& out, std::string_view text);

// Each '"' and '\\' gets a backslash in front; control characters stay as
// they are (EscapeJson is the form for JSON texts).
std::string EscapeBackslashQuotes(const char* text);

// Each character of text found in chars is replaced by table[index of it in
// chars]; table holds one entry per character of chars.
std::string ReplaceChars(const std::string& text, const char* const* table, const char* chars);

// Every '&' doubled (a single '&' marks a mnemonic in a control).
std::string EscapeAmpersands(const std::string& text);

// Replaces every occurrence of find, searching on behind each replacement; an
// empty find changes nothing.
void ReplaceAll(std::string& text, const std::string& find, const std::string& replacement);

// Makes the first length bytes of buffer (up to a zero) usable as a file name,
// in place: a blank first byte becomes '_'; '"', '\\', '*', '/', ':', '<', '>',
// '?', '[', ']', '{', '|', '}' become a blank ('_' as the first byte).
// Returns buffer.
char* MakeValidFileName(char* buffer, size_t length);

// --- Comparing, cases, trimming (byte by byte, ASCII case mapping) ---------

// -1 when a sorts first, 1 when b sorts first, 0 when equal, comparing the
// upper-cased bytes as unsigned values; a prefix sorts first.
int CompareNoCase(const std::string& a, const std::string& b);
void MakeLower(std::string& text);
void MakeUpper(std::string& text);
void TrimLeft(std::string& text);   // leading ' ' only
void TrimRight(std::string& text);  // trailing ' ' only

// Takes the next token off the front of source. endFlag is cleared, and set
// when source is empty (the token is then ""). When separator occurs in
// source the token is the text before it and both are removed from source;
// otherwise (an empty separator included) the token is all of source less its
// first CR and its first LF, and source becomes empty.
std::string SplitFirstToken(std::string& source, const std::string& separator, bool& endFlag);

// --- Numbers -----------------------------------------------------------------
// The buffer forms write at most size - 1 characters and a zero, and return
// buffer; a size of 0 writes nothing.

// "%g" above 0.0001, "-" and "%g" of the magnitude below -0.0001, "0" for
// exactly 0, "--" for anything else (values nearer to 0, NaN).
char* FormatDouble(char* buffer, size_t size, double value);
// The same into 16 characters, except that anything within +-0.0001 gives "0".
char* FormatDoubleShort(char* buffer16, double value);
// The decimal number at the start of text (after white space; also "inf",
// "nan"); 0 when there is none. Out of range gives +-HUGE_VAL or 0.
double ParseDouble(const char* text);
// Decimal digits, sign and at most one '.', then an optional exponent; the
// digits are gathered into one number and scaled by ten step by step.
double ParseDecimal(const char* text);
// The whole number at the start of a text as the C library reads one ("%d",
// atoi), whatever the locale: leading white space (' ', '\t', '\n', '\v', '\f',
// '\r'), an optional sign, then the digits up to the first other character.
// What a number too big for the caller becomes is the caller's choice, from
// the two magnitudes.
struct SIntegerPrefix {
    bool digits = false;  // false: no digit after the white space and the sign
    bool negative = false;
    uint64_t magnitude = 0;  // saturates at UINT64_MAX
    uint64_t wrapped = 0;    // the magnitude modulo 2^64: its low bits are exact
};
SIntegerPrefix ReadIntegerPrefix(std::string_view text);
// ReadIntegerPrefix as a signed 64-bit number: no digit gives false with value
// left as it was; beyond the range it saturates at INT64_MIN or INT64_MAX.
bool ParseInteger(std::string_view text, int64_t& value);
// The same kept to 32 bits: saturates at INT32_MIN or INT32_MAX; 0 without a
// digit.
int32_t ParseWholeNumber(std::string_view text);
// The same kept to 32 unsigned bits: the magnitude saturates at UINT32_MAX
// and a '-' then negates modulo 2^32; 0 without a digit.
uint32_t ParseUnsignedWholeNumber(std::string_view text);
char* FormatInt64(char* buffer, size_t size, int64_t value);
// printf into a text of any length; for integer and text conversions (a
// floating-point one would follow the process locale).
std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));
// address in network byte order (first octet in the first byte).
char* FormatIpAddress(char* buffer, size_t size, uint32_t address);

// length 0 (or nothing to check): resultWhenEmpty. restrictToDigits false: 1.
// restrictToDigits true: 1 when the first length characters are digits, '.' or ','.
int IsNumberText(const char16_t* text, size_t length, int resultWhenEmpty, bool restrictToDigits);

template <typename T>
constexpr T Clamp(T low, T high, T value)
{
    return value < low ? low : (high < value ? high : value);
}

}  // namespace ravelo
