// The whole lists through the real RaveloServer (modules 1, 4, 5 and 32 on a fresh data folder):
// a custom field removed makes module 4 send the whole event or run list (and a general field
// added or removed the event, run and merge lists) to module 5, whose store passes them on to the
// tables and views of a race that module 32's feeds follow. One row per message: a client sends
// it through module 5, follows the reset that module 5 makes of its clients, opens its results
// and run-info views again and finds them whole; the server keeps running and reports nothing,
// and module 32's multiloop feed still carries the race's standings.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/data/BaseCompetitor.h"
#include "framework/data/BaseField.h"
#include "framework/data/BaseRun.h"
#include "framework/data/BaseTrack.h"
#include "framework/data/DataMessages.h"
#include "framework/kernel/TTBuffer.h"
#include "server/DMFieldList.h"
#include "tests/feeds/FeedPeers.h"
#include "tests/feeds/FeedSettingsSteps.h"
#include "tests/resultviews/ViewProgramSteps.h"

namespace ravelo::test {
namespace {

using namespace std::chrono_literals;
using namespace records;

constexpr uint32_t kSeven = 501;
constexpr uint32_t kEight = 502;
constexpr int64_t kSecond = 1000000;

std::string FieldHex(uint32_t kind, const std::string& name)
{
    CTTBuffer buffer(64);
    buffer.Write(kind);
    CBaseField field;
    field.m_firstText = name;
    field.Serialize(buffer, false);
    return Hex(BytesOf(buffer));
}

std::string FieldDeleteHex(uint32_t kind, uint32_t index)
{
    CTTBuffer buffer(8);
    buffer.Write(kind).Write(index);
    return Hex(BytesOf(buffer));
}

// The race's track under a new name, every other value as the race's set-up made it.
std::string RenamedTrackHex(const std::string& name)
{
    CBaseTrack track;
    track.m_id = kRaceTrack;
    track.m_name = name;
    track.m_photocellSeparation = 20;
    return FormHex(track);
}

CParameters OnTheRace()
{
    CParameters parameters;
    parameters.SetUInt("UniqueID", kRaceRun);
    return parameters;
}

struct SListMessage {
    const char* name;
    uint16_t type;
    std::string payload;
    bool resetsClients;  // module 5 resets its clients (a field change); else it passes the change on
    const char* track;   // the track's name that the row's run-info view shows last
};

class WholeListsProgramTest : public ClientProgramFixture {};

TEST_F(WholeListsProgramTest, FieldChangesAndATrackRenameLeaveTheFollowedRaceAndItsViewsWhole)
{
    std::unique_ptr<ChildProgram> server = StartServer("server", {{"TZ", "UTC0"}});
    // Module 32's feeds on, so that they follow the race and open its views themselves.
    std::vector<std::string> lines = RunClient(FeedSettingsRequestSteps());
    ASSERT_EQ(lines.back(), "DONE");
    const SFeedPorts ports = FreeFeedPorts();
    lines = RunClient(FeedEnableSteps(lines, ports));
    ASSERT_EQ(lines.back(), "DONE");

    CBaseCompetitor seven = Competitor("7", "R7", kSeven);
    CBaseCompetitor eight = Competitor("8", "R8", kEight);
    std::vector<std::string> steps = RaceSetUp({}, {seven, eight});
    const uint32_t running = CBaseRun::kDefaultFlags | CBaseRun::kFlagActive | CBaseRun::kFlagHasResults;
    steps.push_back(SendTo("A", kResultManager, RUN_MODIFY, RaceRunHex(running)));
    steps.push_back(Wait("A", RUN_MODIFY));
    const int64_t t0 = WholeSecondsNow() - 600 * kSecond;
    steps.push_back(SendTo("A", kResultManager, PASSINGS_ADDED,
                           RacePassingsHex({{0, t0},
                                            {kSeven, t0 + kSecond},
                                            {kEight, t0 + 2 * kSecond},
                                            {kSeven, t0 + 61 * kSecond},
                                            {kEight, t0 + 65 * kSecond},
                                            {kSeven, t0 + 120 * kSecond}})));
    steps.push_back(Wait("A", PASSINGS_ADDED));
    lines = RunClient(steps, "setup");
    ASSERT_EQ(lines.back(), "DONE");

    // clang-format off
    const std::vector<SListMessage> messages = {
        {"the run field removed (run list)", FIELD_DELETE, FieldDeleteHex(CDMFieldList::kRunFields, 0), true, "Ring"},
        {"a general field removed (event, run and merge lists)", FIELD_DELETE,
         FieldDeleteHex(CDMFieldList::kGeneralFields, 9), true, "Ring"},
        // Its views stay open over the rename, which resets no client.
        {"a general field added in its place (event, run and merge lists)", FIELD_ADD,
         FieldHex(CDMFieldList::kGeneralFields, "Team"), true, "Ring 2"},
        {"the track renamed", TRACK_MODIFY, RenamedTrackHex("Ring 2"), false, "Ring 2"},
        {"the event field removed (event list)", FIELD_DELETE, FieldDeleteHex(CDMFieldList::kEventFields, 0), true,
         "Ring 2"},
    };
    // clang-format on
    // Each row's views under keys of their own: results 100 + row, run info 200 + row.
    const std::string subscribe = SendTo("B", kResultManager, DATA_SUBSCRIBE, ResultsSubscription());
    auto openViews = [&](std::vector<std::string>& into, uint32_t row) {
        for (const auto& [name, key] : {std::pair<const char*, uint32_t>{"lgView_Results", 100 + row},
                                        std::pair<const char*, uint32_t>{"lgView_RunInfo", 200 + row}}) {
            into.push_back(SendTo("B", kResultManager, kViewLayout, ViewRequest(name, key, OnTheRace())));
            into.push_back(Wait("B", kViewAllRows));
        }
    };
    steps = {subscribe, Wait("B", DATA_SUBSCRIBE)};
    openViews(steps, 0);
    for (size_t i = 0; i < messages.size(); ++i) {
        const SListMessage& m = messages[i];
        steps.push_back(SendTo("B", kResultManager, m.type, m.payload));
        if (m.resetsClients) {
            steps.push_back(Wait("B", DATA_RELOAD));
            steps.push_back(subscribe);
            steps.push_back(Wait("B", DATA_SUBSCRIBE));
        } else {
            steps.push_back(Wait("B", m.type));
        }
        openViews(steps, static_cast<uint32_t>(i + 1));
    }
    // Module 5 writes its whole store for a client that asks.
    steps.push_back(SendTo("B", kResultManager, DATA_FULL_SET));
    steps.push_back(Wait("B", DATA_FULL_SET));
    lines = RunClient(steps, "views");
    // A server that ended leaves its error report in "Log/ExtraErrorLog-*.xml" of the data folder.
    ASSERT_TRUE(server->Running()) << server->Err();
    ASSERT_EQ(lines.back(), "DONE") << ServerErrors(server->Err());

    for (uint32_t row = 0; row <= messages.size(); ++row) {
        SCOPED_TRACE(row == 0 ? std::string("before") : messages[row - 1].name);
        CClientViewCopy results;
        FollowView(lines, "B", 100 + row, results);
        std::map<std::string, std::string> positions;
        for (const CTTViewRow* r : results.view.GetOrderedRows())
            if (results.view.GetCell(*r, "lgHeader_No") != nullptr)
                positions[results.Text(r->GetId(), "lgHeader_No")] = results.Text(r->GetId(), "lgHeader_Pos");
        EXPECT_EQ(positions, (std::map<std::string, std::string>{{"7", "1"}, {"8", "2"}}));
        CClientViewCopy runInfo;
        FollowView(lines, "B", 200 + row, runInfo);
        ASSERT_EQ(runInfo.view.GetRowCount(), 1);
        EXPECT_EQ(runInfo.Text(0, "lgHeader_Track"), row == 0 ? "Ring" : messages[row - 1].track);
        EXPECT_EQ(runInfo.Text(0, "lgHeader_Event"), "Cup");
        EXPECT_EQ(runInfo.Text(0, "lgHeader_Run"), "Race");
        EXPECT_EQ(runInfo.Text(0, "lgHeader_Laps"), "2");
    }

    // Module 32 followed the race through every reset: a multiloop client that connects now gets
    // the standings ("C": position and laps per number).
    ScriptPeer multiloop(
        {"/usr/bin/python3", HelperPath("ml_records.py"), std::to_string(ports.multiloop), "a6", "10", "0"});
    ASSERT_EQ(multiloop.WaitLine("connected", kProgramWait), "connected");
    std::map<std::string, std::string> standings;  // number -> "position laps"
    EXPECT_TRUE(WaitUntil(
        [&] {
            for (const std::string& record : Shown(multiloop, "C")) {
                const std::vector<std::string> f = SplitBar(record);
                if (f.size() > 6)
                    standings[f[4]] = f[3] + " " + f[6];
            }
            return standings["7"] == "1 2" && standings["8"] == "2 1";
        },
        kProgramWait))
        << ::testing::PrintToString(standings);
    multiloop.Send("quit");
    StopServer(*server);
    EXPECT_EQ(ServerErrors(server->Err()), "");
}

}  // namespace
}  // namespace ravelo::test
