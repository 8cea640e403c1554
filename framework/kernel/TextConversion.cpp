/*
 * Converts texts between UTF-8, UTF-16 and code pages, escapes, compares and splits them, and
 * parses and formats numbers. The UTF conversions run through DecodeUtf8 and EncodeUtf8, which
 * stop at the first malformed character; the code-page ones run through a Converter opened for
 * that one call. The integer parsers share ReadIntegerPrefix and differ in what they make of a
 * number that is too big. Number formatters that fill a caller's buffer build the text in a local
 * array first and leave cutting it to size to CopyToBuffer. The only state kept between calls is
 * the lock around opening and closing converters.
 */
#include "framework/kernel/TextConversion.h"

#include <iconv.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>

#include "framework/kernel/Utf.h"
#include "platform/MessageBox.h"

namespace ravelo {

namespace {

// text needs no zero of its own, as length alone decides what is copied. A text that is too long
// is cut: "12345" into a buffer of size 4 leaves "123" and the zero.
char* CopyToBuffer(char* buffer, size_t size, const char* text, size_t length)
{
    // Has to come before size - 1 is computed, since that would wrap to a huge value for a size of
    // 0.
    if (buffer == nullptr || size == 0)
        return buffer;
    if (length > size - 1)
        length = size - 1;
    std::memcpy(buffer, text, length);
    buffer[length] = '\0';
    return buffer;
}

// Counts units, not characters, and does not test for null; WideToUtf8 does that before calling.
size_t Length16(const char16_t* text)
{
    size_t n = 0;
    while (text[n] != 0)
        ++n;
    return n;
}

// On false, out still holds the characters decoded before the malformed one, so a caller must drop
// it, as each caller here does.
bool DecodeUtf8(const char* text, size_t length, std::u16string& out)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    // Enough for any input: a character never takes more UTF-16 units than UTF-8 bytes (four bytes
    // become two units).
    out.reserve(length);
    for (size_t i = 0; i < length;) {
        const CodePointRead c = ReadUtf8Char(p + i, length - i);
        if (!c.valid)
            return false;
        AppendUtf16(out, c.codePoint);
        i += c.units;
    }
    return true;
}

// The counterpart of DecodeUtf8, with the same rule that out is incomplete after a false.
bool EncodeUtf8(const char16_t* text, size_t length, std::string& out)
{
    // Exact for ASCII only; other characters take two to four bytes, so out may still grow.
    out.reserve(length);
    for (size_t i = 0; i < length;) {
        const CodePointRead c = ReadUtf16Char(text + i, length - i);
        if (!c.valid)
            return false;
        AppendUtf8(out, c.codePoint);
        i += c.units;
    }
    return true;
}

std::string Utf16ToUtf8(const char16_t* text, size_t length)
{
    std::string out;
    // Clearing makes the conversion all or nothing: one unpaired surrogate empties the whole
    // result instead of cutting it there.
    if (!EncodeUtf8(text, length, out))
        out.clear();
    return out;
}

std::u16string Utf8ToUtf16(const char* text, size_t length)
{
    std::u16string out;
    if (!DecodeUtf8(text, length, out))
        out.clear();
    return out;
}

// Windows code page numbers and the iconv names of the same tables.
struct CodePageName {
    // Each number is listed once, but two numbers may share a converter name, as 20932 and 51932
    // do.
    uint32_t codePage;
    const char* name;
};

// clang-format off
constexpr CodePageName kCodePages[] = {
    {437, "CP437"},         {737, "CP737"},         {775, "CP775"},        {850, "CP850"},
    {852, "CP852"},         {855, "CP855"},         {857, "CP857"},        {858, "CP858"},
    {860, "CP860"},         {861, "CP861"},         {862, "CP862"},        {863, "CP863"},
    {864, "CP864"},         {865, "CP865"},         {866, "CP866"},        {869, "CP869"},
    {874, "CP874"},         {932, "CP932"},         {936, "CP936"},        {949, "CP949"},
    {950, "CP950"},         {1250, "CP1250"},       {1251, "CP1251"},      {1252, "CP1252"},
    {1253, "CP1253"},       {1254, "CP1254"},       {1255, "CP1255"},      {1256, "CP1256"},
    {1257, "CP1257"},       {1258, "CP1258"},       {10000, "MACINTOSH"},  {20127, "ASCII"},
    {20866, "KOI8-R"},      {20932, "EUC-JP"},      {21866, "KOI8-U"},     {28591, "ISO-8859-1"},
    {28592, "ISO-8859-2"},  {28593, "ISO-8859-3"},  {28594, "ISO-8859-4"}, {28595, "ISO-8859-5"},
    {28596, "ISO-8859-6"},  {28597, "ISO-8859-7"},  {28598, "ISO-8859-8"}, {28599, "ISO-8859-9"},
    {28603, "ISO-8859-13"}, {28605, "ISO-8859-15"}, {51932, "EUC-JP"},     {51949, "EUC-KR"},
    {54936, "GB18030"},     {65000, "UTF-7"},       {65001, "UTF-8"},
};
// clang-format on

const char* IconvName(uint32_t codePage)
{
    for (const CodePageName& entry : kCodePages) {
        if (entry.codePage == codePage)
            return entry.name;
    }
    // Callers test for null before they build a Converter.
    return nullptr;
}

// Opening and closing a converter loads and unloads the C library's conversion modules;
// the loader's own lock is invisible to the thread checker, so threads take turns here.
std::mutex& ConverterLoadLock()
{
    // A function-local static is constructed on first use, even when several threads arrive
    // together, so it is ready whenever a Converter is made.
    static std::mutex lock;
    return lock;
}

// Owns one iconv descriptor from construction to destruction. Only opening and closing take the
// shared lock; Run works on the object's own descriptor without it. After construction ok() must
// be true before Run is called.
class Converter {
public:
    Converter(const char* to, const char* from)
    {
        std::lock_guard<std::mutex> lock(ConverterLoadLock());
        cd_ = iconv_open(to, from);
    }
    ~Converter()
    {
        // A failed open left no descriptor to close.
        if (ok()) {
            std::lock_guard<std::mutex> lock(ConverterLoadLock());
            iconv_close(cd_);
        }
    }
    // A copy would close the same descriptor a second time.
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    // iconv_open reports failure as the value -1 cast to iconv_t, not as null.
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts all of input; for each input character the target cannot take,
    // appends replacement and skips skipBytes of input. False on other errors.
    bool Run(const char* input, size_t length, size_t skipBytes, const std::string& replacement, std::string& out)
    {
        // iconv takes a non-const input pointer but does not write to the input.
        char* in = const_cast<char*>(input);
        size_t inLeft = length;
        char chunk[1024];
        // Each pass offers an empty chunk. iconv moves in and inLeft past what it consumed, so the
        // next pass resumes there, whether it stopped for a full chunk or for a bad character.
        while (inLeft > 0) {
            char* o = chunk;
            size_t oLeft = sizeof chunk;
            size_t r = iconv(cd_, &in, &inLeft, &o, &oLeft);
            // Saved at once, because the append that follows may allocate and change errno.
            int error = errno;
            // Comes before the result is looked at, since iconv may have written output even when
            // it returns an error.
            out.append(chunk, sizeof chunk - oLeft);
            if (r != static_cast<size_t>(-1) || error == E2BIG)
                continue;
            // EILSEQ is an input sequence that cannot be converted, EINVAL one cut off at the end
            // of the input. Both are replaced, so a lone lead byte at the end of a CP932 text also
            // ends up as one replacement.
            if (error != EILSEQ && error != EINVAL)
                return false;
            out += replacement;
            // Bounded by what is left, or inLeft would wrap below zero and the loop would read
            // past the input.
            size_t skip = skipBytes < inLeft ? skipBytes : inLeft;
            in += skip;
            inLeft -= skip;
        }
        // A stateful target such as UTF-7 may still owe a closing sequence. Calling iconv without
        // input writes it out; E2BIG only means that another chunk is needed.
        for (;;) {  // back to the initial shift state
            char* o = chunk;
            size_t oLeft = sizeof chunk;
            size_t r = iconv(cd_, nullptr, nullptr, &o, &oLeft);
            int error = errno;
            out.append(chunk, sizeof chunk - oLeft);
            if (r != static_cast<size_t>(-1))
                return true;
            if (error != E2BIG)
                return false;
        }
    }

private:
    iconv_t cd_;
};

bool IsCSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whether a decimal number text (as matched by from_chars) lies above 1 in
// magnitude; used to tell overflow from underflow.
bool IsLargeMagnitude(const char* p, const char* end)
{
    // The sign plays no part in the magnitude.
    if (p < end && (*p == '-' || *p == '+'))
        ++p;
    long long exponent = 0;
    long long position = 0;  // decimal exponent of the first significant digit
    bool found = false;
    long long intDigits = 0;
    while (p < end && IsDigit(*p)) {
        if (found || *p != '0') {
            if (!found)
                found = true;
            // Leading zeros are not counted, so "00123" gives 3 digits and position 2, the
            // exponent of the 1 in 1.23e2.
            ++intDigits;
        }
        ++p;
    }
    if (found)
        position = intDigits - 1;
    if (p < end && *p == '.') {
        ++p;
        long long zeros = 0;
        while (p < end && IsDigit(*p)) {
            if (!found) {
                if (*p == '0') {
                    ++zeros;
                } else {
                    found = true;
                    // For "0.00123" two zeros precede the 1, so position is -3, matching 1.23e-3.
                    position = -(zeros + 1);
                }
            }
            ++p;
        }
    }
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        bool negative = false;
        if (p < end && (*p == '-' || *p == '+'))
            negative = *p++ == '-';
        while (p < end && IsDigit(*p)) {
            // The cap keeps the exponent below 1000000, so a long run of exponent digits cannot
            // overflow it; the remaining digits are still stepped over.
            if (exponent < 100000)
                exponent = exponent * 10 + (*p - '0');
            ++p;
        }
        if (negative)
            exponent = -exponent;
    }
    // For "0.00123e2" this is -3 + 2 = -1, a value below 1; for "123e400" it is 2 + 400 = 402,
    // which ParseDouble reports as infinity.
    return position + exponent >= 0;
}

}  // namespace

