// The views of a run's history through the real RaveloServer (modules 4 and 5 on a fresh data
// folder): a client program sets a race up through module 5 and feeds it passings (113), a second
// one opens the lap chart, the lap lists and the result of a lap, and their copies are checked
// against the layout and against the race worked out by hand.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "framework/data/BaseCompetitor.h"
#include "framework/data/BasePassing.h"
#include "framework/data/BaseRun.h"
#include "framework/data/BaseTimeline.h"
#include "framework/data/DataMessages.h"
#include "framework/kernel/Message.h"
#include "framework/kernel/Parameters.h"
#include "framework/kernel/TimeTexts.h"
#include "framework/views/TTViewCell.h"
#include "server/results/ResultManager.h"
#include "server/results/ResultTable.h"
#include "server/views/BaseView.h"
#include "tests/resultviews/ViewCheck.h"
#include "tests/resultviews/ViewProgramSteps.h"
#include "tests/server/ClientProgramSteps.h"
#include "tests/server/DataManagerFixture.h"
#include "tests/server/RecordHex.h"

namespace ravelo::test {
namespace {

using namespace records;
using Texts = std::vector<std::string>;

constexpr uint16_t kResults = CResultManager::kModuleId;
constexpr uint32_t kRing = 1;
// A second lap counter in the pit lane: a lap that ends there is a pit lap.
constexpr uint32_t kPitLane = 2;
constexpr uint32_t kRace = 0x40000001;
constexpr int64_t kSecond = 1000000;
constexpr uint8_t kFlagKind = 16;
constexpr uint32_t kGreen = 1;

CParameters RaceView(std::initializer_list<std::pair<const char*, const char*>> entries = {})
{
    CParameters parameters;
    parameters.SetUInt("UniqueID", kRace);
    for (const auto& [key, value] : entries)
        parameters.SetString(key, value);
    return parameters;
}

// One passing of the race: a transponder's crossing of the line, or the green flag (transponder
// 0), s seconds after the race's reference time.
struct SCrossing {
    uint32_t transponder;
    double s;
    uint32_t timeline = kRing;
};

std::string PassingsHex(int64_t reference, const std::vector<SCrossing>& crossings)
{
    CTTBuffer buffer(64);
    buffer.Write(kRace).Write(static_cast<uint32_t>(crossings.size()));
    for (const SCrossing& c : crossings) {
        CBasePassing passing;
        passing.m_transponder = c.transponder;
        passing.m_timelineId = c.transponder == 0 ? 0 : c.timeline;
        passing.m_calculatedBits = c.transponder == 0 ? kGreen : 0;
        passing.m_bits = c.transponder == 0 ? kFlagKind : 0;
        passing.SetTime(reference + static_cast<int64_t>(c.s * kSecond));
        passing.Serialize(buffer, false);
    }
    return Hex(BytesOf(buffer));
}

std::string PitLaneHex()
{
    CBaseTimeline timeline;
    timeline.m_id = kPitLane;
    timeline.m_order = 1;
    timeline.m_flags = CBaseTimeline::kFlagLapCounter | CBaseTimeline::kFlagInPit;
    timeline.m_name = "Pit lane";
    return U32Hex(kRing) + FormHex(timeline);
}

CBaseCompetitor Entrant(const std::string& number, uint32_t transponder, const std::string& cls, bool hidden = false,
                        uint16_t startPosition = 0)
{
    CBaseCompetitor c = Competitor(number, "R" + number, transponder);
    c.m_class = cls;
    c.m_lastName = "L" + number;
    c.UpdateName();
    c.m_startPosition = startPosition;
    if (hidden)
        c.m_flags |= CBaseCompetitor::kFlagHidden;
    return c;
}

class RunHistoryViewsProgramTest : public ClientProgramFixture {};

// Client A sets the race up through module 5 (with a pit lane or not), the entrants its
// competitors, and joins the run's passings.
std::vector<std::string> RaceSetup(const std::vector<CBaseCompetitor>& entrants, bool pitLane)
{
    std::vector<std::string> steps = {
        SendTo("A", kResults, DATA_SUBSCRIBE, ResultsSubscription()),
        Wait("A", DATA_SUBSCRIBE),
        SendTo("A", kResults, TRACK_ADD, TrackHex("Ring")),
        Wait("A", TRACK_ADD),
        SendTo("A", kResults, TIMELINE_ADD, U32Hex(kRing) + TimelineHex(1, 0)),
        Wait("A", TIMELINE_ADD),
    };
    if (pitLane) {
        steps.push_back(SendTo("A", kResults, TIMELINE_ADD, PitLaneHex()));
        steps.push_back(Wait("A", TIMELINE_ADD));
    }
    const std::vector<std::string> rest = {
        SendTo("A", kResults, EVENT_ADD, EventHex(0, "Cup", 0, 0xFFFFFFFF, kRing)),
        Wait("A", EVENT_ADD),
        SendTo("A", kResults, RUN_ADD, RaceRunHex(CBaseRun::kDefaultFlags, CParameters())),
        Wait("A", RUN_ADD),
        SendTo("A", kResults, RUN_SUBSCRIBE, U32Hex(kRace)),
        Wait("A", RUN_SUBSCRIBE),
        SendTo("A", kResults, COMPETITOR_ADD, CompetitorsHex(kRace, entrants)),
        Wait("A", COMPETITOR_ADD),
        SendTo("A", kResults, RUN_MODIFY, RaceRunHex(CBaseRun::kDefaultFlags | CBaseRun::kFlagActive, CParameters())),
        Wait("A", RUN_MODIFY),
        // Joined with 112, the client gets the run's new passings back.
        SendTo("A", kResults, PASSINGS, U32Hex(kRace)),
        Wait("A", PASSINGS),
    };
    steps.insert(steps.end(), rest.begin(), rest.end());
    return steps;
}

// The race: "5" leads with laps of 61 s; "12" is driven by drivers 0, 1 and 0 again with a pit lap
// (its fourth); the hidden "9" and "7" (class Cup) are a lap down at the leader's second lap; "21"
// and "20" cross together at 80 s, 21 from the better start position. Before the green flag "5"
// and "12" cross under warm-up.
TEST_F(RunHistoryViewsProgramTest, LapChartLapListsAndResultOfLapOfARaceFedByAClient)
{
    std::unique_ptr<ChildProgram> server = StartServer("server", {{"TZ", "UTC0"}});
    const int64_t reference = (static_cast<int64_t>(std::time(nullptr)) - 3600) * kSecond;
    // "12" carries 503 for its first driver and 504 for its second.
    const std::vector<SCrossing> race = {
        {501, 0},   {503, 5},   {0, 20},    {501, 30},  {503, 31},  {502, 32},  {505, 33},
        {506, 34},  {507, 34},  {501, 91},  {503, 92},  {502, 95},  {506, 100}, {507, 100},
        {501, 152}, {504, 154}, {505, 160}, {501, 213}, {504, 214}, {501, 274}, {503, 280, kPitLane},
        {501, 335}, {503, 342}};
    CBaseCompetitor twelve = Entrant("12", 503, "GT");
    twelve.m_transponders = {503, 504};
    twelve.SetDriverName(0, "Ann");
    twelve.SetDriverName(1, "Bob");
    std::vector<std::string> setup =
        RaceSetup({Entrant("5", 501, "GT"), Entrant("9", 502, "GT", true), twelve, Entrant("7", 505, "Cup"),
                   Entrant("20", 506, "GT", false, 2), Entrant("21", 507, "GT", false, 1)},
                  true);
    setup.push_back(SendTo("A", kResults, PASSINGS_ADDED, PassingsHex(reference, race)));
    setup.push_back(Wait("A", PASSINGS_ADDED));
    const std::vector<std::string> setupLines = RunClient(setup, "setup");
    ASSERT_FALSE(setupLines.empty());
    ASSERT_EQ(setupLines.back(), "DONE");

    struct SOpened {
        const char* name;
        CParameters parameters;
    };
    const SOpened opened[] = {
        {"lgView_Lapchart", RaceView()},
        {"lgView_Lapchart", RaceView({{"SpecialLapchart", "1"}})},
        {"lgView_LapTimes", RaceView({{"FilterCompetitors", "2,3"}})},  // the ids of "12" and "7"
        {"lgView_LapsOfComp", RaceView()},
        {"lgView_LapsOfCompEx", RaceView()},
        {"lgView_ResultsOfLap", RaceView({{"LeadLap", "2"}})},
        {"lgView_ResultsOfLap", RaceView({{"LeadLap", "2"}, {"ClassFilter", "GT"}})},
    };
    std::vector<std::string> steps = {SendTo("B", kResults, DATA_SUBSCRIBE, ResultsSubscription()),
                                      Wait("B", DATA_SUBSCRIBE)};
    uint32_t key = 1;
    for (const SOpened& o : opened) {
        steps.push_back(SendTo("B", kResults, kViewLayout, ViewRequest(o.name, key++, o.parameters)));
        steps.push_back(Wait("B", kViewAllRows));
    }
    const std::vector<std::string> lines = RunClient(steps, "views");
    ASSERT_FALSE(lines.empty());
    ASSERT_EQ(lines.back(), "DONE");

    std::vector<CClientViewCopy> copies(std::size(opened));
    for (uint32_t k = 1; k <= copies.size(); ++k) {
        SCOPED_TRACE(opened[k - 1].name);
        auto layouts = Received(lines, "B", kViewLayout, k);
        auto rows = Received(lines, "B", kViewAllRows, k);
        ASSERT_EQ(layouts.size(), 1u);
        ASSERT_EQ(rows.size(), 1u);
        const std::vector<uint8_t> types = LayoutTypes(*layouts[0]);
        ExpectRowsWalkLayout(*rows[0], types);
        ASSERT_TRUE(copies[k - 1].Apply(*layouts[0]));
        ASSERT_TRUE(copies[k - 1].Apply(*rows[0]));
    }
    auto texts = [](const CClientViewCopy& copy) {
        std::vector<Texts> all;
        for (uint32_t id : copy.RowIds())
            all.push_back(copy.RowTexts(id));
        return all;
    };

    // The lap chart: no place for the hidden "9", no warm-up laps; the two equal crossings at
    // 34 s and 100 s in passing order.
    const CClientViewCopy& chart = copies[0];
    EXPECT_EQ(chart.ColumnKeys(), (Texts{"lgHeader_Competitors", "lgHeader_Lap", "0", "1", "2", "3", "4"}));
    EXPECT_EQ(chart.RowIds(), (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6}));
    const std::vector<Texts> chartRows = texts(chart);
    ASSERT_EQ(chartRows.size(), 7u);
    EXPECT_EQ(chartRows[0][4], "L7 (7)");
    EXPECT_EQ(chartRows[1], (Texts{"", "0", "5", "12", "7", "20", "21"}));
    EXPECT_EQ(chartRows[2], (Texts{"", "1", "5", "12", "20", "21", "7"}));
    EXPECT_EQ(chartRows[3], (Texts{"", "2", "5", "12", "", "", ""}));
    EXPECT_EQ(chartRows[6], (Texts{"", "5", "5", "12", "", "", ""}));
    const CClientViewCopy& special = copies[1];
    EXPECT_EQ(special.ColumnKeys().size(), 1u + 3 * 5);
    const std::vector<Texts> specialRows = texts(special);
    ASSERT_EQ(specialRows.size(), 6u) << "no header row";
    // "7" completes its first lap at 160 s, when the leader is on its second: one lap behind.
    EXPECT_EQ(specialRows[1][0], "1");
    EXPECT_EQ(specialRows[1][15], "1");
    EXPECT_EQ(specialRows[1][3], "0");

