/*
 * Checks the text conversion functions down to exact bytes, with tables of inputs and expected
 * results run through loops. Where an independent reference exists, results are also compared with
 * it: iconv for Unicode, strtod, strtoll and "%g" for numbers, inet_ntop for addresses. The three
 * small helpers turn UTF-16 strings into byte strings and back, since iconv works on bytes. The
 * number comparisons with the C library hold only in the "C" locale. The message box handler is
 * process-wide, so the test that sets it also clears it.
 */
#include "framework/kernel/TextConversion.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <iconv.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/MessageBox.h"
#include "tests/kernel/CommaLocale.h"

namespace ravelo::test {
namespace {

// The reference: glibc's own converter.
std::optional<std::string> Iconv(const char* to, const char* from, const std::string& input)
{
    // An empty optional means either that iconv does not know the pair of encodings or that the
    // input is malformed or cut short; callers cannot tell which.
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    // Large enough for the conversions used here: UTF-8 to UTF-16 at most doubles the bytes,
    // UTF-16 to UTF-8 turns two bytes into at most three, and UTF-32 to UTF-8 never grows. Running
    // out of room therefore cannot pass for malformed input.
    std::string out(input.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(input.data());
    size_t inLeft = input.size();
    char* o = out.data();
    size_t oLeft = out.size();
    size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
    iconv_close(cd);
    if (r == static_cast<size_t>(-1))
        return std::nullopt;
    // oLeft counts the unused bytes. "abc" to UTF-16LE starts with 3 * 4 + 16 = 28 bytes and
    // leaves 22, so 6 remain.
    out.resize(out.size() - oLeft);
    return out;
}

// Low byte first on any machine, as "UTF-16LE" demands, and without a byte order mark: U+20AC
// becomes AC 20.
std::string Utf16Bytes(const std::u16string& text)
{
    std::string bytes;
    for (char16_t c : text) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>(c >> 8));
    }
    return bytes;
}

// The inverse of Utf16Bytes; an odd last byte is dropped. The casts to unsigned char matter where
// char is signed: byte AC would otherwise extend to FFAC, and the high byte 20 would be lost in
// it.
std::u16string FromUtf16Bytes(const std::string& bytes)
{
    std::u16string text;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                             (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    return text;
}

// A text of every 61st code point (surrogates left out), as UTF-8 by iconv.
std::string ManyCodePoints()
{
    std::string utf32;
    // Starting at 1 keeps zero bytes out, so the pointer forms, which stop at a zero, can take the
    // whole text. Surrogates have to be skipped because iconv refuses them and value() would then
    // throw. The steps cover UTF-8 forms of one to four bytes.
    for (uint32_t cp = 1; cp <= 0x10FFFF; cp += 61) {
        if (cp >= 0xD800 && cp <= 0xDFFF)
            continue;
        for (int b = 0; b < 4; ++b)
            utf32.push_back(static_cast<char>((cp >> (8 * b)) & 0xFF));
    }
    return Iconv("UTF-8", "UTF-32LE", utf32).value();
}

TEST(TextConversionTest, Utf8AndUtf16AgreeWithIconv)
{
    const std::vector<std::string> texts = {
        "",
        "abc",
        "Gr\xC3\xBC\xC3\x9F"
        "e",
        "\xE2\x82\xAC 12",
        "\xE6\x97\xA5\xE6\x9C\xAC",
        "\xF0\x9F\x98\x80 smile",
        "\x7F\xC2\x80",
        "\xEF\xBF\xBF",
        "\xF4\x8F\xBF\xBF",
        ManyCodePoints(),
    };
    for (const std::string& utf8 : texts) {
        // Only the first 20 bytes, since the last text holds thousands of characters.
        SCOPED_TRACE(utf8.substr(0, 20));
        // The expected UTF-16 comes from iconv alone, so an error shared by both directions of the
        // tested code cannot hide in a round trip.
        const std::u16string expected = FromUtf16Bytes(Iconv("UTF-16LE", "UTF-8", utf8).value());
        EXPECT_EQ(Utf8StringToWide(utf8), expected);
        EXPECT_EQ(Utf8ToWide(utf8.c_str()), expected);
        EXPECT_EQ(WideStringToUtf8(expected), utf8);
        EXPECT_EQ(WideToUtf8(expected.c_str()), utf8);
        EXPECT_EQ(Iconv("UTF-8", "UTF-16LE", Utf16Bytes(Utf8StringToWide(utf8))).value(), utf8);
    }
}

TEST(TextConversionTest, StringFormsKeepEmbeddedZerosPointerFormsStopAtThem)
{
    // The length is given because construction from a bare literal would stop at the zero and
    // leave just "a".
    const std::string utf8("a\0b", 3);
    const std::u16string wide(u"a\0b", 3);
    EXPECT_EQ(Utf8StringToWide(utf8), wide);
    EXPECT_EQ(WideStringToUtf8(wide), utf8);
    EXPECT_EQ(Utf8ToWide(utf8.c_str()), u"a");
    EXPECT_EQ(WideToUtf8(wide.c_str()), "a");
    // A null pointer counts as an empty text.
    EXPECT_EQ(Utf8ToWide(nullptr), u"");
    EXPECT_EQ(WideToUtf8(nullptr), "");
}

TEST(TextConversionTest, MalformedTextsGiveEmptyResults)
{
    // clang-format off
    const char* const badUtf8[] = {
        "\xC0\xAF",          // overlong '/'
        "\xE0\x80\xAF",      // overlong, three bytes
        "\xED\xA0\x80",      // surrogate
        "\xF4\x90\x80\x80",  // above U+10FFFF
        "ok\xC3",            // cut at the end
        "a\x80z",            // stray continuation byte
        "\xFF",              // never a UTF-8 byte
        "\xF0\x9F\x98",      // cut four-byte form
        "\xE2\x28\xA1",      // continuation missing in the middle
    };
    // clang-format on
    for (const char* text : badUtf8) {
        SCOPED_TRACE(text);
        // An unknown encoding pair would also give no value here, but Utf8AndUtf16AgreeWithIconv
        // uses the same pair and fails if iconv lacks it.
        EXPECT_FALSE(Iconv("UTF-16LE", "UTF-8", text).has_value());  // the reference agrees it is bad
        // One bad sequence empties the whole result: "ok\xC3" gives "", not "ok". Code page 65001
        // behaves differently in CodePageToUtf8, where a bad byte becomes U+FFFD and the rest is
        // kept.
        EXPECT_EQ(Utf8StringToWide(text), u"");
        EXPECT_EQ(Utf8ToWide(text), u"");
        EXPECT_EQ(Utf8Mid(text, 0, 5), "");
        EXPECT_EQ(Utf8ToCodePage(1252, text), "");
    }
    // clang-format off
    const std::u16string badUtf16[] = {
        std::u16string(1, char16_t(0xD800)),
        std::u16string(1, char16_t(0xDC00)) + u"a",
        u"a" + std::u16string(1, char16_t(0xD83D)) + u"b",
        std::u16string{char16_t(0xDE00), char16_t(0xD83D)},  // pair in the wrong order
    };
    // clang-format on
    for (const std::u16string& text : badUtf16) {
        // A surrogate without its partner, at the start, the middle or the end, empties the result
        // just as bad UTF-8 does.
        EXPECT_EQ(WideStringToUtf8(text), "");
        EXPECT_EQ(WideToUtf8(text.c_str()), "");
        EXPECT_EQ(WideToUtf8Terminated(text), "");
    }
}

TEST(TextConversionTest, TerminatedFormEndsInItsZero)
{
    // Five bytes: one for the letter, three for U+20AC and the closing zero, which counts towards
    // the size. An empty text therefore has size 1, while a malformed one has size 0, so the two
    // can be told apart.
    EXPECT_EQ(WideToUtf8Terminated(u"a\u20AC"), std::string("a\xE2\x82\xAC\0", 5));
    EXPECT_EQ(WideToUtf8Terminated(u""), std::string(1, '\0'));
}

TEST(TextConversionTest, CodePagesReadAndWriteTheirTables)
{
    struct Case {
        uint32_t codePage;
        const char* bytes;
        const char* utf8;
    };
    // Byte values checked against Python's codecs.
    // clang-format off
    const Case cases[] = {
        {1252, "\x80", "\xE2\x82\xAC"},       {1252, "caf\xE9", "caf\xC3\xA9"},
        {1250, "\x8A", "\xC5\xA0"},           {1251, "\xC0", "\xD0\x90"},
        {1253, "\xE1", "\xCE\xB1"},           {1254, "\xF0", "\xC4\x9F"},
        {1255, "\xE0", "\xD7\x90"},           {1256, "\xC7", "\xD8\xA7"},
        {1257, "\xE0", "\xC4\x85"},           {1258, "\xE0", "\xC3\xA0"},
        {437, "\x81", "\xC3\xBC"},            {850, "\x9B", "\xC3\xB8"},
        {866, "\x80", "\xD0\x90"},            {874, "\xA1", "\xE0\xB8\x81"},
        {932, "\x82\xA0", "\xE3\x81\x82"},    {936, "\xC4\xE3", "\xE4\xBD\xA0"},
        {949, "\xB0\xA1", "\xEA\xB0\x80"},    {950, "\xA4\xA4", "\xE4\xB8\xAD"},
        {28591, "\xE9", "\xC3\xA9"},          {28592, "\xA9", "\xC5\xA0"},
        {28595, "\xB0", "\xD0\x90"},          {28605, "\xA4", "\xE2\x82\xAC"},
        {20127, "plain", "plain"},            {65001, "\xE2\x82\xAC", "\xE2\x82\xAC"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codePage);
        EXPECT_EQ(CodePageToUtf8(c.codePage, c.bytes), c.utf8);
        EXPECT_EQ(Utf8ToCodePage(c.codePage, c.utf8), c.bytes);
        // ASCII on both sides shows that a character of two bytes, such as 82 A0 in code page 932,
        // neither swallows its neighbour nor shifts it.
        const std::string mixed = std::string("<") + c.bytes + ">";
        EXPECT_EQ(CodePageToUtf8(c.codePage, mixed.c_str()), std::string("<") + c.utf8 + ">");
    }
}

TEST(TextConversionTest, CodePageGapsAndUnknownPages)
{
    // Characters a code page lacks become one '?' each, never a look-alike.
    EXPECT_EQ(Utf8ToCodePage(1252,
                             "a\xE6\x97\xA5"
                             "b"),
              "a?b");
    EXPECT_EQ(Utf8ToCodePage(20127, "\xC3\xA9\xE2\x82\xAC!"),
              "?"
              "?!");
    // The emoji takes two UTF-16 units but is still one character, hence a single '?'.
    EXPECT_EQ(Utf8ToCodePage(1252, "x\xF0\x9F\x98\x80y"), "x?y");
    EXPECT_EQ(Utf8ToCodePage(437, "\xC4\x8D"), "?");  // c with caron: best fit would give 'c'
    // Bytes a code page does not define read as U+FFFD; the rest survives.
    EXPECT_EQ(CodePageToUtf8(1252, "a\x81z"), "a\xEF\xBF\xBDz");
    // A lead byte whose second byte is missing at the end also reads as one U+FFFD.
    EXPECT_EQ(CodePageToUtf8(932, "ok\x82"), "ok\xEF\xBF\xBD");
    EXPECT_EQ(CodePageToUtf8(65001, "a\xFFz"), "a\xEF\xBF\xBDz");
    // An unknown code page gives an empty result in both directions, even for plain ASCII.
    EXPECT_EQ(CodePageToUtf8(12345, "abc"), "");
    EXPECT_EQ(Utf8ToCodePage(12345, "abc"), "");
    EXPECT_EQ(CodePageToUtf8(1252, nullptr), "");
    EXPECT_EQ(CodePageToUtf8(1252, ""), "");
    // A text with its length reads past a zero byte.
    EXPECT_EQ(CodePageToUtf8(1252, std::string_view("a\0\xE9z", 4)), std::string("a\0\xC3\xA9z", 5));
}

TEST(TextConversionTest, Utf8MidCountsUtf16Units)
{
    // Units: a(0) e-acute(1) CJK(2) emoji(3,4) z(5)
    const std::string text = "a\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80z";
    // Start and count are UTF-16 units, not bytes: the text has 6 units in 11 bytes. {3, 2} covers
    // both halves of the emoji and returns its four bytes. {4, 2} covers the second half and z, so
    // only z comes back. A start at or past the end gives an empty text.
    struct Case {
        size_t start, count;
        const char* expected;
    };
    // clang-format off
    const Case cases[] = {
        {0, 2, "a\xC3\xA9"},
        {2, 100, "\xE6\x97\xA5\xF0\x9F\x98\x80z"},
        {3, 2, "\xF0\x9F\x98\x80"},
        {5, 1, "z"},
        {6, 1, ""},
        {100, 1, ""},
        {1, 0, ""},
        {4, 2, "z"},         // starts inside the pair: its half is left out
        {2, 2, "\xE6\x97\xA5"},  // ends inside the pair
        {0, std::string::npos, "a\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80z"},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(Utf8Mid(text, c.start, c.count), c.expected) << c.start << "," << c.count;
}

TEST(TextConversionTest, EscapesReplaceTheirCharacters)
{
    EXPECT_EQ(EscapeXml("a<b & 'c'"), "a&lt;b &amp; &apos;c&apos;");
    // Text that is already escaped gets escaped again: "&amp;" becomes "&amp;amp;". Callers must
    // escape exactly once.
    EXPECT_EQ(EscapeXml(std::string("\"x\">&amp;")), "&quot;x&quot;&gt;&amp;amp;");
    EXPECT_EQ(EscapeXml(static_cast<const char*>(nullptr)), "");
    EXPECT_EQ(EscapeBackslashQuotes("say \"hi\" C:\\x"), "say \\\"hi\\\" C:\\\\x");
    // Every ampersand is doubled, so an existing pair becomes four.
    EXPECT_EQ(EscapeAmpersands("R&D && co"), "R&&D &&&& co");
    EXPECT_EQ(EscapeAmpersands("\xC3\xA9&"), "\xC3\xA9&&");

    // The table runs parallel to the character list: '-' is at index 0 and becomes "+", '_' at
    // index 1 becomes "=". It needs an entry for each listed character.
    const char* const table[] = {"+", "="};
    EXPECT_EQ(ReplaceChars("a-b_c-", table, "-_"), "a+b=c+");
    // A zero byte inside the text is data, not the end of the character list.
    EXPECT_EQ(ReplaceChars(std::string("a\0-", 3), table, "-_"), std::string("a\0+", 3));
}

TEST(TextConversionTest, EscapeJsonWritesControlBytesAsUnicodeEscapes)
{
    struct Case {
        std::string text, expected;
    };
    // clang-format off
    const Case cases[] = {
        {"plain", "plain"},
        {"say \"hi\" C:\\x", "say \\\"hi\\\" C:\\\\x"},
        {"a\tb\nc\rd", "a\\u0009b\\u000Ac\\u000Dd"},
        {std::string("\0\x1F\x20", 3), "\\u0000\\u001F "},
        {"\x7F\xC3\xA9", "\x7F\xC3\xA9"},  // DEL and UTF-8 bytes are fine inside JSON strings
        {"", ""},
    };
    // clang-format on
    for (const Case& c : cases) {
        EXPECT_EQ(EscapeJson(c.text), c.expected) << c.expected;
        // The appending form must keep what the target already holds and leave it unescaped, so
        // the bracket has to survive.
        std::string appended = "[";
        AppendEscapedJson(appended, c.text);
        EXPECT_EQ(appended, "[" + c.expected);
    }
}

TEST(TextConversionTest, ReplaceAllSearchesOnBehindEachReplacement)
{
    // Searching resumes after the inserted text, so replacing "a" with "aa" ends and turns "aba"
    // into "aabaa". Matches are taken from the left without overlap: "aaa" with "aa" to "b" gives
    // "ba". An empty search text changes nothing.
    struct Case {
        const char *text, *find, *replacement, *expected;
    };
    const Case cases[] = {
        {"aba", "a", "aa", "aabaa"}, {"aaa", "aa", "b", "ba"}, {"abc", "", "x", "abc"},
        {"abab", "ab", "", ""},      {"xyz", "q", "r", "xyz"}, {"a.b.c", ".", "::", "a::b::c"},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        ReplaceAll(text, c.find, c.replacement);
        EXPECT_EQ(text, c.expected) << c.text << " " << c.find;
    }
}

TEST(TextConversionTest, MakeValidFileNameChangesInPlace)
{
    // The replacement depends on the position: a forbidden character becomes '_' in first place
    // and a space elsewhere, so "\"x\"" gives "_x ". A leading space also becomes '_', while later
    // spaces stay.
    struct Case {
        const char* text;
        size_t length;
        const char* expected;
    };
    // clang-format off
    const Case cases[] = {
        {" a:b", 4, "_a b"},
        {"\"x\"", 3, "_x "},
        {"a*b/c\\d?e[f]g{h|i}j<k>l", 23, "a b c d e f g h i j k l"},
        {":x", 2, "_x"},
        {"ok name.txt", 11, "ok name.txt"},
        {"a:b:c", 2, "a b:c"},  // only the first length bytes
        {"a:b", 50, "a b"},     // stops at the zero
    };
    // clang-format on
    for (const Case& c : cases) {
        // The function writes into its argument, so each literal is copied to a writable buffer,
        // with its zero. The case with length 50 has a buffer of only 4 bytes and relies on the
        // stop at that zero.
        std::vector<char> buffer(c.text, c.text + std::strlen(c.text) + 1);
        EXPECT_EQ(MakeValidFileName(buffer.data(), c.length), buffer.data());
        EXPECT_STREQ(buffer.data(), c.expected) << c.text;
    }
}

TEST(TextConversionTest, CompareCaseAndTrimWorkOnBytes)
{
    // Results are exactly -1, 0 or 1. The direction of case folding shows for characters between
    // the two alphabets: 'A' is 65 and '[' is 91, so "a" sorts first, whereas lower-casing to 97
    // would put it last.
    struct Compare {
        const char *a, *b;
        int expected;
    };
    // clang-format off
    const Compare compares[] = {
        {"abc", "ABC", 0}, {"abc", "abd", -1}, {"b", "A", 1},  {"ab", "abc", -1}, {"abc", "ab", 1},
        {"", "", 0},       {"", "a", -1},
        {"a", "[", -1},     // compared upper-cased: 'A' < '['
        {"\xE9", "e", 1},   // bytes compare unsigned
        {"\xC3\xA9", "\xC3\x89", 1},  // no case mapping beyond ASCII
    };
    // clang-format on
    for (const Compare& c : compares)
        EXPECT_EQ(CompareNoCase(c.a, c.b), c.expected) << c.a << " vs " << c.b;

    // The bytes C3 89 are an upper-case letter outside ASCII; both functions must leave them as
    // they are.
    std::string text = "AbC-\xC3\x89z";
    MakeLower(text);
    EXPECT_EQ(text, "abc-\xC3\x89z");
    MakeUpper(text);
    EXPECT_EQ(text, "ABC-\xC3\x89Z");

    struct Trim {
        const char *text, *left, *right;
    };
    // Only spaces are trimmed. In "\ta \t" the tabs stay, and they also shield the space between
    // them.
    const Trim trims[] = {
        {"  a b  ", "a b  ", "  a b"}, {"   ", "", ""}, {"", "", ""}, {"\ta \t", "\ta \t", "\ta \t"}, {"x", "x", "x"},
    };
    for (const Trim& t : trims) {
        std::string left = t.text, right = t.text;
        TrimLeft(left);
        TrimRight(right);
        EXPECT_EQ(left, t.left) << "[" << t.text << "]";
        EXPECT_EQ(right, t.right) << "[" << t.text << "]";
    }
}

TEST(TextConversionTest, SplitFirstTokenWalksToTheEnd)
{
    // What one call must return, what it must leave in the source, and the end flag it must set.
    struct Step {
        std::string token, rest;
        bool end;
    };
    // The end flag reports a call on an already empty source, not the last token. "a::b::" gives
    // "a", then "b" with nothing left and the flag still false; only the third call sets it. So a
    // trailing separator yields no empty token, while a leading one does.
    struct Case {
        std::string source, separator;
        std::vector<Step> steps;
    };
    // clang-format off
    const Case cases[] = {
        {"x,y", ",", {{"x", "y", false}, {"y", "", false}, {"", "", true}}},
        {"a::b::", "::", {{"a", "b::", false}, {"b", "", false}, {"", "", true}}},
        {",x", ",", {{"", "x", false}, {"x", "", false}}},
        {"line\r\n", ",", {{"line", "", false}, {"", "", true}}},
        // Only the first CR and the first LF go.
        {"a\rb\nc\r\n", ";", {{"abc\r\n", "", false}}},
        // An empty separator takes the whole rest instead of looping.
        {"abc", "", {{"abc", "", false}, {"", "", true}}},
    };
    // clang-format on
    for (const Case& c : cases) {
        // SplitFirstToken shortens this string, and each step continues with what the previous one
        // left.
        std::string source = c.source;
        for (const Step& step : c.steps) {
            // Starts as the opposite of the expected value, so a call that fails to write the flag
            // is caught.
            bool end = !step.end;
            EXPECT_EQ(SplitFirstToken(source, c.separator, end), step.token) << c.source;
            EXPECT_EQ(source, step.rest) << c.source;
            EXPECT_EQ(end, step.end) << c.source;
        }
    }
}

TEST(TextConversionTest, FormatDoubleFollowsTheThresholds)
{
    // Nonzero values of magnitude up to 0.0001 print as "--" in the full form and "0" in the short
    // one; 0.00011 is printed normally. NaN goes the same way as those tiny values. Zero prints as
    // "0" in both forms, and negative zero loses its sign.
    struct Case {
        double value;
        const char* full;
        const char* shortForm;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // clang-format off
    const Case cases[] = {
        {0.00005, "--", "0"},       {-0.00005, "--", "0"},         {0.0, "0", "0"},
        {-0.0, "0", "0"},           {0.0001, "--", "0"},           {0.00011, "0.00011", "0.00011"},
        {-2.5, "-2.5", "-2.5"},     {1234567.0, "1.23457e+06", "1.23457e+06"},
        {100000.0, "100000", "100000"}, {-0.001, "-0.001", "-0.001"}, {1e20, "1e+20", "1e+20"},
        {nan, "--", "0"},           {-1.7976931348623157e308, "-1.79769e+308", "-1.79769e+308"},
        {HUGE_VAL, "inf", "inf"},
    };
    // clang-format on
    for (const Case& c : cases) {
        // FormatDoubleShort is given no size, so the buffer has to fit the longest text:
        // "-1.79769e+308" takes 13 characters and a zero, within the 16.
        char full[64], shortForm[16];
        EXPECT_STREQ(FormatDouble(full, sizeof full, c.value), c.full) << c.value;
        EXPECT_STREQ(FormatDoubleShort(shortForm, c.value), c.shortForm) << c.value;
    }
    // Against the C library's "%g" (this process runs in the "C" locale).
    for (double v = 0.000123; v < 1e12; v *= 7.31) {
        for (double value : {v, -v}) {
            char mine[64], reference[64];
            std::snprintf(reference, sizeof reference, value < 0 ? "-%g" : "%g", std::fabs(value));
            EXPECT_STREQ(FormatDouble(mine, sizeof mine, value), reference);
        }
    }
    char small[4];
    // Three characters and the zero fit, so "1.23457e+06" is cut to "1.2". The cut text still
    // looks like a number, which is why callers need a buffer that is large enough.
    EXPECT_STREQ(FormatDouble(small, sizeof small, 1234567.0), "1.2");
}

TEST(TextConversionTest, ParseDoubleAndParseDecimalReadNumbers)
{
    // Both parsers read the longest valid prefix and ignore the rest. "1,5" stops at the comma and
    // gives 1, and the bare e in "5e" is dropped. Without a valid start, as in "+-1", the result
    // is 0. Too large a number becomes infinity, too small a one 0.
    struct Case {
        const char* text;
        double parseDouble;
        double parseDecimal;
    };
    const double inf = HUGE_VAL;
    // clang-format off
    const Case cases[] = {
        {"2.5", 2.5, 2.5},
        {"  -1e3x", -1000.0, -1000.0},
        {"\t\n 7", 7.0, 7.0},
        {"+.5", 0.5, 0.5},
        {"12.5.3", 12.5, 12.5},
        {"1,5", 1.0, 1.0},
        {"1e-2", 0.01, 0.01},
        {"5e", 5.0, 5.0},
        {"123.456", 123.456, 123.456},
        {"abc", 0.0, 0.0},
        {"", 0.0, 0.0},
        {"+-1", 0.0, 0.0},
        {"1e999", inf, inf},
        {"-1e999", -inf, -inf},
        {"1e-999", 0.0, 0.0},
        {"0.000000000000000000001e-320", 0.0, 0.0},
        {"1e999999999999", inf, inf},  // the exponent does not cost a step per unit
        {"1e-999999999999", 0.0, 0.0},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // EXPECT_DOUBLE_EQ allows a few units in the last place. ParseDouble is then also held to
        // the exact value of strtod; ParseDecimal is not.
        EXPECT_DOUBLE_EQ(ParseDouble(c.text), c.parseDouble);
        EXPECT_DOUBLE_EQ(ParseDecimal(c.text), c.parseDecimal);
        EXPECT_EQ(ParseDouble(c.text), std::strtod(c.text, nullptr));  // the C library in the "C" locale
    }
    EXPECT_EQ(ParseDouble(nullptr), 0.0);
    EXPECT_EQ(ParseDecimal(nullptr), 0.0);
    EXPECT_TRUE(std::isnan(ParseDouble("nan")));
}

TEST(TextConversionTest, WholeNumbersReadAsTheCLibraryDoesAndSaturate)
{
    // The digits flag tells a parsed zero from a text without a number. The wide value saturates
    // at 64 bits and the whole one at 32 bits.
    struct Case {
        const char* text;
        bool digits;
        int64_t wide;
        int32_t whole;
    };
    // clang-format off
    const Case cases[] = {
        {"42", true, 42, 42},
        {" \t\n\v\f\r-17x", true, -17, -17},
        {"+8 9", true, 8, 8},
        {"007", true, 7, 7},
        {"12.9", true, 12, 12},
        {"2147483647", true, 2147483647, INT32_MAX},
        {"2147483648", true, 2147483648LL, INT32_MAX},
        {"-2147483648", true, -2147483648LL, INT32_MIN},
        {"-2147483649", true, -2147483649LL, INT32_MIN},
        {"4294967296", true, 4294967296LL, INT32_MAX},  // no wrap to 0
        {"9223372036854775807", true, INT64_MAX, INT32_MAX},
        {"9223372036854775808", true, INT64_MAX, INT32_MAX},
        {"-9223372036854775808", true, INT64_MIN, INT32_MIN},
        {"-9223372036854775809", true, INT64_MIN, INT32_MIN},
        {"123456789012345678901234567890", true, INT64_MAX, INT32_MAX},
        {"-123456789012345678901234567890", true, INT64_MIN, INT32_MIN},
        {"", false, 0, 0},
        {"   ", false, 0, 0},
        {"-", false, 0, 0},
        {"+-1", false, 0, 0},
        {"- 1", false, 0, 0},
        {"x1", false, 0, 0},
        {"\xC2\xA0" "5", false, 0, 0},  // no-break space is not white space here
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // 99 is a marker: ParseInteger must leave its output untouched when it finds no digits.
        int64_t wide = 99;
        EXPECT_EQ(ParseInteger(c.text, wide), c.digits);
        EXPECT_EQ(wide, c.digits ? c.wide : 99);
        EXPECT_EQ(ParseWholeNumber(c.text), c.whole);
        // strtoll saturates at 64 bits, and the clamp narrows that to 32 bits before the cast. For
        // "4294967296" it gives 2147483647, where a plain cast would give 0.
        EXPECT_EQ(ParseWholeNumber(c.text),
                  static_cast<int32_t>(Clamp<long long>(INT32_MIN, INT32_MAX, std::strtoll(c.text, nullptr, 10))))
            << "the C library in the \"C\" locale";
    }
    // Only the viewed characters count, even when digits follow them.
    const std::string longer = "12345";
    EXPECT_EQ(ParseWholeNumber(std::string_view(longer).substr(0, 3)), 123);
    const std::string withZero(
        "7\0"
        "8",
        3);
    // The view covers three characters, but the zero byte ends the digits, so the 8 behind it is
    // not read.
    EXPECT_EQ(ParseWholeNumber(withZero), 7);
}

TEST(TextConversionTest, TheIntegerPrefixKeepsBothMagnitudesForEachOverflowRule)
{
    constexpr uint64_t kMax = UINT64_MAX;
    // 18446744073709551617 is 2^64 + 1: the magnitude stops at 2^64 - 1 while the wrapped value is
    // 1. For the 32-bit reading of "-4294967297" the magnitude is first limited to 4294967295, and
    // its negation modulo 2^32 is 1. A lone minus sets negative although no digits follow.
    struct Case {
        const char* text;
        bool digits;
        bool negative;
        uint64_t magnitude;  // saturated
        uint64_t wrapped;    // modulo 2^64
        uint32_t unsigned32;
    };
    // clang-format off
    const Case cases[] = {
        {"42", true, false, 42, 42, 42},
        {"\t\v +7x", true, false, 7, 7, 7},
        {"-1", true, true, 1, 1, 0xFFFFFFFFu},
        {"-0", true, true, 0, 0, 0},
        {"4294967295", true, false, 4294967295u, 4294967295u, 0xFFFFFFFFu},
        // Past 32 bits the unsigned reading saturates before its sign applies.
        {"4294967297", true, false, 4294967297u, 4294967297u, 0xFFFFFFFFu},
        {"-4294967297", true, true, 4294967297u, 4294967297u, 1},
        {"18446744073709551615", true, false, kMax, kMax, 0xFFFFFFFFu},
        // Past 64 bits the magnitude saturates and the wrapped one goes round.
        {"18446744073709551616", true, false, kMax, 0, 0xFFFFFFFFu},
        {"18446744073709551617", true, false, kMax, 1, 0xFFFFFFFFu},
        {"-18446744073709551617", true, true, kMax, 1, 1},
        {"", false, false, 0, 0, 0},
        {"-", false, true, 0, 0, 0},
        {"- 5", false, true, 0, 0, 0},
        {"x5", false, false, 0, 0, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const SIntegerPrefix n = ReadIntegerPrefix(c.text);
        EXPECT_EQ(n.digits, c.digits);
        EXPECT_EQ(n.negative, c.negative);
        EXPECT_EQ(n.magnitude, c.magnitude);
        EXPECT_EQ(n.wrapped, c.wrapped);
        EXPECT_EQ(ParseUnsignedWholeNumber(c.text), c.unsigned32);
    }
}

TEST(TextConversionTest, IntegerAndAddressTexts)
{
    struct Case {
        int64_t value;
        const char* text;
    };
    // INT64_MIN is the edge case: its magnitude does not fit into int64_t, so plain negation would
    // overflow.
    const Case cases[] = {{0, "0"},
                          {-1, "-1"},
                          {1234567, "1234567"},
                          {INT64_MAX, "9223372036854775807"},
                          {INT64_MIN, "-9223372036854775808"}};
    for (const Case& c : cases) {
        char text[32];
        EXPECT_STREQ(FormatInt64(text, sizeof text, c.value), c.text);
    }
    char three[3];
    // Room for the sign, one digit and the zero; the text is cut from the right.
    EXPECT_STREQ(FormatInt64(three, sizeof three, -987), "-9");

    // FormatIpAddress takes the value in network byte order, as inet_ntop does, hence the htonl.
    // The list includes both extremes, all bits clear and all bits set.
    for (uint32_t hostOrder : {0xC0A80001u, 0u, 0xFFFFFFFFu, 0x7F000001u, 0x0A00FF02u}) {
        uint32_t address = htonl(hostOrder);
        char mine[32], reference[INET_ADDRSTRLEN];
        inet_ntop(AF_INET, &address, reference, sizeof reference);
        EXPECT_STREQ(FormatIpAddress(mine, sizeof mine, address), reference);
    }
}

TEST(TextConversionTest, IsNumberTextChecksTheFirstCharacters)
{
    // The length decides, not the terminator: u"12a" passes with 2 and fails with 3. Length 0
    // returns whenEmpty even for u"abc". A length of 5 for u"12" fails because the zero at index 2
    // is no digit. With restrictToDigits, comma and point are accepted, but a sign, a space and
    // digits outside ASCII are not; without it u"abc" passes.
    struct Case {
        const char16_t* text;
        size_t length;
        int whenEmpty;
        bool restrictToDigits;
        int expected;
    };
    // clang-format off
    const Case cases[] = {
        {u"123", 3, 5, true, 1},   {u"12a", 3, 5, true, 0},   {u"12a", 2, 5, true, 1},
        {u"1,5.0", 5, 5, true, 1}, {u"", 0, 7, true, 7},      {u"abc", 0, 7, true, 7},
        {u"abc", 3, 0, false, 1},  {u"-1", 2, 0, true, 0},    {u"\u0661\u0662", 2, 0, true, 0},
        {u"12", 5, 0, true, 0},    {u" 1", 2, 0, true, 0},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(IsNumberText(c.text, c.length, c.whenEmpty, c.restrictToDigits), c.expected)
            << WideToUtf8(c.text) << " " << c.length;
}

TEST(TextConversionTest, ClampKeepsValuesInRange)
{
    // The order is lower bound, upper bound, value, unlike std::clamp, which takes the value
    // first.
    EXPECT_EQ(Clamp(1, 5, 0), 1);
    EXPECT_EQ(Clamp(1, 5, 9), 5);
    EXPECT_EQ(Clamp(1, 5, 3), 3);
    EXPECT_EQ(Clamp(-1.5, 1.5, 2.0), 1.5);
    // Fails to compile if Clamp stops being constexpr.
    static_assert(Clamp(0, 10, -3) == 0);
}

TEST(TextConversionTest, NumberTextsIgnoreTheProcessLocale)
{
    // The locale has to be in place before the first conversion below. If the machine has none
    // with a decimal comma, the test is skipped, because passing would prove nothing.
    CommaLocale comma;
    if (!comma.Active())
        GTEST_SKIP() << "no locale with a decimal comma could be set";
    char text[64];
    EXPECT_STREQ(FormatDouble(text, sizeof text, 2.5), "2.5");
    EXPECT_STREQ(FormatDouble(text, sizeof text, -1234.75), "-1234.75");
    EXPECT_STREQ(FormatDouble(text, sizeof text, 1.5e-3), "0.0015");
    EXPECT_STREQ(FormatDoubleShort(text, -0.25), "-0.25");
    EXPECT_STREQ(FormatInt64(text, sizeof text, 1234567), "1234567");
    EXPECT_EQ(ParseDouble("2.5"), 2.5);
    // The comma ends the number even though it is the decimal sign of the current locale; strtod
    // would read 2.5 here.
    EXPECT_EQ(ParseDouble("2,5"), 2.0);
    EXPECT_EQ(ParseDecimal("2.5"), 2.5);
    EXPECT_STREQ(FormatIpAddress(text, sizeof text, htonl(0x01020304)), "1.2.3.4");
}

TEST(TextConversionTest, MessageBoxAnswersWithItsDefaultButton)
{
    // Without an MB_DEFBUTTON flag the first button is the answer. Otherwise the flag counts
    // through the buttons of the box: the third one is Ignore for MB_ABORTRETRYIGNORE but Cancel
    // for MB_YESNOCANCEL.
    struct Case {
        uint32_t type;
        int button;
    };
    // clang-format off
    const Case cases[] = {
        {MB_OK, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_YESNO | MB_ICONQUESTION, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, IDNO},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, IDIGNORE},
        {MB_YESNOCANCEL | MB_ICONWARNING | MB_DEFBUTTON3, IDCANCEL},
        {MB_RETRYCANCEL, IDRETRY},
    };
    // clang-format on
    for (const Case& c : cases) {
        // With no handler set, the box writes its caption and text to stderr. Each round pairs one
        // capture with one read, since GoogleTest allows only one stderr capture at a time.
        testing::internal::CaptureStderr();
        EXPECT_EQ(Utf8MessageBox(nullptr,
                                 "Stra\xC3\x9F"
                                 "e fehlt",
                                 "Ravelo", c.type),
                  c.button)
            << c.type;
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "Ravelo: Stra\xC3\x9F"
                  "e fehlt\n");
    }

    std::string seen;
    platform::SetMessageBoxHandler([&](const std::string& text, const std::string& caption, uint32_t type) {
        seen = caption + "|" + text + "|" + std::to_string(type);
        // IDNO differs from the default answer of MB_YESNO, which is IDYES, so the result must
        // have come from the handler.
        return IDNO;
    });
    EXPECT_EQ(Utf8MessageBox(nullptr, "\xE2\x82\xAC?", "Q", MB_YESNO), IDNO);
    EXPECT_EQ(seen, "Q|\xE2\x82\xAC?|4");
    // The handler refers to the local string seen and must be removed before that string goes out
    // of scope; a later message box would otherwise write to a destroyed object.
    platform::SetMessageBoxHandler(nullptr);
}

}  // namespace
}  // namespace ravelo::test