// --- UTF-8 and UTF-16 ------------------------------------------------------

std::string WideToUtf8(const char16_t* text)
{
    if (text == nullptr)
        return {};
    return Utf16ToUtf8(text, Length16(text));
}

std::string WideStringToUtf8(const std::u16string& text) { return Utf16ToUtf8(text.data(), text.size()); }

std::u16string Utf8ToWide(const char* text)
{
    if (text == nullptr)
        return {};
    return Utf8ToUtf16(text, std::strlen(text));
}

std::u16string Utf8StringToWide(const std::string& text) { return Utf8ToUtf16(text.data(), text.size()); }

std::string WideToUtf8Terminated(const std::u16string& text)
{
    std::string out;
    // The zero is added only after a successful conversion, which lets callers tell an empty text
    // (length 1) from a failed one (length 0).
    if (!EncodeUtf8(text.data(), text.size(), out))
        return {};
    out.push_back('\0');
    return out;
}

std::string CodePageToUtf8(uint32_t codePage, const char* text)
{
    if (text == nullptr)
        return {};
    return CodePageToUtf8(codePage, std::string_view(text));
}

// A byte that does not convert is skipped alone and replaced by U+FFFD, given here as its three
// UTF-8 bytes; reading resumes at the very next byte.
std::string CodePageToUtf8(uint32_t codePage, std::string_view text)
{
    const char* name = IconvName(codePage);
    if (name == nullptr)
        return {};
    Converter converter("UTF-8", name);
    std::string out;
    if (!converter.ok() || !converter.Run(text.data(), text.size(), 1, "\xEF\xBF\xBD", out))
        return {};
    return out;
}

