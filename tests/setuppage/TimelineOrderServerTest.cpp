// The order check on a track of the real RaveloServer: a console builds the checker from its
// store and writes the orders, lap positions and the track's order mark back; a console that links
// later reads them, and after a restart the server, whose track file holds the orders but neither
// lap positions nor the mark, has computed both again at load.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <utility>
#include <vector>

#include "Libraries/SetupPage/ResultManagerRequests.h"
#include "Libraries/SetupPage/TimelineOrderChecker.h"
#include "framework/data/BaseTimeline.h"
#include "framework/data/Data.h"
#include "framework/data/ModifyTimeline.h"
#include "framework/data/Track.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/WaitUntil.h"
#include "tests/views/ClientConsole.h"
#include "tests/views/RaceSetupModule.h"

namespace ravelo::test {
namespace {

constexpr uint16_t kSetupModule = 0x38;

// Commands: those of the race set-up, "pit lane" (track T0 lap counter, T1, T2 LastBeforePitIn,
// T3 FirstAfterPitOut; pits PitIn, lap counter, PitOut; orders in that sequence, 12), "drop
// views" (0x8029 to the result manager; notes "sent"), "break" (T1 a second track lap counter,
// 13), "lap counters" (notes "lap counters <count>"), "count" (notes "timelines <count>"),
// "order" (the check of the store's track and its write-back; notes "status <code>"), "report"
// (notes "timeline <id> order <order> position <position>" in walk order, then "mark <mark>");
// any other is noted as "done <command>".
class OrderModule : public RaceSetupModule {
private:
    void Run(const std::string& line) override
    {
        if (RunSetupCommand(line))
            return;
        CTrack* track = Track();
        if (track == nullptr) {
            Note("no track for " + line);
        } else if (line == "pit lane") {
            using T = CBaseTimeline;
            const std::pair<uint32_t, uint8_t> lines[] = {
                {0x0101, T::kFlagLapCounter},
                {0x0A01, 0},
                {0x0A02, T::kFlagLastBeforePitIn},
                {0x0A03, T::kFlagFirstAfterPitOut},
                {0x0501, T::kFlagInPit | T::kFlagPitIn},
                {0x0401, T::kFlagInPit | T::kFlagLapCounter},
                {0x0601, T::kFlagInPit | T::kFlagPitOut},
            };
            uint8_t order = 0;
            for (const auto& [id, flags] : lines) {
                CModifyTimeline* timeline = track->NewTimeline();
                timeline->m_id = id;
                timeline->m_name = "T" + std::to_string(id);
                timeline->m_flags = flags;
                timeline->m_order = order;
                order = static_cast<uint8_t>(order + 2);
            }
            Data().Commit(12, 0);
        } else if (line == "drop views") {
            Note(SendDeleteAllViews(Data()) ? "sent" : "not sent");
        } else if (line == "break") {
            Track()->ModifyTimeline(track->FindTimeline(0x0A01))->m_flags |= CBaseTimeline::kFlagLapCounter;
            Data().Commit(13, 0);
        } else if (line == "lap counters") {
            int count = 0;
            for (const CBaseTimeline* t = track->GetFirstTimeline(); t != nullptr; t = track->GetNextTimeline())
                count += (t->m_flags & CBaseTimeline::kFlagLapCounter) != 0 ? 1 : 0;
            Note("lap counters " + std::to_string(count));
        } else if (line == "count") {
            Note("timelines " + std::to_string(track->GetTimelineCount()));
        } else if (line == "order") {
            CTimelineOrderChecker checker;
            checker.Build(track);
            const ReorderStatus status = checker.Check();
            if (status == ReorderStatus::Ok)
                checker.Reorder();
            checker.WriteBack(Data(), *track, status == ReorderStatus::Ok);
            Note("status " + std::to_string(static_cast<int>(status)));
        } else if (line == "report") {
            for (const CBaseTimeline* t = track->GetFirstTimeline(); t != nullptr; t = track->GetNextTimeline())
                Note("timeline " + std::to_string(t->m_id) + " order " + std::to_string(t->m_order) + " position " +
                     std::to_string(t->m_overallOrder));
            Note("mark " + std::to_string(track->m_intermediatePositions));
        } else {
            Note("done " + line);
        }
    }
};

CBaseModule* MakeOrderModule() { return new OrderModule(); }

std::vector<std::string> Reported()
{
    std::vector<std::string> lines;
    for (const std::string& entry : TheJournal().Entries())
        if (entry.starts_with("timeline ") || entry.starts_with("mark "))
            lines.push_back(entry);
    return lines;
}

// Polls a command until its note comes.
bool PollFor(SClientConsole& console, const std::string& command, const std::string& note)
{
    return WaitUntil(
        [&] {
            console.Command(command);
            return console.kernel.WaitFor(note, std::chrono::milliseconds(200));
        },
        kProgramWait);
}

// The console linked, track "Sim" with the pit lane's timelines in its store.
bool SetUpPitLane(SClientConsole& console, uint16_t kernelPort)
{
    console.kernel.Kernel().OpenConnection(Loopback(), kernelPort);
    if (!console.kernel.WaitFor("track 0 - ctx 0 0", kProgramWait))
        return false;
    console.Command("track");
    if (!console.kernel.WaitFor("track 1 Sim ctx 0 0"))
        return false;
    console.Command("pit lane");
    // The store holds the timelines once the server has sent them back.
    return PollFor(console, "count", "timelines 7");
}

// A console that links to the server and reports the track; the report's lines.
std::vector<std::string> ReportOf(uint16_t kernelPort)
{
    TheJournal().Clear();
    SClientConsole reader(kSetupModule, &MakeOrderModule);
    reader.kernel.Kernel().OpenConnection(Loopback(), kernelPort);
    if (!reader.kernel.WaitFor("track 0 - ctx 0 0", kProgramWait))
        return {"no link"};
    reader.Command("report");
    if (!reader.Settled())
        return {"no report"};
    return Reported();
}

TEST(TimelineOrderServerTest, OrdersLapPositionsAndTheMarkReachTheServer)
{
    ServerEnvironment environment;
    // Walked by order; PitIn and PitOut take their places between T2 and T3, the pit lap
    // counter shares the track lap counter's position.
    const std::vector<std::string> live = {
        "timeline 257 order 0 position 0",  "timeline 2561 order 1 position 1",
        "timeline 2562 order 2 position 2", "timeline 2563 order 3 position 5",
        "timeline 1281 order 4 position 3", "timeline 1025 order 5 position 0",
        "timeline 1537 order 6 position 4", "mark 1",
    };
    {
        std::unique_ptr<ChildProgram> server;
        ASSERT_EQ(StartServerListening(environment, server, "server"), ServerStart::kListening) << server->Err();
        ASSERT_TRUE(WaitUntil([&] { return CanConnect(environment.kernelPort); }, kProgramWait)) << server->Err();
        {
            SClientConsole console(kSetupModule, &MakeOrderModule);
            ASSERT_TRUE(SetUpPitLane(console, environment.kernelPort));
            console.Command("order");
            ASSERT_TRUE(console.kernel.WaitFor("status 0"));
            // The mark comes back with the track's change, behind the timelines' changes.
            ASSERT_TRUE(console.kernel.WaitFor("track 2 Sim ctx 0 0"));
        }
        EXPECT_EQ(ReportOf(environment.kernelPort), live);
        ASSERT_TRUE(server->Signal(SIGTERM));
        ASSERT_EQ(server->WaitExit(kProgramWait), 0) << server->Err();
    }
    // The track file keeps the orders; its timeline records have no lap position and its record
    // no mark, so the server's load computes them again: a restarted server has them as they were.
    std::unique_ptr<ChildProgram> server;
    ASSERT_EQ(StartServerListening(environment, server, "server2"), ServerStart::kListening) << server->Err();
    ASSERT_TRUE(WaitUntil([&] { return CanConnect(environment.kernelPort); }, kProgramWait)) << server->Err();
    EXPECT_EQ(ReportOf(environment.kernelPort), live);
}

TEST(TimelineOrderServerTest, AFailingCheckMarksTheTrackNotOrdered)
{
    ServerEnvironment environment;
    std::unique_ptr<ChildProgram> server;
    ASSERT_EQ(StartServerListening(environment, server, "server"), ServerStart::kListening) << server->Err();
    ASSERT_TRUE(WaitUntil([&] { return CanConnect(environment.kernelPort); }, kProgramWait)) << server->Err();
    {
        TheJournal().Clear();
        SClientConsole console(kSetupModule, &MakeOrderModule);
        ASSERT_TRUE(SetUpPitLane(console, environment.kernelPort));
        console.Command("order");
        ASSERT_TRUE(console.kernel.WaitFor("status 0"));
        ASSERT_TRUE(console.kernel.WaitFor("track 2 Sim ctx 0 0"));
        console.Command("break");
        ASSERT_TRUE(PollFor(console, "lap counters", "lap counters 3"));
        console.Command("order");
        ASSERT_TRUE(console.kernel.WaitFor("status 2"));
        ASSERT_TRUE(console.WaitCount("track 2 Sim ctx 0 0", 2));
    }
    // The orders of the build are written back without lap positions.
    const std::vector<std::string> expected = {
        "timeline 257 order 0 position 255",  "timeline 2561 order 1 position 255",
        "timeline 2562 order 2 position 255", "timeline 2563 order 3 position 255",
        "timeline 1281 order 4 position 255", "timeline 1025 order 5 position 255",
        "timeline 1537 order 6 position 255", "mark 0",
    };
    EXPECT_EQ(ReportOf(environment.kernelPort), expected);
}

TEST(TimelineOrderServerTest, DroppingTheResultViewsReloadsTheConsolesStore)
{
    ServerEnvironment environment;
    std::unique_ptr<ChildProgram> server;
    ASSERT_EQ(StartServerListening(environment, server, "server"), ServerStart::kListening) << server->Err();
    ASSERT_TRUE(WaitUntil([&] { return CanConnect(environment.kernelPort); }, kProgramWait)) << server->Err();
    TheJournal().Clear();
    SClientConsole console(kSetupModule, &MakeOrderModule);
    console.kernel.Kernel().OpenConnection(Loopback(), environment.kernelPort);
    ASSERT_TRUE(console.kernel.WaitFor("track 0 - ctx 0 0", kProgramWait));
    console.Command("track");
    ASSERT_TRUE(console.kernel.WaitFor("track 1 Sim ctx 0 0"));
    console.Command("drop views");
    ASSERT_TRUE(console.kernel.WaitFor("sent"));
    // The result manager drops its views and tells its clients to load their data again.
    const auto reloaded = [] {
        const std::vector<std::string> entries = TheJournal().Entries();
        const auto sent = std::find(entries.begin(), entries.end(), "sent");
        return std::find(sent, entries.end(), "track 0 - ctx 0 0") != entries.end();
    };
    EXPECT_TRUE(WaitUntil(reloaded, kProgramWait)) << server->Err();
}

}  // namespace
}  // namespace ravelo::test