    // The laps of "12" and "7" only (the data manager numbers the competitors from 0), the pit lap
    // with attribute 11.
    const CClientViewCopy& times = copies[2];
    Texts ids;
    Texts lapNumbers;
    for (uint32_t id : times.RowIds()) {
        ids.push_back(times.Text(id, "lgHeader_ResultID"));
        lapNumbers.push_back(times.Text(id, "lgHeader_Lap"));
        const CTTViewCell* lapCell = times.Cell(id, "lgHeader_Lap");
        ASSERT_NE(lapCell, nullptr);
        EXPECT_EQ(lapCell->GetAttribute(), lapNumbers.back() == "4" && ids.back() == "2" ? 11 : 0) << id;
    }
    EXPECT_EQ(ids, (Texts{"2", "2", "2", "2", "2", "3"}));
    EXPECT_EQ(lapNumbers, (Texts{"1", "2", "3", "4", "5", "1"}));

    // Lap groups 3, 5, ... in race order; the pit lap of "12" as p4.
    const CClientViewCopy& laps = copies[3];
    EXPECT_EQ(laps.view.GetInfoText(3), "(5) L5");
    EXPECT_EQ(laps.view.GetInfoText(5), "(12) L12");
    Texts twelveLaps;
    for (uint32_t id : laps.RowIds())
        if (laps.view.FindRow(id)->GetGroup() == 5)
            twelveLaps.push_back(laps.Text(id, "lgHeader_Lap"));
    EXPECT_EQ(twelveLaps, (Texts{"1", "2", "3", "p4", "5"}));