std::string Utf8ToCodePage(uint32_t codePage, const std::string& text)
{
    const char* name = IconvName(codePage);
    if (name == nullptr)
        return {};
    // Validated through UTF-16 first, then fed as UTF-32 so that a character the
    // code page lacks is one fixed-size step to skip.
    std::u16string wide;
    if (!DecodeUtf8(text.data(), text.size(), wide))
        return {};
    std::string utf32;
    utf32.reserve(wide.size() * 4);
    for (size_t i = 0; i < wide.size();) {
        const CodePointRead c = ReadUtf16Char(wide.data() + i, wide.size() - i);
        // Writes the code point with its lowest byte first, as UTF-32LE wants: U+20AC becomes AC
        // 20 00 00. Naming the byte order in the converter means no byte order mark is needed.
        for (int b = 0; b < 4; ++b)
            utf32.push_back(static_cast<char>((c.codePoint >> (8 * b)) & 0xFF));
        // wide came out of DecodeUtf8, so its surrogates are paired and each read yields a whole
        // character.
        i += c.units;
    }
    Converter converter(name, "UTF-32LE");
    std::string out;
    // The skip of 4 is one UTF-32 character, so each character the code page lacks gives exactly
    // one '?'.
    if (!converter.ok() || !converter.Run(utf32.data(), utf32.size(), 4, "?", out))
        return {};
    return out;
}

