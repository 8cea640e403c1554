// The app feed end to end: a console of this process, linked to the real RaveloServer (a fresh
// data folder, private ports), hosts the feed as its settings dialog does (enabled at start,
// ProcessNewClient every second, or on the test's word) while RaveloTrackSim races on a track
// with sections and a pit lane; app clients are the Python reader of tests/appfeed, which knows
// the protocol from the schema files only.

#include <gtest/gtest.h>

#include <iostream>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iostream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Libraries/DistributionPage/AppFeed/ProtoBufFeed.h"
#include "framework/data/BaseSection.h"
#include "framework/data/ModifyEvent.h"
#include "framework/data/ModifySection.h"
#include "framework/data/ModifyTimeline.h"
#include "framework/views/DMComm.h"
#include "framework/views/DMMessages.h"
#include "framework/views/TTView.h"
#include "framework/views/TTViewCell.h"
#include "framework/views/TTViewRow.h"
#include "tests/appfeed/AppFeedClient.h"
#include "tests/appfeed/ProgramText.h"
#include "tests/support/Command.h"
#include "tests/support/EnvironmentGuard.h"
#include "tests/support/Files.h"
#include "tests/support/Gate.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TestPorts.h"
#include "tests/support/WaitUntil.h"
#include "tests/views/ClientConsole.h"
#include "tests/views/RaceSetupModule.h"

