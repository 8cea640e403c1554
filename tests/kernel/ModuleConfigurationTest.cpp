// The module configuration that two kernels exchange when a link opens, seen
// from a raw peer on the wire: which program sends its kernel parameters
// (never the remote password), and what a configuration that names a
// computer nobody knows changes.

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "framework/kernel/KernelMessages.h"
#include "framework/kernel/Parameters.h"
#include "framework/kernel/SocketListener.h"
#include "tests/support/LinkTestSupport.h"

namespace ravelo::test {
namespace {

constexpr const char* kPassword = "C0rrect-Horse";
constexpr uint32_t kPeerKernel = 4242;

// The payload of a frame in m, to be read as the kernel reads a message.
void TakePayload(const RawFrame& frame, CMessage& m)
{
    if (!frame.payload.empty())
        m.WriteRaw(frame.payload.data(), static_cast<uint32_t>(frame.payload.size()));
    m.Rewind();
}

// The next frame of that type within the time; frames of other types are
// skipped.
bool ReadFrameOfType(RawClient& peer, uint16_t type, RawFrame& frame)
{
    while (peer.ReadFrame(frame))
        if (frame.type == type)
            return true;
    return false;
}

// A MODULE_CONFIGURATION payload: the sender's computer description, the
// parameters flag and, after a flag of 1, the parameters.
struct SConfiguration {
    int64_t computerId = 0;
    ModuleMap modules;
    uint32_t flag = 0;
    CParameters parameters;
    bool readable = false;  // read to its last byte without running short

