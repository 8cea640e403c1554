#include "framework/kernel/TimeTexts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "tests/kernel/CommaLocale.h"

namespace ravelo::test {
namespace {

constexpr int64_t kNoTime = 0x7FFFFFFFFFFFFFFF;
constexpr int64_t kSecond = 1000000;
constexpr int64_t kDay = 86400 * kSecond;

std::string Format(int64_t time, bool compact, uint32_t decimals, bool totalSeconds = false)
{
    char buffer[64];
    std::memset(buffer, 'x', sizeof buffer);
    const char* result = FormatTime(buffer, sizeof buffer, time, compact, decimals, totalSeconds);
    EXPECT_EQ(result, buffer);
    return buffer;
}

TEST(TimeTextsTest, FormatTimeWritesEachForm)
{
    struct Case {
        int64_t time;
        bool compact;
        uint32_t decimals;
        bool totalSeconds;
        const char* text;
    };
    // clang-format off
    const Case cases[] = {
        {3723456789, false, 3, false, "1:02:03.456"},
        {62345678, true, 3, false, "1:02.345"},
        {5600000, true, 1, false, "5.6"},
        {-5600000, true, 1, false, "-5.6"},
        {5600000, false, 1, false, "0:00:05.6"},
        {-3723456789, false, 0, false, "-1:02:03"},
        {3723456789, true, 2, false, "1:02:03.45"},  // hours shown even when compact
        {0, true, 0, false, "0"},
        {0, false, 4, false, "0:00:00.0000"},
        {123456789, true, 4, false, "2:03.4567"},
        {1999999, true, 3, false, "1.999"},  // truncated, never rounded
        {60 * kSecond, true, 0, false, "1:00"},
        {3600 * kSecond + 5, true, 4, false, "1:00:00.0000"},
        {100 * 3600 * kSecond, false, 0, false, "100:00:00"},  // hours are not reduced below 51 days
        {3723456789, false, 2, true, "3723.45"},
        {-3723456789, true, 0, true, "3723"},  // total seconds carry no sign
        {4492801000000, false, 0, false, "0:00:01"},  // 52 days and 1 s: time of day
        {51 * kDay + 7 * kSecond, true, 1, false, "7.0"},
        {51 * kDay - kSecond, false, 0, false, "1223:59:59"},  // just below the 51-day rule
        {-60 * kDay, false, 0, false, "-1440:00:00"},  // negative times are never cut
        {kNoTime, false, 3, false, ""},
        {kNoTime, true, 0, true, ""},
        {INT64_MIN, false, 0, false, "-2562047788:00:54"},
        {INT64_MIN + 1, true, 0, true, "9223372036854"},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(Format(c.time, c.compact, c.decimals, c.totalSeconds), c.text)
            << c.time << " compact " << c.compact << " decimals " << c.decimals;
}

TEST(TimeTextsTest, FormatTimeRefusesMoreThanFourDecimals)
{
    char buffer[16] = "untouched";
    EXPECT_EQ(FormatTime(buffer, sizeof buffer, 5 * kSecond, true, 5, false), nullptr);
    EXPECT_STREQ(buffer, "untouched");
}

TEST(TimeTextsTest, FormatTimeKeepsWithinTheBuffer)
{
    char buffer[8];
    std::memset(buffer, 'x', sizeof buffer);
    FormatTime(buffer, 6, 3723456789, false, 3, false);
    EXPECT_STREQ(buffer, "1:02:");
    EXPECT_EQ(buffer[6], 'x');  // size bytes cleared, nothing past them
    EXPECT_EQ(FormatTime(buffer, 0, 1, false, 0, false), buffer);
    EXPECT_EQ(buffer[0], '1');
}

TEST(TimeTextsTest, FormatTimeIgnoresTheProcessLocale)
{
    CommaLocale comma;
    if (!comma.Active())
        GTEST_SKIP() << "no locale with a decimal comma could be set";
    EXPECT_EQ(Format(3723456789, false, 3), "1:02:03.456");
    EXPECT_EQ(Format(123456789000, false, 0, true), "123456");
}

}  // namespace
}  // namespace ravelo::test
