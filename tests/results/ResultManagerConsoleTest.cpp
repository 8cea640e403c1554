// A console kernel of this process whose result-manager client (CRMComm, CRMData) follows module 5
// of the real RaveloServer on a fresh data folder: its changes go through module 5 to module 4,
// are stored there and come back as module 5's relays with the console's own context; beside it
// the client program's modules as a main and a data-only client of module 5 show which relays
// reach which list, and which reach only a run's subscribers.

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <sstream>
#include <string>

#include <algorithm>
#include <vector>

#include "framework/data/AnnouncementContainer.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BaseTimeline.h"
#include "framework/data/BaseTrack.h"
#include "framework/data/Data.h"
#include "framework/data/DataMessages.h"
#include "framework/data/ModifyAnnouncement.h"
#include "framework/data/ModifyEvent.h"
#include "framework/data/ModifyRun.h"
#include "framework/data/Run.h"
#include "framework/data/Subjects.h"
#include "framework/views/RMComm.h"
#include "framework/views/RMData.h"
#include "framework/views/RMMessages.h"
#include "server/results/ResultManager.h"
#include "tests/server/ClientProgramSteps.h"
#include "tests/server/DataManagerFixture.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TestPorts.h"
#include "tests/views/ClientConsole.h"

namespace ravelo::test {
namespace {

constexpr uint16_t kConsoleModule = 0x38;

void Note(const std::string& line) { TheJournal().Add(line); }

// Notes the console store's event changes as "event <action> <name> ctx <lo> <hi>".
class EventJournal : public CEventsObserver {
public:
    void Update(int action, CBaseEvent* event, int ctx1, int ctx2) override
    {
        Note("event " + std::to_string(action) + " " + (event != nullptr ? event->m_name : std::string("-")) + " ctx " +
             std::to_string(ctx1) + " " + std::to_string(ctx2));
    }
};

// Notes the console store's run changes as "run <action> <name> ctx <lo> <hi>".
class RunJournal : public CRunsObserver {
public:
    void Update(int action, CBaseRun* run, int ctx1, int ctx2) override
    {
        Note("run " + std::to_string(action) + " " + (run != nullptr ? run->m_name : std::string("-")) + " ctx " +
             std::to_string(ctx1) + " " + std::to_string(ctx2));
    }
};

// Notes a run's announcement changes as "announcements <action> <count> ctx <lo> <hi>".
class AnnouncementJournal : public CAnnouncementsObserver {
public:
    void Update(int action, CAnnouncementsSubject* subject, int ctx1, int ctx2) override
    {
        auto* run = dynamic_cast<CRun*>(subject);
        const int count = run != nullptr && run->GetAnnouncements() != nullptr
                              ? run->GetAnnouncements()->GetAnnouncements().GetCount()
                              : -1;
        Note("announcements " + std::to_string(action) + " " + std::to_string(count) + " ctx " + std::to_string(ctx1) +
             " " + std::to_string(ctx2));
    }
};

// Every message from module 5 is noted as "got <type>". Commands: "add <name>" (a new event,
// committed with context 7, 8), "rename <old> <new>" (committed with context 9, 10), "addrun
// <name> <event>" (context 11, 12), "renamerun <old> <new>" (context 9, 10), "observeann <run>"
// (the run's announcements followed), "announce <run> <text>" (context 13, 14); any other is
// noted as "done <command>".
class ConsoleModule : public CBaseModule {
public:
    CMessage* HandleMessage(CMessage* msg) override
    {
        if (msg->GetType() == kCommand) {
            std::string line;
            msg->ReadText(line);
            Run(line);
        } else if (msg->GetSourceModule() == RESULT_MANAGER_MODULE && m_comm) {
            Note("got " + std::to_string(msg->GetType()));
            m_comm->OnMessage(*msg);
        }
        return nullptr;
    }
    void SendToClients(CMessage* msg, bool) override { delete msg; }
    void OnInitialize() override
    {
        m_comm = std::make_unique<CRMComm>(this, 1);
        m_comm->GetRMData().GetData()->CEventsSubject::AddObserver(&m_events);
        m_comm->GetRMData().GetData()->CRunsSubject::AddObserver(&m_runs);
    }
    void OnModuleChanged(uint16_t moduleId, uint32_t kernelId, int64_t computerId, uint32_t active) override
    {
        if (m_comm)
            m_comm->OnModuleChanged(moduleId, kernelId, computerId, active);
    }

private:
    void Run(const std::string& line)
    {
        std::istringstream in(line);
        std::string verb;
        std::string name;
        in >> verb >> name;
        CData& data = *m_comm->GetRMData().GetData();
        if (verb == "add") {
            data.NewEvent(nullptr)->m_name = name;
            data.Commit(7, 8);
        } else if (verb == "rename") {
            std::string to;
            in >> to;
            for (CBaseEvent* event = data.GetFirstEvent(); event != nullptr; event = data.GetNextEvent()) {
                if (event->m_name == name) {
                    data.ModifyEvent(event)->m_name = to;
                    break;
                }
            }
            data.Commit(9, 10);
        } else if (verb == "addrun") {
            std::string event;
            in >> event;
            CModifyRun* run = data.NewRun(nullptr);
            run->m_name = name;
            for (CBaseEvent* e = data.GetFirstEvent(); e != nullptr; e = data.GetNextEvent())
                if (e->m_name == event)
                    run->m_eventId = e->m_id;
            data.Commit(11, 12);
        } else if (verb == "renamerun") {
            std::string to;
            in >> to;
            if (CBaseRun* run = FindRun(data, name))
                data.ModifyRun(run)->m_name = to;
            data.Commit(9, 10);
        } else if (verb == "observeann") {
            if (auto* run = dynamic_cast<CRun*>(FindRun(data, name)))
                run->AddObserver(&m_announcements);
        } else if (verb == "announce") {
            std::string text;
            in >> text;
            auto* run = dynamic_cast<CRun*>(FindRun(data, name));
            if (CModifyAnnouncement* announcement = run != nullptr ? run->NewAnnouncement() : nullptr)
                announcement->m_text = text;
            data.Commit(13, 14);
        } else {
            Note("done " + line);
        }
    }

