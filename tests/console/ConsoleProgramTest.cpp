#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/AdoptedPrograms.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/WaitUntil.h"

namespace ravelo::test {
namespace {

using namespace std::chrono_literals;

class ConsoleProgramTest : public ::testing::Test {
protected:
    void SetUp() override { ::prctl(PR_SET_CHILD_SUBREAPER, 1); }
    void TearDown() override
    {
        EndAdopted("RaveloConsole");
        EndAdopted("RaveloServer");
    }

    std::unique_ptr<ChildProgram> StartServer()
    {
        std::unique_ptr<ChildProgram> server;
        EXPECT_EQ(StartServerListening(m_env, server, "server"), ServerStart::kListening)
            << server->Out() << server->Err();
        return server;
    }
    std::unique_ptr<ChildProgram> StartConsole(const std::string& name, const std::vector<std::string>& arguments)
    {
        return std::make_unique<ChildProgram>(m_env, ConsoleProgram(), name, arguments, ConsoleEnvironment(name));
    }
    std::map<std::string, std::string> ConsoleEnvironment(const std::string& name) const
    {
        return {{"QT_QPA_PLATFORM", "offscreen"},
                {"RAVELO_MESSAGE_BOX", "stderr"},
                {"RAVELO_DEBUG_LOG", m_env.root + "/" + name + "-debug.log"}};
    }
    std::string DebugLog(const std::string& name) const
    {
        return ReadWholeFile(m_env.root + "/" + name + "-debug.log");
    }
    // The last line of the console's trace that starts with the prefix, without the prefix.
    std::string LastTraced(const std::string& name, const std::string& prefix) const
    {
        const std::string log = DebugLog(name);
        const size_t at = log.rfind(prefix);
        if (at == std::string::npos)
            return {};
        const size_t end = log.find_first_of("\r\n", at);
        return log.substr(at + prefix.size(), end == std::string::npos ? std::string::npos : end - at - prefix.size());
    }
    // A console installed without the server beside it: it starts none and links to none by itself.
    std::string ConsoleAlone()
    {
        const std::string folder = m_env.root + "/console-only";
        std::filesystem::create_directories(folder);
        const std::string program = folder + "/RaveloConsole";
        std::error_code linked;
        std::filesystem::create_hard_link(ConsoleProgram(), program, linked);
        if (linked)
            std::filesystem::copy_file(ConsoleProgram(), program);
        return program;
    }

