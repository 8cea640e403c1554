// The forms in which the penalties list and the correction editor show a correction, and which
// competitors count as corrected.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "Libraries/RegistrationPage/PenaltiesDialog.h"
#include "Libraries/RegistrationPage/RegistrationLanguageTexts.h"
#include "framework/data/BaseCompetitor.h"
#include "framework/kernel/Languages.h"
#include "framework/kernel/Package.h"
#include "tests/support/GlobalGuards.h"

namespace ravelo::test {
namespace {

// The largest int64_t, used as the mark for "no time". As a correction it means the same as 0:
// none.
constexpr int64_t kNoTime = 0x7FFFFFFFFFFFFFFF;

// Works on global state: the current languages and the time decimals are replaced for a test and
// put back after it.
class CorrectionFormsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // SetUp runs for every test, but the static registers the table once per process.
        static const bool registered = RegisterLanguageTable(RegistrationLanguageTable());
        (void)registered;
        // The folder does not exist, so the expected texts cannot depend on language files of the
        // machine.
        m_languages.Init("/nonexistent/");
        m_decimals = TimeDecimals[0].load();
        TimeDecimals[0] = 1;
    }
    void TearDown() override { TimeDecimals[0] = m_decimals; }

    CLanguages m_languages;
    // Declared after m_languages, so it is destroyed first and the guard never outlives the object
    // it points to.
    LanguagesGuard m_guard{&m_languages};
    int m_decimals = 3;
};

TEST_F(CorrectionFormsTest, EachKindOfCorrectionHasItsForm)
{
    const std::string none = "No Correction";
    // The texts are formatted while this table is built, so language and decimals must be set by
    // then. A negative position loses its sign, -2 giving "2", while 3 gives "+3"; the plus tells
    // the two kinds apart. Points drop needless decimals, and 0.00005 is below the limit that
    // counts as a correction.
    const struct {
        const char* what;
        std::string shown;
        std::string expected;
    } cases[] = {
        {"laps -2", FormatCountCorrection(-2), "-2"},
        {"laps 3", FormatCountCorrection(3), "+3"},
        {"laps 0", FormatCountCorrection(0), none},
        {"position -2", FormatPositionCorrection(-2), "2"},
        {"position 3", FormatPositionCorrection(3), "+3"},
        {"position 0", FormatPositionCorrection(0), none},
        {"points 1.5", FormatPointsCorrection(1.5), "+1.5"},
        {"points 2", FormatPointsCorrection(2.0), "+2"},
        {"points -1.5", FormatPointsCorrection(-1.5), "-1.5"},
        {"points -3", FormatPointsCorrection(-3.0), "-3"},
        {"points within 0.0001", FormatPointsCorrection(0.00005), none},
        {"time 0", FormatTimeCorrection(0), none},
        {"no time", FormatTimeCorrection(kNoTime), none},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.shown, c.expected) << c.what;
    // A time keeps its sign in front of the same formatted magnitude.
    const std::string plus = FormatTimeCorrection(5000000);
    const std::string minus = FormatTimeCorrection(-5000000);
    // Fatal, because substr(1) on an empty string throws.
    ASSERT_FALSE(plus.empty());
    EXPECT_EQ(plus[0], '+');
    EXPECT_EQ(minus, "-" + plus.substr(1));
    EXPECT_NE(plus.find('5'), std::string::npos) << plus;
}

TEST_F(CorrectionFormsTest, OnlyACorrectionOfTheResultCounts)
{
    const struct {
        const char* what;
        // A plain function pointer, so the lambdas in the table cannot capture anything.
        void (*set)(CBaseCompetitor&);
        bool counts;
    } cases[] = {
        {"nothing", [](CBaseCompetitor&) {}, false},
        {"a comment only", [](CBaseCompetitor& c) { c.m_comment = "late"; }, false},
        {"no-time markers", [](CBaseCompetitor& c) { c.m_correctionTotalTime = c.m_correctionBestLapTime = kNoTime; },
         false},
        {"total time", [](CBaseCompetitor& c) { c.m_correctionTotalTime = -1; }, true},
        {"best lap", [](CBaseCompetitor& c) { c.m_correctionBestLapTime = 1; }, true},
        {"laps", [](CBaseCompetitor& c) { c.m_correctionLaps = -1; }, true},
        {"points", [](CBaseCompetitor& c) { c.m_correctionPoints = 0.5; }, true},
        {"position", [](CBaseCompetitor& c) { c.m_correctionPosition = 4; }, true},
    };
    for (const auto& c : cases) {
        // A new competitor for each case, so nothing set by an earlier case can make this one
        // count.
        CBaseCompetitor competitor;
        c.set(competitor);
        EXPECT_EQ(HasCorrection(competitor), c.counts) << c.what;
    }
}

}  // namespace
}  // namespace ravelo::test
