// The timeline role check: which rule a set of timelines breaks first, and the orders and lap
// positions that a valid set gets.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Libraries/SetupPage/TimelineOrderChecker.h"
#include "framework/data/BaseTimeline.h"
#include "framework/data/Track.h"
#include "tests/setuppage/TrackFixture.h"

namespace ravelo::test {
namespace {

// Short names keep the case tables readable: {4, PIT | PI} is timeline 4, in the pits and marked
// PitIn. The bits combine with |, and 0 is a track timeline without a role.
constexpr uint8_t LC = CBaseTimeline::kFlagLapCounter;
constexpr uint8_t PIT = CBaseTimeline::kFlagInPit;
constexpr uint8_t PI = CBaseTimeline::kFlagPitIn;
constexpr uint8_t PO = CBaseTimeline::kFlagPitOut;
constexpr uint8_t FAPO = CBaseTimeline::kFlagFirstAfterPitOut;
constexpr uint8_t LBPI = CBaseTimeline::kFlagLastBeforePitIn;

struct Line {
    uint32_t id;
    uint8_t flags;
};

// Timelines of two lists, owned by the fixture; orders follow the list positions.
class Lists {
public:
    // Track lines are added before pit lines, so one running count spans both lists. {{1, 0}, {2,
    // 0}} with {{3, PIT}} gets the raw orders 0, 3 and 6, which BuildFromLists turns into 0, 1 and
    // 2.
    Lists(std::initializer_list<Line> track, std::initializer_list<Line> pits)
    {
        for (const Line& l : track)
            m_track.push_back(Add(l));
        for (const Line& l : pits)
            m_pits.push_back(Add(l));
    }
    CTimelineOrderChecker Build() const
    {
        CTimelineOrderChecker checker;
        checker.BuildFromLists(m_track, m_pits);
        return checker;
    }

private:
    const CBaseTimeline* Add(const Line& l)
    {
        auto t = std::make_unique<CBaseTimeline>();
        t->m_id = l.id;
        // Send-to-feed is set on every timeline here, so the expected results also show that this
        // bit has no part in the roles.
        t->m_flags = static_cast<uint8_t>(l.flags | CBaseTimeline::kFlagSendToFeed);
        // The order is a byte: the 86th timeline gets 255 and the next one would wrap to 2, so a
        // longer set would no longer ascend.
        t->m_order = static_cast<uint8_t>(m_owned.size() * 3);  // gaps that the renumbering closes
        m_owned.push_back(std::move(t));
        return m_owned.back().get();
    }
    // Growing this vector moves the unique_ptrs but not the timelines, so the raw pointers in
    // m_track and m_pits stay valid. It also makes Lists impossible to copy.
    std::vector<std::unique_ptr<CBaseTimeline>> m_owned;
    std::vector<const CBaseTimeline*> m_track;
    std::vector<const CBaseTimeline*> m_pits;
};

// Some sets break more than one rule and so fix the order of the checks. A timeline with both
// markers gives DoubleAllocation only while each marker occurs once; a second LastBeforePitIn or
// FirstAfterPitOut is reported as a wrong count instead. The Ok cases show what is optional: a
// track without pits passes, and so do pits with nothing but a lap counter.
TEST(TimelineOrderCheckerTest, TheFirstBrokenRuleDecides)
{
    // In each row the outer braces hold the track list first, then the pit list. The list a line
    // stands in decides its side, and the pit lines carry PIT as well.
    struct Case {
        const char* what;
        Lists lists;
        ReorderStatus status;
    } cases[] = {
        {"no timelines", {{}, {}}, ReorderStatus::TrackLapCountersCount},
        {"no lap counter", {{{1, 0}, {2, 0}}, {}}, ReorderStatus::TrackLapCountersCount},
        {"two track lap counters", {{{1, LC}, {2, LC}}, {}}, ReorderStatus::TrackLapCountersCount},
        {"a pit lap counter does not count on the track",
         {{{1, 0}}, {{2, PIT | LC}}},
         ReorderStatus::TrackLapCountersCount},
        {"one lap counter, no pits", {{{1, LC}, {2, 0}}, {}}, ReorderStatus::Ok},
        {"LastBeforePitIn without pits", {{{1, LC}, {2, LBPI}}, {}}, ReorderStatus::LastBeforePitInCount},
        {"FirstAfterPitOut without pits", {{{1, LC}, {2, FAPO}}, {}}, ReorderStatus::FirstAfterPitOutCount},
        {"both markers on one timeline",
         {{{1, LC}, {2, LBPI | FAPO}}, {{3, PIT | PI}, {4, PIT | LC}, {5, PIT | PO}}},
         ReorderStatus::DoubleAllocation},
        {"both markers on one, another LastBeforePitIn",
         {{{1, LC | LBPI}, {2, LBPI | FAPO}}, {{3, PIT | PI}, {4, PIT | LC}, {5, PIT | PO}}},
         ReorderStatus::LastBeforePitInCount},
        {"both markers on one, another FirstAfterPitOut",
         {{{1, LC | FAPO}, {2, LBPI | FAPO}}, {{3, PIT | PI}, {4, PIT | LC}, {5, PIT | PO}}},
         ReorderStatus::FirstAfterPitOutCount},
        {"pits without a lap counter",
         {{{1, LC}, {2, LBPI}, {3, FAPO}}, {{4, PIT | PI}, {5, PIT | PO}}},
         ReorderStatus::PitsLapCountersCount},
        {"two pit lap counters", {{{1, LC}}, {{4, PIT | LC}, {5, PIT | LC}}}, ReorderStatus::PitsLapCountersCount},
        {"only a pit lap counter", {{{1, LC}, {2, 0}}, {{3, PIT | LC}}}, ReorderStatus::Ok},
        {"two PitIns",
         {{{1, LC}, {2, LBPI}, {3, FAPO}}, {{4, PIT | PI}, {5, PIT | PI}, {6, PIT | LC}, {7, PIT | PO}}},
         ReorderStatus::PitsPitInCount},
        {"PitIn without LastBeforePitIn",
         {{{1, LC}, {3, FAPO}}, {{4, PIT | PI}, {6, PIT | LC}, {7, PIT | PO}}},
         ReorderStatus::NoLastBeforePitIn},
        {"PitIn with two LastBeforePitIn",
         {{{1, LC}, {2, LBPI}, {8, LBPI}, {3, FAPO}}, {{4, PIT | PI}, {6, PIT | LC}, {7, PIT | PO}}},
         ReorderStatus::LastBeforePitInCount},
        {"PitIn after another pit timeline",
         {{{1, LC}, {2, LBPI}, {3, FAPO}}, {{6, PIT | LC}, {4, PIT | PI}, {7, PIT | PO}}},
         ReorderStatus::PitsFirst},
        {"no PitIn, pit lap counter not first", {{{1, LC}}, {{6, PIT}, {4, PIT | LC}}}, ReorderStatus::PitsFirst},
        {"no PitIn but LastBeforePitIn", {{{1, LC}, {2, LBPI}}, {{6, PIT | LC}}}, ReorderStatus::LastBeforePitInCount},
        {"two PitOuts",
         {{{1, LC}, {2, LBPI}, {3, FAPO}}, {{4, PIT | PI}, {6, PIT | LC}, {7, PIT | PO}, {8, PIT | PO}}},
         ReorderStatus::PitsPitOutCount},
        {"PitOut without FirstAfterPitOut",
         {{{1, LC}, {2, LBPI}}, {{4, PIT | PI}, {6, PIT | LC}, {7, PIT | PO}}},
         ReorderStatus::NoFirstAfterPitOut},
        {"PitOut with two FirstAfterPitOut",
         {{{1, LC}, {2, LBPI}, {3, FAPO}, {8, FAPO}}, {{4, PIT | PI}, {6, PIT | LC}, {7, PIT | PO}}},
         ReorderStatus::FirstAfterPitOutCount},
        {"PitOut not last",
         {{{1, LC}, {2, LBPI}, {3, FAPO}}, {{4, PIT | PI}, {7, PIT | PO}, {6, PIT | LC}}},
         ReorderStatus::PitsLast},
        {"no PitOut, pit lap counter not last", {{{1, LC}}, {{4, PIT | LC}, {6, PIT}}}, ReorderStatus::PitsLast},
        {"no PitOut but FirstAfterPitOut",
         {{{1, LC}, {3, FAPO}}, {{6, PIT | LC}}},
         ReorderStatus::FirstAfterPitOutCount},
        {"the full pit lane",
         {{{1, LC}, {2, LBPI}, {3, FAPO}}, {{4, PIT | PI}, {6, PIT | LC}, {7, PIT | PO}}},
         ReorderStatus::Ok},
    };
    // The loop has to take references, because Lists cannot be copied. EXPECT_EQ lets the
    // remaining cases run after a mismatch, and the case's text tells them apart.
    for (const Case& c : cases)
        EXPECT_EQ(c.lists.Build().Check(), c.status) << c.what;
}

// The expected entries stand in sequence order. The order is the renumbered place over both lists,
// the position is the place in the lap; the two differ once pit timelines are sorted in, and 255
// is the position before Reorder has run.
struct Placed {
    uint32_t id;
    uint8_t order;
    uint8_t position;
};

void ExpectSequence(const std::vector<TimelineOrderEntry>& sequence, const std::vector<Placed>& want, const char* what)
{
    // The loop indexes both vectors, so a size mismatch must end the function here. ASSERT_EQ
    // returns from this helper only; the calling test goes on.
    ASSERT_EQ(sequence.size(), want.size()) << what;
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(sequence[i].id, want[i].id) << what << " at " << i;
        EXPECT_EQ(sequence[i].order, want[i].order) << what << " id " << want[i].id;
        EXPECT_EQ(sequence[i].sequencePosition, want[i].position) << what << " id " << want[i].id;
    }
}

// In the full pit lane T2 has position 2, so PitIn gets 3, PitOut 4 and T3 moves on to 5, while
// the pit lap counter shares position 0 with the track's. The orders stay as built, so PitIn has
// order 4 at position 3. Other pit timelines take no position of their own: in the last case
// timeline 5, ahead of the pit lap counter, shares PitIn's 2, and timeline 7 behind it shares the
// counter's 0.
TEST(TimelineOrderCheckerTest, ReorderPlacesPitTimelinesInTheLap)
{
    struct Case {
        const char* what;
        Lists lists;
        std::vector<Placed> sequence;
    } cases[] = {
        {"track only: positions equal the orders",
         {{{10, 0}, {11, LC}, {12, 0}}, {}},
         {{10, 0, 0}, {11, 1, 1}, {12, 2, 2}}},
        // T0 lap counter, T1, T2 LastBeforePitIn, T3 FirstAfterPitOut; PI, PLC, PO.
        {"pit lane between its markers",
         {{{0x0101, LC}, {0x0A01, 0}, {0x0A02, LBPI}, {0x0A03, FAPO}},
          {{0x0501, PIT | PI}, {0x0401, PIT | LC}, {0x0601, PIT | PO}}},
         {{0x0101, 0, 0},
          {0x0A01, 1, 1},
          {0x0A02, 2, 2},
          {0x0501, 4, 3},
          {0x0601, 6, 4},
          {0x0A03, 3, 5},
          {0x0401, 5, 0}}},
        {"only a pit lap counter: the track counter's position",
         {{{1, 0}, {2, LC}}, {{3, PIT | LC}}},
         {{1, 0, 0}, {2, 1, 1}, {3, 2, 1}}},
        {"intermediates before and after the pit lap counter",
         {{{1, LC}, {2, LBPI}, {3, FAPO}}, {{4, PIT | PI}, {5, PIT}, {6, PIT | LC}, {7, PIT}, {8, PIT | PO}}},
         {{1, 0, 0}, {2, 1, 1}, {4, 3, 2}, {8, 7, 3}, {3, 2, 4}, {5, 4, 2}, {6, 5, 0}, {7, 6, 0}}},
    };
    for (Case& c : cases) {
        CTimelineOrderChecker checker = c.lists.Build();
        // Reorder is called only on a set that passed the check, the same order of calls a user of
        // the checker has to keep. A failure here ends the whole test, not just this case.
        ASSERT_EQ(checker.Check(), ReorderStatus::Ok) << c.what;
        checker.Reorder();
        ExpectSequence(checker.sequence, c.sequence, c.what);
        for (const TimelineOrderEntry& e : checker.trackEntries)
            EXPECT_EQ(e.inPits, 0) << c.what;
        // inPits is added up as a number: the sum matches the number of pit entries when each of
        // them holds 1.
        size_t pits = 0;
        for (const TimelineOrderEntry& e : checker.pitEntries)
            pits += e.inPits;
        EXPECT_EQ(pits, checker.pitEntries.size()) << c.what;
    }
}

// Both the track and the pits lack a lap counter here, and the track's rule is the one reported.
// The raw orders 0, 3 and 6 are already closed up to 0, 1 and 2 by the build, but the positions
// remain 255 because only Reorder assigns them.
TEST(TimelineOrderCheckerTest, AFailedCheckLeavesTheRenumberedBuild)
{
    const Lists lists{{{1, 0}, {2, 0}}, {{3, PIT}}};
    const CTimelineOrderChecker checker = lists.Build();
    EXPECT_EQ(checker.Check(), ReorderStatus::TrackLapCountersCount);
    ExpectSequence(checker.sequence, {{1, 0, 255}, {2, 1, 255}, {3, 2, 255}}, "failed check");
}

TEST(TimelineOrderCheckerTest, BuildSplitsATracksTimelinesAndSortsThemByOrder)
{
    CTrack track(nullptr, nullptr);
    const Line lines[] = {{0x0401, PIT | LC}, {0x0101, LC}, {0x0A01, 0}, {0x0A02, 0}};
    // The pit lap counter has the lowest order, 1, and still ends up last: the track timelines are
    // sorted and numbered first, 2, 4 and 9 becoming 0, 1 and 2, and the pits continue with 3.
    const uint8_t orders[] = {1, 9, 4, 2};
    for (size_t i = 0; i < std::size(lines); ++i)
        AddTimeline(track, lines[i].id, lines[i].flags, orders[i]);
    ASSERT_EQ(track.GetTimelineCount(), 4);
    CTimelineOrderChecker checker;
    checker.Build(&track);
    ExpectSequence(checker.sequence, {{0x0A02, 0, 255}, {0x0A01, 1, 255}, {0x0101, 2, 255}, {0x0401, 3, 255}},
                   "built from the track");
    EXPECT_EQ(checker.Check(), ReorderStatus::Ok);
    // The checker still holds the four entries from above, so this shows that building from a null
    // track clears the earlier result.
    checker.Build(nullptr);
    EXPECT_TRUE(checker.trackEntries.empty() && checker.pitEntries.empty() && checker.sequence.empty());
}

// The timeline is looked up by its id in the built sequence and its flags are compared with those
// it had then. An id that is not found counts as unchanged, even with a lap counter flag.
TEST(TimelineOrderCheckerTest, RoleChangedComparesTheRolesOnly)
{
    const Lists lists{{{1, LC}, {2, LBPI}, {3, FAPO}}, {{4, PIT | PI}, {6, PIT | LC}, {7, PIT | PO}}};
    CTimelineOrderChecker checker = lists.Build();
    checker.Reorder();
    struct Case {
        const char* what;
        uint32_t id;
        uint8_t flags;
        bool changed;
    } cases[] = {
        {"the same roles", 2, LBPI, false},
        {"not in the sequence", 99, LC, false},
        {"in-pits alone", 2, LBPI | PIT, false},
        {"send to feed and pit counter are no roles", 1,
         LC | CBaseTimeline::kFlagSendToFeed | CBaseTimeline::kFlagPitCounter, false},
        {"lap counter taken", 1, 0, true},
        {"PitIn taken", 4, PIT, true},
        {"PitOut given", 6, PIT | LC | PO, true},
        {"FirstAfterPitOut taken", 3, 0, true},
        {"LastBeforePitIn given", 1, LC | LBPI, true},
    };
    // Each round uses a fresh timeline with just an id and flags, and the checker is not rebuilt,
    // so every case is compared with the same starting roles.
    for (const Case& c : cases) {
        CBaseTimeline t;
        t.m_id = c.id;
        t.m_flags = c.flags;
        EXPECT_EQ(checker.RoleChanged(t), c.changed) << c.what;
    }
}

TEST(TimelineOrderCheckerTest, StatusTexts)
{
    EXPECT_EQ(GetReorderStatusText(ReorderStatus::Ok), "");
    EXPECT_EQ(GetReorderStatusText(ReorderStatus::Unknown), "Cannot reorder timelines");
    EXPECT_EQ(GetReorderStatusText(ReorderStatus::PitsOrder), "Incorrect pit timelines order");
    EXPECT_EQ(GetReorderStatusText(ReorderStatus::DoubleAllocation),
              "Timeline cannot have both the property LastBeforePitIn and FirstAfterPitOut");
    // Code 14 yields the same empty text as Ok, so callers must compare the status itself to learn
    // whether the check passed.
    EXPECT_EQ(GetReorderStatusText(static_cast<ReorderStatus>(14)), "");
}

}  // namespace
}  // namespace ravelo::test