namespace ravelo::test {
namespace {

using namespace std::chrono_literals;

constexpr uint16_t kFeedModule = 0x38;
constexpr int kCompetitors = 20;
constexpr uint32_t kPitIn = 0x0601;
constexpr uint32_t kPitLine = 0x0102;

// Where "held" waits once the feed listens, before the module reads its next message.
Gate g_afterListening{true};

// The console module that hosts the feed. Besides the race set-up of RaceSetupModule:
// "timelines" (the simulator's, 0x0601 the pit entry and 0x0102 in the pit), "sections" (a time
// section, a speed trap with the best-time mark, the pit lane), "activate" (the event becomes
// the active one), "competitors" (20 numbered), "green"; "feed" (the feed made and enabled,
// ticked every second), "manual" (the same, ticked by "tick" only), "held" (as "manual", then
// notes "port <n>" once listening and waits at g_afterListening, so that the feed's views get
// nothing meanwhile), "port" (notes "port <n>" once listening), "waiting" and "clients" (note the counts), "status" (notes "status <text>"),
// "disable", "enable", "results" (notes one "result ..." line per row of the race's results
// view as the Python client prints it), "remove" (the race is deleted).
class FeedHostModule : public RaceSetupModule {
public:
    CMessage* HandleMessage(CMessage* msg) override
    {
        if (msg->GetSourceModule() == DECODER_MANAGER_MODULE && m_decoders) {
            m_decoders->OnMessage(*msg);
            return nullptr;
        }
        return RaceSetupModule::HandleMessage(msg);
    }
    void OnInitialize() override
    {
        RaceSetupModule::OnInitialize();
        m_decoders = std::make_unique<CDMComm>(this);
    }
    void OnModuleChanged(uint16_t moduleId, uint32_t kernelId, int64_t computerId, uint32_t active) override
    {
        RaceSetupModule::OnModuleChanged(moduleId, kernelId, computerId, active);
        if (m_decoders)
            m_decoders->OnModuleChanged(moduleId, kernelId, computerId, active);
    }
    void OnTimer() override
    {
        if (m_feed && m_ticking)
            m_feed->ProcessNewClient();
    }
    ~FeedHostModule() override { m_feed.reset(); }

private:
    void Run(const std::string& line) override
    {
        if (RunSetupCommand(line) || (line == "green" && GiveGreenFlag()) ||
            (line == "competitors" && AddNumberedCompetitors(kCompetitors)))
            return;
        if (line == "timelines" && Track() != nullptr) {
            for (uint32_t code : kTimelineCodes) {
                CModifyTimeline* timeline = Track()->NewTimeline();
                timeline->m_id = code;
                timeline->m_name = "T" + std::to_string(code);
                timeline->m_flags = code == kTimelineStartFinish ? CBaseTimeline::kFlagLapCounter
                                    : code == kPitIn             ? CBaseTimeline::kFlagPitIn | CBaseTimeline::kFlagInPit
                                    : code == kPitLine           ? CBaseTimeline::kFlagInPit
                                                                 : CBaseTimeline::kFlagSendToFeed;
            }
            Data().Commit(2, 0);
        } else if (line == "sections" && Track() != nullptr) {
            struct SSpec {
                const char* name;
                uint8_t flags;
                uint32_t entry, exit;
            };
            const SSpec specs[] = {{"S1", CBaseSection::kFlagSendToFeed, 0x0101, 0x0A01},
                                   {"TRAP", CBaseSection::kFlagSpeedTrap | CBaseSection::kFlagBestLap, 0x0A01, 0x0A02},
                                   {"PIT", CBaseSection::kFlagPitStop, kPitIn, kPitLine}};
            uint8_t order = 0;
            for (const SSpec& s : specs) {
                CModifySection* section = Track()->NewSection();
                section->m_uniqueId = order + 1;
                section->m_order = order++;
                section->m_name = section->m_shortName = s.name;
                section->m_flags = s.flags;
                section->m_length = 0.25;
                section->m_entryTimelineId = s.entry;
                section->m_exitTimelineId = s.exit;
            }
            Data().Commit(9, 0);
        } else if (line == "activate" && Event() != nullptr) {
            Data().ModifyEvent(Event())->m_flags |= CBaseEvent::kFlagActive;
            Data().Commit(11, 0);
        } else if ((line == "feed" || line == "manual" || line == "held") && !m_feed) {
            m_feed = std::make_unique<CProtoBufFeed>(m_comm.get(), m_decoders.get());
            m_feed->Enable(true);
            m_ticking = line == "feed";
            RegisterTimer(1000);
            if (line == "held" && WaitUntil([&] { return m_feed->GetServer().IsListening(); })) {
                Note("port " + std::to_string(m_feed->GetPort()));
                g_afterListening.Pass();
            }
        } else if (line == "tick" && m_feed) {
            m_feed->ProcessNewClient();
        } else if (line == "port" && m_feed && m_feed->GetServer().IsListening()) {
            Note("port " + std::to_string(m_feed->GetPort()));
        } else if (line == "waiting" && m_feed) {
            Note("waiting " + std::to_string(m_feed->GetWaitingClientCount()));
        } else if (line == "clients" && m_feed) {
            Note("clients " + std::to_string(m_feed->GetServer().GetClientCount()));
        } else if (line == "status" && m_feed) {
            Note("status " + m_feed->GetStatusText());
        } else if (line == "disable" && m_feed) {
            m_feed->Enable(false);
        } else if (line == "enable" && m_feed) {
            m_feed->Enable(true);
        } else if (line == "results" && m_feed && Race() != nullptr) {
            NoteResults();
        } else if (line == "remove" && Race() != nullptr) {
            Data().ModifyRun(Race())->m_flags |= CBaseRun::kFlagDeleted;
            Data().Commit(12, 0);
        }
        Note("done " + line);
    }

    void NoteResults()
    {
        CParameters parameters;
        parameters.SetString("UniqueID", std::to_string(Race()->m_id));
        parameters.SetString("UseStandardizedLocale", "1");
        parameters.SetString("UseFullTransponderNumber", "1");
        parameters.SetString("DoNotShowDoublePositions", "1");
        CTTView* view = m_comm->GetView("lgView_Results", false, parameters, 0);
        const auto number = [&](const CTTViewRow& row, const char* key) {
            const CTTViewCell* cell = view->GetCell(row, key);
            return cell != nullptr ? static_cast<long long>(cell->GetDWord()) : 0;
        };
        // In row-id order, as the client prints them.
        std::vector<const CTTViewRow*> rows;
        for (const CTTViewRow* row : view->GetOrderedRows())
            if (row->GetId() != CTTViewRow::kNoId)
                rows.push_back(row);
        std::sort(rows.begin(), rows.end(), [](auto* x, auto* y) { return x->GetId() < y->GetId(); });
        for (const CTTViewRow* row : rows) {
            const CTTViewCell* no = view->GetCell(*row, "lgHeader_No");
            const CTTViewCell* last = view->GetCell(*row, "lgHeader_LastTm");
            Note("result " + std::to_string(Race()->m_id) + " " + std::to_string(row->GetId()) + " no " +
                 (no != nullptr ? no->GetText() : "") + " pos " + std::to_string(number(*row, "lgHeader_Pos")) +
                 " laps " + std::to_string(number(*row, "lgHeader_Laps")) + " last " +
                 std::to_string(last != nullptr ? last->GetInt64() : 0));
        }
    }

