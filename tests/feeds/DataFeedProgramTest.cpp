// Module 32 in the real RaveloServer on a fresh data folder, with a console program on the kernel
// link: a console's feed settings are in the module's settings file as soon as they are applied,
// so a server killed right after still opens the output at its next start.

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "server/feeds/DatafeedModule.h"
#include "tests/server/ClientProgramSteps.h"
#include "tests/server/DataManagerFixture.h"
#include "tests/support/Files.h"

namespace ravelo::test {
namespace {

using namespace std::chrono_literals;

constexpr uint16_t kFeeds = CDatafeedModule::kModuleId;

class DataFeedProgramTest : public ClientProgramFixture {};

TEST_F(DataFeedProgramTest, AnAppliedSettingSurvivesAKillAndTheOutputOpensAgain)
{
    std::unique_ptr<ChildProgram> server = StartServer("server");
    std::vector<std::string> lines = RunClient({
        SendTo("A", kFeeds, CDatafeedModule::kSubscribe),
        Wait("A", CDatafeedModule::kSubscribe),
        SendTo("A", kFeeds, CDatafeedModule::kScoreboardSettings),
        Wait("A", CDatafeedModule::kScoreboardSettings),
    });
    const std::string settings = Payload(lines, "A", CDatafeedModule::kScoreboardSettings, kFeeds);
    ASSERT_GE(settings.size(), 4u * 3 + 3 + 4 + 4);
    // The stream block up to the version text, which stays; then the scoreboard's own values.
    CTTBuffer in(static_cast<uint32_t>(settings.size()));
    in.WriteRaw(settings.data(), static_cast<uint32_t>(settings.size()));
    in.Rewind();
    uint32_t enable = 0, comPort = 0, baud = 0, tcpPort = 0, cor = 0, sp = 0, sr = 0, count = 0;
    uint8_t parity = 0, dataBits = 0, stopBits = 0;
    std::string version;
    in.Read(enable).Read(comPort).Read(baud).Read(parity).Read(dataBits).Read(stopBits).Read(tcpPort);
    in.ReadText(version).Read(cor).Read(sp).Read(sr).Read(count);
    ASSERT_FALSE(in.IsReadFailed());
    EXPECT_EQ(enable, 0u);
    EXPECT_EQ(tcpPort, 50000u);
    const uint16_t port = FreeTcpPorts(1);
    const std::string apply = Bytes()
                                  .U32(1)
                                  .U32(0)
                                  .U32(baud)
                                  .U8(parity)
                                  .U8(dataBits)
                                  .U8(stopBits)
                                  .U32(port)
                                  .Text(version)
                                  .U32(cor)
                                  .U32(sp)
                                  .U32(sr)
                                  .U32(count)
                                  .U8(0)
                                  .U8(1)
                                  .U32(9)
                                  .Get();
    lines = RunClient({
        SendTo("A", kFeeds, CDatafeedModule::kSubscribe),
        Wait("A", CDatafeedModule::kSubscribe),
        SendTo("A", kFeeds, CDatafeedModule::kScoreboardApply, Hex(apply)),
        SendTo("A", kFeeds, CDatafeedModule::kScoreboardSettings),
        Wait("A", CDatafeedModule::kScoreboardSettings),
    });
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "DONE");
    EXPECT_TRUE(WaitUntil([&] { return CanConnect(port); }, 10s));
    const std::string file = environment.DataFolder() + "Config/Module0020.xml";
    for (const char* element :
         {"<Enable>1</Enable>", "<AutoRefreshMode>1</AutoRefreshMode>", "<AutoRefreshInterval>9</AutoRefreshInterval>"})
        EXPECT_NE(ReadWholeFile(file).find(element), std::string::npos) << element << "\n" << ReadWholeFile(file);

    ASSERT_TRUE(server->Signal(SIGKILL));
    server->WaitExit(10s);
    server = StartServer("again");
    EXPECT_TRUE(WaitUntil([&] { return CanConnect(port); }, 10s)) << "the Strevon server on " << port;
    EXPECT_NE(ReadWholeFile(file).find("<Enable>1</Enable>"), std::string::npos) << ReadWholeFile(file);
    StopServer(*server);
}

}  // namespace
}  // namespace ravelo::test
