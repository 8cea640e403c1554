// The timing console's delay from a crossing committed to module 5 (113) to the first paint of
// the timing page's results that shows the competitor's new total, and to the first paint of the
// passing list that holds the new passing's row, through the real RaveloServer on
// the loopback, beside the same 113's relay back to a console with no view and no list (the run's
// passings as its store hears them on the GUI thread). Each console is the test console with its
// script (server/PageTestConsole), offscreen, on a fresh server; 8 competitors (--competitors for
// more), one crossing at a time, each as soon as the last one showed; the paint once more with
// each crossing 50 ms after the last one showed, past the list's 40 ms refresh spacing, so that
// no refresh waits for it. Clock: the console's monotonic clock at both ends; "cpuus" is the
// console's window-thread CPU per crossing. A plain program: it prints its figures and fails when
// a round did not finish.
//
//   TimingPaintBench [--rounds N] [--competitors N]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/ServerProcess.h"

namespace ravelo::bench {
namespace {

using namespace std::chrono_literals;

// The console's "latency" line ("latency <mode> n N p50us X p99us Y"); empty when missing.
std::string RunConsole(const std::string& mode, int crossings, bool timingPage, int competitors)
{
    test::ServerEnvironment environment;
    std::unique_ptr<test::ChildProgram> server;
    if (test::StartServerListening(environment, server, "server", {}, {{"RAVELO_DEBUG_LOG", ""}}) !=
        test::ServerStart::kListening)
        return {};
    // The results take most of the page, so that every row shows.
    std::filesystem::create_directories(environment.DataFolder() + "Config");
    std::ofstream(environment.DataFolder() + "Config/Ravelo.ini")
        << "[Modules\\Operator]\nPassingSplitter=100\nPassingSplitterCollapsed=0\n";
    const std::string journal = environment.root + "/bench.journal";
    std::map<std::string, std::string> extra = {
        {"QT_QPA_PLATFORM", "offscreen"},
        {"RAVELO_MESSAGE_BOX", "stderr"},
        {"RAVELO_TEST_JOURNAL", journal},
        {"RAVELO_DEBUG_LOG", ""},
        {"RAVELO_TEST_SCRIPT",
         "track Sim;timelines Sim;event Sim Sim;run Race Sim race;follow Race;competitors Race " +
             std::to_string(competitors) + ";running Race;green Race;" +
             (timingPage ? "tpwait Race;trshow;trrows " + std::to_string(competitors) + ";" : std::string()) +
             "latency Race " + std::to_string(crossings) + " " + mode + ";shutdown"}};
    if (timingPage)
        extra["RAVELO_TEST_TIMING_PAGE"] = "1";
    test::ChildProgram console(environment, std::string(RAVELO_BINARY_DIR) + "/server/PageTestConsole", "console",
                               {"127.0.0.1", "x"}, extra);
    console.WaitExit(120s);
    std::istringstream in(test::ReadWholeFile(journal));
    for (std::string line; std::getline(in, line);)
        if (line.rfind("latency ", 0) == 0)
            return line;
    std::fprintf(stderr, "%s: no figures\n%s\n", mode.c_str(), test::ReadWholeFile(journal).c_str());
    return {};
}

}  // namespace
}  // namespace ravelo::bench

int main(int argc, char** argv)
{
    int rounds = 64;
    int competitors = 8;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string(argv[i]) == "--rounds")
            rounds = std::max(8, std::min(90, std::atoi(argv[i + 1])));
        else if (std::string(argv[i]) == "--competitors")
            competitors = std::max(1, std::min(5000, std::atoi(argv[i + 1])));
    }
    std::printf("TimingPaintBench: %d competitors, %d crossings one at a time, us\n", competitors, rounds);
    const std::string paint = ravelo::bench::RunConsole("paint", rounds, true, competitors);
    const std::string lapview = ravelo::bench::RunConsole("lapview", rounds, true, competitors);
    const std::string relay = ravelo::bench::RunConsole("relay", rounds, false, competitors);
    const std::string spaced = ravelo::bench::RunConsole("paint 50", rounds, true, competitors);
    std::printf("113 to its result row painted in the timing page: %s\n", paint.c_str());
    std::printf("the same, each crossing 50 ms after the last one showed: %s\n", spaced.c_str());
    std::printf("113 to its passing row painted in the timing page's passing list: %s\n", lapview.c_str());
    std::printf("baseline, the same 113 relayed to the store of a console without views: %s\n", relay.c_str());
    const std::string complete = " n " + std::to_string(rounds) + " ";
    return paint.find(complete) != std::string::npos && lapview.find(complete) != std::string::npos &&
                   relay.find(complete) != std::string::npos && spaced.find(complete) != std::string::npos
               ? 0
               : 1;
}
