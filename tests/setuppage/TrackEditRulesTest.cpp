// The editors' rules: small units both ways, the ids of new timelines and sections, a section's
// length from its timelines, the stop time-out and when the result views are rebuilt.

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "Libraries/SetupPage/TrackEditRules.h"
#include "framework/data/BaseSection.h"
#include "framework/data/BaseTimeline.h"
#include "framework/data/Track.h"
#include "tests/setuppage/TrackFixture.h"

namespace ravelo::test {
namespace {

// Lengths are stored in miles or kilometres and shown in inches or centimetres: 63360 inches to
// the mile, 100000 centimetres to the kilometre. A track without SetMiles counts as metric, and so
// does a null track.
TEST(TrackEditRulesTest, SmallUnitsFollowTheTracksUnit)
{
    CTrack miles(nullptr, nullptr);
    miles.SetMiles(true);
    CTrack kilometres(nullptr, nullptr);
    EXPECT_EQ(GetLengthFactor(&miles), 63360.0);
    EXPECT_STREQ(GetLengthUnitKey(&miles), "lgLabel_Inches");
    EXPECT_EQ(GetLengthFactor(&kilometres), 100000.0);
    EXPECT_EQ(GetLengthFactor(nullptr), 100000.0);
    EXPECT_STREQ(GetLengthUnitKey(nullptr), "lgLabel_Centimeters");

    // Showing a length rounds it to a whole small unit, so reading it back can change it: 0.123456
    // km is 12345.6 cm, shown as 12346 and stored as 0.12346.
    struct Case {
        double factor;
        double length;
        const char* shown;
        double stored;  // the shown text read back
    } cases[] = {
        {63360.0, 0.25, "15840", 0.25},
        {63360.0, 0.5, "31680", 0.5},
        {100000.0, 0.123456, "12346", 0.12346},
        {100000.0, 0.0, "0", 0.0},
    };
    for (const Case& c : cases) {
        const std::string shown = FormatSmallLength(c.length, c.factor);
        EXPECT_EQ(shown, c.shown) << c.length;
        EXPECT_DOUBLE_EQ(ParseSmallLength(shown, c.factor), c.stored) << c.length;
    }
    // Empty and non-numeric text both give 0.0, so the result alone does not tell them from a
    // typed 0.
    EXPECT_EQ(ParseSmallLength("", 100000.0), 0.0);
    EXPECT_EQ(ParseSmallLength("abc", 100000.0), 0.0);
}

// The high byte of an id is the kind and the low byte the number within it. Type 1 is the lap
// counter and depends on the side: 0x04 in the pits, 0x01 on the track.
TEST(TrackEditRulesTest, NewTimelinesTakeTheLowestFreeNumberOfTheirKind)
{
    CTrack track(nullptr, nullptr);
    AddTimeline(track, 0x0401, CBaseTimeline::kFlagInPit | CBaseTimeline::kFlagLapCounter, 0);
    AddTimeline(track, 0x0402, CBaseTimeline::kFlagInPit | CBaseTimeline::kFlagLapCounter, 1);
    // This fills 0x0A01 to 0x0AFE and leaves 0x0AFF as the one free number of that kind.
    for (uint32_t n = 1; n <= 0xFE; ++n)
        AddTimeline(track, 0x0A00 + n, 0, static_cast<uint8_t>(n));
    AddTimeline(track, 0x0502, CBaseTimeline::kFlagInPit | CBaseTimeline::kFlagPitIn, 2);
    struct Case {
        int typeIndex;
        bool inPits;
        uint32_t id;
    } cases[] = {
        {1, true, 0x0403},   // pit lap counter behind 0x0401 and 0x0402
        {1, false, 0x0101},  // start/finish
        {0, false, 0x0AFF},  // all of 0x0A01 to 0x0AFE taken
        {2, true, 0x0501},   // the gap below 0x0502
        {3, true, 0x0601},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetNewTimelineId(track, GetNewTimelineKind(c.typeIndex, c.inPits)), c.id) << c.typeIndex;
}

// The next id is one above the highest until 255 is in use; then gaps are filled from below, so
// {255, 1, 2, 4} gives 3. The used ids need not be sorted, and a full set gives no value rather
// than an id of 0.
TEST(TrackEditRulesTest, NewSectionIdsNeverCollide)
{
    std::vector<uint8_t> all;
    // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would never
    // end.
    for (int id = 1; id <= 255; ++id)
        all.push_back(static_cast<uint8_t>(id));
    struct Case {
        const char* what;
        std::vector<uint8_t> used;
        std::optional<uint8_t> next;
    } cases[] = {
        {"none yet", {}, 1},
        {"one above the highest", {1, 2, 7}, 8},
        {"254 leaves 255", {254}, 255},
        {"255 taken: the lowest free", {255, 1, 2, 4}, 3},
        {"all taken", all, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetNewSectionUniqueId(c.used), c.next) << c.what;
}

TEST(TrackEditRulesTest, SectionLengthRunsOverTheFinishLineWhenTheExitComesFirst)
{
    const auto line = [](uint8_t flags, uint8_t order, double distance) {
        CBaseTimeline t;
        t.m_flags = flags;
        t.m_order = order;
        t.m_distanceFromSf = distance;
        return t;
    };
    const uint8_t pit = CBaseTimeline::kFlagInPit;
    struct Case {
        const char* what;
        CBaseTimeline entry;
        CBaseTimeline exit;
        std::optional<double> length;
    } cases[] = {
        {"forward", line(0, 1, 0.3), line(0, 5, 1.2), 0.9},
        {"over the line", line(0, 5, 1.2), line(0, 1, 0.3), 1.1},
        {"the same timeline", line(0, 2, 0.7), line(0, 2, 0.7), std::nullopt},
        {"other sides", line(0, 1, 0.3), line(pit, 5, 1.2), std::nullopt},
        {"both in the pits", line(pit, 1, 0.1), line(pit, 2, 0.4), 0.3},
    };
    for (const Case& c : cases) {
        const std::optional<double> length = GetSectionLength(c.entry, c.exit, 2.0);
        // Both sides must agree on having a value before either is dereferenced below.
        ASSERT_EQ(length.has_value(), c.length.has_value()) << c.what;
        if (length) {
            // Differences such as 1.2 - 0.3 are not exact in binary, hence the tolerance.
            EXPECT_NEAR(*length, *c.length, 1e-12) << c.what;
        }
    }
    EXPECT_EQ(FormatSmallLength(*GetSectionLength(line(0, 5, 1.2), line(0, 1, 0.3), 2.0), 100000.0), "110000");
}

// Time-outs are stored in microseconds and typed in whole seconds. Zero and empty text both mean
// kNoTime, which is shown as 0 again. Formatting cuts off the fraction, so 2999999 shows as 2.
TEST(TrackEditRulesTest, TimeoutSecondsAndTheViewRebuild)
{
    EXPECT_EQ(ParseTimeoutSeconds("0"), CBaseSection::kNoTime);
    EXPECT_EQ(ParseTimeoutSeconds(""), CBaseSection::kNoTime);
    EXPECT_EQ(FormatTimeoutSeconds(CBaseSection::kNoTime), "0");
    EXPECT_EQ(ParseTimeoutSeconds("3000"), 3000000000LL);
    EXPECT_EQ(FormatTimeoutSeconds(3000000000LL), "3000");
    EXPECT_EQ(FormatTimeoutSeconds(2999999), "2");
    // A huge typed number stays a large time-out instead of wrapping round.
    EXPECT_GT(ParseTimeoutSeconds("99999999999999999999"), 0);

    const uint8_t time = CBaseSection::kFlagSendToFeed;
    // The speed value also contains the send-to-feed bit, while timeAndSpeed has kFlagWithTrack in
    // place of the speed trap bit.
    const uint8_t speed = time | CBaseSection::kFlagSpeedTrap;
    const uint8_t timeAndSpeed = time | CBaseSection::kFlagWithTrack;
    EXPECT_TRUE(SectionChangeRebuildsViews(speed, timeAndSpeed, false));
    EXPECT_TRUE(SectionChangeRebuildsViews(timeAndSpeed, time, false));
    // Neither value has kFlagWithTrack, whereas both changes above set or clear it. Switching the
    // speed trap bit alone does not rebuild the views.
    EXPECT_FALSE(SectionChangeRebuildsViews(time, speed, false));
    EXPECT_FALSE(SectionChangeRebuildsViews(speed, timeAndSpeed, true)) << "a working copy";
}

}  // namespace
}  // namespace ravelo::test