std::string Utf8Mid(const std::string& text, size_t start, size_t count)
{
    std::u16string wide;
    if (!DecodeUtf8(text.data(), text.size(), wide) || start >= wide.size())
        return {};
    // Compares with the units left instead of adding first, so a huge count cannot overflow start
    // + count.
    size_t end = count > wide.size() - start ? wide.size() : start + count;
    // A lone half would make Utf16ToUtf8 return an empty text. With the units 'a', D83D, DE00,
    // 'b', start 2 and count 2 drop DE00 and give "b"; start 0 and count 2 drop D83D and give "a".
    if (start < end && wide[start] >= 0xDC00 && wide[start] <= 0xDFFF)
        ++start;
    if (start < end && wide[end - 1] >= 0xD800 && wide[end - 1] <= 0xDBFF)
        --end;
    return Utf16ToUtf8(wide.data() + start, end - start);
}

int Utf8MessageBox(void* owner, const std::string& text, const std::string& caption, uint32_t type)
{
    return platform::ShowMessageBox(owner, text, caption, type);
}

// --- Escaping and replacing ------------------------------------------------

std::string ReplaceChars(const std::string& text, const char* const* table, const char* chars)
{
    if (table == nullptr || chars == nullptr)
        return text;
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // strchr also finds the terminating zero of chars, so a zero byte in text would index one
        // past the table without this test.
        const char* hit = c != '\0' ? std::strchr(chars, c) : nullptr;
        // A null table entry leaves its character as it is.
        if (hit != nullptr && table[hit - chars] != nullptr) {
            out += table[hit - chars];
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::string EscapeXml(const std::string& text)
{
    // Same order as the characters in the call below; the two must change together. ReplaceChars
    // does not look at its own output again, so the '&' of "&lt;" is not escaped a second time.
    static const char* const kTable[] = {"&lt;", "&amp;", "&gt;", "&apos;", "&quot;"};
    return ReplaceChars(text, kTable, "<&>'\"");
}

std::string EscapeXml(const char* text) { return EscapeXml(std::string(text != nullptr ? text : "")); }

std::string XmlValue(const std::string& text)
{
    std::string repaired = text;
    RepairUtf8(repaired);
    std::string value;
    // Escaping comes first, so the '&' of the references added here stays as it is. Dropping bytes
    // below 0x20 cannot split a character, since the bytes of a multi-byte UTF-8 character are all
    // 0x80 or above.
    for (char c : EscapeXml(repaired)) {
        if (c == '\r')
            value += "&#13;";
        else if (c == '\n')
            value += "&#10;";
        else if (c == '\t')
            value += "&#9;";
        else if (static_cast<unsigned char>(c) >= 0x20)
            value += c;
    }
    return value;
}

void AppendEscapedJson(std::string& out, std::string_view text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    size_t plain = 0;  // start of the bytes not yet copied
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        // Copies the pending run in one go, then starts a new one behind the escaped byte. For a"b
        // this appends a, then the backslash and quote, and the final append adds b.
        out.append(text, plain, i - plain);
        plain = i + 1;
        if (c >= 0x20) {
            out.push_back('\\');
            out.push_back(static_cast<char>(c));
        } else {
            const char escape[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0x0F]};
            out.append(escape, sizeof escape);
        }
    }
    out.append(text, plain, text.size() - plain);
}