    std::unique_ptr<CDMComm> m_decoders;
    std::unique_ptr<CProtoBufFeed> m_feed;
    bool m_ticking = false;
};

CBaseModule* MakeFeedHost() { return new FeedHostModule(); }

struct SFeedRace {
    SFeedRace() : port("RAVELO_APPFEED_PORT", "0"), console(kFeedModule, &MakeFeedHost)
    {
        environment.overrides["RAVELO_DATA_SAVE_MS"] = "200";
        environment.overrides["RAVELO_DATA_TIMER_MS"] = "100";
        server = std::make_unique<ChildProgram>(environment, ServerProgram(), "server", std::vector<std::string>{},
                                                kServerComputer);
    }
    bool Step(const std::string& command, const std::string& entry)
    {
        console.Command(command);
        return console.kernel.WaitFor(entry, kProgramWait);
    }
    bool Link()
    {
        if (WaitServerListening(environment, server, "server", {}, kServerComputer) != ServerStart::kListening ||
            !WaitUntil([&] { return CanConnect(environment.kernelPort); }, kProgramWait))
            return false;
        console.kernel.Kernel().OpenConnection(Loopback(), environment.kernelPort);
        return console.kernel.WaitFor("track 0 - ctx 0 0", kProgramWait);
    }
    bool SetUp(bool withStart)
    {
        const std::pair<const char*, const char*> steps[] = {
            {"track", "track 1 Sim ctx 0 0"},       {"timelines", "done timelines"},
            {"sections", "done sections"},          {"event", "event 1 Sim ctx 3 0"},
            {"activate", "event 2 Sim ctx 11 0"},   {"run", "run 1 Race active 0 ctx 4 0"},
            {"competitors", "competitors 1 ctx 7"},
        };
        for (const auto& [command, entry] : steps)
            if (!Step(command, entry))
                return false;
        return !withStart || Step("start", "run 2 Race active 1 ctx 5 0");
    }
    uint16_t FeedPort()
    {
        uint16_t found = 0;
        WaitUntil(
            [&] {
                TheJournal().Clear();
                console.Command("port");
                if (!console.kernel.WaitFor("done port", kProgramWait))
                    return false;
                for (const std::string& e : TheJournal().Entries())
                    if (e.starts_with("port "))
                        found = static_cast<uint16_t>(std::stoul(e.substr(5)));
                return found != 0;
            },
            kProgramWait);
        return found;
    }
    long long Count(const std::string& command)
    {
        TheJournal().Clear();
        console.Command(command);
        if (!console.kernel.WaitFor("done " + command, kProgramWait))
            return -1;
        return NumberAfter(JournalText(), command);
    }
    std::string Noted(const std::string& command, const std::string& prefix)
    {
        TheJournal().Clear();
        console.Command(command);
        console.kernel.WaitFor("done " + command, kProgramWait);
        return Joined(LinesStarting(JournalText(), prefix));
    }

