// The decoder-manager client and the N6 data client in a console kernel of
// this process, with scripted managers in server programs of their own over
// kernel links: which module 3 the client binds to as managers on this
// computer and elsewhere come and go, and the export switch's round trip.

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ClientConsole.h"
#include "framework/views/DMComm.h"
#include "framework/views/DMMessages.h"
#include "framework/views/N6DataComm.h"
#include "tests/data/DataProgram.h"
#include "tests/data/GoldenFile.h"
#include "tests/data/StoreTestObjects.h"
#include "tests/support/LinkTestSupport.h"

namespace ravelo::test {
namespace {

using Lines = std::vector<std::string>;

constexpr uint16_t kClient = 0x38;

// Notes its notifications in the journal as "dm <name>".
class JournalObserver : public CDMCommObserver {
public:
    void OnRegistered() override { TheJournal().Add("dm Registered"); }
    void OnReset() override { TheJournal().Add("dm Reset"); }
    void OnDecodersLoaded() override
    {
        TheJournal().Add("dm DecodersLoaded " + std::to_string(m_comm->GetDecoderCount()));
    }

    CDMComm* m_comm = nullptr;
};

// A console's main module with both clients. It notes every message it
// sends as "sent <type> to <kernel>" and the export switch as "n6 <value>";
// a command "export <value>" sets the switch, any other is noted as
// "done <command>" once the module has handled what came before it.
class ClientModule : public CBaseModule {
public:
    CMessage* HandleMessage(CMessage* msg) override
    {
        if (msg->GetType() == kCommand) {
            std::string line;
            msg->ReadText(line);
            if (line.rfind("export ", 0) == 0)
                m_n6.SetExportSwitch(static_cast<uint32_t>(std::stoul(line.substr(7))));
            else
                TheJournal().Add("done " + line);
        } else if (msg->GetSourceModule() == DECODER_MANAGER_MODULE) {
            m_dm.OnMessage(*msg);
        } else if (msg->GetSourceModule() == N6_DATA_MANAGER_MODULE) {
            m_n6.OnMessage(*msg);
            TheJournal().Add("n6 " + std::to_string(m_n6.GetExportSwitch()));
        }
        return nullptr;
    }
    void SendToClients(CMessage* msg, bool) override { delete msg; }
    void OnInitialize() override
    {
        auto send = KernelSendMessage;
        KernelSendMessage = [send](CMessage* m) {
            TheJournal().Add("sent " + std::to_string(m->GetType()) + " to " + std::to_string(m->GetDestKernel()));
            return send(m);
        };
        m_observer.m_comm = &m_dm;
        m_observer.AttachComm(&m_dm);
    }
    void OnModuleChanged(uint16_t moduleId, uint32_t kernelId, int64_t computerId, uint32_t active) override
    {
        m_dm.OnModuleChanged(moduleId, kernelId, computerId, active);
        m_n6.OnModuleChanged(moduleId, kernelId, computerId, active);
    }

private:
    CDMComm m_dm{this};
    CN6DataComm m_n6{this};
    JournalObserver m_observer;  // detaches before the client ends
};

CBaseModule* MakeClient() { return new ClientModule(); }

PeerOptions Manager(int64_t computerId, const std::string& modules = "3")
{
    PeerOptions o;
    o.programType = 0;
    o.computerId = computerId;
    o.modules = modules;
    o.program = DM_PEER_PATH;
    return o;
}

// A console kernel of this process (this computer: kTestComputer) with the
// client module running.
struct SConsole : SClientConsole {
    SConsole() : SClientConsole(kClient, &MakeClient) {}
};

// The next "3 got" lines of a manager, the type and payload of each.
Lines Got(PeerProcess& manager, size_t count)
{
    Lines got;
    const std::string prefix = "3 got ";
    while (got.size() < count) {
        const Lines taken = manager.TakeThrough(prefix);
        if (taken.empty())
            break;
        const std::string& line = taken.back();
        const size_t from = line.find(" from ");
        const size_t payload = line.find(' ', from + 6);
        got.push_back(line.substr(prefix.size(), from - prefix.size()) + line.substr(payload));
    }
    return got;
}

const Lines kRegistration = {"16 05000001", "32 ", "64 ", "74 ", "82 ", "289 ", "288 ", "293 ", "327 "};

int Index(const std::string& entry) { return LocalKernel::IndexOf(entry); }

int Count(const std::string& entry) { return SConsole::Count(entry); }

TEST(DMLinkTest, TheClientBindsToOneManagerAndThisComputersWins)
{
    SConsole console;
    const uint32_t remoteBase = FreeKernelPortBase();
    PeerProcess remote(Manager(kOtherComputer), remoteBase);
    const uint32_t remotePid = remote.WaitReady();
    ASSERT_NE(remotePid, 0u);
    const std::string toRemote = " to " + std::to_string(remotePid);

    // Only the remote one: the client binds to it and registers.
    console.Connect(remote.PortBase());
    EXPECT_EQ(Got(remote, kRegistration.size()), kRegistration);
    ASSERT_TRUE(console.kernel.WaitFor("dm Registered"));
    // clang-format off
    remote.Send("3 send 64 " + [] {
        CTTBuffer list(256);
        list.Write(uint32_t{1}).Write(uint32_t{0x00123456});
        for (const char* name : {"dm_decoder_full.bin", "dm_sync_block.bin"}) {
            const std::vector<uint8_t> bytes = ravelo::test::ReadGolden(name);
            list.WriteRaw(bytes.data(), static_cast<uint32_t>(bytes.size()));
        }
        list.Write(uint8_t{1}).Write(uint32_t{0}).Write(int32_t{0}).WriteText("0 GMT");
        return HexBytes(list.GetData(), list.GetLength());
    }());
    // clang-format on
    EXPECT_TRUE(console.kernel.WaitFor("dm DecodersLoaded 1"));

    // One on this computer comes up: the client leaves the remote one and
    // registers with it.
    const uint32_t localBase = FreeKernelPortBase();
    PeerProcess local(Manager(kTestComputer), localBase);
    const uint32_t localPid = local.WaitReady();
    ASSERT_NE(localPid, 0u);
    const std::string toLocal = " to " + std::to_string(localPid);
    console.Connect(local.PortBase());
    EXPECT_EQ(Got(local, kRegistration.size()), kRegistration);
    EXPECT_EQ(Got(remote, 1), Lines{"17 "});
    ASSERT_TRUE(console.kernel.WaitFor("sent 17" + toRemote));
    EXPECT_LT(Index("sent 17" + toRemote), Index("dm Reset"));
    EXPECT_LT(Index("dm Reset"), Index("sent 16" + toLocal));
    EXPECT_EQ(Count("dm Reset"), 1);
    EXPECT_EQ(Count("sent 1 to 0"), 0);  // no need to ask the kernel
    ASSERT_TRUE(console.WaitCount("dm Registered", 2));

    // The remote one going away changes nothing.
    remote.Stop();
    ASSERT_TRUE(console.kernel.WaitFor("module:3:" + std::to_string(remotePid) + ":0"));
    ASSERT_TRUE(console.Settled());
    EXPECT_EQ(Count("dm Reset"), 1);
    EXPECT_EQ(Count("sent 1 to 0"), 0);

    // The bound one going away resets the client, which asks the kernel.
    local.Signal(SIGKILL);
    ASSERT_TRUE(console.kernel.WaitFor("sent 1 to 0"));
    EXPECT_EQ(Count("dm Reset"), 2);
}

TEST(DMLinkTest, ExportSwitchRoundTrip)
{
    SConsole console;
    const uint32_t base = FreeKernelPortBase();
    PeerProcess manager(Manager(kOtherComputer, "3,19"), base);
    const uint32_t pid = manager.WaitReady();
    ASSERT_NE(pid, 0u);
    console.Connect(manager.PortBase());
    // Module 19 coming up makes the client ask.
    EXPECT_FALSE(manager.TakeThrough("19 got 599 from " + SConsole::Pid()).empty());
    ASSERT_TRUE(console.kernel.WaitFor("n6 0"));
    console.Command("export 1");
    EXPECT_FALSE(manager.TakeThrough("19 got 596 from " + SConsole::Pid() + " 01000000").empty());
    EXPECT_TRUE(console.kernel.WaitFor("n6 1"));
}

}  // namespace
}  // namespace ravelo::test