std::string EscapeJson(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    AppendEscapedJson(out, text);
    return out;
}

std::string EscapeBackslashQuotes(const char* text)
{
    static const char* const kTable[] = {"\\\"", "\\\\"};
    return ReplaceChars(std::string(text != nullptr ? text : ""), kTable, "\"\\");
}

std::string EscapeAmpersands(const std::string& text)
{
    static const char* const kTable[] = {"&&"};
    return ReplaceChars(text, kTable, "&");
}

void ReplaceAll(std::string& text, const std::string& find, const std::string& replacement)
{
    if (find.empty())
        return;
    size_t pos = 0;
    while ((pos = text.find(find, pos)) != std::string::npos) {
        text.replace(pos, find.size(), replacement);
        // Steps over the inserted text, so a replacement that contains find, such as "a" by "aa",
        // does not loop forever.
        pos += replacement.size();
    }
}

char* MakeValidFileName(char* buffer, size_t length)
{
    if (buffer == nullptr)
        return buffer;
    static const char kBad[] = "\"\\*/:<>?[]{|}";
    for (size_t i = 0; i < length && buffer[i] != '\0'; ++i) {
        char c = buffer[i];
        // The loop condition has ruled out a zero byte, which strchr would otherwise report as
        // found.
        bool bad = std::strchr(kBad, c) != nullptr;
        // Only the first byte gets '_', so "*a?b" becomes "_a b". The length of the text never
        // changes.
        if (i == 0 && (bad || c == ' ')) {
            buffer[i] = '_';
        } else if (bad) {
            buffer[i] = ' ';
        }
    }
    return buffer;
}

// --- Comparing, cases, trimming ----------------------------------------------

namespace {
// Bytes of 0x80 and above pass through unchanged, which keeps multi-byte UTF-8 characters intact.
unsigned char UpperByte(unsigned char c) { return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 32) : c; }
unsigned char LowerByte(unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c; }
}  // namespace

