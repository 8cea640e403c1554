// The app feed's delay from a passing sent to module 5 (113) to the decoded ResultView row at
// each of 10 Python app clients (tests/appfeed/appfeed_live.py, the schema's generated classes),
// through the real RaveloServer on the loopback and the feed hosted by this process's console,
// as its settings dialog hosts it: a race of 200 competitors, one lap-counter crossing every
// 20 ms, or once the previous one is relayed. The delay is to the first decoded row that shows
// the competitor's new lap; the baseline is the same 113's relay back to the console. Also the
// bytes each client reads per second. Clock: CLOCK_MONOTONIC at both ends (Python's
// time.monotonic_ns). A plain program: it prints its figures, and fails when a client missed a
// crossing.
//
// It runs in a network of its own (OwnNetwork).
//
//   AppFeedLatencyBench [--rounds N] [--sends N]
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Libraries/DistributionPage/AppFeed/ProtoBufFeed.h"
#include "bench/BenchSupport.h"
#include "bench/ServerBenchSupport.h"
#include "tests/support/SpawnProgram.h"
#include "tests/support/TempFolder.h"

namespace ravelo::bench {
namespace {

constexpr auto kPace = 20ms;
constexpr int kClients = 10;

// The feed on the race, and the stamps of the crossings sent: "feed" (made, enabled, following
// the active race), "tick" (one ProcessNewClient).
class FeedLatencyModule : public LatencyModule {
public:
    std::atomic<uint16_t> m_port{0};
    std::atomic<int> m_waiting{-1};
    std::atomic<int> m_clients{0};

    // The send stamps of crossing lap of competitor n, measured ones only.
    std::map<std::pair<int, int>, int64_t> TakeStamps()
    {
        std::lock_guard<std::mutex> lock(m_stampLock);
        return std::move(m_stamps);
    }
    ~FeedLatencyModule() override { m_feed.reset(); }

private:
    void Run(const std::string& line) override
    {
        if (line == "send") {
            const int before = static_cast<int>(m_next % kBenchCompetitors) + 1;
            const int lap = 1 + static_cast<int>(m_next / kBenchCompetitors);
            ++m_next;
            {
                std::lock_guard<std::mutex> lock(m_stampLock);
                m_stamps[{before, lap}] = NowNs();
            }
        }
        if (RunCrossingCommand(line)) {
            Refresh();
            return;
        }
        if (line == "feed") {
            if (!m_feed)
                m_feed = std::make_unique<CProtoBufFeed>(m_comm.get(), nullptr);
            m_feed->Enable(true);
        } else if (line == "tick" && m_feed) {
            m_feed->ProcessNewClient();
        } else if (line == "off" && m_feed) {
            m_feed->Enable(false);
            m_port = 0;
        } else {
            LatencyModule::Run(line);
            return;
        }
        Refresh();
        test::Note("done " + line);
    }
    void Refresh()
    {
        if (!m_feed)
            return;
        if (m_feed->IsEnabled() && m_feed->GetServer().IsListening())
            m_port = m_feed->GetPort();
        m_waiting = static_cast<int>(m_feed->GetWaitingClientCount());
        m_clients = static_cast<int>(m_feed->GetServer().GetClientCount());
    }

    std::unique_ptr<CProtoBufFeed> m_feed;
    uint64_t m_next = 0;
    std::mutex m_stampLock;  // guards m_stamps
    std::map<std::pair<int, int>, int64_t> m_stamps;
};

struct SClient {
    pid_t pid = -1;
    std::string out;
};

SClient StartClient(const std::string& folder, int index, uint16_t port)
{
    SClient client;
    client.out = folder + "/client" + std::to_string(index) + ".rx";
    const std::string source = RAVELO_SOURCE_DIR;
    const std::vector<std::string> args = {"/usr/bin/python3",
                                           source + "/tests/appfeed/appfeed_live.py",
                                           "stamps",
                                           source + "/Libraries/DistributionPage/AppFeed/proto",
                                           std::to_string(port),
                                           client.out};
    const std::string err = client.out + ".err";
    client.pid = test::SpawnProgram(args, test::CurrentEnvironment(), [&](posix_spawn_file_actions_t& actions) {
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    });
    return client;
}

struct SClientFigures {
    std::vector<int64_t> delays;
    size_t missed = 0;
    double bytesPerSecond = 0;
};

// "rx <number> <laps> <ns>" lines and one "bytes <n> <first ns> <last ns>" of a client.
SClientFigures Read(const std::string& path, const std::map<std::pair<int, int>, int64_t>& stamps)
{
    SClientFigures figures;
    std::map<std::pair<int, int>, int64_t> seen;
    std::ifstream in(path);
    std::string word;
    long long bytes = 0, first = 0, last = 0;
    while (in >> word) {
        if (word == "rx") {
            int number = 0, laps = 0;
            long long ns = 0;
            in >> number >> laps >> ns;
            seen.try_emplace({number, laps}, ns);
        } else if (word == "bytes") {
            in >> bytes >> first >> last;
        }
    }
    for (const auto& [key, sent] : stamps) {
        const auto it = seen.find(key);
        if (it == seen.end())
            ++figures.missed;
        else
            figures.delays.push_back(it->second - sent);
    }
    if (last > first)
        figures.bytesPerSecond = static_cast<double>(bytes) * 1e9 / static_cast<double>(last - first);
    return figures;
}

}  // namespace
}  // namespace ravelo::bench

