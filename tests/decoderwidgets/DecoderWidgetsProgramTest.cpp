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

// The N6 link of the server's module 3 connected to a stand-in N6 server by another client of
// module 3; the client is null when the link did not come up.
struct SN6Link {
    std::unique_ptr<N6TestServer> n6;
    std::unique_ptr<ScriptPeer> client;
};
SN6Link ConnectN6Link(const ServerEnvironment& environment)
{
    SN6Link link;
    const std::string host = N6Address(7);
    link.n6 = std::make_unique<N6TestServer>(host, std::vector<std::string>{"--user", "timer", "--password", "pw"});
    std::unique_ptr<ScriptPeer> client = link.n6->Ready() ? StartDecoderClient(environment) : nullptr;
    if (client == nullptr || client->WaitLine("MODULE3 UP", kProgramWait).empty())
        return link;
    CTTBuffer registration(4);
    registration.Write(DM_CLIENT_PROTOCOL);
    client->Send("56 send " + std::to_string(DM_REGISTER) + " " +
                 HexBytes(registration.GetData(), registration.GetLength()));
    SConnectRequest request;
    request.hostName = host;
    request.hostAddress = "n6.example";
    request.userName = "timer";
    request.password = "pw";
    request.requestMaster = 1;
    CTTBuffer connect(64);
    request.Write(connect);
    client->Send("56 send " + std::to_string(DM_APPLIANCE_CONNECT) + " " +
                 HexBytes(connect.GetData(), connect.GetLength()));
    if (!link.n6->WaitLine("SUBSCRIBED", kProgramWait).empty())
        link.client = std::move(client);
    return link;
}

