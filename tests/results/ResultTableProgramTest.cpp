// The live result table in the real RaveloServer (modules 4 and 5 on a fresh data folder): a
// console kernel of this process follows a race with its lap view (CRMLapView) while client
// programs set the race up through module 5 and feed it passings (113). The race finishes by
// itself, the lap view's flags land in "Passings.data", a stop from the lap view stops the run
// and stores the DNF statuses; a late passing, a passing edit and a decoder manager's manual
// passings (340, 341) recalculate the run.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <deque>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "framework/data/BaseCompetitor.h"
#include "framework/data/BasePassing.h"
#include "framework/data/BaseRun.h"
#include "framework/data/DataMessages.h"
#include "framework/views/DMMessages.h"
#include "framework/views/RMComm.h"
#include "framework/views/RMLapView.h"
#include "framework/views/RMMessages.h"
#include "server/results/LapRow.h"
#include "server/results/ResultManager.h"
#include "server/results/ResultRow.h"
#include "server/results/ResultTable.h"
#include "server/views/BaseView.h"
#include "tests/resultviews/ViewProgramSteps.h"
#include "tests/server/ClientProgramSteps.h"
#include "tests/server/DataFolderChecker.h"
#include "tests/server/DataManagerFixture.h"
#include "tests/server/DecoderStandIn.h"
#include "tests/server/RecordHex.h"
#include "tests/support/LinkTestSupport.h"
#include "tests/views/ClientConsole.h"