int main(int argc, char** argv)
{
    using namespace ravelo;
    using namespace ravelo::bench;
    SArguments arguments(argc, argv);
    int sends = 300;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--sends")
            sends = std::max(50, std::atoi(argv[i + 1]));
    OwnNetwork();
    ::setenv("RAVELO_APPFEED_PORT", "0", 1);
    CServerRace race(&MakeModule<FeedLatencyModule>);
    if (!race.Ready())
        return 1;
    auto& module = static_cast<FeedLatencyModule&>(race.Module());
    race.Command("warmup");
    if (!race.WaitFor([&] { return module.m_relayed.load() >= module.m_sent.load() && module.m_sent.load() > 0; },
                      30s)) {
        std::fprintf(stderr, "the first crossings were not relayed\n");
        return 1;
    }
    std::printf(
        "AppFeedLatencyBench: %d competitors, %d app clients, one crossing every %lld ms at most, %d per round\n",
        kBenchCompetitors, kClients, static_cast<long long>(kPace.count()), sends);
    CReport report("113 to a decoded ResultView row at 10 Python app clients, beside the 113's relay, us");
    bool complete = true;
    for (int round = 1; round <= arguments.rounds; ++round) {
        test::TempFolder folder("appfeed-bench");
        const bool listening = race.Step("feed", "done feed") && race.WaitFor(
                                                                     [&] {
                                                                         race.Command("tick");
                                                                         std::this_thread::sleep_for(20ms);
                                                                         return module.m_port.load() != 0;
                                                                     },
                                                                     10s);
        if (!listening) {
            std::fprintf(stderr, "the feed did not listen\n");
            return 1;
        }
        std::vector<SClient> clients;
        for (int i = 0; i < kClients; ++i)
            clients.push_back(StartClient(folder.Path(), i, module.m_port.load()));
        // Served one per tick, as the dialog's timer does once a second; here at once.
        const bool served = race.WaitFor(
            [&] {
                race.Command("tick");
                std::this_thread::sleep_for(50ms);
                return module.m_clients.load() == kClients && module.m_waiting.load() == 0;
            },
            60s);
        if (!served) {
            std::fprintf(stderr, "the clients were not all served\n");
            return 1;
        }
        std::this_thread::sleep_for(500ms);  // the snapshots read
        module.TakeStamps();
        module.TakeDelays();
        module.m_measuring = true;
        const uint64_t before = module.m_relayed.load();
        auto next = std::chrono::steady_clock::now();
        for (int i = 1; i <= sends; ++i) {
            std::this_thread::sleep_until(next);
            race.Command("send");
            next += kPace;
            race.WaitFor([&] { return module.m_relayed.load() >= before + i; }, 30s);
        }
        module.m_measuring = false;
        std::this_thread::sleep_for(1s);  // the last rows reach the clients
        const auto stamps = module.TakeStamps();
        const SDelays relay = module.TakeDelays();
        race.Step("off", "done off");  // the clients see the end and write their figures
        for (SClient& c : clients)
            ::waitpid(c.pid, nullptr, 0);
        std::vector<int64_t> all;
        double bytes = 0;
        size_t missed = 0;
        for (const SClient& c : clients) {
            const SClientFigures f = Read(c.out, stamps);
            all.insert(all.end(), f.delays.begin(), f.delays.end());
            bytes += f.bytesPerSecond;
            missed += f.missed;
        }
        if (missed != 0) {
            std::fprintf(stderr, "  %zu crossings missed by the clients\n", missed);
            complete = false;
        }
        report.Add("decoded row p50, 10 clients", "us", EBetter::kLower, "113 relay p50", P50(all), P50(relay.relay));
        report.Add("decoded row p99, 10 clients", "us", EBetter::kLower, "113 relay p99", P99(all), P99(relay.relay));
        // Beside the same crossings as the 60-byte records the server stores of them.
        report.Add("bytes per second per client", "B/s", EBetter::kLower, "passing records per second, bytes",
                   bytes / kClients, 60.0 * 1000.0 / static_cast<double>(kPace.count()));
    }
    report.Print();
    return complete ? 0 : 1;
}
