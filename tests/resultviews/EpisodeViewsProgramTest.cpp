// The flag, leader, pit-stop, stint, sequencer and debug lap views of the real RaveloServer
// (modules 4 and 5 on a fresh data folder): one client program sets a race up through module 5 on
// a track with a pit lane, a second one feeds it passings (113) while its module B holds the flag
// and sequencer views, opens the other four once the passings are in, and hides and shows a
// competitor again. B's copies, each message checked against the layout, show what the
// passings give.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/data/BaseCompetitor.h"
#include "framework/data/BasePassing.h"
#include "framework/data/BaseRun.h"
#include "framework/data/DataMessages.h"
#include "framework/data/TrackDefinition.h"
#include "framework/kernel/Message.h"
#include "framework/kernel/Parameters.h"
#include "framework/views/TTViewCell.h"
#include "server/results/ResultManager.h"
#include "server/results/ResultTable.h"
#include "tests/resultviews/ViewProgramSteps.h"
#include "tests/server/ClientProgramSteps.h"
#include "tests/server/DataManagerFixture.h"
#include "tests/server/RecordHex.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Xmllint.h"

namespace ravelo::test {
namespace {

using namespace records;

// Track "Pits" (the result-row layout), where the race steps put "Cup" and its run "Race".
constexpr uint32_t kPits = 1;
constexpr int64_t kSecond = 1000000;
constexpr uint32_t kSF = kTimelineStartFinish;
constexpr uint32_t kI1 = kTimelineIntermediate1;
constexpr uint32_t kPitIn = kTimelinePitIn;
constexpr uint32_t kPitLane = kTimelinePitStartFinish;
constexpr uint32_t kPitOut = kTimelinePitOut;

enum EViewKey : uint32_t { kFlags = 1, kLeaders, kPitStops, kStints, kSequencer, kDebugLaps, kFreshDebugLaps };

// The competitor of the number, class and transponder 500 + number.
CBaseCompetitor Entrant(const std::string& number, const std::string& className)
{
    CBaseCompetitor c = Competitor(number, "R" + number, 500 + static_cast<uint32_t>(std::stoi(number)));
    c.m_class = className;
    c.m_lastName = "L" + number;
    return c;
}

// The steps that set the race up through module 5 on the result-row layout and start it.
std::vector<std::string> RaceSetUp()
{
    std::vector<std::string> steps = {
        SendTo("A", kResultManager, DATA_SUBSCRIBE, ResultsSubscription()),
        Wait("A", DATA_SUBSCRIBE),
        SendTo("A", kResultManager, TRACK_ADD, TrackHex("Pits")),
        Wait("A", TRACK_ADD),
    };
    CTrackDefinition layout("Tracks\\resultrow.xml");
    EXPECT_TRUE(layout.Load(std::string(RAVELO_SOURCE_DIR) + "/tests/results/layouts/resultrow.xml"));
    uint8_t order = 0;
    for (CModifyTimeline* t = layout.GetFirstTimeline(); t != nullptr; t = layout.GetNextTimeline()) {
        t->m_order = order++;
        steps.push_back(SendTo("A", kResultManager, TIMELINE_ADD, U32Hex(kPits) + FormHex(*t)));
        steps.push_back(Wait("A", TIMELINE_ADD));
    }
    order = 0;
    for (CModifySection* s = layout.GetFirstSection(); s != nullptr; s = layout.GetNextSection()) {
        s->m_order = order++;
        steps.push_back(SendTo("A", kResultManager, SECTION_ADD, U32Hex(kPits) + FormHex(*s)));
        steps.push_back(Wait("A", SECTION_ADD));
    }
    const uint32_t running = CBaseRun::kDefaultFlags | CBaseRun::kFlagActive | CBaseRun::kFlagHasResults;
    for (const std::string& step : {
             SendTo("A", kResultManager, EVENT_ADD, EventHex(0, "Cup", 0, 0xFFFFFFFF, kPits)),
             Wait("A", EVENT_ADD),
             SendTo("A", kResultManager, RUN_ADD, RaceRunHex(CBaseRun::kDefaultFlags)),
             Wait("A", RUN_ADD),
             SendTo("A", kResultManager, RUN_SUBSCRIBE, U32Hex(kRaceRun)),
             Wait("A", RUN_SUBSCRIBE),
             SendTo("A", kResultManager, COMPETITOR_ADD,
                    CompetitorsHex(kRaceRun, {Entrant("12", "GT"), Entrant("7", "GT"), Entrant("15", "Cup")})),
             Wait("A", COMPETITOR_ADD),
             SendTo("A", kResultManager, RUN_MODIFY, RaceRunHex(running)),
             Wait("A", RUN_MODIFY),
         })
        steps.push_back(step);
    return steps;
}

// The run's competitors by number, as the data manager stored them (its 98 relayed to A).
std::map<std::string, CBaseCompetitor> Stored(const std::vector<std::string>& lines)
{
    std::map<std::string, CBaseCompetitor> stored;
    const std::string payload = Payload(lines, "A", COMPETITOR_ADD, kResultManager);
    CTTBuffer m(64);
    m.WriteRaw(payload.data(), static_cast<uint32_t>(payload.size()));
    m.Rewind();
    uint32_t owner = 0;
    uint32_t count = 0;
    m.Read(owner).Read(count);
    for (uint32_t i = 0; i < count && !m.IsReadFailed(); ++i) {
        CBaseCompetitor c;
        m.Read(c.m_id);
        c.Serialize(m, true);
        stored[c.m_number] = c;
    }
    return stored;
}

std::string ModifyHex(CBaseCompetitor competitor)
{
    CTTBuffer buffer(64);
    buffer.Write(kRaceRun).Write(uint32_t{1});
    competitor.Serialize(buffer, false);
    return Hex(BytesOf(buffer));
}

struct SPassing {
    uint32_t transponder;  // 0 for a flag
    uint32_t timeline;
    int seconds;        // after the race's start
    uint32_t flag = 0;  // flag type | special << 3
    bool deleted = false;
};

// A client's 113 for the race, in time order.
std::string PassingsHex(std::vector<SPassing> passings, int64_t t0)
{
    std::stable_sort(passings.begin(), passings.end(),
                     [](const SPassing& a, const SPassing& b) { return a.seconds < b.seconds; });
    CTTBuffer buffer(64);
    buffer.Write(kRaceRun).Write(static_cast<uint32_t>(passings.size()));
    for (const SPassing& p : passings) {
        CBasePassing passing;
        passing.m_transponder = p.transponder;
        passing.m_timelineId = p.timeline;
        if (p.transponder == 0) {
            passing.m_bits = CResultTable::kKindFlag | (p.deleted ? CBasePassing::kBitDeleted : 0);
            passing.m_calculatedBits = p.flag;
        }
        passing.SetTime(t0 + p.seconds * kSecond);
        passing.Serialize(buffer, false);
    }
    return Hex(BytesOf(buffer));
}

std::vector<std::vector<std::string>> Texts(const CClientViewCopy& copy, const std::vector<std::string>& columns)
{
    std::vector<std::vector<std::string>> rows;
    for (const CTTViewRow* row : copy.view.GetOrderedRows()) {
        std::vector<std::string> texts;
        for (const std::string& column : columns)
            texts.push_back(copy.Text(row->GetId(), column));
        rows.push_back(texts);
    }
    return rows;
}

class EpisodeViewsProgramTest : public ClientProgramFixture {};

TEST_F(EpisodeViewsProgramTest, EpisodesOfARaceFedByAPassingClient)
{
    std::unique_ptr<ChildProgram> server = StartServer("server", {{"TZ", "UTC0"}});
    std::vector<std::string> lines = RunClient(RaceSetUp(), "setup");
    ASSERT_FALSE(lines.empty());
    ASSERT_EQ(lines.back(), "DONE");
    std::map<std::string, CBaseCompetitor> stored = Stored(lines);
    ASSERT_EQ(stored.size(), 3u);
    const std::string filter = std::to_string(stored["12"].m_id) + "," + std::to_string(stored["7"].m_id);

    const int64_t t0 =
        (std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
                 .count() /
             kSecond -
         600) *
        kSecond;
    // A green start, a deleted yellow, a yellow ended by an extra flag (special 3), a green
    // that lasts. 12 and 7 go through the pit lane; 15 has just passed the first split.
    const std::vector<SPassing> passings = {
        {0, 0, 0, 1},        {0, 0, 65, 2, true}, {0, 0, 90, 2},     {0, 0, 120, 1 | 3 << 3}, {0, 0, 125, 1},
        {512, kSF, 1},       {512, kSF, 61},      {512, kPitIn, 70}, {512, kPitLane, 80},     {512, kPitOut, 100},
        {512, kI1, 110},     {512, kSF, 150},     {507, kSF, 2},     {507, kSF, 62},          {507, kPitIn, 72},
        {507, kPitLane, 82}, {507, kPitOut, 95},  {507, kSF, 140},   {515, kSF, 3},           {515, kSF, 63},
        {515, kI1, 70},
    };
    auto open = [](EViewKey key, const char* name, CParameters parameters) {
        parameters.SetUInt("UniqueID", kRaceRun);
        return SendTo("B", kResultManager, kViewLayout, ViewRequest(name, key, parameters));
    };
    CParameters pitFilter;
    pitFilter.SetString("FilterCompetitors", filter);
    CParameters gtOnly;
    gtOnly.SetString("ClassFilter", "GT");
    CBaseCompetitor hidden = stored["15"];
    hidden.m_flags |= CBaseCompetitor::kFlagHidden;
    lines = RunClient({
        SendTo("A", kResultManager, DATA_SUBSCRIBE, ResultsSubscription()),
        Wait("A", DATA_SUBSCRIBE),
        // A follows the race's passings: its 113 comes once the table has taken them.
        SendTo("A", kResultManager, PASSINGS, U32Hex(kRaceRun)),
        Wait("A", PASSINGS),
        open(kFlags, "lgView_FlagInfo", CParameters()),
        Wait("B", kViewAllRows),
        open(kSequencer, "lgView_Sequencer", CParameters()),
        Wait("B", kViewAllRows),
        SendTo("A", kResultManager, PASSINGS_ADDED, PassingsHex(passings, t0)),
        Wait("A", PASSINGS_ADDED),
        open(kLeaders, "lgView_LeaderInfo", gtOnly),
        Wait("B", kViewLayout),
        open(kPitStops, "lgView_PitInfo", pitFilter),
        Wait("B", kViewLayout),
        open(kStints, "lgView_TrackResult", gtOnly),
        Wait("B", kViewLayout),
        open(kDebugLaps, "lgView_DebugLap", CParameters()),
        Wait("B", kViewLayout),
        SendTo("A", kResultManager, COMPETITOR_MODIFY, ModifyHex(hidden)),
        Wait("B", kViewRowsRemoved),
        SendTo("A", kResultManager, COMPETITOR_MODIFY, ModifyHex(stored["15"])),
        Wait("B", kViewRowsAdded),
        // The debug laps follow the two changes at the module's timer steps, a second apart: 15's
        // laps go and come back; a console opening them then gets the rows the followed copy has.
        WaitKeyed("B", kViewRowsAdded, kDebugLaps),
        open(kFreshDebugLaps, "lgView_DebugLap", CParameters()),
        WaitKeyed("B", kViewAllRows, kFreshDebugLaps),
    });
    // Messages of the views may still come in after the last step.
    ASSERT_NE(std::find(lines.begin(), lines.end(), "DONE"), lines.end());

    CClientViewCopy flags;
    FollowView(lines, "B", kFlags, flags);
    EXPECT_EQ(Texts(flags, {"lgHeader_TotalTm", "lgHeader_LeadLap", "lgHeader_TotalLaps", "lgHeader_Deleted"}),
              (std::vector<std::vector<std::string>>{
                  {"1:30.0", "0", "1", "0"},
                  {"25.0", "1", "0", "1"},
                  {"30.0", "1", "0", "0"},
                  {"", "1", "-", "0"},
              }));

    CClientViewCopy leaders;
    FollowView(lines, "B", kLeaders, leaders);
    EXPECT_EQ(Texts(leaders, {"lgHeader_No", "lgHeader_FromLap", "lgHeader_ToLap", "lgHeader_TotalLaps"}),
              (std::vector<std::vector<std::string>>{{"12", "1", "1", "1"}, {"7", "2", "2", "1"}}));

    CClientViewCopy pits;
    FollowView(lines, "B", kPitStops, pits);
    EXPECT_EQ(
        Texts(pits, {"lgHeader_No", "lgHeader_LeadLap", "lgHeader_Lap", "lgHeader_Pit_Sec_4", "lgHeader_Pit_Sec_5"}),
        (std::vector<std::vector<std::string>>{{"7", "1", "1", "23.0", "13.0"}, {"12", "1", "1", "30.0", "20.0"}}));

    CClientViewCopy stints;
    FollowView(lines, "B", kStints, stints);
    EXPECT_EQ(Texts(stints, {"lgHeader_Stint", "lgHeader_No", "lgHeader_EndLap", "lgHeader_StintTime"}),
              (std::vector<std::vector<std::string>>{
                  {"1", "7", "1", "1:12.0"}, {"2", "7", "-", ""}, {"1", "12", "1", "1:10.0"}, {"2", "12", "-", ""}}));

    // The sequencer lost 15 with 0x8027 and got it back with 0x8025.
    CClientViewCopy sequencer;
    const std::vector<uint16_t> applied = FollowView(lines, "B", kSequencer, sequencer);
    const auto removed = std::find(applied.begin(), applied.end(), kViewRowsRemoved);
    ASSERT_NE(removed, applied.end());
    EXPECT_NE(std::find(removed, applied.end(), kViewRowsAdded), applied.end());
    // By position: 7 and 12 past the finish line, 15 past the line and the first split.
    std::map<std::string, std::vector<std::string>> progress;
    for (auto row : Texts(sequencer, {"lgHeader_Pos", "lgHeader_No", "Timeline0", "Timeline1", "Timeline2", "Timeline3",
                                      "Timeline4", "Timeline5"})) {
        const std::string position = row[0];
        row.erase(row.begin());
        progress[position] = row;
    }
    EXPECT_EQ(progress, (std::map<std::string, std::vector<std::string>>{
                            {"1", {"7", "1", "0", "0", "0", "0", "0"}},
                            {"2", {"12", "1", "0", "0", "0", "0", "0"}},
                            {"3", {"15", "2", "1", "0", "0", "0", "0"}},
                        }));

    CClientViewCopy debugLaps;
    FollowView(lines, "B", kDebugLaps, debugLaps);
    ASSERT_GT(debugLaps.view.GetColumnCount(), 9 + 6);
    EXPECT_EQ(debugLaps.view.GetColumn(9)->GetKey(), "Start/Finish     (257)");
    EXPECT_EQ(debugLaps.view.GetColumn(10)->GetKey(), "Split 1     (2561)");
    // Its keys are no XML names ("No.", "Start/Finish     (257)"): its XML export reads back all the same.
    if (HaveXmllint()) {
        TempFolder folder;
        const std::string path = folder.Path() + "/debug_laps.xml";
        WriteWholeFile(path, debugLaps.view.ToXml());
        std::string messages;
        EXPECT_TRUE(XmllintAccepts(path, messages)) << messages;
        EXPECT_NE(ReadWholeFile(path).find(" Start_Finish______257_=\""), std::string::npos) << ReadWholeFile(path);
    }
    // 7's and 12's three ended laps each, then 15's two.
    CClientViewCopy freshDebugLaps;
    FollowView(lines, "B", kFreshDebugLaps, freshDebugLaps);
    std::vector<std::string> laps;
    for (const auto& row : Texts(freshDebugLaps, {"No.", "Lap"}))
        laps.push_back(row[0] + "/" + row[1]);
    EXPECT_EQ(laps, (std::vector<std::string>{"7/0", "7/1", "7/2", "12/0", "12/1", "12/2", "15/0", "15/1"}));
    StopServer(*server);
    EXPECT_EQ(ServerErrors(server->Err()), "");
}

}  // namespace
}  // namespace ravelo::test