namespace ravelo::test {
namespace {

using namespace std::chrono_literals;
using namespace records;

constexpr uint16_t kConsoleModule = 0x38;
constexpr uint32_t kRing = 1;     // the track's lap counter
constexpr uint32_t kSeven = 501;  // transponders of competitor "7"
constexpr uint32_t kSevenSecond = 601;
constexpr uint32_t kEight = 502;  // transponder of competitor "8", who has correction points
constexpr int64_t kSecond = 1000000;

// The server runs on UTC (TZ=UTC0): its clock of the day is this one.
int64_t Now()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void Note(const std::string& line) { TheJournal().Add(line); }

// "lap <transponder> <laps> <time>", "manual <time> <flags>" or "flag <type> <special> <time>".
std::string Describe(const CRMLapViewRow& row)
{
    const std::string time = std::to_string(row.m_passingTime);
    switch (row.GetKind()) {
    case CRMLapViewRow::kKindFlag:
        return "flag " + std::to_string(row.GetFlagColour()) + " " + std::to_string(row.GetFlagType()) + " " + time;
    case CRMLapViewRow::kKindManual:
        return "manual " + time + " " + std::to_string(row.m_flags & CRMLapViewRow::kFlagDeleted);
    default:
        return "lap " + std::to_string(row.GetTransponder()) + " " + std::to_string(row.m_lapCount) + " " + time;
    }
}

// Notes the lap view's changes: "loaded <n>", "added <row>", "changed <row>", "removed <row>",
// "sections <n>", and its timeline passings (0x8005).
class LapJournal : public CRMLapViewObserver {
public:
    void OnLapViewLoaded(CRMLapView& view) override
    {
        Note("loaded " + std::to_string(view.GetRowCount()));
        for (const CRMLapViewRow* row : view.GetOrderedRows())
            Note("listed " + Describe(*row));
    }
    void OnRowsAdded(CRMLapView&, const std::vector<CRMLapViewRow*>& rows) override { Each("added ", rows); }
    void OnRowsChanged(CRMLapView&, const std::vector<CRMLapViewRow*>& rows) override { Each("changed ", rows); }
    void OnRowsRemoved(CRMLapView&, const std::vector<CRMLapViewRow*>& rows) override { Each("removed ", rows); }
    void OnLapViewCleared(CRMLapView&) override { Note("cleared"); }
    // "sections <n>": the whole list of section results.
    void OnSectionResultsLoaded(CRMLapView& view) override
    {
        Note("sections " + std::to_string(view.GetSectionResults().size()));
    }
    // "passing <transponder> <laps> <time of day>".
    void OnTimelinePassing(CRMLapView&, const CRMTimelinePassing& p) override
    {
        Note("passing " + std::to_string(p.m_words[2]) + " " + std::to_string(p.m_words[0]) + " " +
             std::to_string(p.m_times[0]));
    }

private:
    static void Each(const std::string& what, const std::vector<CRMLapViewRow*>& rows)
    {
        for (const CRMLapViewRow* row : rows)
            Note(what + Describe(*row));
    }
};

// The console's module: every message of module 5 is noted as "got <type>" and "bytes <type>
// <payload size>". Commands: "open"
// (the race's lap view followed), "flag <type> <special> [<µs>]" (a flag row from the lap view,
// dated now or that far from now), "move <transponder> <µs>" (that transponder's latest row moved in time), "close";
// each is noted as "done <command>" once handled.
class LapConsoleModule : public RMClientModule {
public:
    CMessage* HandleMessage(CMessage* msg) override
    {
        if (msg->GetType() != kCommand && msg->GetSourceModule() == RESULT_MANAGER_MODULE) {
            Note("got " + std::to_string(msg->GetType()));
            Note("bytes " + std::to_string(msg->GetType()) + " " + std::to_string(msg->GetLength()));
        }
        return RMClientModule::HandleMessage(msg);
    }

protected:
    void Run(const std::string& line) override
    {
        std::istringstream in(line);
        std::string verb;
        in >> verb;
        if (verb == "open") {
            m_lap.AttachLapView(m_comm->GetLapView(kRaceRun));
        } else if (verb == "flag") {
            uint32_t type = 0;
            uint32_t special = 0;
            int64_t offset = 0;
            in >> type >> special >> offset;
            if (CRMLapViewRow* row = m_comm->NewLapViewRow(kRaceRun)) {
                row->MakeFlagRow();
                row->SetFlag(type, special);
                row->m_passingTime = Now() + offset;
                m_comm->Commit(21, 22);
            }
        } else if (verb == "move") {
            uint32_t transponder = 0;
            int64_t by = 0;
            in >> transponder >> by;
            const CRMLapView* view = m_comm->FindLapView(kRaceRun);
            const CRMLapViewRow* latest = nullptr;
            for (const CRMLapViewRow* row : view != nullptr ? view->GetOrderedRows() : std::vector<CRMLapViewRow*>{})
                if (row->GetKind() == CRMLapViewRow::kKindTransponder && row->GetTransponder() == transponder)
                    latest = row;
            if (latest != nullptr) {
                m_comm->ModifyLapViewRow(kRaceRun, *latest)->m_passingTime += by;
                m_comm->Commit(23, 24);
            }
        } else if (verb == "close") {
            m_lap.DetachLapView(m_comm->FindLapView(kRaceRun));
        }
        Note("done " + line);
    }

private:
    LapJournal m_lap;
};

CBaseModule* MakeConsole() { return new LapConsoleModule(); }

std::string RunHex(uint32_t flags, uint8_t finishMethod, uint16_t distance, int64_t raceTime)
{
    CBaseRun run;
    MakeRaceRun(run, flags);
    run.m_finishMethod = finishMethod;
    run.m_raceDistance = distance;
    run.m_raceTime = raceTime;
    return FormHex(run);
}

struct SPassing {
    uint32_t transponder;
    int64_t time;
    uint8_t bits = 0;  // the kind: a photocell's crossing has no transponder
};

// A client's 113: the run id, the count, the passings on the lap counter.
std::string PassingsHex(const std::vector<SPassing>& passings)
{
    CTTBuffer buffer(64);
    buffer.Write(kRaceRun).Write(static_cast<uint32_t>(passings.size()));
    for (const SPassing& p : passings) {
        CBasePassing passing;
        passing.m_transponder = p.transponder;
        passing.m_timelineId = kRing;
        passing.SetTime(p.time);
        passing.m_bits = p.bits;
        passing.Serialize(buffer, false);
    }
    return Hex(BytesOf(buffer));
}

// Module 3's manual passing: time, id, transponder, action, deleted, bit 1, calculated bit 3.
std::string ManualHex(int64_t time, uint32_t id, uint32_t action, bool deleted)
{
    CTTBuffer buffer(32);
    buffer.Write(time).Write(id).Write(uint32_t{0}).Write(action).Write(deleted).Write(false).Write(false);
    return Hex(BytesOf(buffer));
}

// The client's steps that set the race up through module 5 and start it.
std::vector<std::string> RaceSetUp(uint8_t finishMethod, uint16_t distance, int64_t raceTime,
                                   uint32_t photocellTimeout = 0)
{
    CBaseCompetitor seven = Competitor("7", "R7", kSeven);
    seven.m_transponders.push_back(kSevenSecond);
    CBaseCompetitor eight = Competitor("8", "R8", kEight);
    eight.m_correctionPoints = 3.0;
    return {
        SendTo("A", kResultManager, DATA_SUBSCRIBE, ResultsSubscription()),
        Wait("A", DATA_SUBSCRIBE),
        // Automatic transponder usage, which merges a car's second transponder; module 5 resets
        // its clients for it.
        SendTo("A", kResultManager, SETTING_ADD, Hex(Bytes().Text(kTransponderUsageModeKey).Text("0").Get())),
        Wait("A", DATA_RELOAD),
        SendTo("A", kResultManager, DATA_SUBSCRIBE, ResultsSubscription()),
        Wait("A", DATA_SUBSCRIBE),
        SendTo("A", kResultManager, SETTING_ADD, Hex(Bytes().Text("set_dnf_on_stop").Text("1").Get())),
        Wait("A", SETTING_ADD),
        SendTo("A", kResultManager, TRACK_ADD, TrackHex("Ring", 0, 300, photocellTimeout)),
        Wait("A", TRACK_ADD),
        SendTo("A", kResultManager, TIMELINE_ADD, U32Hex(kRing) + TimelineHex(1, 0)),
        Wait("A", TIMELINE_ADD),
        // A lap section.
        SendTo("A", kResultManager, SECTION_ADD, U32Hex(kRing) + SectionHex(1, 1, 1, 0)),
        Wait("A", SECTION_ADD),
        SendTo("A", kResultManager, EVENT_ADD, EventHex(0, "Cup", 0, 0xFFFFFFFF, kRing)),
        Wait("A", EVENT_ADD),
        SendTo("A", kResultManager, RUN_ADD, RunHex(CBaseRun::kDefaultFlags, finishMethod, distance, raceTime)),
        Wait("A", RUN_ADD),
        SendTo("A", kResultManager, RUN_SUBSCRIBE, U32Hex(kRaceRun)),
        Wait("A", RUN_SUBSCRIBE),
        SendTo("A", kResultManager, COMPETITOR_ADD, CompetitorsHex(kRaceRun, {seven, eight})),
        Wait("A", COMPETITOR_ADD),
        SendTo("A", kResultManager, RUN_MODIFY,
               RunHex(CBaseRun::kDefaultFlags | CBaseRun::kFlagActive, finishMethod, distance, raceTime)),
        Wait("A", RUN_MODIFY),
    };
}

// The passing client's first steps: subscribed to module 5 and the race, joined with 112.
std::vector<std::string> PassingClient(std::vector<std::string> then)
{
    std::vector<std::string> steps = {
        SendTo("A", kResultManager, DATA_SUBSCRIBE, ResultsSubscription()),
        Wait("A", DATA_SUBSCRIBE),
        SendTo("A", kResultManager, RUN_SUBSCRIBE, U32Hex(kRaceRun)),
        Wait("A", RUN_SUBSCRIBE),
        SendTo("A", kResultManager, PASSINGS, U32Hex(kRaceRun)),
        Wait("A", PASSINGS),
    };
    steps.insert(steps.end(), then.begin(), then.end());
    return steps;
}

// Every payload of "A got <type> from 5", in order.
std::vector<std::string> FromFive(const std::vector<std::string>& lines, int type)
{
    const std::string prefix = "A got " + std::to_string(type) + " from " + std::to_string(kResultManager) + " ";
    std::vector<std::string> found;
    for (const std::string& line : lines)
        if (line.rfind(prefix, 0) == 0)
            found.push_back(FromHex(line.substr(prefix.size())));
    return found;
}

// The passings of a 112, 113 or 114 payload (run id, count, passings).
std::vector<CBasePassing> PassingsOf(const std::string& payload)
{
    std::vector<CBasePassing> passings;
    ReadListPayload(payload, [&](CTTBuffer& buffer) {
        uint32_t id = 0;
        buffer.Read(id);
        CBasePassing passing(id);
        passing.Serialize(buffer, true);
        if (!buffer.IsReadFailed())
            passings.push_back(passing);
    });
    return passings;
}

class ResultTableProgramTest : public ClientProgramFixture {
protected:
    void SetUp() override
    {
        // A module 3 stand-in can bind.
        EnableKorConnection(environment);
        server = StartServer("server", {{"TZ", "UTC0"}});
    }
    // The race set up by a client, then followed by the console's lap view.
    void OpenRace(uint8_t finishMethod, uint16_t distance, int64_t raceTime = CBaseRun::kNoTime)
    {
        const std::vector<std::string> lines = RunClient(RaceSetUp(finishMethod, distance, raceTime), "setup");
        ASSERT_EQ(lines.back(), "DONE");
        console = std::make_unique<SClientConsole>(kConsoleModule, &MakeConsole);
        console->kernel.Kernel().OpenConnection(Loopback(), environment.kernelPort);
        ASSERT_TRUE(Noted("got " + std::to_string(DATA_FULL_SET))) << Journal();
        console->Command("open");
        ASSERT_TRUE(Noted("loaded 0")) << Journal();
    }
    bool Noted(const std::string& entry, std::chrono::milliseconds timeout = kProgramWait)
    {
        return console->kernel.WaitFor(entry, timeout);
    }
    bool NotedCount(const std::string& entry, int n)
    {
        return console->kernel.Host().RunUntil([&] { return SClientConsole::Count(entry) >= n; }, kProgramWait);
    }
    // Until n entries start so.
    bool NotedStarting(const std::string& prefix, size_t n = 1)
    {
        return console->kernel.Host().RunUntil([&] { return Starting(prefix).size() >= n; }, kProgramWait);
    }
    // The journal's entries that start so.
    static std::vector<std::string> Starting(const std::string& prefix)
    {
        std::vector<std::string> found;
        for (const std::string& entry : TheJournal().Entries())
            if (entry.rfind(prefix, 0) == 0)
                found.push_back(entry);
        return found;
    }
    static std::string Journal()
    {
        std::string all;
        for (const std::string& entry : TheJournal().Entries())
            all += entry + "\n";
        return all;
    }
    bool Logged(const std::string& text, size_t n = 1)
    {
        return WaitUntil([&] { return environment.DayLogCount(text) >= n; }, kProgramWait);
    }
    void TearDown() override { TheJournal().Clear(); }

