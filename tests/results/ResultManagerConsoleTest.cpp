// A console kernel of this process whose result-manager client (CRMComm, CRMData) follows module 5
// of the real RaveloServer on a fresh data folder: its changes go through module 5 to module 4,
// are stored there and come back as module 5's relays with the console's own context.

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <sstream>
#include <string>

#include "framework/data/BaseEvent.h"
#include "framework/data/Data.h"
#include "framework/data/ModifyEvent.h"
#include "framework/data/Subjects.h"
#include "framework/views/RMComm.h"
#include "framework/views/RMData.h"
#include "framework/views/RMMessages.h"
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

// Commands: "add <name>" (a new event, committed with context 7, 8), "rename <old> <new>"
// (committed with context 9, 10); any other is noted as "done <command>".
class ConsoleModule : public RMClientModule {
public:
    void OnInitialize() override
    {
        RMClientModule::OnInitialize();
        m_comm->GetRMData().GetData()->CEventsSubject::AddObserver(&m_events);
    }

private:
    void Run(const std::string& line) override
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
        } else {
            Note("done " + line);
        }
    }

    EventJournal m_events;
};

CBaseModule* MakeConsole() { return new ConsoleModule(); }

TEST(ResultManagerConsoleTest, AConsolesChangesComeBackThroughModuleFiveWithItsContext)
{
    ServerEnvironment environment;
    ChildProgram server(environment, ServerProgram(), "server", {}, {});
    ASSERT_TRUE(server.WaitOut("Discovery port")) << server.Out() << server.Err();
    ASSERT_TRUE(WaitUntil([&] { return CanConnect(environment.kernelPort); }, 10s));
    SClientConsole console(kConsoleModule, &MakeConsole);
    console.kernel.Kernel().OpenConnection(Loopback(), environment.kernelPort);
    // The events of the full data set; the client's readiness waits for the view names, which
    // module 5 does not serve yet.
    ASSERT_TRUE(console.kernel.WaitFor("event 0 - ctx 0 0", 20s)) << [] {
        std::string all;
        for (const std::string& entry : TheJournal().Entries())
            all += entry + "\n";
        return all;
    }();
    console.Command("add Qualifying");
    ASSERT_TRUE(console.kernel.WaitFor("event 1 Qualifying ctx 7 8", 10s));
    // Module 5 relays only what module 4 sent back: the rename was applied there.
    console.Command("rename Qualifying Final");
    ASSERT_TRUE(console.kernel.WaitFor("event 2 Final ctx 9 10", 10s));
    ASSERT_TRUE(server.Signal(SIGTERM));
    EXPECT_EQ(server.WaitExit(20s), 0) << server.Err();
}

}  // namespace
}  // namespace ravelo::test