    static CBaseRun* FindRun(CData& data, const std::string& name)
    {
        for (CBaseRun* run = data.GetFirstRun(); run != nullptr; run = data.GetNextRun())
            if (run->m_name == name)
                return run;
        return nullptr;
    }

    EventJournal m_events;
    RunJournal m_runs;
    AnnouncementJournal m_announcements;
    std::unique_ptr<CRMComm> m_comm;  // goes before its observers
};

CBaseModule* MakeConsole() { return new ConsoleModule(); }

// The journal of the console, one entry a line.
std::string Journal()
{
    std::string all;
    for (const std::string& entry : TheJournal().Entries())
        all += entry + "\n";
    return all;
}

// RaveloServer on a fresh folder and the console linked to it, its store loaded.
class ResultManagerConsoleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        server = std::make_unique<ChildProgram>(environment, ServerProgram(), "server");
        ASSERT_EQ(WaitServerListening(environment, server, "server"), ServerStart::kListening)
            << server->Out() << server->Err();
        ASSERT_TRUE(WaitUntil([&] { return CanConnect(environment.kernelPort); }, kProgramWait));
        console = std::make_unique<SClientConsole>(kConsoleModule, &MakeConsole);
        console->kernel.Kernel().OpenConnection(Loopback(), environment.kernelPort);
        // The events of the full data set.
        ASSERT_TRUE(console->kernel.WaitFor("event 0 - ctx 0 0", kProgramWait)) << Journal();
    }
    void StopServer()
    {
        ASSERT_TRUE(server->Signal(SIGTERM));
        EXPECT_EQ(server->WaitExit(kProgramWait), 0) << server->Err();
    }
    bool Noted(const std::string& entry, std::chrono::milliseconds timeout = kProgramWait)
    {
        return console->kernel.WaitFor(entry, timeout);
    }

    ServerEnvironment environment;
    std::unique_ptr<ChildProgram> server;
    std::unique_ptr<SClientConsole> console;  // goes before the server
};

TEST_F(ResultManagerConsoleTest, AConsolesChangesComeBackThroughModuleFiveWithItsContext)
{
    console->Command("add Qualifying");
    ASSERT_TRUE(Noted("event 1 Qualifying ctx 7 8")) << Journal();
    // Module 5 relays only what module 4 sent back: the rename was applied there.
    console->Command("rename Qualifying Final");
    ASSERT_TRUE(Noted("event 2 Final ctx 9 10")) << Journal();
    StopServer();
}

// The types a module of the client program got from module 5, in order.
std::vector<int> TypesFromFive(const std::vector<std::string>& lines, const std::string& module)
{
    std::vector<int> types;
    const std::string prefix = module + " got ";
    for (const std::string& line : lines) {
        if (line.rfind(prefix, 0) != 0)
            continue;
        std::istringstream in(line.substr(prefix.size()));
        int type = 0;
        std::string from;
        int source = 0;
        in >> type >> from >> source;
        if (source == CResultManager::kModuleId)
            types.push_back(type);
    }
    return types;
}

