// The administration console's start on a 2,500-competitor event, through the real RaveloServer
// and the real RaveloConsole (offscreen): a race of 2,500 competitors with a lap each, set up by
// a console module of this process. Figure: from the console's spawn until its frame settles,
// that is until its window thread has worked its last 10 ms slice (more than 5 ms of CPU of the
// console's main thread, read every millisecond) before a second of quiet: the start keeps the
// thread busy throughout, while the refreshes that follow it (the header's clock, the pages'
// timers) take up to about 2.5 ms of a slice, and counted as work they moved the figure to
// whichever of them came last, about a second later. Beside two baselines of the same round: the
// server's first results view, from its spawn on the data folder that holds the race until a bare
// client, linked as soon as it listens, held the race's 2,500 rows of "lgView_Results"; and that
// view asked for by the bare client of the running server, from its request until its rows came.
//
// A plain program: it prints its figures and fails when a round could not be set up.
//
//   ConsoleStartBench [--rounds N]
#include <atomic>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "tests/server/ViewReadersScenario.h"

namespace ravelo::bench {
namespace {

using namespace std::chrono_literals;

std::atomic<int64_t> g_viewAsked{0};
std::atomic<int64_t> g_viewCame{0};

// The set-up console with one more command, "results": the race's results view, stamped when
// asked for and when its rows came. Lives on its module's thread.
class CStartModule : public test::CrossingsModule, private CTTViewObserver {
protected:
    void Run(const std::string& line) override
    {
        if (line != "results" || Race() == nullptr || g_viewAsked != 0) {
            CrossingsModule::Run(line);
            return;
        }
        CParameters parameters;
        parameters.SetString("UniqueID", std::to_string(Race()->m_id));
        g_viewAsked = bench::NowNs();
        AttachView(m_comm->GetView("lgView_Results", false, parameters, 0));
    }

private:
    void OnViewUpdate(int, CTTView& view) override
    {
        if (g_viewCame == 0 && view.GetRowCount() >= test::kViewCompetitors)
            g_viewCame = bench::NowNs();
    }
};

CBaseModule* MakeStartModule() { return new CStartModule(); }

// The server with the race set up, green and a lap of every competitor committed.
class CStartRound {
public:
    CStartRound()
        : m_server(std::make_unique<test::ChildProgram>(m_environment, test::ServerProgram(), "server",
                                                        std::vector<std::string>{}, ServerVariables())),
          m_console(test::kCrossingModule, &MakeStartModule)
    {
        m_ready = m_server->Started() &&
                  test::WaitUntil([&] { return test::CanConnect(m_environment.kernelPort); }, 20s) &&
                  test::SetUpRace(m_console, m_environment.kernelPort) && Step("green") &&
                  Step("send " + std::to_string(test::kViewCompetitors));
    }
    ~CStartRound()
    {
        m_server->Signal(SIGTERM);
        m_server->WaitExit(20s);
    }
    bool Ready() const { return m_ready; }

    // Milliseconds until the bare client held the results view's rows; 0 when they never came.
    double FirstResultsView()
    {
        g_viewAsked = 0;
        g_viewCame = 0;
        m_console.Command("results");
        if (!test::WaitUntil([] { return g_viewCame.load() != 0; }, 60s))
            return 0;
        return (g_viewCame - g_viewAsked) / 1e6;
    }

    // Milliseconds from the server's spawn on the data folder that holds the race until a bare
    // client, linked as soon as the server listens, held the results view's rows; 0 when the
    // server did not stop in order or the rows never came.
    double ServerStart()
    {
        m_server->Signal(SIGTERM);
        if (m_server->WaitExit(20s) != 0)
            return 0;
        g_viewAsked = 0;
        g_viewCame = 0;
        const int64_t spawned = NowNs();
        m_server = std::make_unique<test::ChildProgram>(m_environment, test::ServerProgram(), "server",
                                                        std::vector<std::string>{}, ServerVariables());
        if (!test::WaitUntil([&] { return test::CanConnect(m_environment.kernelPort); }, 20s))
            return 0;
        m_console.kernel.Kernel().OpenConnection(test::Loopback(), m_environment.kernelPort);
        // The race is asked for as soon as the client's store holds it again.
        const bool came = test::WaitUntil(
            [&] {
                if (g_viewAsked == 0)
                    m_console.Command("results");
                return g_viewCame.load() != 0;
            },
            60s);
        return came ? (g_viewCame - spawned) / 1e6 : 0;
    }

    // Milliseconds from the console's spawn until its frame settled; 0 when it did not start.
    double ConsoleStart()
    {
        const int64_t spawned = NowNs();
        test::ChildProgram console(m_environment, test::ConsoleProgram(), "console", {"127.0.0.1"},
                                   {{"QT_QPA_PLATFORM", "offscreen"}, {"RAVELO_DEBUG_LOG", ""}});
        if (!console.Started())
            return 0;
        const std::string schedstat = "/proc/" + std::to_string(console.Pid()) + "/schedstat";
        CBusySlices slices(schedstat, spawned, 0, 0, 5'000'000);
        bool linked = false;
        for (int64_t now = spawned; now - spawned < 60'000'000'000; now = NowNs()) {
            if (slices.Sample(now)) {
                linked = linked || console.Out().find("Started the preset") != std::string::npos;
                if (linked && slices.LastBusy() != 0 && now - slices.LastBusy() > 1'000'000'000)
                    break;
            }
            std::this_thread::sleep_for(1ms);
        }
        const int64_t lastBusy = slices.LastBusy();
        std::fprintf(stderr, "  console window thread CPU: %.1f ms\n", slices.Cpu() / 1e6);
        console.Signal(SIGTERM);
        if (console.WaitExit(20s) != 0 || !linked)
            std::fprintf(stderr, "the console did not start and end in order:\n%s%s", console.Out().c_str(),
                         console.Err().c_str());
        return linked ? (lastBusy - spawned) / 1e6 : 0;
    }

private:
    static std::map<std::string, std::string> ServerVariables() { return {{"RAVELO_DEBUG_LOG", ""}}; }
    bool Step(const std::string& command)
    {
        m_console.Command(command);
        return m_console.Settled();
    }

    test::ServerEnvironment m_environment;
    std::unique_ptr<test::ChildProgram> m_server;
    test::SClientConsole m_console;
    bool m_ready = false;
};

}  // namespace
}  // namespace ravelo::bench

int main(int argc, char** argv)
{
    using namespace ravelo::bench;
    SArguments arguments(argc, argv);
    CReport report("The administration console's start on " + std::to_string(ravelo::test::kViewCompetitors) +
                   " competitors, against the server's first results view");
    bool complete = true;
    for (int round = 1; round <= arguments.rounds; ++round) {
        std::fprintf(stderr, "round %d\n", round);
        CStartRound run;
        if (!run.Ready()) {
            std::fprintf(stderr, "the race was not set up\n");
            complete = false;
            continue;
        }
        const double view = run.FirstResultsView();
        const double server = run.ServerStart();
        const double console = run.ConsoleStart();
        if (view <= 0 || server <= 0 || console <= 0) {
            std::fprintf(stderr, "a step of the round failed (view %.0f, server %.0f, console %.0f ms)\n", view, server,
                         console);
            complete = false;
            continue;
        }
        report.Add("console frame settled after start", "ms", EBetter::kLower,
                   "server's first results view after start", console, server);
        report.Add("console frame settled after start", "ms", EBetter::kLower, "a bare client's results view", console,
                   view);
    }
    report.Print();
    return complete ? 0 : 1;
}