    ServerEnvironment m_env;
};

TEST_F(ConsoleProgramTest, StartsItsPresetOnlyOnceTheServersModuleConfigurationArrived)
{
    auto server = StartServer();
    auto console = StartConsole("announcer", {"127.0.0.1", "announcer"});
    ASSERT_TRUE(console->WaitOut("Started the preset announcer")) << console->Out() << console->Err();
    EXPECT_NE(console->Out().find("Linked to"), std::string::npos);
    // The line is printed as the start is sent; the kernel traces the start as it routes it.
    std::string trace;
    size_t start = std::string::npos;
    const auto traced = [&] {
        trace = DebugLog("announcer");
        for (size_t at = trace.find("-> Anou"); at != std::string::npos; at = trace.find("-> Anou", at + 1)) {
            const size_t end = trace.find('\n', at);
            if (trace.substr(at, end - at).find("MODULE_START") != std::string::npos) {
                start = at;
                return true;
            }
        }
        return false;
    };
    ASSERT_TRUE(WaitUntil(traced, kProgramWait)) << trace;
    const size_t configuration = trace.find("MODULE_CONFIGURATION");
    ASSERT_NE(configuration, std::string::npos) << trace;
    EXPECT_LT(configuration, start);
    // The announcer alone runs: no other console module was started.
    EXPECT_EQ(trace.find("-> Main"), std::string::npos);
    EXPECT_TRUE(console->Signal(SIGTERM));
    EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();
    EXPECT_TRUE(server->Running());
}

TEST_F(ConsoleProgramTest, ConsoleNamesChooseThePresetOrEndTheProgram)
{
    auto server = StartServer();
    // One character: the first preset; a host alone is the same.
    auto first = StartConsole("x", {"127.0.0.1", "x"});
    ASSERT_TRUE(first->WaitOut("Started the preset (first)")) << first->Out() << first->Err();
    EXPECT_TRUE(first->Signal(SIGTERM));
    EXPECT_EQ(first->WaitExit(kProgramWait), 0);
    auto hostOnly = StartConsole("host-only", {"127.0.0.1"});
    ASSERT_TRUE(hostOnly->WaitOut("Started the preset (first)")) << hostOnly->Out() << hostOnly->Err();
    EXPECT_TRUE(hostOnly->Signal(SIGTERM));
    EXPECT_EQ(hostOnly->WaitExit(kProgramWait), 0);
    // Names of two or more characters that no preset has end the program at once, with the usage
    // on stderr and a failing status; --help prints the same usage and succeeds.
    const std::string usage =
        "usage: RaveloConsole [<host> [<console>]], <console> one of: announcer, simulation, "
        "resultmonitor, diagnostics (the host alone starts the administration console)";
    for (const char* name : {"timing", "debug", "xy"}) {
        auto console = StartConsole(std::string("name-") + name, {"127.0.0.1", name});
        EXPECT_EQ(console->WaitExit(kProgramWait), 2) << name;
        EXPECT_EQ(console->Out().find("Started the preset"), std::string::npos) << name;
        EXPECT_NE(console->Err().find("Unknown console \"" + std::string(name) + "\"; " + usage), std::string::npos)
            << name << ": " << console->Err();
    }
    // An empty host is refused the same way, also with a known console name.
    auto noHost = StartConsole("no-host", {"", "announcer"});
    EXPECT_EQ(noHost->WaitExit(kProgramWait), 2);
    EXPECT_NE(noHost->Err().find("No server host; " + usage), std::string::npos) << noHost->Err();
    auto help = StartConsole("help", {"--help"});
    EXPECT_EQ(help->WaitExit(kProgramWait), 0);
    EXPECT_EQ(help->Out(), usage + "\n");
    // An option is no host, and a word after the console name has no meaning: the usage and 2,
    // before any link is tried. Qt's own options are still Qt's.
    struct SRefused {
        std::vector<std::string> arguments;
        const char* argument;
    };
    const SRefused refused[] = {{{"--bogus"}, "--bogus"},
                                {{"-x", "announcer"}, "-x"},
                                {{"127.0.0.1", "announcer", "extra"}, "extra"},
                                {{"127.0.0.1", "announcer", ""}, ""}};
    for (const SRefused& c : refused) {
        SCOPED_TRACE(c.arguments.front() + " ... " + c.argument);
        auto console = StartConsole(std::string("refused-") + std::to_string(&c - refused), c.arguments);
        EXPECT_EQ(console->WaitExit(kProgramWait), 2);
        EXPECT_EQ(console->Out().find("Started the preset"), std::string::npos);
        EXPECT_NE(console->Err().find("Unknown argument \"" + std::string(c.argument) + "\"; " + usage),
                  std::string::npos)
            << console->Err();
        EXPECT_EQ(console->Err().find("Unable to make a connection"), std::string::npos) << console->Err();
    }
    auto qtOption = StartConsole("qt-option", {"-platform", "offscreen", "127.0.0.1", "announcer"});
    ASSERT_TRUE(qtOption->WaitOut("Started the preset announcer")) << qtOption->Out() << qtOption->Err();
    EXPECT_TRUE(qtOption->Signal(SIGTERM));
    EXPECT_EQ(qtOption->WaitExit(kProgramWait), 0);
    // A host text that is no host is refused before any lookup.
    auto shell = StartConsole("bad-host", {"127.0.0.1;touch x", "announcer"});
    EXPECT_EQ(shell->WaitExit(kProgramWait), 0);
    EXPECT_NE(shell->Err().find("Unable to make a connection"), std::string::npos) << shell->Err();
    EXPECT_NE(DebugLog("bad-host").find("Refused the host text"), std::string::npos);
}

TEST_F(ConsoleProgramTest, ASecondConsoleOfOnePresetWarnsAndQuits)
{
    auto server = StartServer();
    auto first = StartConsole("first", {"127.0.0.1", "announcer"});
    ASSERT_TRUE(first->WaitOut("Started the preset announcer")) << first->Out() << first->Err();
    auto second = StartConsole("second", {"localhost", "announcer"});
    EXPECT_EQ(second->WaitExit(kProgramWait), 0);
    EXPECT_NE(second->Err().find("Ravelo console warning: An instance of this application is already running"),
              std::string::npos)
        << second->Err();
    // Another preset runs beside it.
    auto other = StartConsole("other", {"127.0.0.1", "diagnostics"});
    EXPECT_TRUE(other->WaitOut("Started the preset diagnostics")) << other->Out() << other->Err();
    EXPECT_TRUE(first->Running());
    // Losing the server ends the consoles of a command line.
    EXPECT_TRUE(server->Signal(SIGKILL));
    EXPECT_EQ(first->WaitExit(kProgramWait), 0) << first->Err();
    EXPECT_EQ(other->WaitExit(kProgramWait), 0) << other->Err();
    EXPECT_NE(first->Out().find("Link closed"), std::string::npos);
}

TEST_F(ConsoleProgramTest, APeerOfAnotherVersionGetsTheConflictBoxAndANormalShutdown)
{
    auto peer = std::make_unique<ChildProgram>(
        m_env, "/usr/bin/python3", "old-server",
        std::vector<std::string>{std::string(RAVELO_SOURCE_DIR) + "/tests/console/kernel_peer.py", "old-version",
                                 std::to_string(m_env.kernelPort)});
    ASSERT_TRUE(peer->WaitOut("listening")) << peer->Err();
    auto console = StartConsole("conflict", {"127.0.0.1", "announcer"});
    EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();
    EXPECT_NE(console->Err().find("Version Conflict: The Ravelo version installed on [127.0.0.1] is newer then the "
                                  "local version of Ravelo."),
              std::string::npos)
        << console->Err();
    EXPECT_EQ(console->Out().find("Started the preset"), std::string::npos);
}

TEST_F(ConsoleProgramTest, WithoutACommandLineItStartsTheServerBesideItOnce)
{
    auto console = StartConsole("pad", {});
    ASSERT_TRUE(console->WaitOut("Starting the local server")) << console->Out() << console->Err();
    ASSERT_TRUE(console->WaitOut("Linked to")) << console->Out() << console->Err();
    ASSERT_EQ(AdoptedPrograms("RaveloServer").size(), 1u);
    // The server's end brings the launch pad back; the console runs on.
    EXPECT_EQ(EndAdopted("RaveloServer"), std::vector<int>{0});
    ASSERT_TRUE(console->WaitOut("Link closed")) << console->Out();
    EXPECT_TRUE(console->Running());
    EXPECT_TRUE(console->Signal(SIGTERM));
    EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();

    // A server that runs already (its semaphore exists) is not started again.
    auto server = StartServer();
    auto again = StartConsole("pad-again", {});
    ASSERT_TRUE(again->WaitOut("Linked to")) << again->Out() << again->Err();
    EXPECT_EQ(again->Out().find("Starting the local server"), std::string::npos);
    EXPECT_EQ(AdoptedPrograms("RaveloServer"), std::vector<pid_t>{server->Pid()});
    EXPECT_TRUE(again->Signal(SIGTERM));
    EXPECT_EQ(again->WaitExit(kProgramWait), 0) << again->Err();
}

// Servers that discovery finds on the loopback broadcast, each from an address of its own. The
// console's own computer id is 0x00C0DE000001; "gone" falls silent when the test says so.
TEST_F(ConsoleProgramTest, TheLaunchPadListsTheServersOfThisProductThatDiscoveryFinds)
{
    const std::string profile = m_env.DataFolder() + "Config/Ravelo.ini";
    std::filesystem::create_directories(m_env.DataFolder() + "Config");
    std::ofstream(profile) << "[Modules\\Ravelo]\nLastConnectedHost=B2A100000000\n";
    auto answerer = std::make_unique<ChildProgram>(
        m_env, "/usr/bin/python3", "answerer",
        std::vector<std::string>{std::string(RAVELO_SOURCE_DIR) + "/tests/console/discovery_answerer.py",
                                 std::to_string(m_env.discoveryPort), "alpha,127.0.0.2,A1A1,22,0",
                                 "last-used,127.0.0.3,A1B2,22,0", "gone,127.0.0.4,A1C3,22,0,quiet",
                                 "a-console,127.0.0.5,A1D4,22,3", "second-server,127.0.0.6,A1E5,22,1",
                                 "other-product,127.0.0.7,A1F6,23,0", "this-computer,127.0.0.8,C0DE000001,22,0"});
    ASSERT_TRUE(answerer->WaitOut("listening")) << answerer->Err();
    auto environment = ConsoleEnvironment("bar");
    environment["RAVELO_COMPUTER_ID"] = "0xC0DE000001";
    environment["RAVELO_DISCOVERY_PASS_MS"] = "200";
    auto console =
        std::make_unique<ChildProgram>(m_env, ConsoleAlone(), "bar", std::vector<std::string>{}, environment);

    // The local server on top under its translated name, the last server linked to chosen.
    const std::string all = R"("Local host", "alpha", "last-used", "gone", "Refresh list ...", selected "last-used")";
    ASSERT_TRUE(WaitUntil([&] { return LastTraced("bar", "Servers listed: ") == all; }, kProgramWait))
        << DebugLog("bar") << answerer->Err();
    // Four passes unanswered take it off the list, not fewer.
    ASSERT_TRUE(answerer->Signal(SIGUSR1));
    ASSERT_TRUE(answerer->WaitOut("silenced after search ")) << answerer->Out();
    const std::string out = answerer->Out();
    const size_t at = out.find("silenced after search ") + std::string("silenced after search ").size();
    const int lastAnswered = std::stoi(out.substr(at));
    const std::string left = R"("Local host", "alpha", "last-used", "Refresh list ...", selected "last-used")";
    ASSERT_TRUE(WaitUntil([&] { return LastTraced("bar", "Servers listed: ") == left; }, kProgramWait))
        << DebugLog("bar");
    // The fourth pass goes out as the entry goes; the third was answered before it.
    EXPECT_NE(answerer->Out().find("search " + std::to_string(lastAnswered + 3) + "\n"), std::string::npos)
        << answerer->Out();
    // Consoles, second servers, other products and this computer's own name are never listed.
    const std::string log = DebugLog("bar");
    for (const char* never : {"a-console", "second-server", "other-product", "this-computer"})
        EXPECT_EQ(log.find(never), std::string::npos) << never;
    EXPECT_TRUE(console->Running());
    EXPECT_TRUE(console->Signal(SIGTERM));
    EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();
}

TEST_F(ConsoleProgramTest, TheLaunchPadShowsAServerOfAnotherComputerLinkedAndThenLost)
{
    std::unique_ptr<ChildProgram> server;
    ASSERT_EQ(StartServerListening(m_env, server, "other-computer", {},
                                   {{"RAVELO_COMPUTER_ID", "0x0000F6E5D4C3B2A1"},
                                    {"RAVELO_IPV4", "127.0.0.2/8"},
                                    {"RAVELO_HOST_NAME", "trackside"}}),
              ServerStart::kListening)
        << server->Out() << server->Err();
    auto console = StartConsole("remote-pad", {});
    ASSERT_TRUE(console->WaitOut("Linked to trackside")) << console->Out() << console->Err();
    EXPECT_EQ(console->Out().find("Starting the local server"), std::string::npos);
    ASSERT_TRUE(WaitUntil([&] { return !LastTraced("remote-pad", "Connect bar: ").empty(); }, kProgramWait));
    // Linked where the launch pad links by itself; the server's computer id makes it another computer.
    EXPECT_EQ(LastTraced("remote-pad", "Connect bar: "), "Connected to trackside (127.0.0.1)");

    // The launch pad stays when the link is lost, and says so.
    EXPECT_TRUE(server->Signal(SIGKILL));
    ASSERT_TRUE(console->WaitOut("Link closed")) << console->Out();
    ASSERT_TRUE(WaitUntil(
        [&] {
            return console->Err().find("Connection Problem: The connection with the server was lost.") !=
                   std::string::npos;
        },
        kProgramWait))
        << console->Err();
    EXPECT_TRUE(console->Running());
    EXPECT_TRUE(console->Signal(SIGTERM));
    EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();
    // The server linked to is the one a restart chooses.
    EXPECT_NE(ReadWholeFile(m_env.DataFolder() + "Config/Ravelo.ini").find("LastConnectedHost=A1B2C3D4E5F6"),
              std::string::npos);
}

}  // namespace
}  // namespace ravelo::test
