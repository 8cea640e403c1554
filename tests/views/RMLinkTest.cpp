// The result-manager client in a console kernel of this process, following a
// scripted module 5 in a server program of its own over a kernel link: the
// start-up sequence, view subscription by the first and last observer, view
// messages, and the reset that takes every view and lap view.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ClientConsole.h"
#include "framework/data/BaseRun.h"
#include "framework/kernel/Parameters.h"
#include "framework/views/RMComm.h"
#include "framework/views/RMMessages.h"
#include "framework/views/TTViewObserver.h"
#include "tests/data/DataProgram.h"
#include "tests/data/GoldenFile.h"
#include "tests/data/StoreTestObjects.h"
#include "tests/support/LinkTestSupport.h"

namespace ravelo::test {
namespace {

using Lines = std::vector<std::string>;

constexpr uint16_t kClient = 0x38;
constexpr uint32_t kLapRun = 0x40000005;

void Note(const std::string& line) { TheJournal().Add(line); }

// Notes its notifications as "<name> <notification>"; with leaveOnReset it
// detaches itself inside OnReset.
class JournalObserver : public CRMCommObserver {
public:
    explicit JournalObserver(std::string name, bool leaveOnReset = false)
        : m_name(std::move(name)), m_leaveOnReset(leaveOnReset)
    {
    }
    void OnSubscribed() override { Note(m_name + " Subscribed"); }
    void OnReady() override { Note(m_name + " Ready"); }
    void OnActiveRunChanged(CBaseRun* run) override
    {
        Note(m_name + " ActiveRun " + (run != nullptr ? HexId(run->m_id) : std::string("null")));
    }
    void OnReset() override
    {
        Note(m_name + " Reset");
        if (m_leaveOnReset)
            DetachComm(m_comm);
    }
    CRMComm* m_comm = nullptr;

private:
    std::string m_name;
    bool m_leaveOnReset;
};

class JournalViewObserver : public CTTViewObserver {
public:
    explicit JournalViewObserver(std::string name) : m_name(std::move(name)) {}
    void OnViewOpened(CTTView& view) override { Note(m_name + " opened " + std::to_string(view.GetColumnCount())); }
    void OnViewUpdate(int code, CTTView&) override { Note(m_name + " update " + std::to_string(code)); }
    void OnViewDeleted(CTTView&) override { Note(m_name + " deleted"); }

private:
    std::string m_name;
};

class JournalLapObserver : public CRMLapViewObserver {
public:
    void OnLapViewLoaded(CRMLapView&) override { Note("lap loaded"); }
    void OnRowsAdded(CRMLapView&, const std::vector<CRMLapViewRow*>&) override {}
    void OnRowsChanged(CRMLapView&, const std::vector<CRMLapViewRow*>&) override {}
    void OnRowsRemoved(CRMLapView&, const std::vector<CRMLapViewRow*>&) override {}
    void OnLapViewCleared(CRMLapView&) override { Note("lap cleared"); }
};

// A console module with one result-manager client. It notes what it sends
// as "sent <type>"; commands: "view", "view2", "unview", "unview2", "lap",
// "count", and any other is noted as "done <command>".
class ClientModule : public RMClientModule {
public:
    void OnInitialize() override
    {
        auto send = KernelSendMessage;
        KernelSendMessage = [send](CMessage* m) {
            if (m->GetDestModule() == RESULT_MANAGER_MODULE)
                Note("sent " + std::to_string(m->GetType()));
            return send(m);
        };
        RMClientModule::OnInitialize();
        for (JournalObserver* o : {&m_leaving, &m_staying}) {
            o->m_comm = m_comm.get();
            o->AttachComm(m_comm.get());
        }
    }

private:
    void Run(const std::string& line) override
    {
        CTTView* view = line.find("view") != std::string::npos ? m_comm->GetView("lgView_Results", false, 0) : nullptr;
        if (line == "view")
            m_first.AttachView(view);
        else if (line == "view2")
            m_second.AttachView(view);
        else if (line == "unview")
            m_first.DetachView(view);
        else if (line == "unview2")
            m_second.DetachView(view);
        else if (line == "lap")
            m_lap.AttachLapView(m_comm->GetLapView(kLapRun));
        else if (line == "count")
            Note("views " + std::to_string(m_comm->GetViewCount()) + " laps " +
                 std::to_string(m_comm->GetLapViewCount()));
        else
            Note("done " + line);
    }