    // The extended list: "12" in three driver blocks, each headed by its "Best Tm: " line.
    const CClientViewCopy& extended = copies[4];
    std::vector<std::string> blocks;
    for (uint32_t id : extended.RowIds())
        if (extended.view.FindRow(id)->GetGroup() == 5)
            blocks.push_back(extended.Text(id, "lgHeader_Lap") + extended.Text(id, "lgHeader_Space").substr(0, 1));
    EXPECT_EQ(blocks, (Texts{"A", "1", "B", "", "B", "2", "3", "B", "", "A", "p4", "5", "B", ""}));

    // The result of the leader's second lap.
    const std::string lap = [] {
        char text[64] = {};
        FormatTimeDiff(text, sizeof text, CResultTable::kLap, false, true, 1);
        return std::string(text);
    }();
    auto standing = [&](const CClientViewCopy& copy) {
        std::vector<Texts> all;
        for (uint32_t id : copy.RowIds()) {
            Texts row;
            for (const char* column : {"lgHeader_Pos", "lgHeader_No", "lgHeader_Laps", "lgHeader_Diff", "lgHeader_Gap"})
                row.push_back(copy.Text(id, column));
            all.push_back(row);
        }
        return all;
    };
    EXPECT_EQ(standing(copies[5]), (std::vector<Texts>{{"1", "5", "2", "", ""},
                                                       {"2", "12", "2", "2.0", "2.0"},
                                                       {"3", "21", "1", lap, lap},
                                                       {"4", "20", "1", lap, ""},
                                                       {"5", "7", "1", lap, "1:00.0"}}));
    EXPECT_EQ(standing(copies[6]), (std::vector<Texts>{{"1", "5", "2", "", ""},
                                                       {"2", "12", "2", "2.0", "2.0"},
                                                       {"3", "21", "1", lap, lap},
                                                       {"4", "20", "1", lap, ""}}));
    StopServer(*server);
    EXPECT_EQ(ServerErrors(server->Err()), "");
}

// A long race, 6,000 laps of 15 competitors, fed in messages of 500 passings: two consoles open
// the lap times, the second while the first one's list may still be in the making. Each gets one
// 0x8024 with every lap, in the same bytes.
TEST_F(RunHistoryViewsProgramTest, TwoConsolesGetTheWholeLapListOfALongRaceOnce)
{
    constexpr int kCompetitors = 15;
    constexpr int kLaps = 400;
    std::unique_ptr<ChildProgram> server = StartServer("server", {{"TZ", "UTC0"}});
    const int64_t reference = (static_cast<int64_t>(std::time(nullptr)) - 12 * 3600) * kSecond;
    std::vector<CBaseCompetitor> entrants;
    for (int c = 0; c < kCompetitors; ++c)
        entrants.push_back(Entrant(std::to_string(c + 1), static_cast<uint32_t>(601 + c), "GT"));
    std::vector<std::string> setup = RaceSetup(entrants, false);
    std::vector<SCrossing> race = {{0, 1}};
    for (int lap = 0; lap < kLaps; ++lap)
        for (int c = 0; c < kCompetitors; ++c)
            race.push_back({static_cast<uint32_t>(601 + c), 10 + lap * (60 + c * 0.25) + c * 0.01});
    for (size_t at = 0; at < race.size(); at += 500) {
        const std::vector<SCrossing> part(race.begin() + at, race.begin() + std::min(race.size(), at + 500));
        setup.push_back(SendTo("A", kResults, PASSINGS_ADDED, PassingsHex(reference, part)));
        setup.push_back(Wait("A", PASSINGS_ADDED));
    }
    const std::vector<std::string> setupLines = RunClient(setup, "setup");
    ASSERT_FALSE(setupLines.empty());
    ASSERT_EQ(setupLines.back(), "DONE");

    const std::vector<std::string> steps = {
        SendTo("B", kResults, DATA_SUBSCRIBE, ResultsSubscription()),
        Wait("B", DATA_SUBSCRIBE),
        SendTo("A", kResults, DATA_SUBSCRIBE, ResultsSubscription()),
        Wait("A", DATA_SUBSCRIBE),
        SendTo("B", kResults, kViewLayout, ViewRequest("lgView_LapTimes", 1, RaceView())),
        SendTo("A", kResults, kViewLayout, ViewRequest("lgView_LapTimes", 2, RaceView())),
        Wait("B", kViewAllRows),
        Wait("A", kViewAllRows),
    };
    const std::vector<std::string> lines = RunClient(steps, "views");
    ASSERT_FALSE(lines.empty());
    ASSERT_EQ(lines.back(), "DONE");
    const auto toB = Received(lines, "B", kViewAllRows, 1);
    const auto toA = Received(lines, "A", kViewAllRows, 2);
    ASSERT_EQ(toB.size(), 1u);
    ASSERT_EQ(toA.size(), 1u);
    CClientViewCopy copy;
    const auto layouts = Received(lines, "B", kViewLayout, 1);
    ASSERT_EQ(layouts.size(), 1u);
    ExpectRowsWalkLayout(*toB[0], LayoutTypes(*layouts[0]));
    ASSERT_TRUE(copy.Apply(*layouts[0]));
    ASSERT_TRUE(copy.Apply(*toB[0]));
    // Every lap but each competitor's first crossing, competitor by competitor in race order.
    const std::vector<uint32_t> ids = copy.RowIds();
    ASSERT_EQ(ids.size(), static_cast<size_t>(kCompetitors * (kLaps - 1)));
    EXPECT_EQ(copy.Text(ids.front(), "lgHeader_Lap"), "1");
    EXPECT_EQ(copy.Text(ids.back(), "lgHeader_Lap"), std::to_string(kLaps - 1));
    const std::vector<uint8_t> b(toB[0]->GetData() + 4, toB[0]->GetData() + toB[0]->GetLength());
    const std::vector<uint8_t> a(toA[0]->GetData() + 4, toA[0]->GetData() + toA[0]->GetLength());
    EXPECT_TRUE(a == b) << "the same rows to both";
    StopServer(*server);
    EXPECT_EQ(ServerErrors(server->Err()), "");
}

}  // namespace
}  // namespace ravelo::test
