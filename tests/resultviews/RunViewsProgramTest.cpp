// The run info, at-the-line and unrelated-transponders views of the real RaveloServer (modules 4
// and 5 on a fresh data folder): one client program sets a race up through module 5 and feeds it
// passings (113), a second one holds the views on the race; its copies, each message checked
// against the layout, end up with the leader, the best lap and the crossings of those passings,
// and with the transponders that belong to no competitor.

#include <gtest/gtest.h>

#include <chrono>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "framework/data/BaseCompetitor.h"
#include "framework/data/BaseRun.h"
#include "framework/data/DataMessages.h"
#include "framework/kernel/Parameters.h"
#include "server/views/BaseView.h"
#include "tests/resultviews/ViewProgramSteps.h"
#include "tests/support/WaitUntil.h"

namespace ravelo::test {
namespace {

using namespace records;

constexpr uint32_t kSeven = 501;
constexpr uint32_t kEight = 502;
constexpr int64_t kSecond = 1000000;
constexpr uint32_t kRunInfoKey = 1;
constexpr uint32_t kAtTheLineKey = 2;

CParameters OnTheRace()
{
    CParameters parameters;
    parameters.SetUInt("UniqueID", kRaceRun);
    return parameters;
}

// The race of two, started, with the results bit the leader cells wait for.
std::vector<std::string> RaceWithResults(uint32_t lapCounters = 1)
{
    CBaseCompetitor seven = Competitor("7", "R7", kSeven);
    seven.m_lastName = "Seven";
    CBaseCompetitor eight = Competitor("8", "R8", kEight);
    eight.m_lastName = "Eight";
    std::vector<std::string> steps = RaceSetUp({}, {seven, eight}, CParameters(), lapCounters);
    const uint32_t running = CBaseRun::kDefaultFlags | CBaseRun::kFlagActive | CBaseRun::kFlagHasResults;
    steps.push_back(SendTo("A", kResultManager, RUN_MODIFY, RaceRunHex(running, CParameters())));
    steps.push_back(Wait("A", RUN_MODIFY));
    return steps;
}

// The green flag at t0, both across the line, a lap each (7 ahead), then the passings after.
std::vector<SRacePassing> FirstLap(int64_t t0, const std::vector<SRacePassing>& after)
{
    std::vector<SRacePassing> passings = {{0, t0},
                                          {kSeven, t0 + kSecond},
                                          {kEight, t0 + 2 * kSecond},
                                          {kSeven, t0 + 61 * kSecond},
                                          {kEight, t0 + 65 * kSecond}};
    passings.insert(passings.end(), after.begin(), after.end());
    return passings;
}

class RunViewsProgramTest : public ClientProgramFixture {};

TEST_F(RunViewsProgramTest, RunInfoAndAtTheLineFollowARaceFedByAPassingClient)
{
    std::unique_ptr<ChildProgram> server = StartServer("server", {{"TZ", "UTC0"}});
    std::vector<std::string> lines = RunClient(RaceWithResults(), "setup");
    ASSERT_FALSE(lines.empty());
    ASSERT_EQ(lines.back(), "DONE");

    const int64_t t0 = WholeSecondsNow() - 600 * kSecond;
    const std::vector<SRacePassing> passings = FirstLap(t0, {{kSeven, t0 + 120 * kSecond}});
    lines = RunClient({
        SendTo("B", kResultManager, kViewLayout, ViewRequest("lgView_RunInfo", kRunInfoKey, OnTheRace())),
        Wait("B", kViewLayout),
        Wait("B", kViewAllRows),
        SendTo("B", kResultManager, kViewLayout, ViewRequest("lgView_AtTheLine", kAtTheLineKey, OnTheRace())),
        Wait("B", kViewLayout),
        Wait("B", kViewAllRows),
        SendTo("A", kResultManager, PASSINGS_ADDED, RacePassingsHex(passings)),
        Wait("B", kViewRowsAdded),
        Wait("B", kViewRowsChanged),
    });
    ASSERT_FALSE(lines.empty());
    ASSERT_EQ(lines.back(), "DONE");

    CClientViewCopy atTheLine;
    FollowView(lines, "B", kAtTheLineKey, atTheLine);
    std::vector<std::string> crossings;
    for (const CTTViewRow* row : atTheLine.view.GetOrderedRows()) {
        const uint32_t id = row->GetId();
        crossings.push_back(atTheLine.Text(id, "lgHeader_No") + " " + atTheLine.Text(id, "lgHeader_Laps") + " " +
                            atTheLine.Text(id, "lgHeader_LastTm") + " " + atTheLine.Text(id, "lgHeader_Pos") + " " +
                            atTheLine.Text(id, "lgHeader_PreviousGap"));
    }
    EXPECT_EQ(crossings, (std::vector<std::string>{
                             "7 0  1 ",
                             "8 0  2 1.0",
                             "7 1 1:00.0 1 59.0",
                             "8 1 1:03.0 2 4.0",
                             "7 2 59.0 1 55.0",
                         }));

    CClientViewCopy runInfo;
    FollowView(lines, "B", kRunInfoKey, runInfo);
    ASSERT_EQ(runInfo.view.GetRowCount(), 1);
    struct {
        const char* column;
        const char* text;
    } const cells[] = {
        {"lgHeader_Track", "Ring"}, {"lgHeader_Event", "Cup"},         {"lgHeader_Run", "Race"},
        {"lgHeader_RunType", "R"},  {"lgHeader_IsRunning", "1"},       {"lgHeader_LeaderNo", "7"},
        {"lgHeader_Laps", "2"},     {"lgHeader_Best_Laptime", "59.0"}, {"lgHeader_In_Lap", "2"},
        {"lgHeader_Flag", "1"},     {"lgLabel_No_Competitors", "2"},
    };
    for (const auto& c : cells)
        EXPECT_EQ(runInfo.Text(0, c.column), c.text) << c.column;
    StopServer(*server);
    EXPECT_EQ(ServerErrors(server->Err()), "");
}

// A race that nobody watches while it runs: the client that set it up (a passing client of the
// race) leaves before the passings come, and no view is open on it. The running active run's
// table is calculated all the same: the leader's second lap brings the automatic finish, and
// after the stop the run information shows the race's elapsed and green time up to that finish.
TEST_F(RunViewsProgramTest, AnUnwatchedRaceFinishesByItselfAndKeepsItsElapsedAndGreenTime)
{
    std::unique_ptr<ChildProgram> server = StartServer("server", {{"TZ", "UTC0"}});
    const auto raceHex = [](uint32_t flags) {
        CBaseRun run;
        MakeRaceRun(run, flags);
        run.m_finishMethod = CBaseRun::kFinishLaps;
        run.m_raceDistance = 2;
        return FormHex(run);
    };
    const uint32_t running = CBaseRun::kDefaultFlags | CBaseRun::kFlagActive | CBaseRun::kFlagHasResults;
    std::vector<std::string> setup = RaceWithResults();
    setup.push_back(SendTo("A", kResultManager, RUN_MODIFY, raceHex(running)));
    setup.push_back(Wait("A", RUN_MODIFY));
    std::vector<std::string> lines = RunClient(setup, "setup");
    ASSERT_FALSE(lines.empty());
    ASSERT_EQ(lines.back(), "DONE");

    const int64_t t0 = WholeSecondsNow() - 600 * kSecond;
    const std::vector<SRacePassing> passings =
        FirstLap(t0, {{kSeven, t0 + 121 * kSecond}, {kEight, t0 + 130 * kSecond}});
    // A round trip to the file server after them: the passings have left when the client ends.
    lines = RunClient({SendTo("A", kResultManager, PASSINGS_ADDED, RacePassingsHex(passings)), "A:sync"}, "feed");
    ASSERT_EQ(lines.back(), "DONE");
    EXPECT_TRUE(WaitUntil([&] { return environment.DayLogCount("(auto finish)") > 0; }, std::chrono::seconds(20)))
        << "no automatic finish\n"
        << environment.DayLog();

    // The operator stops the race; the run information is opened afterwards.
    lines = RunClient({
        SendTo("A", kResultManager, DATA_SUBSCRIBE, ResultsSubscription()),
        Wait("A", DATA_SUBSCRIBE),
        SendTo("A", kResultManager, RUN_MODIFY, raceHex(CBaseRun::kDefaultFlags | CBaseRun::kFlagHasResults)),
        Wait("A", RUN_MODIFY),
        SendTo("B", kResultManager, kViewLayout, ViewRequest("lgView_RunInfo", kRunInfoKey, OnTheRace())),
        Wait("B", kViewLayout),
        Wait("B", kViewAllRows),
    });
    ASSERT_FALSE(lines.empty());
    ASSERT_EQ(lines.back(), "DONE");
    CClientViewCopy runInfo;
    FollowView(lines, "B", kRunInfoKey, runInfo);
    ASSERT_EQ(runInfo.view.GetRowCount(), 1);
    // The clock stopped at the finish flag, one millisecond before the leader's second crossing
    // after the green flag: 2:00.999 into the race (elapsed in whole seconds, flag times in tenths).
    struct {
        const char* column;
        const char* text;
    } const cells[] = {
        {"lgHeader_IsRunning", "0"},
        {"lgHeader_LeaderNo", "7"},
        {"lgHeader_ElapsedTime", "2:00"},
        {"lgHeader_GreenTime", "2:00.9"},
    };
    for (const auto& c : cells)
        EXPECT_EQ(runInfo.Text(0, c.column), c.text) << c.column;
    StopServer(*server);
    EXPECT_EQ(ServerErrors(server->Err()), "");
}

// The transponders of no competitor, by number: the translation's text or the number, the last
// passing's time of day, the count, and the timeline's name. A competitor that takes one of them
// over makes the table calculate anew: the first time the view sends every row it still lists,
// later the one that left as removed. A track change resets the views; the run's table, held by
// a passing client, keeps its passings, and a view opened again names the timeline that went
// "??".
TEST_F(RunViewsProgramTest, UnrelatedTranspondersAreListedByNumberAndLeaveWhenACompetitorTakesThemOver)
{
    constexpr uint32_t kUnrelatedKey = 3;
    constexpr uint32_t kReopenedKey = 4;
    constexpr uint32_t kSecondLine = 2;
    std::unique_ptr<ChildProgram> server = StartServer("server", {{"TZ", "UTC0"}});
    std::vector<std::string> setup = RaceWithResults(kSecondLine);
    setup.push_back(SendTo("A", kResultManager, TXTRANSLATION_ADD, U32Hex(1001) + Hex(Bytes().Text("Spare").Get())));
    setup.push_back(Wait("A", TXTRANSLATION_ADD));
    std::vector<std::string> lines = RunClient(setup, "setup");
    ASSERT_FALSE(lines.empty());
    ASSERT_EQ(lines.back(), "DONE");
    const std::vector<CBaseCompetitor> stored = CompetitorsOf(Payload(lines, "A", COMPETITOR_ADD, kResultManager));
    ASSERT_EQ(stored.size(), 2u);
    CBaseCompetitor seven = stored[0];
    CBaseCompetitor eight = stored[1];
    ASSERT_EQ(eight.m_number, "8");
    seven.m_transponders.push_back(58);
    eight.m_transponders.push_back(57);

    const int64_t t0 = YesterdayAtTen();
    const std::vector<SRacePassing> first = {
        {0, t0},
        {1001, t0 + kSecond},
        {kSeven, t0 + 2 * kSecond},
        {57, t0 + 3 * kSecond},
        {1001, t0 + 62 * kSecond, kSecondLine},
    };
    const std::vector<SRacePassing> second = {
        {58, t0 + 100 * kSecond}, {59, t0 + 110 * kSecond, kSecondLine}, {1001, t0 + 121 * kSecond}};
    lines = RunClient({
        SendTo("A", kResultManager, DATA_SUBSCRIBE, ResultsSubscription()),
        Wait("A", DATA_SUBSCRIBE),
        SendTo("A", kResultManager, PASSINGS, U32Hex(kRaceRun)),
        Wait("A", PASSINGS),
        SendTo("B", kResultManager, kViewLayout, ViewRequest("lgView_UnrelatedTx", kUnrelatedKey, OnTheRace())),
        Wait("B", kViewLayout),
        Wait("B", kViewAllRows),
        SendTo("A", kResultManager, PASSINGS_ADDED, RacePassingsHex(first)),
        Wait("B", kViewRowsAdded),
        SendTo("A", kResultManager, PASSINGS_ADDED, RacePassingsHex(second)),
        Wait("B", kViewRowsAdded),
        Wait("B", kViewRowsChanged),
        SendTo("A", kResultManager, COMPETITOR_MODIFY, CompetitorsHex(kRaceRun, {eight})),
        Wait("B", kViewAllRows),
        SendTo("A", kResultManager, COMPETITOR_MODIFY, CompetitorsHex(kRaceRun, {seven})),
        Wait("B", kViewRowsRemoved),
        Wait("B", kViewRowsChanged),
        // A track change resets module 5's clients and views.
        SendTo("A", kResultManager, TIMELINE_DELETE, U32Hex(kRaceTrack) + U32Hex(kSecondLine)),
        Wait("A", DATA_RELOAD),
        SendTo("B", kResultManager, kViewLayout, ViewRequest("lgView_UnrelatedTx", kReopenedKey, OnTheRace())),
        Wait("B", kViewLayout),
        Wait("B", kViewAllRows),
    });
    ASSERT_FALSE(lines.empty());
    ASSERT_EQ(lines.back(), "DONE");

    struct SMessage {
        uint16_t type;
        std::vector<uint32_t> rows;
        std::vector<std::string> shown;  // by the copy afterwards: number, time of day, count, timeline
    };
    // clang-format off
    const SMessage expected[] = {
        {kViewAllRows, {}, {}},
        {kViewRowsAdded, {57, 1001}, {"57 10:00:03.0 1 T1", "Spare 10:01:02.0 2 T2"}},
        {kViewRowsAdded, {58, 59},
         {"57 10:00:03.0 1 T1", "Spare 10:01:02.0 2 T2", "58 10:01:40.0 1 T1", "59 10:01:50.0 1 T2"}},
        {kViewRowsChanged, {57, 1001},
         {"57 10:00:03.0 1 T1", "Spare 10:02:01.0 3 T1", "58 10:01:40.0 1 T1", "59 10:01:50.0 1 T2"}},
        {kViewAllRows, {58, 59, 1001}, {"Spare 10:02:01.0 3 T1", "58 10:01:40.0 1 T1", "59 10:01:50.0 1 T2"}},
        {kViewRowsRemoved, {58}, {"Spare 10:02:01.0 3 T1", "59 10:01:50.0 1 T2"}},
        {kViewRowsChanged, {59, 1001}, {"Spare 10:02:01.0 3 T1", "59 10:01:50.0 1 T2"}},
        {kViewAllRows, {59, 1001}, {"59 10:01:50.0 1 ??", "Spare 10:02:01.0 3 T1"}},
    };
    // clang-format on
    // The first view's messages, then the reopened one's layout and rows, each view into a copy
    // of its own (the table may still calculate anew after the track change and send more).
    std::vector<std::unique_ptr<CMessage>> messages = ViewMessages(lines, "B", kUnrelatedKey);
    std::vector<std::unique_ptr<CMessage>> reopened = ViewMessages(lines, "B", kReopenedKey);
    ASSERT_GE(reopened.size(), 2u);
    messages.push_back(std::move(reopened[0]));
    messages.push_back(std::move(reopened[1]));
    std::unique_ptr<CClientViewCopy> own;
    std::vector<uint8_t> types;
    size_t next = 0;
    for (const auto& m : messages) {
        if (m->GetType() == kViewLayout) {
            types = LayoutTypes(*m);
            own = std::make_unique<CClientViewCopy>();
            ASSERT_TRUE(own->Apply(*m));
            continue;
        }
        CClientViewCopy& copy = *own;
        ASSERT_LT(next, std::size(expected)) << m->GetType();
        const SMessage& e = expected[next++];
        SCOPED_TRACE(next);
        ExpectRowsWalkLayout(*m, types);
        EXPECT_EQ(m->GetType(), e.type);
        EXPECT_EQ(RowIdsOf(*m), e.rows);
        ASSERT_TRUE(copy.Apply(*m));
        std::vector<std::string> shown;
        for (const CTTViewRow* row : copy.view.GetOrderedRows()) {
            std::string text;
            for (const char* column :
                 {"lgHeader_Car_Transponders", "lgHeader_TimeOfDay", "lgHeader_Passing_Count", "lgHeader_Timeline"})
                text += (text.empty() ? "" : " ") + copy.Text(row->GetId(), column);
            shown.push_back(text);
        }
        EXPECT_EQ(shown, e.shown);
    }
    EXPECT_EQ(next, std::size(expected));
    StopServer(*server);
    EXPECT_EQ(ServerErrors(server->Err()), "");
}

}  // namespace
}  // namespace ravelo::test
