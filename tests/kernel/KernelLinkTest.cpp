// Two programs linked over TCP on this machine, as two PCs: the modules of
// each learn the other's, requests and replies cross, failed and lost links
// are reported, the listener shrugs off bad peers, and a server with a
// remote password lets a peer on another computer in only with the proof.

#include <gtest/gtest.h>

#include <cstdlib>

#include "framework/kernel/Computer.h"
#include "framework/kernel/KernelMessages.h"
#include "framework/kernel/Parameters.h"
#include "framework/kernel/Process.h"
#include "framework/kernel/SocketListener.h"
#include "framework/kernel/SocketPair.h"
#include "platform/SystemClock.h"
#include "tests/support/LinkTestSupport.h"

namespace ravelo::test {
namespace {

using Clock = std::chrono::steady_clock;

SLinkTimings Fast()
{
    SLinkTimings t;
    t.tickMs = 20;
    t.handshakeMs = 2000;
    return t;
}

std::string Module(uint16_t id, uint32_t kernel, int active)
{
    return "module:" + std::to_string(id) + ":" + std::to_string(kernel) + ":" + std::to_string(active);
}

struct ServerCase {
    const char* name;
    uint32_t programType;
};

class LinkedServerTest : public ::testing::TestWithParam<ServerCase> {};

TEST_P(LinkedServerTest, ModulesLearnEachOtherAndRequestsCrossTheLink)
{
    const ServerCase& c = GetParam();
    LocalKernel console(CPackage::kProgramConsole, Fast());
    const uint32_t base = FreeKernelPortBase();
    PeerOptions options;
    options.programType = c.programType;
    options.modules = "4,5";
    PeerProcess server(options, base);
    const uint32_t pid = server.WaitReady();
    ASSERT_NE(pid, 0u);

    console.Kernel().OpenConnection(Loopback(), KernelPort(server.PortBase(), c.programType));
    ASSERT_TRUE(console.WaitFor(Module(4, pid, 1)));
    EXPECT_TRUE(console.WaitFor(Module(5, pid, 1)));
    EXPECT_TRUE(TheJournal().Has("opened:" + std::to_string(pid)));
    EXPECT_TRUE(TheJournal().Has("host-opened:22:" + std::to_string(c.programType) + ":" + Hex(kOtherComputer) + ":" +
                                 std::to_string(pid)));
    // The console's log items go to the server (either kind, no other server).
    EXPECT_EQ(console.Kernel().GetLogServerKernel(), pid);

    console.Ask(4, pid, kOtherComputer, 41);
    EXPECT_TRUE(console.WaitFor("reply:42"));
    console.Ask(6, pid, kOtherComputer, 41);  // no such module there
    EXPECT_TRUE(console.WaitFor("reply:null"));

    // A lost server: first its modules are inactive, then the link is closed.
    server.Signal(SIGKILL);
    ASSERT_TRUE(console.WaitFor("closed:" + std::to_string(pid)));
    const int inactive = LocalKernel::IndexOf(Module(4, pid, 0));
    ASSERT_GE(inactive, 0);
    EXPECT_LT(inactive, LocalKernel::IndexOf("closed:" + std::to_string(pid)));
    EXPECT_TRUE(console.WaitFor("host-closed:" + std::to_string(pid)));
    // Its entry is gone: a request for it is answered at once, where a
    // closed link that stayed would keep it unanswered.
    TheJournal().Clear();
    console.Ask(4, pid, kOtherComputer, 43);
    EXPECT_TRUE(console.WaitFor("reply:null", 2s));
}

// Another program holds the peer's kernel port: the peer starts again on another block, where
// the console links to it, and the test goes on.
TEST_P(LinkedServerTest, APeerThatFindsItsPortTakenListensOnAnotherBlock)
{
    const ServerCase& c = GetParam();
    LocalKernel console(CPackage::kProgramConsole, Fast());
    const uint32_t base = FreeKernelPortBase();
    const ScopedFd other = ListenOnPort(KernelPort(base, c.programType));
    ASSERT_TRUE(other.Valid());
    PeerOptions options;
    options.programType = c.programType;
    PeerProcess server(options, base);
    const uint32_t pid = server.WaitReady();
    ASSERT_NE(pid, 0u);
    EXPECT_NE(server.PortBase(), base);

    console.Kernel().OpenConnection(Loopback(), KernelPort(server.PortBase(), c.programType));
    EXPECT_TRUE(console.WaitFor(Module(4, pid, 1)));
}

INSTANTIATE_TEST_SUITE_P(Servers, LinkedServerTest,
                         ::testing::Values(ServerCase{"Server", CPackage::kProgramServer},
                                           ServerCase{"SecondServer", CPackage::kProgramSecondServer}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ClockCase {
    const char* name;
    int64_t serverComputer;
    bool follows;  // the console's clock becomes the server's
};

class LinkClockTest : public ::testing::TestWithParam<ClockCase> {};

// A console corrects its clock against a server on another computer as soon
// as the link opens; a server on its own computer shares its clock already.
TEST_P(LinkClockTest, AConsoleTakesTheTimeOfAServerOnAnotherComputer)
{
    const ClockCase& c = GetParam();
    constexpr int64_t kAhead = 6ll * 3600 * 1000000;  // the server's clock runs six hours ahead
    constexpr int64_t kSlack = 2 * 1000000;
    LocalKernel console(CPackage::kProgramConsole, Fast(), kTestComputer, true);
    CPackage& package = console.Env().Package();
    const int64_t ownBias = package.GetTimeZoneBias();
    ASSERT_LT(std::llabs(package.GetCurrentTime() - (platform::UtcMicroseconds() - ownBias)), kSlack);

    const uint32_t base = FreeKernelPortBase();
    PeerOptions options;
    options.programType = CPackage::kProgramServer;
    options.computerId = c.serverComputer;
    options.timePortBase = package.GetTimeServerPort() - 22;
    options.clockShift = kAhead;
    PeerProcess server(options, base);
    const uint32_t pid = server.WaitReady();
    ASSERT_NE(pid, 0u) << server.DebugOutput();

    console.Kernel().OpenConnection(Loopback(), KernelPort(server.PortBase(), CPackage::kProgramServer));
    // The correction runs before the modules hear of the link.
    ASSERT_TRUE(console.WaitFor("opened:" + std::to_string(pid)));
    const int64_t utc = platform::UtcMicroseconds();
    if (c.follows) {
        EXPECT_LT(std::llabs(package.GetCurrentTime() - (utc + kAhead)), kSlack);
        EXPECT_EQ(package.GetTimeZoneBias(), 0) << "the server's zone bias comes along";
    } else {
        EXPECT_LT(std::llabs(package.GetCurrentTime() - (utc - ownBias)), kSlack);
        EXPECT_EQ(package.GetTimeZoneBias(), ownBias);
    }
}

INSTANTIATE_TEST_SUITE_P(Servers, LinkClockTest,
                         ::testing::Values(ClockCase{"OnAnotherComputer", kOtherComputer, true},
                                           ClockCase{"OnThisComputer", kTestComputer, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(KernelLinkTest, AServerSeesTheConsoleAndServesIt)
{
    LocalKernel server(CPackage::kProgramServer, Fast());
    const uint16_t port = server.Kernel().GetSocketListener()->GetPort();
    PeerOptions options;
    options.programType = CPackage::kProgramConsole;
    options.modules = "0x38";
    options.connectPort = port;
    PeerProcess console(options, FreeKernelPortBase());
    const uint32_t pid = console.WaitReady();
    ASSERT_NE(pid, 0u);
    EXPECT_TRUE(server.WaitFor(Module(0x38, pid, 1)));
    EXPECT_TRUE(server.WaitFor("opened:" + std::to_string(pid)));
    // The console hears of the server's probe; the server's own log items
    // stay with it.
    EXPECT_NE(console.WaitLine("module " + std::to_string(kProbe) + " " + std::to_string(server.Env().Pid()) + " 1"),
              "");
    EXPECT_EQ(server.Kernel().GetLogServerKernel(), CKernelThread::kNoAddress);
    server.Ask(0x38, pid, kOtherComputer, 7);
    EXPECT_TRUE(server.WaitFor("reply:8"));
    EXPECT_EQ(console.Stop(), 0);
    EXPECT_TRUE(server.WaitFor("closed:" + std::to_string(pid)));
}

TEST(KernelLinkTest, ConnectionsThatFailAreReportedAsTheyFail)
{
    LocalKernel console(CPackage::kProgramConsole, Fast());
    const uint32_t base = FreeKernelPortBase();
    PeerOptions options;
    options.protocol = 0x04020000;
    PeerProcess other(options, base);
    ASSERT_NE(other.WaitReady(), 0u);

    // Another protocol version: the host is told, the modules are not.
    console.Kernel().OpenConnection(Loopback(), KernelPort(other.PortBase(), 0));
    ASSERT_TRUE(console.WaitFor("host-mismatch:0x4020000"));
    // Nobody listening: the host and the modules are told.
    const uint16_t nobody = FreePort();
    console.Kernel().OpenConnection(Loopback(), nobody);
    ASSERT_TRUE(console.WaitFor("failed:" + std::to_string(nobody)));
    EXPECT_TRUE(console.WaitFor("host-failed"));
    EXPECT_EQ(LocalKernel::IndexOf("failed:" + std::to_string(KernelPort(other.PortBase(), 0))), -1);
    for (const auto& e : TheJournal().Entries()) {
        EXPECT_NE(e.rfind("opened:", 0), 0u) << e;
    }
}

TEST(KernelLinkTest, AStoppedServerIsGivenUpAfterThirtySilentTicks)
{
    SLinkTimings timings = Fast();
    timings.tickMs = 40;
    LocalKernel console(CPackage::kProgramConsole, timings);
    const uint32_t base = FreeKernelPortBase();
    PeerOptions options;
    options.tickMs = 40;
    PeerProcess server(options, base);
    const uint32_t pid = server.WaitReady();
    ASSERT_NE(pid, 0u);
    console.Kernel().OpenConnection(Loopback(), KernelPort(server.PortBase(), 0));
    ASSERT_TRUE(console.WaitFor(Module(4, pid, 1)));

    // Two idle kernels keep each other alive.
    console.Host().RunUntil([] { return false; }, 60 * 40ms);
    EXPECT_FALSE(TheJournal().Has("closed:" + std::to_string(pid)));

    server.Signal(SIGSTOP);
    const auto start = Clock::now();
    ASSERT_TRUE(console.WaitFor("closed:" + std::to_string(pid), 8s));
    EXPECT_GE(Clock::now() - start, 20 * 40ms);
    EXPECT_TRUE(TheJournal().Has(Module(4, pid, 0)));
    server.Signal(SIGCONT);
}

TEST(KernelLinkTest, ASilentClientHoldsUpNoConsole)
{
    CSocketPair::SetTimings(SLinkTimings{});
    const uint32_t base = FreeKernelPortBase();
    PeerOptions options;
    options.handshakeMs = 5000;
    PeerProcess server(options, base);
    const uint32_t pid = server.WaitReady();
    ASSERT_NE(pid, 0u);
    RawClient silent(KernelPort(server.PortBase(), 0));
    ASSERT_TRUE(silent.Connected());

    LocalKernel console(CPackage::kProgramConsole, Fast());
    const auto start = Clock::now();
    console.Kernel().OpenConnection(Loopback(), KernelPort(server.PortBase(), 0));
    ASSERT_TRUE(console.WaitFor(Module(4, pid, 1), 3s));
    EXPECT_LT(Clock::now() - start, 3s);
    // Still waiting for its hello, and given up when the time is over.
    EXPECT_FALSE(silent.WaitClosed(100ms));
    EXPECT_TRUE(silent.WaitClosed(8s));
}

struct BadPeerCase {
    const char* name;
    bool hello;                  // a good hello first
    std::vector<uint8_t> bytes;  // then these
    bool dropped;                // false: they are frames without payload, the link stays
};

std::vector<uint8_t> Header(int32_t length, uint16_t type = 100)
{
    RawFrame f;
    f.type = type;
    f.destModule = 4;
    f.sourceModule = 0x38;
    f.length = length;
    return f.Bytes();
}

class BadPeerTest : public ::testing::TestWithParam<BadPeerCase> {};

TEST_P(BadPeerTest, LeavesTheServerServingOthers)
{
    const BadPeerCase& c = GetParam();
    const uint32_t base = FreeKernelPortBase();
    PeerOptions options;
    options.handshakeMs = 1000;
    PeerProcess server(options, base);
    const uint32_t pid = server.WaitReady();
    ASSERT_NE(pid, 0u);

    RawClient bad(KernelPort(server.PortBase(), 0));
    ASSERT_TRUE(bad.Connected());
    if (c.hello) {
        ASSERT_TRUE(bad.Handshake(RawHello{}));
    }
    bad.Send(c.bytes);
    if (c.dropped) {
        EXPECT_TRUE(bad.WaitClosed(5s));
    } else {
        // The server still reads this link frame by frame: a keep-alive request is answered.
        RawFrame request;
        request.type = KEEP_ALIVE;
        request.length = 4;
        request.payload = {1, 0, 0, 0};
        ASSERT_TRUE(bad.Send(request.Bytes()));
        RawFrame f;
        bool answered = false;
        while (!answered && bad.ReadFrame(f))
            answered = f.type == KEEP_ALIVE && f.sourceModule == 0 && f.length == 0;
        EXPECT_TRUE(answered);
    }

    LocalKernel console(CPackage::kProgramConsole, Fast());
    console.Kernel().OpenConnection(Loopback(), KernelPort(server.PortBase(), 0));
    ASSERT_TRUE(console.WaitFor(Module(4, pid, 1)));
    console.Ask(4, pid, kOtherComputer, 1);
    EXPECT_TRUE(console.WaitFor("reply:2"));
    EXPECT_EQ(server.Stop(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Peers, BadPeerTest,
    ::testing::Values(BadPeerCase{"GarbageForAHello", false, std::vector<uint8_t>(200, 0xA5), true},
                      BadPeerCase{"AbsurdPayloadLength", true, Header(0x7FFFFFFF), true},
                      BadPeerCase{"NegativePayloadLength", true, Header(-5), false},
                      // Its length reads as -1.
                      BadPeerCase{"GarbageForAHeader", true, std::vector<uint8_t>(63, 0xFF), false},
                      BadPeerCase{"HalfAHelloThenNothing", false, std::vector<uint8_t>(40, 0), true}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Remote password -------------------------------------------------------------------

constexpr const char* kSecret = "Tr0ub4dor&3-x";

struct PasswordCase {
    const char* name;
    const char* serverPassword;
    const char* consolePassword;
    bool sameComputer;
    bool linked;
};

class RemotePasswordTest : public ::testing::TestWithParam<PasswordCase> {};

TEST_P(RemotePasswordTest, OnlyAProvenPeerIsServedAndThePasswordNeverTravels)
{
    const PasswordCase& c = GetParam();
    const uint32_t base = FreeKernelPortBase();
    PeerOptions options;
    options.password = c.serverPassword;
    options.handshakeMs = 1500;
    if (c.sameComputer)
        options.computerId = kTestComputer;
    PeerProcess server(options, base);
    const uint32_t pid = server.WaitReady();
    ASSERT_NE(pid, 0u);
    RecordingRelay relay(KernelPort(server.PortBase(), 0));

    LocalKernel console(CPackage::kProgramConsole, Fast());
    if (*c.consolePassword != '\0')
        console.Kernel().ModifyPassword(c.consolePassword);
    console.Kernel().OpenConnection(Loopback(), relay.Port());
    const int64_t serverComputer = c.sameComputer ? kTestComputer : kOtherComputer;
    if (c.linked) {
        ASSERT_TRUE(console.WaitFor(Module(4, pid, 1)));
        console.Ask(4, pid, serverComputer, 99);
        EXPECT_TRUE(console.WaitFor("reply:100"));
    } else {
        // Refused: the link goes, and the server's modules were never shown.
        ASSERT_TRUE(console.WaitFor("closed:" + std::to_string(pid), 5s));
        EXPECT_FALSE(TheJournal().Has(Module(4, pid, 1)));
        console.Ask(4, pid, serverComputer, 99);
        EXPECT_TRUE(console.WaitFor("reply:null"));
    }
    // Asked for the proof exactly when the server has a password and the
    // console runs elsewhere; answered with the verdict.
    const std::vector<uint16_t> types = relay.TargetFrameTypes();
    const bool challenged = *c.serverPassword != '\0' && !c.sameComputer;
    ASSERT_FALSE(types.empty());
    EXPECT_EQ(types.front() == LINK_CHALLENGE, challenged);
    EXPECT_EQ(std::count(types.begin(), types.end(), LINK_VERDICT), challenged ? 1 : 0);
    // The console keeps its own password: a server's configuration does not
    // replace it.
    std::string own;
    console.Kernel().GetParameters().GetString("root", own);
    EXPECT_EQ(own, c.consolePassword);
    const std::string wire = relay.Recorded();
    EXPECT_FALSE(wire.empty());
    for (const std::string& password : {std::string(c.serverPassword), std::string(c.consolePassword)}) {
        if (!password.empty()) {
            EXPECT_EQ(wire.find(password), std::string::npos) << "password on the wire";
        }
    }
    EXPECT_EQ(server.Stop(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, RemotePasswordTest,
                         ::testing::Values(PasswordCase{"RightPassword", kSecret, kSecret, false, true},
                                           PasswordCase{"WrongPassword", kSecret, "Tr0ub4dor&4", false, false},
                                           PasswordCase{"NoPassword", kSecret, "", false, false},
                                           PasswordCase{"SameComputerNeedsNone", kSecret, "", true, true},
                                           PasswordCase{"ServerWithoutPassword", "", "", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A raw peer on another computer sends a ping to module 4 straight after the
// hellos: a server with a password answers only with its challenge.
TEST(KernelLinkTest, AnUnprovenPeerIsNeitherServedNorTold)
{
    for (const bool withPassword : {false, true}) {
        SCOPED_TRACE(withPassword ? "with password" : "without password");
        const uint32_t base = FreeKernelPortBase();
        PeerOptions options;
        options.handshakeMs = 800;
        if (withPassword)
            options.password = kSecret;
        PeerProcess server(options, base);
        const uint32_t pid = server.WaitReady();
        ASSERT_NE(pid, 0u);
        RawClient peer(KernelPort(server.PortBase(), 0));
        RawHello hello;
        ASSERT_TRUE(peer.Handshake(hello));
        RawFrame ping;
        ping.type = kPing;
        ping.destModule = 4;
        ping.destKernel = pid;
        ping.destComputer = kOtherComputer;
        ping.sourceModule = 0x38;
        ping.sourceKernel = hello.kernelId;
        ping.sourceComputer = hello.computerId;
        ping.request = 1;
        ping.length = 4;
        ping.payload = {5, 0, 0, 0};
        ASSERT_TRUE(peer.Send(ping.Bytes()));
        if (withPassword) {
            // Nor are its kernel commands obeyed.
            RawFrame shutdown;
            shutdown.type = REQUEST_SHUTDOWN;
            shutdown.destKernel = pid;
            shutdown.destComputer = kOtherComputer;
            shutdown.sourceKernel = hello.kernelId;
            shutdown.sourceComputer = hello.computerId;
            shutdown.length = 4;
            shutdown.payload = {1, 0, 0, 0};
            ASSERT_TRUE(peer.Send(shutdown.Bytes()));
        }

        std::vector<uint16_t> types;
        RawFrame f;
        while (peer.ReadFrame(f, 1s)) {
            types.push_back(f.type);
            if (f.type == kPing) {
                EXPECT_EQ(GetLe(f.payload.data(), 4), 6u);
            }
        }
        const bool answered = std::find(types.begin(), types.end(), kPing) != types.end();
        const bool configured = std::find(types.begin(), types.end(), MODULE_CONFIGURATION) != types.end();
        EXPECT_EQ(answered, !withPassword);
        EXPECT_EQ(configured, !withPassword);
        if (withPassword) {
            ASSERT_FALSE(types.empty());
            EXPECT_EQ(types.front(), LINK_CHALLENGE);
            // No proof within the handshake time: given up.
            EXPECT_TRUE(peer.WaitClosed(3s));
            // The server still serves a console that knows the password.
            LocalKernel console(CPackage::kProgramConsole, Fast());
            console.Kernel().ModifyPassword(kSecret);
            console.Kernel().OpenConnection(Loopback(), KernelPort(server.PortBase(), 0));
            EXPECT_TRUE(console.WaitFor(Module(4, pid, 1)));
        }
        EXPECT_EQ(server.Stop(), 0);
    }
}

// Notes the order in which a peer's messages reach it: "order:<context>" for a module's message,
// "order:<key>" for a key press from the peer's kernel.
class OrderModule : public CBaseModule {
public:
    CMessage* HandleMessage(CMessage* msg) override
    {
        TheJournal().Add("order:" + std::to_string(msg->GetContext()));
        return nullptr;
    }
    void SendToClients(CMessage* msg, bool) override { delete msg; }
    void OnKey(uint32_t key, int64_t) override { TheJournal().Add("order:" + std::to_string(key)); }
};

CBaseModule* MakeOrderModule() { return new OrderModule(); }

// A module here gets what a peer's modules send it straight from the link, and what the peer's
// kernel sends it through the kernel: in one burst that mixes the two, it still sees every
// message in the order it was sent.
TEST(KernelLinkTest, APeersMessagesReachAModuleInTheirOrderWhicheverWayTheyGo)
{
    constexpr uint16_t kOrderModule = 0x120;
    constexpr uint16_t kNote = 0x6100;
    constexpr int kMessages = 3000;
    LocalKernel server(CPackage::kProgramServer, Fast());
    ModuleDescriptor d = Descriptor(kOrderModule, "Order", 0);
    d.factory = &MakeOrderModule;
    server.Kernel().AddModule(d);
    server.Kernel().StartModule(kOrderModule, true);
    ASSERT_TRUE(server.Host().RunUntil([&] { return server.Host().initialized.size() == 2; }));

    RawPeer peer(server.Kernel().GetSocketListener()->GetPort(), RawHello{});
    ASSERT_TRUE(peer.Linked());
    // Once the server has told it its modules, the link is the peer's in full.
    RawFrame f;
    bool configured = false;
    while (!configured && peer.Client().ReadFrame(f, 5s))
        configured = f.type == MODULE_CONFIGURATION;
    ASSERT_TRUE(configured);

    std::vector<uint8_t> burst;
    for (int i = 0; i < kMessages; ++i) {
        RawFrame frame;
        if (i % 3 == 0) {
            CTTBuffer key(16);
            key.Write(int64_t{0}).Write(static_cast<uint32_t>(i));
            frame = peer.To(KEY_PRESSED, kOrderModule, &key, 0);
        } else {
            frame = peer.To(kNote, kOrderModule);
            frame.context = i;
        }
        const std::vector<uint8_t> bytes = frame.Bytes();
        burst.insert(burst.end(), bytes.begin(), bytes.end());
    }
    ASSERT_TRUE(peer.Client().Send(burst));
    const std::string last = "order:" + std::to_string(kMessages - 1);
    ASSERT_TRUE(server.WaitFor(last, 20s));
    std::vector<std::string> seen;
    for (const std::string& entry : TheJournal().Entries())
        if (entry.rfind("order:", 0) == 0)
            seen.push_back(entry);
    ASSERT_EQ(seen.size(), static_cast<size_t>(kMessages));
    for (int i = 0; i < kMessages; ++i)
        ASSERT_EQ(seen[static_cast<size_t>(i)], "order:" + std::to_string(i)) << "message " << i;
}

// What a peer must not do to a server, each followed by a console on
// another computer that links without a password, as it can only while the
// server has none.
struct AttackCase {
    const char* name;
    std::vector<uint8_t> (*payload)();
    uint16_t type;
};

std::vector<uint8_t> ConfigurationWithPassword()
{
    CMessage m(0, 0, 0, 0);
    m.Write(kOtherComputer).Write(Loopback()).Write(static_cast<uint32_t>(0));
    m.Write(static_cast<uint32_t>(1));
    CParameters parameters;
    parameters.SetString("root", "taken-over");
    WriteParameters(m, parameters);
    return std::vector<uint8_t>(m.GetData(), m.GetData() + m.GetLength());
}

std::vector<uint8_t> NewPassword()
{
    CMessage m(0, 0, 0, 0);
    m.WriteText("taken-over");
    return std::vector<uint8_t>(m.GetData(), m.GetData() + m.GetLength());
}

std::vector<uint8_t> Nothing() { return {}; }

class PeerAttackTest : public ::testing::TestWithParam<AttackCase> {};

TEST_P(PeerAttackTest, LeavesTheServerAsItWas)
{
    const AttackCase& c = GetParam();
    const uint32_t base = FreeKernelPortBase();
    PeerProcess server(PeerOptions{}, base);
    const uint32_t pid = server.WaitReady();
    ASSERT_NE(pid, 0u);

    LocalKernel console(CPackage::kProgramConsole, Fast());
    console.Kernel().OpenConnection(Loopback(), KernelPort(server.PortBase(), 0));
    ASSERT_TRUE(console.WaitFor(Module(4, pid, 1)));

    RawClient attacker(KernelPort(server.PortBase(), 0));
    RawHello hello;
    hello.computerId = 0x0000EE0000EE00EEll;
    ASSERT_TRUE(attacker.Handshake(hello));
    RawFrame f;
    f.type = c.type;
    f.destKernel = pid;
    f.destComputer = kOtherComputer;
    f.sourceKernel = hello.kernelId;
    f.sourceComputer = hello.computerId;
    f.payload = c.payload();
    f.length = static_cast<int32_t>(f.payload.size());
    ASSERT_TRUE(attacker.Send(f.Bytes()));
    std::this_thread::sleep_for(200ms);

    // The linked console is still served.
    console.Ask(4, pid, kOtherComputer, 10);
    EXPECT_TRUE(console.WaitFor("reply:11"));
    EXPECT_FALSE(TheJournal().Has("closed:" + std::to_string(pid)));

    // A second console without a password still gets in.
    TheJournal().Clear();
    console.Kernel().CloseAllConnections();
    ASSERT_TRUE(console.WaitFor("closed:" + std::to_string(pid)));
    // The server must have let the old link of this console go first.
    console.Host().RunUntil([] { return false; }, 300ms);
    console.Kernel().OpenConnection(Loopback(), KernelPort(server.PortBase(), 0));
    EXPECT_TRUE(console.WaitFor(Module(4, pid, 1)));
    EXPECT_EQ(server.Stop(), 0);
}

INSTANTIATE_TEST_SUITE_P(Attacks, PeerAttackTest,
                         ::testing::Values(AttackCase{"ParametersWithAPassword", &ConfigurationWithPassword,
                                                      MODULE_CONFIGURATION},
                                           AttackCase{"PasswordChange", &NewPassword, MODIFY_PASSWORD},
                                           AttackCase{"CloseEveryLink", &Nothing, CONNECTION_CLOSE_ALL},
                                           AttackCase{"StopListening", &Nothing, STOP_LISTENING}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ravelo::test