TEST_F(ResultManagerConsoleTest, RunRelaysReachTheirListsAndAnnouncementsOnlyTheRunsSubscribers)
{
    constexpr uint16_t kResults = CResultManager::kModuleId;
    console->Command("add Cup");
    ASSERT_TRUE(Noted("event 1 Cup ctx 7 8")) << Journal();
    console->Command("addrun Race Cup");
    ASSERT_TRUE(Noted("run 1 Race ctx 11 12")) << Journal();
    const uint32_t race = 0x40000001;

    const auto form = [](auto&& object) {
        CTTBuffer buffer(64);
        object.Serialize(buffer, false);
        return BytesOf(buffer);
    };
    CBaseTrack track;
    track.m_name = "Ring";
    CBaseTimeline timeline;
    timeline.m_id = 1;
    timeline.m_name = "T1";
    const auto subscription = [](uint32_t flag) { return Hex(Bytes().U32(flag).U32(CResultManager::kProtocol).Get()); };
    // A: a data-only client that follows the run; B: a main client that does not.
    const std::vector<std::string> steps = {
        std::to_string(environment.kernelPort),
        SendTo("A", kResults, DATA_SUBSCRIBE, subscription(0)),
        Wait("A", DATA_SUBSCRIBE),
        SendTo("B", kResults, DATA_SUBSCRIBE, subscription(1)),
        Wait("B", DATA_SUBSCRIBE),
        SendTo("A", kResults, RUN_SUBSCRIBE, Hex(Bytes().U32(race).Get())),
        Wait("A", RUN_SUBSCRIBE),
        SendTo("B", kResults, TRACK_ADD, Hex(form(track))),
        Wait("B", TRACK_ADD),
        Wait("A", TRACK_ADD),
        SendTo("B", kResults, TIMELINE_ADD, Hex(Bytes().U32(1).Get() + form(timeline))),
        Wait("B", TIMELINE_ADD),
        SendTo("B", kResults, TXTRANSLATION_ADD, Hex(Bytes().U32(12).Text("12a").Get())),
        Wait("B", TXTRANSLATION_ADD),
        SendTo("B", kResults, CHAMPIONSHIP_ADD, Hex(Bytes().U32(0).Text("<c/>").Text("Cup").Text("").Get())),
        Wait("B", CHAMPIONSHIP_ADD),
        // The console announces on the run, then renames it.
        Wait("A", RUN_MODIFY),
        Wait("B", RUN_MODIFY),
    };
    // The client's steps count from the one after the port.
    const auto last = std::find(steps.begin(), steps.end(), Wait("B", CHAMPIONSHIP_ADD));
    const std::string waitFromHere = "step " + std::to_string(last - steps.begin() - 1) + " ok";
    ChildProgram client(environment, ClientProgram(), "client", steps,
                        {{"RAVELO_DATA_DIR", environment.root + "/client-data"},
                         {"RAVELO_RUNTIME_DIR", environment.root + "/client-run"},
                         {"RAVELO_OBJECT_PREFIX", "cli" + std::to_string(::getpid()) + "-"}});
    ASSERT_TRUE(client.WaitOut(waitFromHere + "\n", 30s)) << client.Out();

    // 35, 128 and 257 reached the console, a main client, as well.
    for (int type : {TIMELINE_ADD, TXTRANSLATION_ADD, CHAMPIONSHIP_ADD})
        EXPECT_TRUE(Noted("got " + std::to_string(type))) << type;
    console->Command("observeann Race");
    ASSERT_TRUE(Noted("announcements 0 0 ctx 0 0")) << Journal();
    console->Command("announce Race Welcome");
    // Module 4 broadcasts an announcement change without the sender's context.
    ASSERT_TRUE(Noted("announcements 1 1 ctx 0 0")) << Journal();
    console->Command("renamerun Race Final");
    ASSERT_TRUE(Noted("run 2 Final ctx 9 10")) << Journal();
    ASSERT_EQ(client.WaitExit(40s), 0) << client.Out() << client.Err();
    const std::vector<std::string> lines = Lines(client.Out());
    ASSERT_EQ(lines.back(), "DONE");

    const std::vector<int> dataOnly = TypesFromFive(lines, "A");
    const std::vector<int> main = TypesFromFive(lines, "B");
    for (int type : {TIMELINE_ADD, TXTRANSLATION_ADD, CHAMPIONSHIP_ADD}) {
        EXPECT_EQ(std::count(dataOnly.begin(), dataOnly.end(), type), 0) << type << " reaches main clients only";
        EXPECT_EQ(std::count(main.begin(), main.end(), type), 1) << type;
    }
    // The relay of the rename reached both lists; the announcement only the run's subscribers,
    // once each, before it.
    EXPECT_EQ(std::count(dataOnly.begin(), dataOnly.end(), RUN_MODIFY), 1);
    EXPECT_EQ(std::count(main.begin(), main.end(), RUN_MODIFY), 1);
    EXPECT_EQ(std::count(dataOnly.begin(), dataOnly.end(), ANNOUNCEMENT_ADD), 1);
    EXPECT_EQ(std::count(main.begin(), main.end(), ANNOUNCEMENT_ADD), 0);
    const std::vector<std::string> entries = TheJournal().Entries();
    EXPECT_EQ(std::count(entries.begin(), entries.end(), "got " + std::to_string(ANNOUNCEMENT_ADD)), 1);
    const std::string renamed = Payload(lines, "A", RUN_MODIFY, kResults);
    EXPECT_EQ(renamed, Payload(lines, "B", RUN_MODIFY, kResults));
    EXPECT_NE(renamed.find("Final"), std::string::npos);
    StopServer();
    // Module 4 stored the rename.
    EXPECT_NE(ReadWholeFile(environment.DataFolder() + "Data/Runs.data").find("Final"), std::string::npos);
}

}  // namespace
}  // namespace ravelo::test