    std::unique_ptr<ChildProgram> server;
    std::unique_ptr<SClientConsole> console;  // goes before the server
};

TEST_F(ResultTableProgramTest, ALapRaceFinishesByItselfAndAStopFromTheLapViewStoresTheDnfs)
{
    OpenRace(CBaseRun::kFinishLaps, 2);
    // The first 0x8000 and 0x8007 got no reply: the list came from the rebuild.
    EXPECT_EQ(SClientConsole::Count("got " + std::to_string(RM_LAPVIEW_ALL_ROWS)), 1) << Journal();
    // The section results follow the rows, perhaps after the view reported itself loaded.
    const std::string sections = "got " + std::to_string(RM_LAPVIEW_SECTION_RESULTS);
    EXPECT_TRUE(NotedCount(sections, 1)) << Journal();
    EXPECT_EQ(SClientConsole::Count(sections), 1) << Journal();

    // The green flag from the lap view starts the race.
    console->Command("flag 1 0 " + std::to_string(-61 * kSecond));
    ASSERT_TRUE(NotedStarting("added flag 1 0 ")) << Journal();
    // Whole seconds: the data manager cuts times to its resolution.
    const int64_t now = Now() / kSecond * kSecond;
    const std::vector<SPassing> passings = {
        {kSeven, now - 60 * kSecond}, {kSevenSecond, now - 60 * kSecond + kSecond / 2},
        {kEight, now - 59 * kSecond}, {kSeven, now - 30 * kSecond},
        {kEight, now - 29 * kSecond}, {kSeven, now - kSecond}};
    std::unique_ptr<ChildProgram> client =
        StartClient(PassingClient({
                        SendTo("A", kResultManager, PASSINGS_ADDED, PassingsHex(passings)),
                        Wait("A", PASSINGS_ADDED),
                        // The finish flag the table added.
                        Wait("A", PASSINGS_ADDED),
                        // The stop from the lap view: the run stops, "8" did not finish.
                        Wait("A", RUN_MODIFY),
                        Wait("A", COMPETITOR_MODIFY),
                    }),
                    "passings");

    // 0x8001 per new lap row, in passing order, each counted from the first crossing; the second
    // transponder of "7" changed its lap row (0x8002) and made none.
    const int64_t finish = now - kSecond - 1000;
    ASSERT_TRUE(Noted("added flag 1 2 " + std::to_string(finish))) << Journal();
    const std::vector<std::string> laps = Starting("added lap ");
    const std::vector<std::string> expected = {
        "added lap 501 0 " + std::to_string(passings[0].time), "added lap 502 0 " + std::to_string(passings[2].time),
        "added lap 501 1 " + std::to_string(passings[3].time), "added lap 502 1 " + std::to_string(passings[4].time),
        "added lap 501 2 " + std::to_string(passings[5].time)};
    EXPECT_EQ(laps, expected) << Journal();
    EXPECT_TRUE(Noted("changed lap 501 0 " + std::to_string(passings[0].time))) << Journal();
    // The timeline passings (but the merged one's) read back: transponder, laps, time of day.
    std::vector<std::string> timeline;
    for (const std::string& lap : laps)
        timeline.push_back("passing " + lap.substr(std::string("added lap ").size()));
    EXPECT_EQ(Starting("passing "), timeline);
    // The records on the wire after the run id: a lap row (its key and 90 bytes) for the green, the
    // laps and the finish; a timeline passing of 48 bytes for each passing but the merged one; a
    // closed section result of 56 for each lap completed.
    const struct {
        uint16_t type;
        uint32_t bytes;
        size_t count;
    } records[] = {{RM_LAPVIEW_NEW_ROW, 4 + 94, 7},
                   {RM_LAPVIEW_TIMELINE_PASSING, 4 + 48, 5},
                   {RM_LAPVIEW_SECTION_RESULT, 4 + 56, 3}};
    for (const auto& r : records) {
        const std::vector<std::string> sizes = Starting("bytes " + std::to_string(r.type) + " ");
        EXPECT_EQ(sizes.size(), r.count) << r.type;
        for (const std::string& size : sizes)
            EXPECT_EQ(size, "bytes " + std::to_string(r.type) + " " + std::to_string(r.bytes));
    }
    // The finish flag (of the green it ends) came in before the crossing it ends: the table
    // recalculated.
    ASSERT_TRUE(Noted("got " + std::to_string(RM_LAPVIEW_ROW_SYNC))) << Journal();

    console->Command("flag 0 3");
    ASSERT_EQ(client->WaitExit(40s), 0) << client->Out() << client->Err();
    const std::vector<std::string> lines = Lines(client->Out());
    ASSERT_EQ(lines.back(), "DONE");
    ASSERT_EQ(Starting("added flag 0 3 ").size(), 1u) << Journal();

    // The passing client heard the five passings and then the finish flag.
    const std::vector<std::string> added = FromFive(lines, PASSINGS_ADDED);
    ASSERT_GE(added.size(), 2u);
    std::vector<std::string> heard;
    for (const CBasePassing& p : PassingsOf(added[0]))
        heard.push_back(std::to_string(p.GetTransponder()) + " " + std::to_string(p.m_timeOfDay));
    std::vector<std::string> sent;
    for (const SPassing& p : passings)
        sent.push_back(std::to_string(p.transponder) + " " + std::to_string(p.time));
    EXPECT_EQ(heard, sent);
    const std::vector<CBasePassing> flag = PassingsOf(added[1]);
    ASSERT_EQ(flag.size(), 1u);
    EXPECT_EQ(flag[0].GetKind(), CBasePassing::kKindFlag);
    EXPECT_EQ(flag[0].m_timeOfDay, finish);
    EXPECT_EQ(flag[0].m_calculatedBits & 0x3F, 16u) << "type 0, special 2";

    // Module 4 stored the stopped run.
    CBaseRun stopped;
    CTTBuffer runForm(64);
    const std::string runBytes = FromFive(lines, RUN_MODIFY).back();
    runForm.WriteRaw(runBytes.data(), static_cast<uint32_t>(runBytes.size()));
    runForm.Rewind();
    stopped.Serialize(runForm, true);
    EXPECT_EQ(stopped.m_flags & CBaseRun::kFlagActive, 0u);
    // Recalculated for the finish flag and for the stop (run and competitors changed), and not
    // in idle timer steps after, though "8" has correction points: the info view changes once a
    // second.
    const std::string forced = "Recalculate forced on 'Race' [0x40000001]";
    ASSERT_TRUE(Logged(forced, 2)) << environment.DayLog();
    const size_t settled = environment.DayLogCount(forced);
    const std::vector<std::string> idle = RunClient(
        {SendTo("A", kResultManager, DATA_SUBSCRIBE, ResultsSubscription()), Wait("A", DATA_SUBSCRIBE),
         SendTo("A", kResultManager, kViewLayout, Hex(Bytes().Text("lgView_Info").U32(1).U32(0).U32(0).Get())),
         Wait("A", kViewAllRows), Wait("A", kViewRowsChanged), Wait("A", kViewRowsChanged),
         Wait("A", kViewRowsChanged)},
        "idle");
    ASSERT_EQ(idle.back(), "DONE");
    EXPECT_EQ(environment.DayLogCount(forced), settled) << environment.DayLog();

    StopServer(*server);
    EXPECT_EQ(ServerErrors(server->Err()), "");
    const SChecked checked = Check(environment.DataFolder(), true);
    EXPECT_EQ(checked.exit, 0) << checked.All();
    // The DNF of "8", who had not finished, is stored.
    std::vector<std::string> statuses;
    for (const std::string& line : checked.Starting("run40000001 competitor "))
        statuses.push_back(line.substr(line.find(" number="), 9) + line.substr(line.find(" status="), 9));
    EXPECT_EQ(statuses, (std::vector<std::string>{" number=7 status=0", " number=8 status=2"})) << checked.All();
    // The lap view's green and stop and the finish flag are stored, marked with the run's id.
    std::vector<std::string> flags;
    for (const std::string& line : checked.Starting("Passings.data passing "))
        if (line.find(" bits=16 ") != std::string::npos)
            flags.push_back(line);
    ASSERT_EQ(flags.size(), 3u) << checked.All();
    const char* kinds[] = {" passingbits=1 ", " passingbits=16 ", " passingbits=24 "};
    for (size_t i = 0; i < flags.size(); ++i) {
        EXPECT_NE(flags[i].find(" decoderpassingid=" + std::to_string(kRaceRun) + " "), std::string::npos) << flags[i];
        EXPECT_NE(flags[i].find(kinds[i]), std::string::npos) << flags[i];
    }
}

// A lap view of a Python console on a track with a photocell window: a crossing paired with a
// transponder passing, a lone crossing that leaves the window as a row of its own, the next
// transponder passing, then a late one that recalculates the run.
TEST_F(ResultTableProgramTest, PhotocellCrossingsPairOrStandAloneUnderALapView)
{
    const int64_t t = Now() / kSecond * kSecond - 120 * kSecond;
    const uint8_t cell = CBasePassing::kKindPhotocell1;
    CTTBuffer lone(8);
    lone.Write(t + 5 * kSecond);
    std::vector<std::string> steps = RaceSetUp(CBaseRun::kFinishLaps, 50, CBaseRun::kNoTime, 2000);
    const std::vector<std::string> race = PassingClient({
        SendTo("A", kResultManager, RM_LAPVIEW_ALL_ROWS, U32Hex(kRaceRun)),
        Wait("A", RM_LAPVIEW_ALL_ROWS),
        SendTo("A", kResultManager, PASSINGS_ADDED,
               PassingsHex({{0, t, cell}, {kSeven, t + 100000}, {0, t + 5 * kSecond, cell}})),
        Wait("A", RM_LAPVIEW_NEW_ROW),
        Wait("A", RM_LAPVIEW_NEW_ROW),
        Wait("A", RM_LAPVIEW_NEW_ROW),
        // The lone crossing left the window with its own time.
        std::string("A:waithex:") + std::to_string(RM_LAPVIEW_CHANGED_ROWS) + ":" + Hex(BytesOf(lone)),
        SendTo("A", kResultManager, PASSINGS_ADDED, PassingsHex({{kEight, t + 20 * kSecond}})),
        Wait("A", RM_LAPVIEW_NEW_ROW),
        SendTo("A", kResultManager, PASSINGS_ADDED, PassingsHex({{kSeven, t + 10 * kSecond}})),
        Wait("A", RM_LAPVIEW_ROW_SYNC),
    });
    steps.insert(steps.end(), race.begin(), race.end());
    std::vector<std::string> arguments = {std::string(RAVELO_SOURCE_DIR) + "/tests/support/step_client.py",
                                          std::to_string(environment.kernelPort)};
    arguments.insert(arguments.end(), steps.begin(), steps.end());
    ChildProgram client(environment, PYTHON_PATH, "python", arguments);
    ASSERT_EQ(client.WaitExit(120s), 0) << client.Out() << client.Err() << server->Err();
    const std::vector<std::string> lines = Lines(client.Out());
    ASSERT_EQ(lines.back(), "DONE");
    EXPECT_TRUE(server->Running());

    // The recalculated lap list: run id, count, each row's key, competitor and fields.
    struct SRow {
        uint32_t competitor = 0;
        CLapRow fields;
    };
    std::deque<SRow> rows;  // lap rows stay where they are made
    ReadListPayload(FromFive(lines, RM_LAPVIEW_ROW_SYNC).back(), [&](CTTBuffer& buffer) {
        SRow& row = rows.emplace_back();
        uint32_t key = 0;
        buffer.Read(key).Read(row.competitor);
        row.fields.Read(buffer);
    });
    const auto find = [&](auto&& match) -> const CLapRow* {
        for (const SRow& row : rows)
            if (match(row))
                return &row.fields;
        return nullptr;
    };
    const CLapRow* paired = find(
        [&](const SRow& r) { return r.fields.GetTransponder() == kSeven && r.fields.GetTimeOfDay() == t + 100000; });
    ASSERT_NE(paired, nullptr) << client.Out();
    EXPECT_EQ(paired->GetPhotocellTime(), t);
    const CLapRow* alone =
        find([&](const SRow& r) { return r.fields.IsPhotocell() && r.fields.GetPhotocellTime() == t + 5 * kSecond; });
    ASSERT_NE(alone, nullptr) << client.Out();
    EXPECT_EQ(alone->GetTimeOfDay(), t + 5 * kSecond);
    // The paired crossing gave its time away: it times nothing itself.
    const CLapRow* given =
        find([&](const SRow& r) { return r.fields.IsPhotocell() && r.fields.GetPhotocellTime() == t; });
    ASSERT_NE(given, nullptr) << client.Out();
    EXPECT_EQ(given->GetTimeOfDay(), CLapRow::kNoTime);

    StopServer(*server);
    EXPECT_EQ(ServerErrors(server->Err()), "");
}

TEST_F(ResultTableProgramTest, ATimeRaceFinishesAtTheFirstCrossingAfterItsTimeRanOut)
{
    // Twenty seconds: "7" crossed at 5 s and 25 s; after one second of grace the leader
    // finishes on the lap it was on, whose crossing the finish flag precedes by 1 ms.
    OpenRace(CBaseRun::kFinishTime, CBaseRun::kNoDistance, 20 * kSecond);
    const int64_t now = Now() / kSecond * kSecond;
    console->Command("flag 1 0 " + std::to_string(now - 30 * kSecond - Now()));
    ASSERT_TRUE(NotedStarting("added flag 1 0 ")) << Journal();
    const std::vector<SPassing> passings = {
        {kSeven, now - 29 * kSecond}, {kSeven, now - 25 * kSecond}, {kSeven, now - 5 * kSecond}};
    const std::vector<std::string> lines =
        RunClient(PassingClient({SendTo("A", kResultManager, PASSINGS_ADDED, PassingsHex(passings)),
                                 Wait("A", PASSINGS_ADDED), Wait("A", PASSINGS_ADDED)}),
                  "passings");
    ASSERT_EQ(lines.back(), "DONE");
    EXPECT_TRUE(Noted("added flag 1 2 " + std::to_string(now - 5 * kSecond - 1000))) << Journal();
    EXPECT_TRUE(Logged("In Grace periode"));
    StopServer(*server);
    EXPECT_EQ(ServerErrors(server->Err()), "");
}

TEST_F(ResultTableProgramTest, ALatePassingAnEditAndTheDecoderManagersPassingsRecalculate)
{
    // Module 3 in a program of its own; modules 4 and 5 register with it.
    std::unique_ptr<PeerProcess> standIn = StartDecoderStandIn(environment.kernelPort);
    ASSERT_NE(standIn, nullptr);
    PeerProcess& decoder = *standIn;
    OpenRace(CBaseRun::kFinishNone, CBaseRun::kNoDistance);
    console->Command("flag 1 0 " + std::to_string(-61 * kSecond));
    ASSERT_TRUE(NotedStarting("added flag 1 0 ")) << Journal();
    const int64_t now = Now() / kSecond * kSecond;
    const std::string sync = "got " + std::to_string(RM_LAPVIEW_ROW_SYNC);
    std::unique_ptr<ChildProgram> client =
        StartClient(PassingClient({
                        SendTo("A", kResultManager, PASSINGS_ADDED, PassingsHex({{kSeven, now - 10 * kSecond}})),
                        Wait("A", PASSINGS_ADDED),
                        // Earlier than the last one.
                        SendTo("A", kResultManager, PASSINGS_ADDED, PassingsHex({{kEight, now - 20 * kSecond}})),
                        Wait("A", PASSINGS_ADDED), Wait("A", PASSINGS_CHANGED),  // the edit from the lap view
                        Wait("A", PASSINGS_ADDED),                               // module 3's new manual passing
                        Wait("A", PASSINGS_CHANGED),                             // and its change
                    }),
                    "passings");

    // The late passing is logged; the recalculation it asks for comes at the fourth step and
    // sends the whole list.
    ASSERT_TRUE(Logged("]: triggering recalculate")) << environment.DayLog();
    EXPECT_TRUE(Logged("Out-of-sequence detected [")) << environment.DayLog();
    ASSERT_TRUE(NotedCount(sync, 1)) << Journal();
    EXPECT_TRUE(Logged("Recalculate forced on 'Race' [0x40000001]"));
    ASSERT_TRUE(NotedStarting("changed lap 502 0 " + std::to_string(now - 20 * kSecond))) << Journal();

    // An edit of "8"'s passing from the lap view recalculates at once and reaches the passing
    // client as 114.
    const int syncs = SClientConsole::Count(sync);
    console->Command("move 502 " + std::to_string(kSecond));
    ASSERT_TRUE(Logged("Passing(s) modified [")) << environment.DayLog();
    ASSERT_TRUE(NotedCount(sync, syncs + 1)) << Journal();
    EXPECT_TRUE(NotedStarting("changed lap 502 0 " + std::to_string(now - 19 * kSecond))) << Journal();

    // 340: a new manual passing, its change (deleted), and one of an id nobody holds.
    decoder.Send("3 send " + std::to_string(DM_MANUAL_EVENT) + " " + ManualHex(now - 5 * kSecond, 77, 1, false));
    ASSERT_TRUE(NotedStarting("added manual " + std::to_string(now - 5 * kSecond))) << Journal();
    decoder.Send("3 send " + std::to_string(DM_MANUAL_EVENT) + " " + ManualHex(now - 4 * kSecond, 77, 2, true));
    ASSERT_EQ(client->WaitExit(40s), 0) << client->Out() << client->Err();
    decoder.Send("3 send " + std::to_string(DM_MANUAL_EVENT) + " " + ManualHex(now, 999, 2, false));
    EXPECT_TRUE(Logged("Cannot find manual passing with ID 999")) << environment.DayLog();
    // 341: the active run recalculates.
    const size_t forced = environment.DayLogCount("Recalculate forced on 'Race' [0x40000001]");
    const int before = SClientConsole::Count(sync);
    decoder.Send("3 send " + std::to_string(DM_RESTORE_DONE));
    EXPECT_TRUE(Logged("Recalculate forced on 'Race' [0x40000001]", forced + 1)) << environment.DayLog();
    EXPECT_TRUE(NotedCount(sync, before + 1)) << Journal();

    const std::vector<std::string> lines = Lines(client->Out());
    ASSERT_EQ(lines.back(), "DONE");
    const std::vector<std::string> changed = FromFive(lines, PASSINGS_CHANGED);
    ASSERT_EQ(changed.size(), 2u);
    const std::vector<CBasePassing> edited = PassingsOf(changed[0]);
    ASSERT_EQ(edited.size(), 1u);
    EXPECT_EQ(edited[0].GetTransponder(), kEight);
    EXPECT_EQ(edited[0].m_timeOfDay, now - 19 * kSecond);
    const std::vector<CBasePassing> manual = PassingsOf(changed[1]);
    ASSERT_EQ(manual.size(), 1u);
    EXPECT_EQ(manual[0].GetKind(), CBasePassing::kKindManual);
    EXPECT_TRUE(manual[0].IsDeleted());
    EXPECT_EQ(manual[0].m_timeOfDay, now - 4 * kSecond);
    StopServer(*server);
    EXPECT_EQ(ServerErrors(server->Err()), "");
}

// A long race stored before any console looks; the green flag from the lap view recalculates it,
// and the section results, more than a part holds, reach the view in parts: it reports the whole
// list once.
TEST_F(ResultTableProgramTest, ALongRacesSectionResultsReachTheLapViewInParts)
{
    constexpr int kCrossings = static_cast<int>(CResultTable::kSectionResultsPerPart / 2) + 300;
    const std::vector<std::string> set =
        RunClient(RaceSetUp(CBaseRun::kFinishNone, CBaseRun::kNoDistance, CBaseRun::kNoTime), "setup");
    ASSERT_EQ(set.back(), "DONE");
    // Whole seconds: the data manager cuts times to its resolution.
    const int64_t first = (Now() / kSecond - 3 * kCrossings) * kSecond;
    std::vector<SPassing> race;
    for (int i = 0; i < kCrossings; ++i) {
        race.push_back({kSeven, first + i * 2 * kSecond});
        race.push_back({kEight, first + i * 2 * kSecond + kSecond});
    }
    // A program's arguments hold a few thousand passings: one client after another feeds them,
    // in messages of 500.
    constexpr size_t kPerClient = 8000;
    for (size_t from = 0; from < race.size(); from += kPerClient) {
        std::vector<std::string> feed;
        for (size_t at = from; at < std::min(race.size(), from + kPerClient); at += 500) {
            const auto end =
                race.begin() + static_cast<std::ptrdiff_t>(std::min({race.size(), at + 500, from + kPerClient}));
            const std::vector<SPassing> part(race.begin() + static_cast<std::ptrdiff_t>(at), end);
            feed.push_back(SendTo("A", kResultManager, PASSINGS_ADDED, PassingsHex(part)));
            feed.push_back(Wait("A", PASSINGS_ADDED));
        }
        const std::vector<std::string> fed = RunClient(PassingClient(feed), "passings");
        ASSERT_EQ(fed.back(), "DONE") << "from passing " << from;
    }

    console = std::make_unique<SClientConsole>(kConsoleModule, &MakeConsole);
    console->kernel.Kernel().OpenConnection(Loopback(), environment.kernelPort);
    ASSERT_TRUE(Noted("got " + std::to_string(DATA_FULL_SET)));
    console->Command("open");
    ASSERT_TRUE(NotedStarting("sections "));
    const std::string sectionLists = "got " + std::to_string(RM_LAPVIEW_SECTION_RESULTS);
    const int lists = SClientConsole::Count(sectionLists);
    // The green flag before the first crossing recalculates the race and sends the lists again.
    console->Command("flag 1 0 " + std::to_string(first - kSecond - Now()));
    ASSERT_TRUE(NotedStarting("sections ", 2)) << SClientConsole::Count(sectionLists) << " lists";
    // Each competitor's crossings after its first close a lap section.
    EXPECT_EQ(Starting("sections ").back(), "sections " + std::to_string(2 * (kCrossings - 1)));
    EXPECT_EQ(Starting("sections ").size(), 2u);
    EXPECT_EQ(SClientConsole::Count(sectionLists), lists + 2);
    StopServer(*server);
    EXPECT_EQ(ServerErrors(server->Err()), "");
}

}  // namespace
}  // namespace ravelo::test
