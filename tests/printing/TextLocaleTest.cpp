// The text object's date names in the user's locale. A program of its own: the user's locale is
// made once a process, at its first date text.

#include <ctime>
#include <string>

#include <gtest/gtest.h>

#include "Libraries/Printing/Text.h"
#include "tests/printing/PrintTestSupport.h"
#include "tests/support/EnvironmentGuard.h"
#include "tests/support/GeneratedLocale.h"
#include "tests/support/ManualClock.h"
#include "tests/support/TempFolder.h"

namespace ravelo::test {
namespace {

// Builds a French locale in a temporary folder, points the environment at it and compares the text
// object's date names at a frozen moment. The environment must be set before the first
// ComputeDataText, for the locale made there stays for the whole process. Without locale sources
// the test skips.
TEST(TextLocaleTest, DateNamesFollowTheUserLocaleWithCapitalsWhereTheFormAsksForThem)
{
    TempFolder folder("locales");
    const std::string path = GenerateLocale(folder.Path(), "fr_FR");
    if (path.empty())
        GTEST_SKIP() << "no locale sources: install the package locales";
    EnvironmentGuard env("LOCPATH", path);
    env.Set("LC_ALL", "fr_FR.UTF-8");
    PrintingTexts texts;
    std::tm tm{};
    tm.tm_year = 2026 - 1900;
    tm.tm_mon = 11;
    tm.tm_mday = 17;
    tm.tm_hour = 8;
    ManualClock clock(static_cast<int64_t>(::timegm(&tm)) * 1000000);
    struct Case {
        int32_t code;
        std::string text;
    };
    // Code 21 capitalises weekday and month, code 2 keeps the month small. The literals break
    // after \xA9 because the "c" and "e" that follow are hex digits and would be read into the
    // escape.
    const Case cases[] = {{21,
                           "Jeudi 17 D\xC3\xA9"
                           "cembre 2026"},
                          {2,
                           "d\xC3\xA9"
                           "cembre 17, 2026"},
                          {0, "17-12-26"},
                          {1, "08:00:00"}};
    for (const Case& c : cases) {
        CText text(nullptr, nullptr, CDrawObject::kTemplateOrigin);
        text.m_dataCode = c.code;
        EXPECT_EQ(text.ComputeDataText(), c.text) << c.code;
    }
}

}  // namespace
}  // namespace ravelo::test
