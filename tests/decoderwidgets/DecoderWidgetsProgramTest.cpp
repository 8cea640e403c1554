// The decoder widgets on the setup page of a console linked to a real RaveloServer: the page comes
// up with the widgets bound to the console's decoder-manager client (bound to the server's own
// module 3) and shows the track's timelines; with the server's N6 link streaming from the stand-in
// N6 server, the lines arrive in the widgets as decoders, a decoder dropped on a marker is put on
// that timeline by module 3 and comes back there, and the N6 server going away empties the widgets.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "framework/kernel/TTBuffer.h"
#include "framework/views/DMMessages.h"
#include "server/connectors/DecoderRecords.h"
#include "tests/connectors/DecoderClient.h"
#include "tests/connectors/N6TestServer.h"
#include "tests/data/StoreTestObjects.h"
#include "tests/support/Files.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TestPorts.h"
#include "tests/support/WaitUntil.h"

namespace ravelo::test {
namespace {

std::string LineStarting(const std::string& text, const std::string& prefix)
{
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0)
            return line;
    return "missing " + prefix;
}

TEST(DecoderWidgetsProgramTest, TheSetupPageShowsTheWidgetsOnTheConsolesClient)
{
    ServerEnvironment environment;
    ChildProgram server(environment, ServerProgram(), "server");
    ASSERT_TRUE(server.WaitOut("Discovery port")) << server.Err();
    ASSERT_TRUE(WaitUntil([&] { return CanConnect(environment.kernelPort); }, kProgramWait));
    const std::string journal = environment.root + "/console.journal";
    const std::string shots = std::string(RAVELO_BINARY_DIR) + "/screenshots";
    std::filesystem::create_directories(shots);
    ChildProgram console(environment, std::string(RAVELO_BINARY_DIR) + "/server/DecoderWidgetsConsole", "console",
                         {"127.0.0.1", "x"},
                         {{"QT_QPA_PLATFORM", "offscreen"},
                          {"RAVELO_MESSAGE_BOX", "stderr"},
                          {"RAVELO_TEST_JOURNAL", journal},
                          {"RAVELO_TEST_SCRIPT", "wait 300;dump;shot decoder_widgets_console;done"},
                          {"RAVELO_TEST_SHOTS", shots}});
    ASSERT_TRUE(WaitUntil([&] { return ReadWholeFile(journal).find("step done") != std::string::npos; }, kProgramWait))
        << ReadWholeFile(journal) << console.Err();
    const std::string lines = ReadWholeFile(journal);
    EXPECT_EQ(LineStarting(lines, "list"), "list");
    EXPECT_EQ(LineStarting(lines, "timelines"), "timelines t1 t2 t3");
    EXPECT_EQ(LineStarting(lines, "markers"), "markers 1: 2: 3:");
    EXPECT_TRUE(std::filesystem::exists(shots + "/decoder_widgets_console.png"));
    console.Signal(SIGTERM);
    console.WaitExit(kProgramWait);
    server.Signal(SIGTERM);
    server.WaitExit(kProgramWait);
}

TEST(DecoderWidgetsProgramTest, LinesOfTheN6LinkShowAsDecodersAndADropPutsOneOnItsTimeline)
{
    ServerEnvironment environment;
    ChildProgram server(environment, ServerProgram(), "server", {}, {{"TZ", "UTC0"}});
    ASSERT_TRUE(server.WaitOut("Discovery port")) << server.Err();
    ASSERT_TRUE(WaitUntil([&] { return CanConnect(environment.kernelPort); }, kProgramWait));
    const std::string journal = environment.root + "/console.journal";
    const std::string shots = std::string(RAVELO_BINARY_DIR) + "/screenshots";
    std::filesystem::create_directories(shots);
    ChildProgram console(
        environment, std::string(RAVELO_BINARY_DIR) + "/server/DecoderWidgetsConsole", "console", {"127.0.0.1", "x"},
        {{"QT_QPA_PLATFORM", "offscreen"},
         {"RAVELO_MESSAGE_BOX", "stderr"},
         {"RAVELO_TEST_JOURNAL", journal},
         {"RAVELO_TEST_SCRIPT", "decoders 2;dump;drop 1 3;rows 1;wait 500;dump;shot decoder_widgets_n6;empty"},
         {"RAVELO_TEST_SHOTS", shots}});
    ASSERT_TRUE(
        WaitUntil([&] { return ReadWholeFile(journal).find("step decoders") != std::string::npos; }, kProgramWait))
        << console.Err();

    // The N6 link of module 3 connected to the stand-in N6 server by another client of module 3.
    const std::string host = N6Address(7);
    auto n6 = std::make_unique<N6TestServer>(host, std::vector<std::string>{"--user", "timer", "--password", "pw"});
    ASSERT_TRUE(n6->Ready());
    std::unique_ptr<ScriptPeer> client = StartDecoderClient(environment);
    ASSERT_NE(client, nullptr);
    ASSERT_FALSE(client->WaitLine("MODULE3 UP", kProgramWait).empty());
    ConnectN6Link(*client, host, "timer", "pw");
    ASSERT_FALSE(n6->WaitLine("SUBSCRIBED", kProgramWait).empty());

    // The two lines reach the console as decoders without a port: the timeline view lists none.
    ASSERT_TRUE(WaitUntil([&] { return ReadWholeFile(journal).find("step drop") != std::string::npos; },
                          std::chrono::seconds(70)))
        << ReadWholeFile(journal);
    std::string lines = ReadWholeFile(journal);
    EXPECT_EQ(lines.find("timeout"), std::string::npos) << lines;
    EXPECT_EQ(LineStarting(lines, "list"), "list");
    EXPECT_EQ(LineStarting(lines, "timelines"), "timelines t1 t2 t3");
    // The drop: module 3 puts line 1 on timeline 3 and tells every client.
    ASSERT_TRUE(WaitUntil([&] { return ReadWholeFile(journal).find("step shot") != std::string::npos; }, kProgramWait))
        << ReadWholeFile(journal);
    lines = ReadWholeFile(journal);
    EXPECT_NE(lines.find("drop taken"), std::string::npos);
    const std::string after = lines.substr(lines.find("drop taken"));
    EXPECT_EQ(LineStarting(after, "list"), "list 1/000000/Timeline 3");
    EXPECT_EQ(LineStarting(after, "timelines"), "timelines d1 t1 t2");
    EXPECT_EQ(LineStarting(after, "markers"), "markers 1: 2: 3:1,");

    // Module 3 drops the N6 link: every line leaves every widget.
    client->Send("56 send " + std::to_string(DM_APPLIANCE_DISCONNECT) + " -");
    EXPECT_TRUE(WaitUntil([&] { return ReadWholeFile(journal).find("\nempty\n") != std::string::npos; },
                          std::chrono::seconds(60)))
        << ReadWholeFile(journal);
    client.reset();
    n6.reset();
    console.Signal(SIGTERM);
    console.WaitExit(kProgramWait);
    server.Signal(SIGTERM);
    server.WaitExit(kProgramWait);
}

}  // namespace
}  // namespace ravelo::test
