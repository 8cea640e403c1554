/*
 * Checks printf-like formatting of UTF-16 text through two entrances: FormatWide with arguments
 * that carry their type, and FormatWideV with a C argument list. The helpers Typed and Listed call
 * them and turn the result into UTF-8, so most tests are tables of results and expected texts.
 * Typed arguments let a conversion be checked against what was passed, and a mismatch stays
 * visible in the text. A C list has no types, so there the format alone decides what is read, and
 * FormatArgumentSignature tells what that would be.
 */
#include "framework/kernel/WideFormat.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdarg>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/kernel/TextConversion.h"
#include "tests/kernel/CommaLocale.h"

namespace ravelo::test {
namespace {

// Packs the arguments into an array sized by their number, which may be zero. The arguments
// outlive the call, so text among them can be referred to safely. The limit of 2047 units is far
// above any result here.
template <class... A>
std::string Typed(const char16_t* format, const A&... args)
{
    const std::array<FormatArg, sizeof...(A)> list{MakeFormatArg(args)...};
    return WideStringToUtf8(FormatWide(format, list, 2047));
}

// The limit stands before the format because va_start needs the last named parameter. Arguments
// must match the format exactly, as nothing can check them.
std::string Listed(size_t maxUnits, const char16_t* format, ...)
{
    va_list args;
    va_start(args, format);
    std::u16string text = FormatWideV(format, args, maxUnits);
    va_end(args);
    return WideStringToUtf8(text);
}

// Length marks narrow a value but don't widen it: %hd keeps the low 16 bits of 70000, which is
// 4464, and %hhu the low 8 of 300, which is 44. A star takes its argument before the value, so 4,
// 1 prints 1 in a width of 4.
TEST(WideFormatTest, TypedConversionsFollowPrintf)
{
    struct Case {
        std::string got;
        const char* want;
    };
    const std::u16string wideName = u"Zoë";
    // clang-format off
    const Case cases[] = {
        {Typed(u"Port %d is in use", 51738), "Port 51738 is in use"},
        {Typed(u"%5d|%-5d|%05d|%+d|% d", 42, 42, -42, 7, 7), "   42|42   |-0042|+7| 7"},
        {Typed(u"%.3d|%.0d|%8.3d", 5, 0, -5), "005||    -005"},
        {Typed(u"%u|%u", -1, int64_t{-1}), "4294967295|18446744073709551615"},
        {Typed(u"%d", 4294967295u), "-1"},  // the argument's own width decides
        {Typed(u"%hd|%hhu", 70000, 300), "4464|44"},
        {Typed(u"%I64d|%lld|%ld", int64_t{5000000000}, int64_t{-5000000000}, int64_t{5000000000}),
         "5000000000|-5000000000|5000000000"},
        {Typed(u"%x|%X|%#x|%#o|%o", 255, 255, 255, 8, 8), "ff|FF|0xff|010|10"},
        {Typed(u"%s and %s", u"Anna", "Bert"), "Anna and Bert"},
        {Typed(u"%S|%hs|%ls|%ws", "a", "b", u"c", u"d"), "a|b|c|d"},
        {Typed(u"[%6s][%-6s][%.2s]", wideName, std::string("ab"), u"xyz"), "[   Zoë][ab    ][xy]"},
        {Typed(u"%c%c%C", u'é', 'x', 'y'), "éxy"},
        {Typed(u"%s", static_cast<const char16_t*>(nullptr)), "(null)"},
        {Typed(u"%*d|%-*d|%.*s", 4, 1, 3, 2, 1, u"abc"), "   1|2  |a"},
        {Typed(u"%f|%.2f|%.0f|%#.0f", 1.5, 2.345, 2.5, 3.0), "1.500000|2.35|2|3."},
        {Typed(u"%e|%.2E|%g|%g|%G", 1234.5, 0.000123, 0.0001, 1e20, 1e-10), "1.234500e+03|1.23E-04|0.0001|1e+20|1E-10"},
        {Typed(u"%08.2f|%-8.1f|%+.1f", -3.14159, 2.0, 2.0), "-0003.14|2.0     |+2.0"},
        {Typed(u"%a|%A", 1.0, 0.5), "0x1p+0|0X1P-1"},
        {Typed(u"%f|%5.1F", 7, 1.0 / 0.0), "7.000000|  INF"},  // an integer fits %f
        {Typed(u"100%% sure, 50% off"), "100% sure, 50% off"},
        {Typed(u"%p", reinterpret_cast<const void*>(0xABCDEF)), "0000000000ABCDEF"},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want);
}

// A conversion that can't be carried out is copied as written and the rest goes on. A wrong kind
// still uses up its argument: in "%s at %d" with 5 and "x", %s takes 5, so %d meets the text and
// stays too. %n takes none, so the %d after it gets the 3.
TEST(WideFormatTest, FaultyTextsShowThemselvesInsteadOfReadingOn)
{
    struct Case {
        std::string got;
        const char* want;
    };
    // clang-format off
    const Case cases[] = {
        {Typed(u"%d laps and %s"), "%d laps and %s"},      // no arguments at all
        {Typed(u"%d of %d", 1), "1 of %d"},                  // one too few
        {Typed(u"%s at %d", 5, u"x"), "%s at %d"},           // each of the wrong kind
        {Typed(u"%.2f", u"text"), "%.2f"},
        {Typed(u"%*d", u"w", 3), "%*d"},
        {Typed(u"%n%d", 3), "%n3"},                          // never carried out
        {Typed(u"%y and %"), "%y and %"},                   // no conversion
        {Typed(u"%5", 1), "%5"},
        {Typed(u"%I6d", 1), "%I6d"},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want);
}

TEST(WideFormatTest, ResultIsCutWithoutSplittingASurrogatePair)
{
    // Four UTF-16 units in all. A limit of 3 would end between the halves of the pair, so the
    // result stops at 2.
    const std::u16string clef = u"ab\U0001D11E";  // a, b, then a pair
    const std::array<FormatArg, 1> args{MakeFormatArg(clef)};
    EXPECT_EQ(FormatWide(u"%s", args, 4), clef);
    EXPECT_EQ(FormatWide(u"%s", args, 3), u"ab");
    EXPECT_EQ(FormatWide(u"x%.3s", args, 100), u"xab");  // the precision never splits it either
    // Huge widths stop at the limit rather than padding on.
    const std::array<FormatArg, 1> one{MakeFormatArg(1)};
    // The number is aligned right, so the ten units allowed are all padding and the digit is never
    // reached.
    EXPECT_EQ(FormatWide(u"%999999999d", one, 10), std::u16string(10, u' '));
    // The limit counts the whole text: "1", the point and three zeros make 5.
    EXPECT_EQ(FormatWide(u"%.999999999f", std::array<FormatArg, 1>{MakeFormatArg(1.0)}, 5), u"1.000");
}

TEST(WideFormatTest, NumbersIgnoreTheProcessLocale)
{
    CommaLocale comma;
    // Without such a locale on the system the test would pass without proving anything, so it is
    // skipped.
    if (!comma.Active())
        GTEST_SKIP() << "no comma locale";
    EXPECT_EQ(Typed(u"%.3f %g %e %d", 1.5, 2.25, 10.0, 1234567), "1.500 2.25 1.000000e+01 1234567");
    EXPECT_EQ(Listed(100, u"%.1f", 0.5), "0.5");
}

// %ld reads a 32-bit int here, like %I32d, while %lld and %I64u read 64 bits. Characters are
// passed as int, as C promotes them in such a list. A negative star width aligns left: -3 with 1
// gives "1  ".
TEST(WideFormatTest, ArgumentListIsReadAsTheConversionsSay)
{
    const char narrowUnterminated[3] = {'a', 'b', 'c'};  // no zero: the precision bounds the read
    // Precision counts bytes in narrow text. Two bytes would cut the é in half, so %.2S gives "x"
    // alone.
    const char cutUtf8[] = "x\xc3\xa9";                  // x and é
    struct Case {
        std::string got;
        const char* want;
    };
    // clang-format off
    const Case cases[] = {
        {Listed(100, u"%d %u %x", -5, 4000000000u, 255u), "-5 4000000000 ff"},
        {Listed(100, u"%ld|%I32d|%lld|%I64u", 7, -7, -5000000000LL, 5000000000ULL), "7|-7|-5000000000|5000000000"},
        {Listed(100, u"%s %S %hs %ls", u"wide", "narrow", "h", u"l"), "wide narrow h l"},
        {Listed(100, u"%.3hs|%.2S", narrowUnterminated, cutUtf8), "abc|x"},
        {Listed(100, u"%c%C%hc", int{u'ß'}, int{'A'}, int{'b'}), "ßAb"},
        {Listed(100, u"%*.*f|%-*d|", 6, 2, 3.14159, -3, 1), "  3.14|1  |"},
        {Listed(100, u"%s", static_cast<const char16_t*>(nullptr)), "(null)"},
        {Listed(5, u"%s", u"truncated"), "trunc"},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want);
}

// One letter for each argument in reading order: i for int, l for 64 bits, f for double, s for
// wide text, S for narrow text, p for a pointer. Stars count as well, so "%*.*s" gives "iis". %%,
// %n and unknown conversions read nothing and add no letter.
TEST(WideFormatTest, SignatureNamesTheArgumentsAListWouldRead)
{
    struct Case {
        const char16_t* format;
        const char* signature;
    };
    // clang-format off
    const Case cases[] = {
        {u"no arguments, 100%%", ""},
        {u"%d %i %u %x %c %hd %ld %I32d", "iiiiiiii"},
        {u"%lld %I64d %Id %zu %jd", "lllll"},
        {u"%f %.2e %g %a", "ffff"},
        {u"%s %ls %ws %S %hs %lS", "sssSSs"},
        {u"%*.*s %p", "iisp"},
        {u"%y %n %", ""},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(FormatArgumentSignature(c.format), c.signature) << WideStringToUtf8(c.format);
}

}  // namespace
}  // namespace ravelo::test