TEST(DecoderWidgetsProgramTest, TheSetupPageShowsTheWidgetsOnTheConsolesClient)
{
    ServerEnvironment environment;
    std::unique_ptr<ChildProgram> serverProgram;
    ASSERT_EQ(StartServerListening(environment, serverProgram, "server"), ServerStart::kListening)
        << serverProgram->Err();
    ChildProgram& server = *serverProgram;
    ASSERT_TRUE(WaitUntil([&] { return CanConnect(environment.kernelPort); }, kProgramWait));
    const std::string journal = environment.root + "/console.journal";
    const std::string shots = std::string(RAVELO_BINARY_DIR) + "/screenshots";
    std::filesystem::create_directories(shots);
    ChildProgram console(
        environment, std::string(RAVELO_BINARY_DIR) + "/server/DecoderWidgetsConsole", "console", {"127.0.0.1", "x"},
        {{"QT_QPA_PLATFORM", "offscreen"},
         {"RAVELO_MESSAGE_BOX", "stderr"},
         {"RAVELO_TEST_JOURNAL", journal},
         {"RAVELO_TEST_SCRIPT", "until dump = timelines t1 t2 t3 = markers 1: 2: 3:;shot decoder_widgets_console;done"},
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
    std::unique_ptr<ChildProgram> server;
    ASSERT_EQ(StartServerListening(environment, server, "server", {}, {{"TZ", "UTC0"}}), ServerStart::kListening)
        << server->Err();
    ASSERT_TRUE(WaitUntil([&] { return CanConnect(environment.kernelPort); }, kProgramWait));
    const std::string journal = environment.root + "/console.journal";
    const std::string shots = std::string(RAVELO_BINARY_DIR) + "/screenshots";
    std::filesystem::create_directories(shots);
    ChildProgram console(
        environment, std::string(RAVELO_BINARY_DIR) + "/server/DecoderWidgetsConsole", "console", {"127.0.0.1", "x"},
        {{"QT_QPA_PLATFORM", "offscreen"},
         {"RAVELO_MESSAGE_BOX", "stderr"},
         {"RAVELO_TEST_JOURNAL", journal},
         {"RAVELO_TEST_SCRIPT",
          "decoders 2;dump;drop 1 3;rows 1;until dump = list 1/000000/Timeline 3 = timelines d1 t1 t2 = "
          "markers 1: 2: 3:1,;shot decoder_widgets_n6;empty"},
         {"RAVELO_TEST_SHOTS", shots}});
    ASSERT_TRUE(
        WaitUntil([&] { return ReadWholeFile(journal).find("step decoders") != std::string::npos; }, kProgramWait))
        << console.Err();

    // The N6 link of module 3 connected to the stand-in N6 server by another client of module 3.
    SN6Link link = ConnectN6Link(environment);
    ASSERT_TRUE(link.client != nullptr) << "the N6 link did not come up";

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
    link.client->Send("56 send " + std::to_string(DM_APPLIANCE_DISCONNECT) + " -");
    EXPECT_TRUE(WaitUntil([&] { return ReadWholeFile(journal).find("\nempty\n") != std::string::npos; },
                          std::chrono::seconds(60)))
        << ReadWholeFile(journal);
    link.client.reset();
    link.n6.reset();
    console.Signal(SIGTERM);
    console.WaitExit(kProgramWait);
    server->Signal(SIGTERM);
    server->WaitExit(kProgramWait);
}

// The server with its own module 3, the test console running a script, and the N6 link of module
// 3 to the stand-in N6 server once the console waits for its decoders; all stopped at the end.
class DecoderDialogsProgramTest : public ::testing::Test {
protected:
    void Start(const std::string& script)
    {
        ASSERT_EQ(StartServerListening(m_environment, m_server, "server", {}, {{"TZ", "UTC0"}}),
                  ServerStart::kListening)
            << m_server->Err();
        ASSERT_TRUE(WaitUntil([&] { return CanConnect(m_environment.kernelPort); }, kProgramWait));
        std::filesystem::create_directories(m_shots);
        m_console = std::make_unique<ChildProgram>(
            m_environment, std::string(RAVELO_BINARY_DIR) + "/server/DecoderWidgetsConsole", "console",
            std::vector<std::string>{"127.0.0.1", "x"},
            std::map<std::string, std::string>{{"QT_QPA_PLATFORM", "offscreen"},
                                               {"RAVELO_MESSAGE_BOX", "stderr"},
                                               {"RAVELO_TEST_JOURNAL", m_journal},
                                               {"RAVELO_TEST_SCRIPT", script},
                                               {"RAVELO_TEST_SHOTS", m_shots}});
        ASSERT_TRUE(Seen("step decoders", kProgramWait)) << m_console->Err();
        m_link = ConnectN6Link(m_environment);
        ASSERT_TRUE(m_link.client != nullptr) << "the N6 link did not come up";
    }
    void TearDown() override
    {
        m_link.client.reset();
        m_link.n6.reset();
        for (ChildProgram* program : {m_console.get(), m_server.get()}) {
            if (program != nullptr) {
                program->Signal(SIGTERM);
                program->WaitExit(kProgramWait);
            }
        }
    }
    bool Seen(const std::string& text, std::chrono::milliseconds timeout)
    {
        return WaitUntil([&] { return ReadWholeFile(m_journal).find(text) != std::string::npos; }, timeout);
    }
    std::string Journal() const { return ReadWholeFile(m_journal); }

    ServerEnvironment m_environment;
    const std::string m_journal = m_environment.root + "/console.journal";
    const std::string m_shots = std::string(RAVELO_BINARY_DIR) + "/screenshots";
    std::unique_ptr<ChildProgram> m_server;
    std::unique_ptr<ChildProgram> m_console;
    SN6Link m_link;
};

// The settings dialog, opened from the decoder list, changes a decoder that module 3 serves through
// its N6 link: the timing values go out on OK (the gate time held to its range) and come back from
// module 3 into the console's copy.
TEST_F(DecoderDialogsProgramTest, SettingsChangedInTheDialogReachModuleThreeAndComeBack)
{
    Start(
        "decoders 2;drop 1 3;rows 1;until decoder 1 0 = timeline 3;select 0;open 32007;dialog;dlgtext 1 16613 5000;"
        "dlgtext 1 16612 80;dlgshot decoder_settings_console;dlgok;decoder 1 1000");
    ASSERT_TRUE(Seen("\ndecoder 1 gate 1000", std::chrono::seconds(90))) << Journal() << m_console->Err();
    const std::string lines = Journal();
    EXPECT_EQ(lines.find("timeout"), std::string::npos) << lines;
    // Before: the line's defaults as module 3 reports them.
    EXPECT_EQ(LineStarting(lines, "decoder 1 gate 240"), "decoder 1 gate 240 squelch 0 timeline 3");
    EXPECT_EQ(LineStarting(lines, "decoder 1 gate 1000"), "decoder 1 gate 1000 squelch 80 timeline 3");
    EXPECT_TRUE(std::filesystem::exists(m_shots + "/decoder_settings_console.png"));
}

// The check-system wizard over the server's module 3 and its N6 link: the test transponder's
// geotrigger on the line that serves timeline 3 confirms that timeline, and the check lands once in
// the server's day log however often the transponder passes.
TEST_F(DecoderDialogsProgramTest, TheCheckSystemWizardConfirmsATimelineFromTheN6LinkAndLogsItOnce)
{
    Start("decoders 2;drop 1 3;rows 1;checksystem;checktx 16384;checked 3;checkpassings 3");
    ASSERT_TRUE(Seen("step checked", std::chrono::seconds(90))) << Journal() << m_console->Err();
    // Twice over line 1, which serves timeline 3.
    ASSERT_TRUE(m_link.n6->Command("geotriggers 2 1 16384"));
    ASSERT_TRUE(Seen("checked 3", std::chrono::seconds(30))) << Journal() << m_console->Err();
    std::string log;
    const auto countChecks = [&] {
        log.clear();
        for (const auto& entry : std::filesystem::directory_iterator(m_environment.DataFolder() + "Log"))
            log += ReadWholeFile(entry.path().string());
        size_t count = 0;
        for (size_t at = log.find("succesfully checked."); at != std::string::npos;
             at = log.find("succesfully checked.", at + 1))
            ++count;
        return count;
    };
    EXPECT_TRUE(WaitUntil([&] { return countChecks() >= 1; }, kProgramWait)) << log;
    // A third passing reaches the wizard, and still one line stands.
    ASSERT_TRUE(m_link.n6->Command("geotriggers 1 1 16384"));
    ASSERT_TRUE(Seen("checkpassings 3", std::chrono::seconds(30))) << Journal();
    EXPECT_EQ(countChecks(), 1u) << log;
    EXPECT_NE(log.find("Timeline Timeline 3 ("), std::string::npos) << log;
}

}  // namespace
}  // namespace ravelo::test
