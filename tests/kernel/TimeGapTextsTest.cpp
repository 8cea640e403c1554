// Gap texts, time texts in UTF-16, and reading time and seconds texts back.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "framework/kernel/Languages.h"
#include "framework/kernel/TimeTexts.h"
#include "tests/kernel/CommaLocale.h"
#include "tests/support/GlobalGuards.h"
#include "tests/support/LanguageFiles.h"

namespace ravelo::test {
namespace {

// FormatTimeDiff gives an empty text for this value, and also for 0x0000FFFFFFFFFFFF, which is its
// lower 48 bits alone.
constexpr int64_t kNoValue = 0x7FFFFFFFFFFFFFFF;
// A positive gap with anything at bit 48 or above is a lap count: 2 * kLap reads as two laps.
// Negative gaps are always times, so INT64_MIN prints hours.
constexpr int64_t kLap = int64_t{1} << 48;

// The 'x' fill makes a missing terminator or a stale tail show up in the returned text. Size must
// be 1 to 64: with 0 nothing is written, and the conversion to std::string would run past the
// array.
std::string Diff(int64_t gap, bool plus, bool compact, uint32_t decimals, size_t size = 64)
{
    char buffer[64];
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(FormatTimeDiff(buffer, size, gap, plus, compact, decimals), buffer);
    return buffer;
}

TEST(TimeGapTextsTest, FormatTimeDiffWritesTimesAndLaps)
{
    ASSERT_EQ(g_pLanguages, nullptr);  // the built-in English texts
    // Decimals are cut, not rounded: 62345678 with two gives 1:02.34. Five decimals are refused
    // with an empty text, even for a lap gap that shows no fraction.
    struct Case {
        int64_t gap;
        bool plus;
        bool compact;
        uint32_t decimals;
        const char* text;
    };
    // clang-format off
    const Case cases[] = {
        {1500000, true, true, 0, "+1"},
        {1500000, true, true, 1, "+1.5"},
        {1500000, false, true, 3, "1.500"},
        {-1500000, false, true, 1, "-1.5"},
        {-1500000, true, true, 1, "-1.5"},  // never "+-"
        {62345678, true, false, 3, "+0:01:02.345"},
        {-62345678, false, true, 2, "-1:02.34"},
        {2 * kLap, true, true, 3, "2 Laps"},
        {kLap, false, true, 3, "1 Lap"},
        {kLap + 123456, true, true, 3, "1 Lap"},  // the lower 48 bits do not count
        {0x7FFF * kLap, false, true, 0, "32767 Laps"},
        {0, true, true, 3, ""},
        {kNoValue, true, true, 3, ""},
        {0x0000FFFFFFFFFFFF, true, true, 3, ""},
        {1500000, true, true, 5, ""},
        {2 * kLap, true, true, 5, ""},
        {INT64_MIN, false, false, 0, "-2562047788:00:54"},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(Diff(c.gap, c.plus, c.compact, c.decimals), c.text) << c.gap << " decimals " << c.decimals;

    // Cut to the buffer; size 0 leaves it alone.
    EXPECT_EQ(Diff(62345678, true, false, 3, 5), "+0:0");
    // Diff cannot take size 0, so this case brings its own terminated buffer.
    char untouched[4] = "abc";
    FormatTimeDiff(untouched, 0, 1500000, true, true, 1);
    EXPECT_STREQ(untouched, "abc");
}

TEST(TimeGapTextsTest, LapTextsComeFromTheSelectedLanguage)
{
    ProgramFolder folder;
    folder.Write("de.lang", MakeLanguageFile(1, 7, "Deutsch", {{"lgLabel_Laps", "Runden"}, {"lgLabel_Lap", ""}}));
    folder.Write("fr.lang", MakeLanguageFile(1, 12, "Français", {{"lgLabel_Laps", "Tours à faire"}}));
    CLanguages languages;
    languages.Init(folder.Path());
    // Declared after languages and so destroyed before it: the guard never outlives the object it
    // points to.
    const LanguagesGuard current(&languages);
    ASSERT_TRUE(languages.SelectLanguage(7));
    EXPECT_EQ(Diff(3 * kLap, true, true, 3), "3 Runden");
    EXPECT_EQ(Diff(kLap, true, true, 3), "1 Lap");  // empty translation: English
    ASSERT_TRUE(languages.SelectLanguage(12));
    // In UTF-8 "à" takes two bytes. Size 10 leaves nine for text, and the ninth would be half of
    // it, so the text ends after the space; size 11 has room for both.
    EXPECT_EQ(Diff(3 * kLap, true, true, 3, 10), "3 Tours ");  // "à" is not cut in half
    EXPECT_EQ(Diff(3 * kLap, true, true, 3, 11), "3 Tours à");

    char16_t wide[32];
    FormatTimeDiffW(wide, 32, 3 * kLap, true, true, 3);
    EXPECT_EQ(std::u16string(wide), u"3 Tours à faire");
    // Here the size counts UTF-16 units and "à" is one of them, so the nine characters and the
    // terminator just fit in 10.
    FormatTimeDiffW(wide, 10, 3 * kLap, true, true, 3);
    EXPECT_EQ(std::u16string(wide), u"3 Tours à");
}

TEST(TimeGapTextsTest, WideFormsGiveTheSameTextCutToTheBuffer)
{
    char16_t wide[16];
    EXPECT_EQ(FormatTimeW(wide, 16, 3723456789, false, 3, false), wide);
    EXPECT_EQ(std::u16string(wide), u"1:02:03.456");
    FormatTimeW(wide, 5, 3723456789, false, 3, false);
    EXPECT_EQ(std::u16string(wide), u"1:02");
    FormatTimeW(wide, 16, 3723456789, true, 0, true);
    EXPECT_EQ(std::u16string(wide), u"3723");
    // Fills each unit with 0x4141, so a zero in the first one must come from the refused call.
    // That call returns null, whereas FormatTimeDiff returns its buffer even for five decimals.
    std::memset(wide, 0x41, sizeof wide);
    EXPECT_EQ(FormatTimeW(wide, 16, 1, true, 5, false), nullptr);
    EXPECT_EQ(wide[0], u'\0');  // no stale text is left behind
    FormatTimeDiffW(wide, 16, -1500000, false, true, 1);
    EXPECT_EQ(std::u16string(wide), u"-1.5");
}

TEST(TimeGapTextsTest, ParseTimeReadsHourMinuteAndSecondForms)
{
    // The digits after the point are a plain count of milliseconds: "1:23.4" is 83 s + 4 ms, and
    // "1:23.45678" is 83 s + 4567 ms = 87567000.
    struct Case {
        const char* text;
        int64_t micros;
    };
    // clang-format off
    const Case cases[] = {
        {"1:02:03.004", 3723004000},
        {"1:2:3.4", 3723004000},
        {"59.5", 59005000},  // the fraction counts milliseconds
        {"1:23.456", 83456000},
        {"1:23.4", 83004000},
        {"1:23.45678", 87567000},  // four fraction digits at most
        {"  5.250", 5250000},
        {"0:00:00.000", 0},
        {"600:00:00.000", 2160000000000},  // beyond a 32-bit millisecond count
        {"1:23", 1000000},  // no fraction: only the first number, as seconds
        {"1:02:03", 1000000},
        {"123.5", 12000000},  // two second digits at most
        {"7", 7000000},
        {"", 0},
        {"abc", 0},
        {":30.000", 0},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(ParseTime(c.text), c.micros) << '"' << c.text << '"';
    EXPECT_EQ(ParseTime(nullptr), 0);
}

TEST(TimeGapTextsTest, ParseSecondsTextScalesTheFraction)
{
    // Unlike in ParseTime, the fraction is a true decimal: ".5" is 500000 here, not 5 ms. Too
    // large a number gives the highest int64_t instead of wrapping.
    struct Case {
        const char* text;
        int64_t micros;
    };
    // clang-format off
    const Case cases[] = {
        {"2.5", 2500000},
        {"0.05", 50000},
        {"3.123456", 3123456},
        {"3.1234567", 3123456},  // digits beyond microseconds are dropped
        {"7", 7000000},
        {"12.", 12000000},
        {".5", 500000},
        {" 4.000001", 4000001},
        {"-2.5", -2500000},
        {"", 0},
        {"x", 0},
        {"9223372036854", 0x7FFFFFFFFFFFFFFF},  // beyond the microsecond range
        {"9223372036853.5", 9223372036853500000},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(ParseSecondsText(c.text), c.micros) << '"' << c.text << '"';
    EXPECT_EQ(ParseSecondsText(nullptr), 0);
}

TEST(TimeGapTextsTest, TextsDoNotDependOnTheProcessLocale)
{
    CommaLocale comma;
    if (!comma.Active())
        GTEST_SKIP() << "no comma locale";
    // With a decimal comma in force, printf would write "+1,5" and strtod would stop at the point,
    // reading "2.5" as 2.
    EXPECT_EQ(Diff(1500000, true, true, 1), "+1.5");
    EXPECT_EQ(ParseSecondsText("2.5"), 2500000);
    EXPECT_EQ(ParseTime("1:23.456"), 83456000);
}

}  // namespace
}  // namespace ravelo::test
