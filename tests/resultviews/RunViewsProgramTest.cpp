// The run info and at-the-line views of the real RaveloServer (modules 4 and 5 on a fresh data
// folder): one client program sets a race up through module 5 and feeds it passings (113), a
// second one holds both views on the race; its copies, each message checked against the layout,
// end up with the leader, the best lap and the crossings of those passings.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/data/BaseCompetitor.h"
#include "framework/data/BaseRun.h"
#include "framework/data/DataMessages.h"
#include "framework/kernel/Parameters.h"
#include "server/views/BaseView.h"
#include "tests/resultviews/ViewProgramSteps.h"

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
std::vector<std::string> RaceWithResults()
{
    CBaseCompetitor seven = Competitor("7", "R7", kSeven);
    seven.m_lastName = "Seven";
    CBaseCompetitor eight = Competitor("8", "R8", kEight);
    eight.m_lastName = "Eight";
    std::vector<std::string> steps = RaceSetUp({}, {seven, eight});
    const uint32_t running = CBaseRun::kDefaultFlags | CBaseRun::kFlagActive | CBaseRun::kFlagHasResults;
    steps.push_back(SendTo("A", kResultManager, RUN_MODIFY, RaceRunHex(running, CParameters())));
    steps.push_back(Wait("A", RUN_MODIFY));
    return steps;
}

class RunViewsProgramTest : public ClientProgramFixture {};

TEST_F(RunViewsProgramTest, RunInfoAndAtTheLineFollowARaceFedByAPassingClient)
{
    std::unique_ptr<ChildProgram> server = StartServer("server", {{"TZ", "UTC0"}});
    std::vector<std::string> lines = RunClient(RaceWithResults(), "setup");
    ASSERT_FALSE(lines.empty());
    ASSERT_EQ(lines.back(), "DONE");

    const int64_t t0 = WholeSecondsNow() - 600 * kSecond;
    const std::vector<SRacePassing> passings = {
        {0, t0},
        {kSeven, t0 + kSecond},
        {kEight, t0 + 2 * kSecond},
        {kSeven, t0 + 61 * kSecond},
        {kEight, t0 + 65 * kSecond},
        {kSeven, t0 + 120 * kSecond},
    };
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

}  // namespace
}  // namespace ravelo::test
