// The decoder widgets on the setup page of a console linked to a real RaveloServer: the page comes
// up with the widgets bound to the console's decoder-manager client (bound to the server's own
// module 3), shows the track's timelines and writes a screenshot.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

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

}  // namespace
}  // namespace ravelo::test