// Upper case decides where the signs between 'Z' and 'a' sort: "ab" comes before "a_", because 'B'
// is 0x42 and '_' is 0x5F.
int CompareNoCase(const std::string& a, const std::string& b)
{
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = UpperByte(static_cast<unsigned char>(a[i]));
        unsigned char y = UpperByte(static_cast<unsigned char>(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

void MakeLower(std::string& text)
{
    for (char& c : text)
        c = static_cast<char>(LowerByte(static_cast<unsigned char>(c)));
}

void MakeUpper(std::string& text)
{
    for (char& c : text)
        c = static_cast<char>(UpperByte(static_cast<unsigned char>(c)));
}

void TrimLeft(std::string& text)
{
    size_t first = text.find_first_not_of(' ');
    // No other character found means the text is all blanks, and all of it goes.
    text.erase(0, first == std::string::npos ? text.size() : first);
}

void TrimRight(std::string& text)
{
    size_t last = text.find_last_not_of(' ');
    text.erase(last == std::string::npos ? 0 : last + 1);
}

// Meant to be called in a loop that ends on endFlag, not on an empty token: ";b" split at ";"
// first gives "" with endFlag false, then "b", and only the third call sets endFlag. A trailing
// separator yields no extra token, so "a;" gives just "a".
std::string SplitFirstToken(std::string& source, const std::string& separator, bool& endFlag)
{
    endFlag = false;
    if (source.empty()) {
        endFlag = true;
        return {};
    }
    size_t pos = separator.empty() ? std::string::npos : source.find(separator);
    if (pos != std::string::npos) {
        std::string token = source.substr(0, pos);
        source.erase(0, pos + separator.size());
        return token;
    }
    std::string token;
    // Hands over the rest and leaves source empty, which makes the next call report the end.
    token.swap(source);
    size_t cr = token.find('\r');
    if (cr != std::string::npos)
        token.erase(cr, 1);
    size_t lf = token.find('\n');
    if (lf != std::string::npos)
        token.erase(lf, 1);
    return token;
}

// --- Numbers -----------------------------------------------------------------

namespace {

// "%g" of value, as the C locale writes it.
size_t WriteG(char* out, size_t size, double value)
{
    auto result = std::to_chars(out, out + size, value, std::chars_format::general, 6);
    return result.ec == std::errc() ? static_cast<size_t>(result.ptr - out) : 0;
}

}  // namespace

char* FormatDouble(char* buffer, size_t size, double value)
{
    char text[64];
    size_t n;
    // NaN fails all three comparisons and so reaches the last branch, as do 0.00005 and 0.0001
    // itself. Six significant digits apply, so 1234567 gives "1.23457e+06".
    if (value > 0.0001) {
        n = WriteG(text, sizeof text, value);
    } else if (value < -0.0001) {
        text[0] = '-';
        n = 1 + WriteG(text + 1, sizeof text - 1, -value);
    } else if (value == 0.0) {
        text[0] = '0', n = 1;
    } else {
        text[0] = '-', text[1] = '-', n = 2;
    }
    return CopyToBuffer(buffer, size, text, n);
}

char* FormatDoubleShort(char* buffer16, double value)
{
    // NaN fails both comparisons and therefore gives "0" here, not "--".
    if (value > 0.0001 || value < -0.0001)
        return FormatDouble(buffer16, 16, value);
    return CopyToBuffer(buffer16, 16, "0", 1);
}

double ParseDouble(const char* text)
{
    if (text == nullptr)
        return 0.0;
    const char* p = text;
    while (IsCSpace(*p))
        ++p;
    const char* end = p + std::strlen(p);
    const char* start = p;
    // from_chars does not accept a leading '+', so it is skipped here. Before a second sign it
    // stays, so that "+-5" is rejected and gives 0 instead of -5.
    bool plus = *p == '+' && p[1] != '-' && p[1] != '+';
    if (plus)
        ++start;
    double value = 0.0;
    auto result = std::from_chars(start, end, value, std::chars_format::general);
    if (result.ec == std::errc())
        return value;
    // from_chars gives the same error for too large and too small and leaves value untouched. The
    // matched text, from start to result.ptr, has to settle which it was.
    if (result.ec == std::errc::result_out_of_range) {
        bool negative = *start == '-';
        if (IsLargeMagnitude(start, result.ptr))
            return negative ? -HUGE_VAL : HUGE_VAL;
        return negative ? -0.0 : 0.0;
    }
    return 0.0;
}

double ParseDecimal(const char* text)
{
    if (text == nullptr)
        return 0.0;
    const char* p = text;
    while (IsCSpace(*p))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    // Point and digits are gathered apart: "1.25e3" gives number 125, fractionDigits 2 and
    // exponent 3, so one multiplication by ten makes 1250. "12.5" gives 125 and one division.
    double number = 0.0;
    long long fractionDigits = 0;
    bool point = false;
    for (;; ++p) {
        if (IsDigit(*p)) {
            number = number * 10.0 + (*p - '0');
            if (point)
                ++fractionDigits;
        } else if (*p == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    long long exponent = 0;
    if (*p == 'e' || *p == 'E') {
        ++p;
        bool negativeExponent = false;
        if (*p == '+' || *p == '-')
            negativeExponent = *p++ == '-';
        for (; IsDigit(*p); ++p) {
            // Bounds the exponent, so more digits cannot overflow it; the loop still moves past
            // them.
            if (exponent < 1000000)
                exponent = exponent * 10 + (*p - '0');
        }
        if (negativeExponent)
            exponent = -exponent;
    }
    // Step by step, as the digits were gathered; stops once the value has run
    // to zero or infinity, so a huge exponent costs nothing.
    for (long long steps = exponent - fractionDigits; steps > 0 && number != 0.0 && std::isfinite(number); --steps) {
        number *= 10.0;
    }
    // At most one of the two loops does any work, as their step counts are each other's negatives.
    for (long long steps = fractionDigits - exponent; steps > 0 && number != 0.0; --steps) {
        number /= 10.0;
    }
    return negative ? -number : number;
}

SIntegerPrefix ReadIntegerPrefix(std::string_view text)
{
    const char* p = text.data();
    const char* end = p + text.size();
    while (p != end && IsCSpace(*p))
        ++p;
    SIntegerPrefix number;
    if (p != end && (*p == '+' || *p == '-'))
        number.negative = *p++ == '-';
    constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
    for (; p != end && IsDigit(*p); ++p) {
        const auto digit = static_cast<uint64_t>(*p - '0');
        number.digits = true;
        // Unsigned arithmetic wraps modulo 2^64, which is what this field is meant to hold.
        number.wrapped = number.wrapped * 10 + digit;
        // Tests before multiplying. With magnitude 1844674407370955161, a digit 5 still fits and
        // gives exactly UINT64_MAX, while a digit 6 saturates. Once saturated, the value stays
        // there for all further digits.
        number.magnitude = number.magnitude > (kMax - digit) / 10 ? kMax : number.magnitude * 10 + digit;
    }
    return number;
}

bool ParseInteger(std::string_view text, int64_t& value)
{
    const SIntegerPrefix number = ReadIntegerPrefix(text);
    if (!number.digits)
        return false;
    constexpr uint64_t kMaxMagnitude = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    // Magnitudes above INT64_MAX are cut before the cast. On the negative side 2^63 already goes
    // to the minimum, which is its exact value, so the last branch never negates anything too
    // large.
    if (!number.negative)
        value = static_cast<int64_t>(std::min(number.magnitude, kMaxMagnitude));
    else if (number.magnitude > kMaxMagnitude)
        value = std::numeric_limits<int64_t>::min();
    else
        value = -static_cast<int64_t>(number.magnitude);
    return true;
}

int32_t ParseWholeNumber(std::string_view text)
{
    int64_t value = 0;
    // The result can be ignored: without a digit, value keeps its 0. "3000000000" fits 64 bits and
    // is clamped to 2147483647.
    ParseInteger(text, value);
    return static_cast<int32_t>(
        Clamp<int64_t>(std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), value));
}

uint32_t ParseUnsignedWholeNumber(std::string_view text)
{
    const SIntegerPrefix number = ReadIntegerPrefix(text);
    const auto value = static_cast<uint32_t>(std::min<uint64_t>(number.magnitude, 0xFFFFFFFFu));
    // "-1" gives 4294967295. The saturation comes first, so "-5000000000" becomes 4294967295 and
    // then, negated, 1.
    return number.negative ? 0u - value : value;
}

char* FormatInt64(char* buffer, size_t size, int64_t value)
{
    // The longest value, INT64_MIN, takes 20 characters.
    char text[24];
    auto result = std::to_chars(text, text + sizeof text, value);
    return CopyToBuffer(buffer, size, text, static_cast<size_t>(result.ptr - text));
}

std::string FormatText(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list again;
    // The measuring call uses up args, so the writing call needs a copy made beforehand.
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text;
    if (length > 0) {
        text.resize(static_cast<size_t>(length));
        // The extra one is for the zero, which lands on the string's own terminator.
        std::vsnprintf(text.data(), text.size() + 1, format, again);
    }
    va_end(again);
    return text;
}

char* FormatIpAddress(char* buffer, size_t size, uint32_t address)
{
    unsigned char bytes[4];
    std::memcpy(bytes, &address, 4);
    char text[16];
    char* p = text;
    for (int i = 0; i < 4; ++i) {
        if (i > 0)
            *p++ = '.';
        p = std::to_chars(p, text + sizeof text, bytes[i]).ptr;
    }
    return CopyToBuffer(buffer, size, text, static_cast<size_t>(p - text));
}

int IsNumberText(const char16_t* text, size_t length, int resultWhenEmpty, bool restrictToDigits)
{
    if (length == 0 || text == nullptr)
        return resultWhenEmpty;
    if (!restrictToDigits)
        return 1;
    std::string narrow = WideToUtf8(text);
    if (narrow.empty())
        return 0;
    // Past the text's end nothing is a digit.
    if (narrow.size() < length)
        return 0;
    // Bytes and UTF-16 units share an index as long as each character is ASCII; the first one that
    // is not fails here. Only the kind of character counts, so "1.2.3" passes too.
    for (size_t i = 0; i < length; ++i) {
        char c = narrow[i];
        if (!IsDigit(c) && c != '.' && c != ',')
            return 0;
    }
    return 1;
}

}  // namespace ravelo