    JournalObserver m_leaving{"rmA", true};
    JournalObserver m_staying{"rmB"};
    JournalViewObserver m_first{"first"};
    JournalViewObserver m_second{"second"};
    JournalLapObserver m_lap;
};

CBaseModule* MakeClient() { return new ClientModule(); }

PeerOptions ResultManager()
{
    PeerOptions o;
    o.programType = 0;
    o.computerId = kOtherComputer;
    o.modules = "5";
    o.program = DATA_PEER_PATH;
    o.arguments = {"--dataset", std::string(RAVELO_SOURCE_DIR) + "/tests/data/golden/dataset.bin"};
    return o;
}

struct SConsole : SClientConsole {
    SConsole() : SClientConsole(kClient, &MakeClient) {}
};

int Index(const std::string& entry) { return LocalKernel::IndexOf(entry); }

// The next line of what module 5 got.
std::string NextGot(PeerProcess& server)
{
    const Lines taken = server.TakeThrough("5 got ");
    return taken.empty() ? std::string() : taken.back();
}

std::string Hex(const CTTBuffer& buffer) { return HexBytes(buffer.GetData(), buffer.GetLength()); }

TEST(RMLinkTest, FollowsModule5AndItsViewsOverTheLink)
{
    SConsole console;
    const uint32_t base = FreeKernelPortBase();
    PeerProcess server(ResultManager(), base);
    ASSERT_NE(server.WaitReady(), 0u);
    const std::string from = " from " + std::to_string(::getpid());
    console.kernel.Kernel().OpenConnection(Loopback(), KernelPort(server.PortBase(), 0));

    // Subscription with value A 0x01010000, the data set, the view names.
    EXPECT_EQ(NextGot(server), "5 got 0" + from + " B 1 A 16842752 accepted");
    EXPECT_EQ(NextGot(server), "5 got 3" + from);
    EXPECT_EQ(NextGot(server), "5 got 32800" + from + " ctx 0 0 ");
    CTTBuffer names(64);
    names.Write(uint32_t{1}).WriteText("lgView_Results");
    server.Send("5 send 32800 0 0 " + Hex(names));
    ASSERT_TRUE(console.kernel.WaitFor("rmB ActiveRun 0x40000006"));
    for (const char* name : {"rmA", "rmB"}) {
        const std::string n = name;
        EXPECT_LT(Index(n + " Subscribed"), Index(n + " Ready"));
        EXPECT_LT(Index(n + " Ready"), Index(n + " ActiveRun 0x40000006"));
    }

    // The first observer subscribes the view with its key.
    console.Command("view");
    CTTBuffer key(64);
    key.WriteText("lgView_Results").Write(uint32_t{0});
    CParameters().Write(key);
    EXPECT_EQ(NextGot(server), "5 got 32801" + from + " ctx 0 0 " + Hex(key));
    // The layout reaches the view.
    const std::vector<uint8_t> layout = ReadGolden("view_layout.bin");
    CTTBuffer layoutMessage(256);
    layoutMessage.Write(uint32_t{0}).WriteRaw(layout.data(), static_cast<uint32_t>(layout.size()));
    server.Send("5 send 32801 0 0 " + Hex(layoutMessage));
    ASSERT_TRUE(console.kernel.Host().RunUntil([] {
        const auto e = TheJournal().Entries();
        return std::any_of(e.begin(), e.end(), [](const std::string& s) { return s.rfind("first opened ", 0) == 0; });
    }));
    // A second observer, and one of two leaving, send nothing; the last one
    // leaving sends the id alone.
    console.Command("view2");
    console.Command("unview2");
    console.Command("unview");
    CTTBuffer idOnly(64);
    idOnly.WriteText("").Write(uint32_t{0});
    CParameters().Write(idOnly);
    EXPECT_EQ(NextGot(server), "5 got 32802" + from + " ctx 0 0 " + Hex(idOnly));

    // A lap view opens; then the data is lost.
    console.Command("view");
    EXPECT_EQ(NextGot(server).rfind("5 got 32801", 0), 0u);
    console.Command("lap");
    EXPECT_EQ(NextGot(server).rfind("5 got 73" + from, 0), 0u);
    EXPECT_EQ(NextGot(server), "5 got 32768" + from + " ctx 0 0 05000040");
    EXPECT_EQ(NextGot(server), "5 got 32775" + from + " ctx 0 0 05000040");
    ASSERT_TRUE(console.Settled());
    server.Send("5 send 1 0 0 ");
    ASSERT_TRUE(console.kernel.WaitFor("lap cleared"));
    EXPECT_TRUE(console.kernel.WaitFor("first deleted"));
    // rmA leaves inside its notification; rmB is still told.
    EXPECT_LT(Index("rmA Reset"), Index("rmB Reset"));
    EXPECT_LT(Index("rmB Reset"), Index("lap cleared"));
    console.Command("count");
    EXPECT_TRUE(console.kernel.WaitFor("views 0 laps 0"));
    // The lap view let go of the run's competitors while the run was there;
    // then the client starts over and finds module 5 again.
    EXPECT_EQ(NextGot(server), "5 got 74" + from + " ctx 0 0 05000040");
    EXPECT_EQ(NextGot(server), "5 got 0" + from + " B 1 A 16842752 accepted");
}

}  // namespace
}  // namespace ravelo::test
