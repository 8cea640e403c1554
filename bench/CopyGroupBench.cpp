// The copy-group wizard through the real RaveloServer on the loopback: four groups of ten runs and
// a hundred competitors each copied into another event, timed from the Next into the finish page
// until every copy has arrived  -  beside the same change sets committed by a bare client and
// awaited the same way. The console is the test console with its script (server/PageTestConsole),
// offscreen, on a fresh server. A plain program: it prints the medians and fails when a round did
// not finish.
//
//   CopyGroupBench [--rounds N]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/ServerProcess.h"

namespace ravelo::bench {
namespace {

using namespace std::chrono_literals;

constexpr int kGroups = 4;
constexpr int kRuns = 10;
constexpr int kCompetitors = 100;

std::vector<long> Figures(const std::string& journal, const std::string& how)
{
    std::vector<long> found;
    std::istringstream in(journal);
    const std::string prefix = "cgbench " + how + " us ";
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0)
            found.push_back(std::atol(line.c_str() + prefix.size()));
    return found;
}

long Median(std::vector<long> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

}  // namespace
}  // namespace ravelo::bench

int main(int argc, char** argv)
{
    using namespace ravelo;
    int rounds = 3;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--rounds")
            rounds = std::max(1, std::min(9, std::atoi(argv[i + 1])));
    std::string script = "regdialogs;track T;event Src T;";
    for (int g = 1; g <= bench::kGroups; ++g) {
        const std::string group = "G" + std::to_string(g);
        script += "event " + group + " T Src;hold " + group + ";";
        for (int r = 1; r <= bench::kRuns; ++r)
            script += "run " + group + "R" + std::to_string(r) + " " + group + ";";
        for (int c = 1; c <= bench::kCompetitors; ++c) {
            const std::string number = std::to_string(g * 1000 + c);
            script += "comp " + group + " " + number + " REG" + number + " " + number + ";";
        }
    }
    for (int round = 1; round <= rounds; ++round) {
        const std::string wizard = "W" + std::to_string(round);
        const std::string bare = "B" + std::to_string(round);
        script += "event " + wizard + " T;event " + bare + " T;cgshow " + wizard +
                  ";cgevent Src;gwnext;cgcheck G1 G2 G3 G4;cgbox 11058 1;cgbox 11064 0;cgbox 11060 0;cgtimed;gwnext;"
                  "wait 200;cgbare Src " +
                  bare + ";";
    }
    script += "shutdown";
    test::ServerEnvironment environment;
    std::unique_ptr<test::ChildProgram> server;
    if (test::StartServerListening(environment, server, "server", {}, {{"RAVELO_DEBUG_LOG", ""}}) !=
        test::ServerStart::kListening)
        return 1;
    const std::string journal = environment.root + "/bench.journal";
    test::ChildProgram console(environment, std::string(RAVELO_BINARY_DIR) + "/server/PageTestConsole", "console",
                               {"127.0.0.1", "x"},
                               {{"QT_QPA_PLATFORM", "offscreen"},
                                {"RAVELO_MESSAGE_BOX", "stderr"},
                                {"RAVELO_TEST_JOURNAL", journal},
                                {"RAVELO_DEBUG_LOG", ""},
                                {"RAVELO_TEST_SCRIPT", script}});
    console.WaitExit(std::chrono::seconds(600));
    const std::string text = test::ReadWholeFile(journal);
    const std::vector<long> wizard = bench::Figures(text, "wizard");
    const std::vector<long> bare = bench::Figures(text, "bare");
    std::printf("CopyGroupBench: %d groups, %d runs, %d competitors, %d rounds, medians\n", bench::kGroups,
                bench::kGroups * bench::kRuns, bench::kGroups * bench::kCompetitors, rounds);
    std::printf("copy-group wizard until every copy arrived: %ld us\n", bench::Median(wizard));
    std::printf("baseline, the same change sets by a bare client: %ld us\n", bench::Median(bare));
    if (static_cast<int>(wizard.size()) != rounds || static_cast<int>(bare.size()) != rounds ||
        text.find("timeout") != std::string::npos) {
        std::fprintf(stderr, "incomplete rounds\n%s\n", text.c_str());
        return 1;
    }
    return 0;
}
