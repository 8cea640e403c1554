// The run status header of the timing page without a server: what its to-go value reads, and
// which changes of the shown run make the page build the header anew.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "Libraries/TimingPage/TimingContainer.h"
#include "framework/data/BaseRun.h"
#include "tests/support/QtTestApp.h"

namespace ravelo {
namespace {

constexpr int64_t kNone = CTimingContainer::kNoValue;
constexpr int64_t kSecond = 1000000;

// No language table here: the texts show their keys.
TEST(TimingHeaderTest, TheToGoValueReadsTimeOrLapsAndFinishedOnceTheFlagIsOut)
{
    const struct {
        int64_t time;
        int laps;
        int special;
        std::string expected;
    } cases[] = {
        {kNone, 1, 0, "1 lgLabel_LapToGo"},
        {kNone, 3, 0, "3 lgLabel_LapsToGo"},
        {120 * kSecond, 3, 0, "2:00 lgLabel_Or 3 lglabel_laps"},
        {120 * kSecond, 1, 0, "2:00 lgLabel_Or 1 lglabel_lap"},
        {120 * kSecond, -1, 0, "2:00"},
        // Overtime counts as nothing left, not as a negative time.
        {-5 * kSecond, -1, 0, "0"},
        {0, -1, 0, "0"},
        // Finished while the view still reports what was left; with nothing left nothing shows.
        {30 * kSecond, -1, 2, "lgLabel_Finished"},
        {kNone, 0, 2, "lgLabel_Finished"},
        {kNone, -1, 2, ""},
        {kNone, -1, 0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CTimingContainer::ToGoText(c.time, c.laps, c.special), c.expected)
            << c.time << " " << c.laps << " " << c.special;
}

TEST(TimingHeaderTest, OnlyTheTypeAndTheStartFlagAndSingleCarBitsRebuild)
{
    test::QtTestApp();
    CTimingContainer header(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    CBaseRun run;
    run.m_id = 7;
    run.m_type = CBaseRun::kTypeRace;
    run.m_flags = CBaseRun::kDefaultFlags;
    run.SetName("Heat 1");
    header.SetRun(&run);
    const struct {
        const char* change;
        uint8_t type;
        uint32_t flags;
        const char* name;
        bool rebuild;
    } cases[] = {
        {"nothing", CBaseRun::kTypeRace, CBaseRun::kDefaultFlags, "Heat 1", false},
        {"type", CBaseRun::kTypePractice, CBaseRun::kDefaultFlags, "Heat 1", true},
        {"start flag 0x20", CBaseRun::kTypeRace, CBaseRun::kDefaultFlags & ~0x20u, "Heat 1", true},
        {"single car 0x80", CBaseRun::kTypeRace, CBaseRun::kDefaultFlags | 0x80u, "Heat 1", true},
        {"running and results", CBaseRun::kTypeRace, CBaseRun::kDefaultFlags | 0x06u, "Heat 1", false},
        {"name", CBaseRun::kTypeRace, CBaseRun::kDefaultFlags, "Final", false},
    };
    for (const auto& c : cases) {
        run.m_type = c.type;
        run.m_flags = c.flags;
        run.SetName(c.name);
        EXPECT_EQ(header.NeedsRebuild(run), c.rebuild) << c.change;
    }
    // Another run than the shown one never rebuilds the header.
    CBaseRun other;
    other.m_id = 8;
    other.m_type = CBaseRun::kTypePractice;
    EXPECT_FALSE(header.NeedsRebuild(other));
    header.ClearRun();
}

}  // namespace
}  // namespace ravelo
