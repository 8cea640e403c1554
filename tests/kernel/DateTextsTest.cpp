// Date texts, strftime texts and the current-time functions, under chosen
// time zones.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "framework/kernel/Package.h"
#include "framework/kernel/ProductPackage.h"
#include "framework/kernel/TimeTexts.h"
#include "platform/SystemClock.h"
#include "tests/kernel/PackageTestEnvironment.h"
#include "tests/support/GlobalGuards.h"
#include "tests/support/ZoneGuard.h"

namespace ravelo::test {
namespace {

constexpr int64_t kSecond = 1000000;
constexpr int64_t kDay = 86400 * kSecond;
// POSIX zone texts need no zone database.
constexpr const char* kCentralEurope = "CET-1CEST,M3.5.0,M10.5.0/3";
// Daylight saving time starts at midnight: 2018-10-21 has no 00:00.
constexpr const char* kMidnightChange = "BRT3BRST,M10.3.0/0,M2.3.0/0";

std::string Date(int64_t time, size_t size = 48)
{
    char buffer[48];
    EXPECT_EQ(FormatDate(buffer, size, time), buffer);
    return buffer;
}

TEST(DateTextsTest, FormatDateWritesTheUtcDay)
{
    ZoneGuard zone("XYZ-14");  // far east: the local day would differ
    struct Case {
        int64_t time;
        const char* text;
    };
    // clang-format off
    const Case cases[] = {
        {0, "1970-01-01"},
        {kDay - 1, "1970-01-01"},
        {kDay, "1970-01-02"},
        {-1, "1969-12-31"},  // days round down before 1970
        {-kDay, "1969-12-31"},
        {1714521600 * kSecond, "2024-05-01"},
        {1709164800 * kSecond, "2024-02-29"},
        {951782400 * kSecond, "2000-02-29"},
        {4102444800 * kSecond, "2100-01-01"},
        {-62135596800 * kSecond, "1-01-01"},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(Date(c.time), c.text) << c.time;
    EXPECT_EQ(Date(0, 5), "1970");
}

TEST(DateTextsTest, ParseDateGivesLocalMidnight)
{
    struct Case {
        const char* zone;
        const char* text;
        int64_t seconds;
    };
    // clang-format off
    const Case cases[] = {
        {"UTC0", "2024-05-01", 1714521600},
        {"UTC0", " 2024-5-1", 1714521600},
        {"UTC0", "1970-01-01", 0},
        {"UTC0", "1969-12-31", -86400},
        {"UTC0", "2024-13-01", 1735689600},  // months and days carry over
        {"UTC0", "2024-02-30", 1709251200},
        {kCentralEurope, "2024-01-15", 1705273200},  // 23:00 UTC the day before
        {kCentralEurope, "2024-07-01", 1719784800},  // summer: 22:00 UTC
        {kCentralEurope, "2024-03-31", 1711839600},  // the change comes at 02:00
        {kCentralEurope, "2024-10-27", 1729980000},
        {kMidnightChange, "2018-10-21", 1540090800},  // no midnight: the day's first moment
        {kMidnightChange, "2018-10-20", 1540004400},
    };
    // clang-format on
    for (const Case& c : cases) {
        ZoneGuard zone(c.zone);
        EXPECT_EQ(ParseDate(c.text), c.seconds * kSecond) << c.zone << " " << c.text;
    }
    ZoneGuard zone("UTC0");
    for (const char* text : {"2024-05", "2024/05/01", "", "abc", "-", "99999999999-01-01"})
        EXPECT_EQ(ParseDate(text), 0) << '"' << text << '"';
    EXPECT_EQ(ParseDate(nullptr), 0);
}

TEST(DateTextsTest, FormatDateNumberTakesOnlyCalendarDates)
{
    ZoneGuard zone(kCentralEurope);
    struct Case {
        uint32_t number;
        int result;
        const char* text;  // the C locale's "%x"
    };
    // clang-format off
    const Case cases[] = {
        {1052024, 1, "05/01/24"},
        {29022024, 1, "02/29/24"},
        {31032024, 1, "03/31/24"},  // a day with a daylight-saving change
        {29022023, 0, ""},
        {31042024, 0, ""},
        {12024, 0, ""},  // day 0
        {1132024, 0, ""},  // month 13
        {99999999, 0, ""},
    };
    // clang-format on
    for (const Case& c : cases) {
        char buffer[32] = "stale";
        EXPECT_EQ(FormatDateNumber(buffer, sizeof buffer, c.number), c.result) << c.number;
        EXPECT_STREQ(buffer, c.text) << c.number;
    }
}

TEST(DateTextsTest, FormatDateTimeChoosesUtcOrLocalTime)
{
    ZoneGuard zone(kCentralEurope);
    const int64_t moment = 1714525323;  // 2024-05-01 01:02:03 UTC
    char buffer[512];
    EXPECT_EQ(FormatDateTime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", moment, true), buffer);
    EXPECT_STREQ(buffer, "2024-05-01 01:02:03");
    FormatDateTime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", moment, false);
    EXPECT_STREQ(buffer, "2024-05-01 03:02:03");
    FormatDateTime(buffer, sizeof buffer, "%Y-%m-%d", 1704067200 - 1, false);  // winter: +1 h
    EXPECT_STREQ(buffer, "2024-01-01");
    FormatDateTime(buffer, 8, "%Y-%m-%d", moment, true);
    EXPECT_STREQ(buffer, "2024-05");
    FormatDateTime(buffer, sizeof buffer, "", moment, true);
    EXPECT_STREQ(buffer, "");
    FormatDateTime(buffer, sizeof buffer, nullptr, moment, true);
    EXPECT_STREQ(buffer, "");
    std::string longFormat;
    for (int i = 0; i < 100; ++i)
        longFormat += "%Y";
    FormatDateTime(buffer, sizeof buffer, longFormat.c_str(), moment, true);
    EXPECT_EQ(std::string(buffer).size(), 400u);

    // A clock reading in local time keeps its fields and is named with the zone in force then.
    const struct {
        int64_t reading;
        const char* text;
    } readings[] = {
        {moment, "2024-05-01 01:02:03 CEST +0200"},
        {1704067200, "2024-01-01 00:00:00 CET +0100"},
    };
    for (const auto& r : readings) {
        FormatDateTime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S %Z %z", r.reading, true);
        EXPECT_STREQ(buffer, r.text);
    }

    char16_t wide[16];
    EXPECT_EQ(FormatDateTimeW(wide, 16, u"%d.%m.%Y", moment, true), wide);
    EXPECT_EQ(std::u16string(wide), u"01.05.2024");
    FormatDateTimeW(wide, 3, u"%d.%m.%Y", moment, true);
    EXPECT_EQ(std::u16string(wide), u"01");
}

// Without a package the system clock stands in; with one its time base counts.
class CurrentTimeTest : public PackageEnvironment {};

TEST_F(CurrentTimeTest, CurrentTimeIsThePackageClockInLocalTime)
{
    ZoneGuard zone("XYZ-3");  // three hours east, no daylight saving
    ASSERT_EQ(g_pPackage, nullptr);
    EXPECT_EQ(GetTimeZoneBiasMicros(), -3 * 3600 * kSecond);
    EXPECT_EQ(GetTimeZoneBiasSeconds(), -3 * 3600);
    EXPECT_NEAR(static_cast<double>(GetCurrentTimeMicros()),
                static_cast<double>(platform::UtcMicroseconds() + 3 * 3600 * kSecond), 2e6);

    CProductPackage package;
    {
        CProductPackage names;
        RemoveLater(names.GetTimeBaseMemoryName());
    }
    ASSERT_TRUE(package.Init());
    const PackageGuard current(&package);
    // A clock at 2024-05-01 23:59:00 local time, bias -2 h.
    const int64_t local = (1714521600 + 86340) * kSecond;
    const int64_t bias = -2 * 3600 * kSecond;
    package.SetTimeBase(local + bias - CPackage::GetSteadyMicroseconds(), bias);
    EXPECT_EQ(GetTimeZoneBiasMicros(), bias);
    EXPECT_EQ(GetTimeZoneBiasSeconds(), -7200);
    EXPECT_NEAR(static_cast<double>(GetCurrentTimeMicros()), static_cast<double>(local), 2e6);
    EXPECT_NEAR(static_cast<double>(GetCurrentTimeSeconds()), static_cast<double>(local / kSecond), 2);
    EXPECT_EQ(GetCurrentDayNumber(), 1714521600 / 86400);

    // The clock is local already: formatted as UTC it shows the local date.
    char buffer[32];
    FormatCurrentTime(buffer, sizeof buffer, "%Y-%m-%d %H", true);
    EXPECT_STREQ(buffer, "2024-05-01 23");
    char16_t wide[32];
    FormatCurrentTimeW(wide, 32, u"%Y-%m-%d", true);
    EXPECT_EQ(std::u16string(wide), u"2024-05-01");
}

}  // namespace
}  // namespace ravelo::test