    EnvironmentGuard port;
    ServerEnvironment environment;
    std::unique_ptr<ChildProgram> server;
    SClientConsole console;
};

std::string RaceId(const std::string& rows)
{
    for (const std::string& line : LinesStarting(rows, "run "))
        if (line.find(" Race ") != std::string::npos)
            return line.substr(4, line.find(' ', 4) - 4);
    return "";
}

TEST(AppFeedProgram, AClientMidRaceGetsTheSnapshotThenTheChangesAndEndsAsTheServerHoldsTheRace)
{
    SFeedRace race;
    ASSERT_TRUE(race.server->Started());
    ASSERT_TRUE(race.Link()) << race.server->Err() << JournalText();
    ASSERT_TRUE(race.SetUp(true)) << JournalText();
    ASSERT_TRUE(race.Step("feed", "done feed")) << JournalText();
    const uint16_t port = race.FeedPort();
    ASSERT_NE(port, 0) << JournalText();
    ASSERT_TRUE(race.Step("green", "done green"));

    ChildProgram host(
        race.environment, TRACK_SIM_HOST, "host",
        {"--server", "127.0.0.1:" + std::to_string(race.environment.kernelPort), "--seed", "7", "--competitors",
         std::to_string(kCompetitors), "--laps", "6", "--pitstops", "1", "--factor", "12"},
        kHostComputer);
    // Mid-race: some passings are in.
    ASSERT_TRUE(
        WaitUntil([&] { return LinesStarting(host.Out(), "passing ").size() >= 40 || !host.Running(); }, kProgramWait))
        << host.Err();
    ASSERT_TRUE(host.Running()) << "the race ended before the client came";
    AppClient a(race.environment, "client-a", port);
    ASSERT_TRUE(WaitUntil([&] { return a.Frames() > 0; }, kProgramWait)) << a.Program().Err();
    const std::string snapshot = a.State();
    // Within about a second of being accepted (one tick of the timer).
    EXPECT_LE(NumberAfter(snapshot, "first_after_ms"), 1500) << snapshot;
    const std::string raceId = RaceId(snapshot);
    ASSERT_FALSE(raceId.empty()) << snapshot;
    for (const std::string& part :
         std::vector<std::string>{"members ", "track ", "event ", "run ", "competitors 2147483648 type 0",
                                  std::string("competitors ") + raceId + " type 1 count 20", "timeline 257 ",
                                  "timeline 1537 ", "section ", "location 1", "result " + raceId, "passing " + raceId,
                                  "lap " + raceId, "sectiontime " + raceId, "runinfo " + raceId})
        EXPECT_NE(snapshot.find(part), std::string::npos) << part << "\n" << snapshot;
    EXPECT_EQ(LinesStarting(snapshot, "competitors ").size(), 3u) << snapshot;  // 0x80000000, the event, the race

    ASSERT_EQ(host.WaitExit(180s), 0) << host.Out() << host.Err();
    // The race's passings as the server stored them, and as the client holds them.
    std::string stored;
    std::string held;
    const auto samePassings = [&] {
        const std::string command = "/usr/bin/python3 '" + AppFeedScript() + "' run-passings '" +
                                    race.environment.root + "/data' " + raceId + " 2>&1";
        if (RunCommand(command, stored) != 0)
            return false;
        std::vector<std::string> ids;
        for (const std::string& line : LinesStarting(a.State(), "passing " + raceId + " "))
            ids.push_back(line.substr(9 + raceId.size(), line.find(' ', 9 + raceId.size()) - 9 - raceId.size()));
        std::sort(ids.begin(), ids.end(), [](const auto& x, const auto& y) { return std::stoul(x) < std::stoul(y); });
        held = "passings ";
        for (size_t i = 0; i < ids.size(); ++i)
            held += (i == 0 ? "" : ",") + ids[i];
        held += "\n";
        return held == stored && ids.size() > 40;
    };
    EXPECT_TRUE(WaitUntil(samePassings, kProgramWait)) << "stored " << stored << "held   " << held;
    // The result rows as the console's view holds them.
    std::string cells;
    EXPECT_TRUE(WaitUntil(
        [&] {
            cells = race.Noted("results", "result ");
            return Joined(LinesStarting(a.State(), "result ")) == cells && !cells.empty();
        },
        kProgramWait))
        << cells << "---\n"
        << a.State();

    // A client that joins later ends with the same state.
    AppClient b(race.environment, "client-b", port);
    EXPECT_TRUE(WaitUntil([&] { return b.Frames() > 0 && b.Rows() == a.Rows(); }, kProgramWait)) << b.Rows() << "---\n"
                                                                                                 << a.Rows();

    // Removing the run deletes it and its competitor list.
    ASSERT_TRUE(race.Step("remove", "done remove"));
    EXPECT_TRUE(WaitUntil(
        [&] {
            const std::string state = a.State();
            return state.find("delete run [" + raceId + "]") != std::string::npos &&
                   state.find("delete competitors " + raceId + " type 1 [") != std::string::npos;
        },
        kProgramWait))
        << a.State();
    EXPECT_TRUE(race.server->Running());
}

TEST(AppFeedProgram, ConnectionsWaitForTheRunsViewAreServedOneATickAndEndWithTheFeed)
{
    SFeedRace race;
    ASSERT_TRUE(race.server->Started());
    ASSERT_TRUE(race.Link()) << race.server->Err() << JournalText();
    ASSERT_TRUE(race.SetUp(false)) << JournalText();
    // A client connects while the runs view has delivered nothing yet.
    g_afterListening.Close();
    race.console.Command("held");
    uint16_t port = 0;
    ASSERT_TRUE(WaitUntil(
        [&] {
            for (const std::string& e : TheJournal().Entries())
                if (e.starts_with("port "))
                    port = static_cast<uint16_t>(std::stoul(e.substr(5)));
            return port != 0;
        },
        kProgramWait))
        << JournalText();
    auto early = std::make_unique<AppClient>(race.environment, "early", port);
    // Connected (its state says so), and nothing read.
    ASSERT_TRUE(WaitUntil([&] { return early->Frames() == 0; }, kProgramWait)) << early->Program().Err();
    g_afterListening.Open();
    ASSERT_TRUE(race.console.kernel.WaitFor("done held", kProgramWait));
    // The runs view's first data opens accepting.
    EXPECT_TRUE(WaitUntil([&] { return race.Count("waiting") == 1; }, kProgramWait));
    auto second = std::make_unique<AppClient>(race.environment, "second", port);
    ASSERT_TRUE(WaitUntil([&] { return race.Count("waiting") == 2; }, kProgramWait));
    // The server counts it before the client has written its first state.
    ASSERT_TRUE(WaitUntil([&] { return second->Frames() == 0; }, kProgramWait)) << second->Program().Err();
    EXPECT_EQ(early->Frames(), 0);
    // One client per tick, in the order they came.
    ASSERT_TRUE(race.Step("tick", "done tick"));
    EXPECT_TRUE(WaitUntil([&] { return early->Frames() > 0; }, kProgramWait)) << early->State();
    EXPECT_EQ(race.Count("waiting"), 1);
    EXPECT_EQ(second->Frames(), 0);
    ASSERT_TRUE(race.Step("tick", "done tick"));
    EXPECT_TRUE(WaitUntil([&] { return second->Frames() > 0; }, kProgramWait));
    EXPECT_EQ(race.Count("waiting"), 0);
    EXPECT_TRUE(WaitUntil([&] { return second->Rows() == early->Rows(); }, kProgramWait)) << second->Rows() << "---\n"
                                                                                          << early->Rows();
    EXPECT_EQ(race.Noted("status", "status "), "status Connections: 2\n");

    // Up to eleven clients are held; the twelfth is closed at once, before any data.
    std::vector<std::unique_ptr<AppClient>> more;
    for (int i = 0; i < 9; ++i)
        more.push_back(std::make_unique<AppClient>(race.environment, "more" + std::to_string(i), port));
    ASSERT_TRUE(WaitUntil([&] { return race.Count("clients") == 11; }, kProgramWait));
    AppClient twelfth(race.environment, "twelfth", port);
    EXPECT_EQ(twelfth.Program().WaitExit(kProgramWait), 0);
    EXPECT_NE(twelfth.Program().Out().find("closed after 0 frames"), std::string::npos) << twelfth.Program().Out();
    EXPECT_EQ(race.Count("clients"), 11);

    // Disabled, the feed drops every client, those still waiting included.
    EXPECT_EQ(race.Count("waiting"), 9);
    ASSERT_TRUE(race.Step("disable", "done disable"));
    EXPECT_EQ(race.Count("waiting"), 0);
    EXPECT_EQ(race.Count("clients"), 0);
    EXPECT_EQ(early->Program().WaitExit(kProgramWait), 0);
    EXPECT_EQ(more.back()->Program().WaitExit(kProgramWait), 0);
    EXPECT_EQ(race.Noted("status", "status "), "status Status: Disabled\n");
    // Enabled again, it serves a new client.
    ASSERT_TRUE(race.Step("enable", "done enable"));
    const uint16_t again = race.FeedPort();
    AppClient back(race.environment, "back", again);
    ASSERT_TRUE(WaitUntil([&] { return race.Count("waiting") == 1; }, kProgramWait));
    ASSERT_TRUE(race.Step("tick", "done tick"));
    EXPECT_TRUE(WaitUntil([&] { return back.Frames() > 0; }, kProgramWait));

    // The server goes away: the console's data and views go with it, and the feed keeps going.
    TheJournal().Clear();
    ASSERT_TRUE(race.server->Signal(SIGTERM));
    EXPECT_EQ(race.server->WaitExit(kProgramWait), 0);
    EXPECT_TRUE(WaitUntil(
        [&] {
            for (const std::string& line : TheJournal().Entries())
                if (line.starts_with("module:5:") && line.ends_with(":0"))
                    return true;
            return false;
        },
        kProgramWait))
        << JournalText();
    ASSERT_TRUE(race.Step("disable", "done disable"));
    ASSERT_TRUE(race.Step("enable", "done enable"));
    EXPECT_EQ(race.Noted("status", "status "), "status Status: Enabled\n");
}

// An app that takes nothing while data waits for it is closed after the stall time, as the kernel
// link gives a silent peer up: apps that do not read keep none of the eleven slots, a reading app
// keeps its own, and the freed slots serve new apps.
TEST(AppFeedProgram, AppsThatTakeNothingAreClosedAndTheirSlotsServeNewOnes)
{
    EnvironmentGuard stall("RAVELO_APPFEED_STALL_MS", "1500");
    SFeedRace race;
    ASSERT_TRUE(race.server->Started());
    ASSERT_TRUE(race.Link()) << race.server->Err() << JournalText();
    ASSERT_TRUE(race.SetUp(false)) << JournalText();
    ASSERT_TRUE(race.Step("manual", "done manual"));
    const uint16_t port = race.FeedPort();
    ASSERT_NE(port, 0);
    AppClient reader(race.environment, "reader", port);
    ASSERT_TRUE(WaitUntil([&] { return race.Count("waiting") == 1; }, kProgramWait));
    ASSERT_TRUE(race.Step("tick", "done tick"));
    ASSERT_TRUE(WaitUntil([&] { return reader.Frames() > 0; }, kProgramWait)) << reader.Program().Err();

    // Ten apps that never read fill the other slots; one more is turned away.
    std::vector<std::unique_ptr<ChildProgram>> still;
    for (int i = 0; i < 10; ++i)
        still.push_back(std::make_unique<ChildProgram>(
            race.environment, "/usr/bin/python3", "still" + std::to_string(i),
            std::vector<std::string>{AppFeedScript(), "still", std::to_string(port), "8"}));
    ASSERT_TRUE(WaitUntil([&] { return race.Count("clients") == 11; }, kProgramWait));
    AppClient turnedAway(race.environment, "turned-away", port);
    EXPECT_EQ(turnedAway.Program().WaitExit(kProgramWait), 0);
    EXPECT_NE(turnedAway.Program().Out().find("closed after 0 frames"), std::string::npos);
    // Each gets its snapshot, takes nothing and is closed.
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(race.Step("tick", "done tick"));
    EXPECT_TRUE(WaitUntil([&] { return race.Count("clients") == 1; }, kProgramWait)) << race.Count("clients");
    for (const auto& app : still) {
        EXPECT_EQ(app->WaitExit(kProgramWait), 0);
        EXPECT_EQ(app->Out().rfind("ended after ", 0), 0u) << app->Out() << app->Err();
    }
    EXPECT_TRUE(reader.Program().Running()) << reader.Program().Out();

    AppClient late(race.environment, "late", port);
    ASSERT_TRUE(WaitUntil([&] { return race.Count("waiting") == 1; }, kProgramWait));
    ASSERT_TRUE(race.Step("tick", "done tick"));
    EXPECT_TRUE(WaitUntil([&] { return late.Frames() > 0; }, kProgramWait)) << late.Program().Err();
    EXPECT_EQ(race.Count("clients"), 2);
    EXPECT_TRUE(reader.Program().Running());
}

// In a race the simulator feeds, apps that read nothing are still handed data that the system's
// queues take: what counts is what the peer took, so they are closed within about their stall
// time while the race runs, and a new app is served.
TEST(AppFeedProgram, AppsThatTakeNothingInARunningRaceAreClosedWithinTheStallTime)
{
    EnvironmentGuard stall("RAVELO_APPFEED_STALL_MS", "1500");
    SFeedRace race;
    ASSERT_TRUE(race.server->Started());
    ASSERT_TRUE(race.Link()) << race.server->Err() << JournalText();
    ASSERT_TRUE(race.SetUp(true)) << JournalText();
    ASSERT_TRUE(race.Step("feed", "done feed")) << JournalText();
    const uint16_t port = race.FeedPort();
    ASSERT_NE(port, 0) << JournalText();
    ASSERT_TRUE(race.Step("green", "done green"));
    ChildProgram host(
        race.environment, TRACK_SIM_HOST, "host",
        {"--server", "127.0.0.1:" + std::to_string(race.environment.kernelPort), "--seed", "7", "--competitors",
         std::to_string(kCompetitors), "--laps", "400", "--pitstops", "1", "--factor", "12"},
        kHostComputer);
    ASSERT_TRUE(
        WaitUntil([&] { return LinesStarting(host.Out(), "passing ").size() >= 40 || !host.Running(); }, kProgramWait))
        << host.Err();
    AppClient reader(race.environment, "reader", port);
    ASSERT_TRUE(WaitUntil([&] { return reader.Frames() > 0; }, kProgramWait)) << reader.Program().Err();

    std::vector<std::unique_ptr<ChildProgram>> still;
    for (int i = 0; i < 10; ++i)
        still.push_back(std::make_unique<ChildProgram>(
            race.environment, "/usr/bin/python3", "still" + std::to_string(i),
            std::vector<std::string>{AppFeedScript(), "still", std::to_string(port), "30"}));
    ASSERT_TRUE(WaitUntil([&] { return race.Count("clients") == 11; }, kProgramWait));
    // The feed admits one app a tick: the time runs from the last one's snapshot.
    ASSERT_TRUE(WaitUntil([&] { return race.Count("waiting") == 0; }, kProgramWait));
    const auto admitted = std::chrono::steady_clock::now();
    ASSERT_TRUE(WaitUntil([&] { return race.Count("clients") == 1; }, kProgramWait)) << race.Count("clients");
    const auto held = std::chrono::steady_clock::now() - admitted;
    std::cout << "the last silent app held its slot "
              << std::chrono::duration_cast<std::chrono::milliseconds>(held).count() << " ms after its snapshot\n";
    EXPECT_LT(held, 6s) << std::chrono::duration_cast<std::chrono::milliseconds>(held).count() << " ms";
    EXPECT_TRUE(host.Running()) << "the race ran while they were held";
    EXPECT_TRUE(reader.Program().Running()) << reader.Program().Out();
    AppClient late(race.environment, "late", port);
    EXPECT_TRUE(WaitUntil([&] { return late.Frames() > 0; }, kProgramWait)) << late.Program().Err();
    EXPECT_EQ(race.Count("clients"), 2);
}

}  // namespace
}  // namespace ravelo::test
