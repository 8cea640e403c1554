// Date texts in the user's locale while the process locale stays "C": a comma-decimal German
// locale, generated for the test, is the user's before the first date text is made.

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <string>

#include "server/views/BaseViewRow.h"
#include "tests/support/EnvironmentGuard.h"
#include "tests/support/GeneratedLocale.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ZoneGuard.h"

namespace ravelo::test {
namespace {

// 2024-03-01 10:20:30 UTC.
constexpr uint32_t kFirstOfMarch = 1709288430;

class CTestRow : public CBaseViewRow {
public:
    using CBaseViewRow::CBaseViewRow;
    void FillCells(CBaseDataCommInterface&) override {}
};

std::string CellText(const CBaseViewRow& row, size_t valueBytes)
{
    // value, attribute, text
    const uint8_t* data = row.GetData() + valueBytes + 1;
    const uint32_t length = data[0] | (data[1] << 8) | (data[2] << 16) | (static_cast<uint32_t>(data[3]) << 24);
    return std::string(reinterpret_cast<const char*>(data + 4), length);
}

TEST(UserLocaleTest, DatesFollowTheUserWhileNumbersKeepTheirPoint)
{
    TempFolder folder("locales");
    const std::string path = GenerateLocale(folder.Path(), "de_DE");
    if (path.empty())
        GTEST_SKIP() << "no locale sources: install the package locales";
    // The user's locale is made once, at the first date text of the process.
    EnvironmentGuard env("LOCPATH", path);
    env.Set("LC_ALL", "de_DE.UTF-8");
    ZoneGuard zone("UTC0");

    CTestRow row(1);
    EXPECT_EQ(row.FormatDate("%x", kFirstOfMarch), "01.03.2024");
    EXPECT_EQ(row.FormatDate("%B %d, %H:%M", kFirstOfMarch), "M\xC3\xA4rz 01, 10:20");
    row.WriteDateTimeCell(kFirstOfMarch, 0);
    EXPECT_EQ(CellText(row, 4).rfind("Fr 01 M\xC3\xA4r 2024", 0), 0u) << CellText(row, 4);

    // Numbers of the same process: the decimal point stays.
    CTestRow numbers(2);
    numbers.WriteDoubleCell(2.5, 0);
    EXPECT_EQ(CellText(numbers, 8), "2.500");
    EXPECT_EQ(CBaseViewRow::FormatPoints(2.5), "2.5");
    char text[32];
    std::snprintf(text, sizeof text, "%0.2f", 1.25);
    EXPECT_STREQ(text, "1.25");
    EXPECT_STREQ(std::setlocale(LC_ALL, nullptr), "C");
}

}  // namespace
}  // namespace ravelo::test