    static SConfiguration Read(const RawFrame& frame)
    {
        SConfiguration c;
        CMessage m(frame.type, 0, 0, 0);
        TakePayload(frame, m);
        uint32_t ip = 0;
        m.Read(c.computerId).Read(ip);
        ReadProcesses(m, c.computerId, c.modules);
        m.Read(c.flag);
        if (c.flag == 1)
            ReadParameters(m, c.parameters);
        c.readable = !m.IsReadFailed() && m.GetRemaining() == 0;
        return c;
    }
};

// A frame from the raw peer (kernel kPeerKernel on peerComputer) to module 0
// of the kernel under test.
RawFrame ToKernel(uint16_t type, uint32_t kernelId, int64_t peerComputer, std::vector<uint8_t> payload = {})
{
    RawFrame f;
    f.type = type;
    f.destKernel = kernelId;
    f.destComputer = kTestComputer;
    f.sourceKernel = kPeerKernel;
    f.sourceComputer = peerComputer;
    f.payload = std::move(payload);
    f.length = static_cast<int32_t>(f.payload.size());
    return f;
}

// A configuration that describes one process kPeerKernel with one module on
// computerId, then the flag and the parameters.
std::vector<uint8_t> Configuration(int64_t computerId, uint16_t moduleId, const CParameters* parameters)
{
    CMessage m(0, 0, 0, 0);
    m.Write(computerId).Write(Loopback()).Write(static_cast<uint32_t>(1));
    m.Write(kPeerKernel).Write(kProduct).Write(static_cast<uint32_t>(1));
    m.Write(moduleId).WriteText("Module" + std::to_string(moduleId)).Write(static_cast<uint32_t>(0));
    m.Write(static_cast<uint32_t>(1));
    m.Write(static_cast<uint32_t>(parameters != nullptr ? 1 : 0));
    if (parameters != nullptr)
        WriteParameters(m, *parameters);
    return std::vector<uint8_t>(m.GetData(), m.GetData() + m.GetLength());
}

struct FlagCase {
    const char* name;
    uint32_t programType;      // of the kernel under test
    uint32_t peerProgramType;  // what the raw peer's hello says
    uint8_t peerProduct;
    uint32_t flag;  // the kernel's parameters flag
};

void PrintTo(const FlagCase& c, std::ostream* os) { *os << c.name; }

class ParametersFlagTest : public ::testing::TestWithParam<FlagCase> {};

// The kernel under test has a remote password; the raw peer runs on the same
// computer, so that no proof of the password comes first. A console opens
// the link, the servers accept it.
TEST_P(ParametersFlagTest, ServersSendTheirParametersToProgramsThatAreNoServer)
{
    const FlagCase& c = GetParam();
    LocalKernel kernel(c.programType, SLinkTimings{});
    kernel.Kernel().ModifyPassword(kPassword);
    RawHello hello;
    hello.product = c.peerProduct;
    hello.programType = c.peerProgramType;
    hello.computerId = kTestComputer;
    hello.kernelId = kPeerKernel;

    RawServer listener;
    std::unique_ptr<RawClient> peer;
    if (c.programType == CPackage::kProgramConsole) {
        kernel.Kernel().OpenConnection(Loopback(), listener.Port());
        const int fd = listener.Accept();
        ASSERT_GE(fd, 0);
        peer = std::make_unique<RawClient>(fd, true);
    } else {
        peer = std::make_unique<RawClient>(kernel.Kernel().GetSocketListener()->GetPort());
    }
    ASSERT_TRUE(peer->Handshake(hello));

    RawFrame frame;
    ASSERT_TRUE(ReadFrameOfType(*peer, MODULE_CONFIGURATION, frame));
    const SConfiguration configuration = SConfiguration::Read(frame);
    EXPECT_TRUE(configuration.readable);
    EXPECT_EQ(configuration.computerId, kTestComputer);
    EXPECT_EQ(configuration.modules, (ModuleMap{{{kTestComputer, kernel.Env().Pid()}, {kProbe}}}));
    EXPECT_EQ(configuration.flag, c.flag);
    // The password stays with its program: a peer proves it knows it.
    EXPECT_FALSE(configuration.parameters.HasValue("root"));
}

INSTANTIATE_TEST_SUITE_P(
    Programs, ParametersFlagTest,
    ::testing::Values(
        FlagCase{"ServerToConsole", CPackage::kProgramServer, CPackage::kProgramConsole, kProduct, 1},
        FlagCase{"ServerToSecondServer", CPackage::kProgramServer, CPackage::kProgramSecondServer, kProduct, 1},
        FlagCase{"ServerToServer", CPackage::kProgramServer, CPackage::kProgramServer, kProduct, 0},
        FlagCase{"ServerToConsoleOfAnotherProduct", CPackage::kProgramServer, CPackage::kProgramConsole, 21, 0},
        FlagCase{"SecondServerToConsole", CPackage::kProgramSecondServer, CPackage::kProgramConsole, kProduct, 1},
        FlagCase{"SecondServerToServer", CPackage::kProgramSecondServer, CPackage::kProgramServer, kProduct, 0},
        FlagCase{"ConsoleToServer", CPackage::kProgramConsole, CPackage::kProgramServer, kProduct, 0},
        FlagCase{"ConsoleToSecondServer", CPackage::kProgramConsole, CPackage::kProgramSecondServer, kProduct, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A raw server on another computer links to a second server and describes a
// computer that the second server does not know, with parameters: no entry
// changes and the modules hear nothing, but the parameters are taken, and
// the second server hands them on to a console.
TEST(ModuleConfigurationTest, AnUnknownComputerChangesNoEntryButItsParametersAreTaken)
{
    constexpr int64_t kUnknownComputer = 0x0000EE0000EE00EEll;
    LocalKernel second(CPackage::kProgramSecondServer, SLinkTimings{});
    const uint32_t kernelId = second.Env().Pid();
    const uint16_t port = second.Kernel().GetSocketListener()->GetPort();

    RawClient server(port);
    RawHello serverHello;
    serverHello.programType = CPackage::kProgramServer;
    serverHello.kernelId = kPeerKernel;
    ASSERT_TRUE(server.Handshake(serverHello));
    RawFrame frame;
    // The link is announced once the second server has sent its own.
    ASSERT_TRUE(ReadFrameOfType(server, MODULE_CONFIGURATION, frame));
    EXPECT_EQ(SConfiguration::Read(frame).flag, 0u);

    CParameters parameters;
    parameters.SetString("course", "north");
    ASSERT_TRUE(server.Send(
        ToKernel(MODULE_CONFIGURATION, kernelId, kRawComputer, Configuration(kUnknownComputer, 7, &parameters))
            .Bytes()));
    // Its own computer, next: the modules hear of this one.
    ASSERT_TRUE(server.Send(
        ToKernel(MODULE_CONFIGURATION, kernelId, kRawComputer, Configuration(kRawComputer, 9, nullptr)).Bytes()));
    ASSERT_TRUE(second.WaitFor("module:9:" + std::to_string(kPeerKernel) + ":1"));
    for (const std::string& entry : TheJournal().Entries())
        EXPECT_NE(entry.rfind("module:7:", 0), 0u) << entry;

    // The registry, as ALL_MODULES answers it.
    RawFrame ask = ToKernel(ALL_MODULES, kernelId, kRawComputer);
    ask.sourceModule = 0x38;
    ask.request = 1;
    ASSERT_TRUE(server.Send(ask.Bytes()));
    ASSERT_TRUE(ReadFrameOfType(server, ALL_MODULES, frame));
    CMessage all(ALL_MODULES, 0, 0, 0);
    TakePayload(frame, all);
    uint32_t computers = 0;
    all.Read(computers);
    ModuleMap registry;
    for (uint32_t i = 0; i < computers && !all.IsReadFailed(); ++i) {
        int64_t computerId = 0;
        uint32_t ip = 0;
        all.Read(computerId).Read(ip);
        EXPECT_NE(computerId, kUnknownComputer);
        ReadProcesses(all, computerId, registry);
    }
    ASSERT_FALSE(all.IsReadFailed());
    EXPECT_EQ(registry[std::make_pair(kRawComputer, kPeerKernel)], (std::set<uint16_t>{9}));

    // A console that links now gets the parameters that came with it.
    RawClient console(port);
    RawHello consoleHello;
    consoleHello.programType = CPackage::kProgramConsole;
    consoleHello.computerId = 0x0000CC0000CC00CCll;
    consoleHello.kernelId = 4343;
    ASSERT_TRUE(console.Handshake(consoleHello));
    ASSERT_TRUE(ReadFrameOfType(console, MODULE_CONFIGURATION, frame));
    const SConfiguration handedOn = SConfiguration::Read(frame);
    EXPECT_TRUE(handedOn.readable);
    EXPECT_EQ(handedOn.flag, 1u);
    EXPECT_EQ(handedOn.parameters.GetTexts(), (std::map<std::string, std::string, std::less<>>{{"course", "north"}}));
}

}  // namespace
}  // namespace ravelo::test
