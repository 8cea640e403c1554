// The run info and at-the-line views of the real RaveloServer (modules 4 and 5 on a fresh data
// folder): one client program sets a race up through module 5 and feeds it passings (113), a
// second one holds both views on the race; its copies, each message checked against the layout,
// end up with the leader, the best lap and the crossings of those passings.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "framework/data/BaseCompetitor.h"
#include "framework/data/BasePassing.h"
#include "framework/data/BaseRun.h"
#include "framework/data/DataMessages.h"
#include "framework/kernel/Message.h"
#include "framework/kernel/Parameters.h"
#include "server/results/ResultManager.h"
#include "server/results/ResultTable.h"
#include "server/views/BaseView.h"
#include "tests/resultviews/ViewCheck.h"
#include "tests/server/ClientProgramSteps.h"
#include "tests/server/DataManagerFixture.h"
#include "tests/server/RecordHex.h"

namespace ravelo::test {
namespace {

using namespace records;

constexpr uint16_t kResults = CResultManager::kModuleId;
// Track "Ring" with lap counter 1, the root event "Cup" on it and its run "Race".
constexpr uint32_t kRing = 1;
constexpr uint32_t kCup = 0x80000001;
constexpr uint32_t kRace = 0x40000001;
constexpr uint32_t kSeven = 501;
constexpr uint32_t kEight = 502;
constexpr int64_t kSecond = 1000000;
constexpr uint32_t kRunInfoKey = 1;
constexpr uint32_t kAtTheLineKey = 2;

std::string Subscription() { return Hex(Bytes().U32(1).U32(CResultManager::kProtocol).Get()); }

std::string RunHex(uint32_t flags)
{
    CBaseRun run;
    run.m_id = kRace;
    run.m_name = "Race";
    run.m_eventId = kCup;
    run.m_type = CBaseRun::kTypeRace;
    run.m_flags = flags;
    return FormHex(run);
}

std::string ViewRequest(const std::string& name, uint32_t key)
{
    CParameters parameters;
    parameters.SetUInt("UniqueID", kRace);
    CTTBuffer body(64);
    body.WriteText(name).Write(key);
    parameters.Write(body);
    return Hex(BytesOf(body));
}

struct SPassing {
    uint32_t transponder;  // 0: the green flag
    int64_t time;
};

// A client's 113 for the race: the count, then the passings on the lap counter.
std::string PassingsHex(const std::vector<SPassing>& passings)
{
    CTTBuffer buffer(64);
    buffer.Write(kRace).Write(static_cast<uint32_t>(passings.size()));
    for (const SPassing& p : passings) {
        CBasePassing passing;
        passing.m_transponder = p.transponder;
        passing.m_timelineId = kRing;
        if (p.transponder == 0) {
            passing.m_bits = CResultTable::kKindFlag;
            passing.m_calculatedBits = 1;
        }
        passing.SetTime(p.time);
        passing.Serialize(buffer, false);
    }
    return Hex(BytesOf(buffer));
}

// The steps that set the race up through module 5 and start it.
std::vector<std::string> RaceSetUp()
{
    CBaseCompetitor seven = Competitor("7", "R7", kSeven);
    seven.m_lastName = "Seven";
    CBaseCompetitor eight = Competitor("8", "R8", kEight);
    eight.m_lastName = "Eight";
    const uint32_t running = CBaseRun::kDefaultFlags | CBaseRun::kFlagActive | CBaseRun::kFlagHasResults;
    return {
        SendTo("A", kResults, DATA_SUBSCRIBE, Subscription()),
        Wait("A", DATA_SUBSCRIBE),
        SendTo("A", kResults, TRACK_ADD, TrackHex("Ring")),
        Wait("A", TRACK_ADD),
        SendTo("A", kResults, TIMELINE_ADD, U32Hex(kRing) + TimelineHex(1, 0)),
        Wait("A", TIMELINE_ADD),
        SendTo("A", kResults, EVENT_ADD, EventHex(0, "Cup", 0, 0xFFFFFFFF, kRing)),
        Wait("A", EVENT_ADD),
        SendTo("A", kResults, RUN_ADD, RunHex(CBaseRun::kDefaultFlags)),
        Wait("A", RUN_ADD),
        SendTo("A", kResults, RUN_SUBSCRIBE, U32Hex(kRace)),
        Wait("A", RUN_SUBSCRIBE),
        SendTo("A", kResults, COMPETITOR_ADD, CompetitorsHex(kRace, {seven, eight})),
        Wait("A", COMPETITOR_ADD),
        SendTo("A", kResults, RUN_MODIFY, RunHex(running)),
        Wait("A", RUN_MODIFY),
    };
}

// Every message "<module> got <type> from 5" with the client key, in arrival order.
std::vector<std::unique_ptr<CMessage>> Received(const std::vector<std::string>& lines, uint16_t type, uint32_t key)
{
    const std::string prefix = "B got " + std::to_string(type) + " from " + std::to_string(kResults) + " ";
    std::vector<std::unique_ptr<CMessage>> messages;
    for (const std::string& line : lines) {
        if (line.rfind(prefix, 0) != 0)
            continue;
        const std::string payload = FromHex(line.substr(prefix.size()));
        auto m = std::make_unique<CMessage>(type, 0, 0, 0);
        m->WriteRaw(payload.data(), static_cast<uint32_t>(payload.size()));
        m->Rewind();
        uint32_t read = 0;
        m->Read(read);
        m->Rewind();
        if (read == key)
            messages.push_back(std::move(m));
    }
    return messages;
}

// Client B's copy of the view with the key: every view message to it, in the order they came,
// each checked against the layout.
void FollowView(const std::vector<std::string>& lines, uint32_t key, CClientViewCopy& copy)
{
    const std::string start = "B got ";
    std::vector<uint8_t> types;
    for (const std::string& line : lines) {
        if (line.rfind(start, 0) != 0)
            continue;
        const int type = std::stoi(line.substr(start.size()));
        if (type < kViewLayout || type > kViewRowsRemoved || type == kViewClosed)
            continue;
        for (auto& m : Received({line}, static_cast<uint16_t>(type), key)) {
            if (type == kViewLayout)
                types = LayoutTypes(*m);
            else
                ExpectRowsWalkLayout(*m, types);
            EXPECT_TRUE(copy.Apply(*m)) << type;
        }
    }
}

class RunViewsProgramTest : public ClientProgramFixture {};

TEST_F(RunViewsProgramTest, RunInfoAndAtTheLineFollowARaceFedByAPassingClient)
{
    std::unique_ptr<ChildProgram> server = StartServer("server", {{"TZ", "UTC0"}});
    std::vector<std::string> lines = RunClient(RaceSetUp(), "setup");
    ASSERT_FALSE(lines.empty());
    ASSERT_EQ(lines.back(), "DONE");

    const int64_t t0 =
        (std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
                 .count() /
             kSecond -
         600) *
        kSecond;
    const std::vector<SPassing> passings = {
        {0, t0},
        {kSeven, t0 + kSecond},
        {kEight, t0 + 2 * kSecond},
        {kSeven, t0 + 61 * kSecond},
        {kEight, t0 + 65 * kSecond},
        {kSeven, t0 + 120 * kSecond},
    };
    lines = RunClient({
        SendTo("A", kResults, DATA_SUBSCRIBE, Subscription()),
        Wait("A", DATA_SUBSCRIBE),
        SendTo("B", kResults, kViewLayout, ViewRequest("lgView_RunInfo", kRunInfoKey)),
        Wait("B", kViewLayout),
        Wait("B", kViewAllRows),
        SendTo("B", kResults, kViewLayout, ViewRequest("lgView_AtTheLine", kAtTheLineKey)),
        Wait("B", kViewLayout),
        Wait("B", kViewAllRows),
        SendTo("A", kResults, PASSINGS_ADDED, PassingsHex(passings)),
        Wait("B", kViewRowsAdded),
        Wait("B", kViewRowsChanged),
    });
    ASSERT_FALSE(lines.empty());
    ASSERT_EQ(lines.back(), "DONE");

    CClientViewCopy atTheLine;
    FollowView(lines, kAtTheLineKey, atTheLine);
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
    FollowView(lines, kRunInfoKey, runInfo);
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
