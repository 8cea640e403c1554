// Module 32 in the real RaveloServer on a fresh data folder, with console programs on the kernel
// link: a console that subscribes twice gets the server description twice (COM3, a
// pseudo-terminal, in its mask) and every message of the feeds once, and the scoreboard turned on
// for COM3 writes its records there; a console's feed settings are in the module's settings file
// as soon as they are applied, so a server killed right after still opens the output at its next
// start. The server's practice feed binds the fixed port 50020: the test runs in a network
// namespace of its own.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "server/feeds/DatafeedModule.h"
#include "tests/feeds/FeedPeers.h"
#include "tests/feeds/FeedSettingsBlocks.h"
#include "tests/server/ClientProgramSteps.h"
#include "tests/server/DataManagerFixture.h"
#include "tests/support/Files.h"

namespace ravelo::test {
namespace {

using namespace std::chrono_literals;

constexpr uint16_t kFeeds = CDatafeedModule::kModuleId;

class DataFeedProgramTest : public ClientProgramFixture {};

size_t CountStarting(const std::vector<std::string>& lines, const std::string& prefix)
{
    return static_cast<size_t>(
        std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
}

TEST_F(DataFeedProgramTest,
       AConsoleSubscribedTwiceGetsTwoDescriptionsEachFeedMessageOnceAndTheDescribedPortCarriesTheBoard)
{
    // COM3 is a pseudo-terminal, every other port names nothing.
    TempFolder devices("datafeed-devices");
    PtyPair com3(devices, "com3");
    ASSERT_TRUE(com3.Ready());
    std::string settings = "<?xml version=\"1.0\"?>\r\n<settings>\r\n<SerialDevices>\r\n";
    for (int port = 1; port <= CDatafeedModule::kHighestComPort; ++port) {
        const std::string name = "COM" + std::to_string(port);
        settings += "<" + name + ">" + (port == 3 ? com3.Device() : devices.File("none")) + "</" + name + ">\r\n";
    }
    settings += "</SerialDevices>\r\n</settings>\r\n";
    std::filesystem::create_directories(environment.DataFolder() + "Config");
    WriteWholeFile(environment.DataFolder() + "Config/Module0020.xml", settings);
    std::unique_ptr<ChildProgram> server = StartServer("server");

    std::unique_ptr<ChildProgram> twice = StartClient(
        {SendTo("B", kFeeds, CDatafeedModule::kSubscribe), Wait("B", CDatafeedModule::kSubscribe),
         SendTo("B", kFeeds, CDatafeedModule::kSubscribe), Wait("B", CDatafeedModule::kSubscribe), "B:hold"},
        "twice");
    ASSERT_TRUE(twice->WaitOut("holding", 60s)) << twice->Out();
    // Another console asks for the settings: they go to every subscriber, the first one once.
    std::vector<std::string> lines = RunClient({
        SendTo("B", kFeeds, CDatafeedModule::kSubscribe),
        Wait("B", CDatafeedModule::kSubscribe),
        SendTo("B", kFeeds, CDatafeedModule::kScoreboardSettings),
        Wait("B", CDatafeedModule::kScoreboardSettings),
        SendTo("B", kFeeds, CDatafeedModule::kMultiloopSettings),
        Wait("B", CDatafeedModule::kMultiloopSettings),
    });
    ASSERT_FALSE(lines.empty());
    ASSERT_EQ(lines.back(), "DONE");
    const std::string from = " from " + std::to_string(kFeeds) + " ";
    const auto got = [&](uint16_t type) { return "B got " + std::to_string(type) + from; };
    // The multiloop settings came after the scoreboard's on the same link.
    ASSERT_TRUE(twice->WaitOut(got(CDatafeedModule::kMultiloopSettings), kProgramWait)) << twice->Out();
    lines = Lines(twice->Out());
    EXPECT_EQ(CountStarting(lines, got(CDatafeedModule::kSubscribe)), 2u);
    EXPECT_EQ(CountStarting(lines, got(CDatafeedModule::kScoreboardSettings)), 1u);
    EXPECT_EQ(CountStarting(lines, got(CDatafeedModule::kMultiloopSettings)), 1u);

    // The description: the host name, COM3 alone in the mask, and the loopback address the
    // server is given, in network byte order.
    char host[256] = {};
    ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
    const std::string description = Payload(lines, "B", CDatafeedModule::kSubscribe, kFeeds);
    EXPECT_EQ(Hex(description), Hex(Bytes().Text(host).U32(1u << 3).U32(1).U8(127).U8(0).U8(0).U8(1).Get()));
    ASSERT_TRUE(twice->Signal(SIGKILL));
    twice->WaitExit(kProgramWait);

    // The scoreboard on COM3 too: the idle clock goes to the serial line, and a reset's "$I"
    // follows it there.
    const std::string apply = ScoreboardApplyHex(Payload(lines, "B", CDatafeedModule::kScoreboardSettings, kFeeds), 1,
                                                 FreeTcpPorts(1), 0, 5, 3);
    const auto run = [&](const std::vector<std::string>& steps) {
        std::vector<std::string> all = {SendTo("B", kFeeds, CDatafeedModule::kSubscribe),
                                        Wait("B", CDatafeedModule::kSubscribe)};
        all.insert(all.end(), steps.begin(), steps.end());
        // The settings asked for last show the module has taken what came before.
        all.push_back(SendTo("B", kFeeds, CDatafeedModule::kScoreboardSettings));
        all.push_back(Wait("B", CDatafeedModule::kScoreboardSettings));
        const std::vector<std::string> out = RunClient(all);
        return !out.empty() && out.back() == "DONE";
    };
    ASSERT_TRUE(run({SendTo("B", kFeeds, CDatafeedModule::kScoreboardApply, apply)}));
    std::string serial;
    const auto records = [&](const std::string& prefix) {
        size_t n = 0;
        for (size_t at = 0; (at = serial.find("\r\n" + prefix, at)) != std::string::npos; at += 2)
            ++n;
        return n + (serial.rfind(prefix, 0) == 0 ? 1 : 0);
    };
    EXPECT_TRUE(WaitUntil(
        [&] {
            serial += com3.ReadMore(50ms);
            return records("$F,") >= 2;
        },
        kProgramWait))
        << serial;
    ASSERT_TRUE(run({SendTo("B", kFeeds, CDatafeedModule::kResetScoreboard)}));
    EXPECT_TRUE(WaitUntil(
        [&] {
            serial += com3.ReadMore(50ms);
            return records("$I,") >= 1 && serial.size() >= 2 && serial.compare(serial.size() - 2, 2, "\r\n") == 0;
        },
        kProgramWait))
        << serial;
    // Whole records only, each a "$" line ending in CR LF.
    for (size_t at = 0, end; at < serial.size(); at = end + 2) {
        end = serial.find("\r\n", at);
        ASSERT_NE(end, std::string::npos) << serial;
        EXPECT_EQ(serial[at], '$') << serial.substr(at, end - at);
        EXPECT_EQ(serial.substr(at, end - at).find_first_of("\r\n"), std::string::npos);
    }
    StopServer(*server);
    EXPECT_EQ(ServerErrors(server->Err()), "");
}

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
    EXPECT_TRUE(WaitUntil([&] { return CanConnect(port); }, kProgramWait));
    const std::string file = environment.DataFolder() + "Config/Module0020.xml";
    for (const char* element :
         {"<Enable>1</Enable>", "<AutoRefreshMode>1</AutoRefreshMode>", "<AutoRefreshInterval>9</AutoRefreshInterval>"})
        EXPECT_NE(ReadWholeFile(file).find(element), std::string::npos) << element << "\n" << ReadWholeFile(file);

    ASSERT_TRUE(server->Signal(SIGKILL));
    server->WaitExit(kProgramWait);
    server = StartServer("again");
    EXPECT_TRUE(WaitUntil([&] { return CanConnect(port); }, kProgramWait)) << "the Strevon server on " << port;
    EXPECT_NE(ReadWholeFile(file).find("<Enable>1</Enable>"), std::string::npos) << ReadWholeFile(file);
    StopServer(*server);
}

}  // namespace
}  // namespace ravelo::test
