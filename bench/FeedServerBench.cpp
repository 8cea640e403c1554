// Module 32's live feeds in the real RaveloServer (modules 1, 4, 5 and 32 on a fresh data folder,
// in a network namespace of its own for the practice feed's fixed port): the Strevon, multiloop
// and RIS outputs enabled on free ports, N TCP clients on each, and a race of 40 competitors that
// a client program drives through module 5 with one passing per car every 2 s (113, spread
// evenly). Figures, each beside a baseline measured in the same run:
//   - records/s and bytes/s delivered to each client of each feed (min and median over clients);
//     baseline: the same records' bytes replayed on their schedule by one plain writer thread to
//     the same number of bare loopback clients per feed;
//   - latency from the 113's send to the Strevon "$J" of that passing and to the multiloop and RIS
//     "C" of that car's new lap at a client (p50, p99); baselines: the replayed records at the bare
//     clients, each written at its passing's send time, and the 113's round trip through module 5
//     back to the driver;
//   - CPU of module 32's thread and of the three feed server threads (utime + stime): in total,
//     per second and per 200 ms tick; baseline: the plain writer thread's CPU.
// Run: FeedServerBench [--seconds S (300)] [--clients N (1)]; exits 1 when a feed delivered no lap.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "bench/BenchSupport.h"
#include "framework/data/BaseCompetitor.h"
#include "framework/data/BaseRun.h"
#include "tests/feeds/FeedSettingsSteps.h"
#include "tests/resultviews/ViewProgramSteps.h"

using namespace ravelo;
using namespace ravelo::test;
using namespace ravelo::test::records;
using namespace std::chrono_literals;
using bench::NowNs;

namespace {

constexpr int kCars = 40;
constexpr uint32_t kFirstTransponder = 1001;
constexpr int kLapMs = 2000;

enum EFeed { kStrevon, kMultiloop, kRIS, kFeedCount };
const char* const kFeedNames[kFeedCount] = {"Strevon", "multiloop", "RIS"};

std::string NumberOf(uint32_t transponder) { return std::to_string(transponder - kFirstTransponder + 1); }

// A lap record as a client saw it: the car's number, its race time in milliseconds (the multiloop
// time in milliseconds or in tenths, so two readings) and the arrival.
struct SLapSeen {
    std::string number;
    int64_t elapsedMs[2];
    int64_t arrivalNs;
};

// "hh:mm:ss.mmm" in milliseconds; -1 when not that form.
int64_t StrevonTimeMs(const std::string& text)
{
    int h = 0, m = 0, s = 0, ms = 0;
    if (std::sscanf(text.c_str(), "%d:%d:%d.%d", &h, &m, &s, &ms) != 4)
        return -1;
    return ((static_cast<int64_t>(h) * 60 + m) * 60 + s) * 1000 + ms;
}

// The quoted fields of a Strevon record, in order.
std::vector<std::string> QuotedFields(const std::string& record)
{
    std::vector<std::string> fields;
    for (size_t open = record.find('"'); open != std::string::npos;) {
        const size_t close = record.find('"', open + 1);
        if (close == std::string::npos)
            break;
        fields.push_back(record.substr(open + 1, close - open - 1));
        open = record.find('"', close + 1);
    }
    return fields;
}

std::vector<std::string> SplitOn(const std::string& record, const std::string& separator)
{
    std::vector<std::string> parts;
    size_t from = 0;
    for (size_t at; (at = record.find(separator, from)) != std::string::npos; from = at + separator.size())
        parts.push_back(record.substr(from, at - from));
    parts.push_back(record.substr(from));
    return parts;
}

// A record a client kept: its arrival, its bytes and the lap it gave (an index into the laps, -1
// for none).
struct SKept {
    int64_t arrivalNs;
    std::string bytes;
    int lap;
};

// A TCP client of one feed on its own thread: counts records ("\r\n" ends each) and bytes, notes
// every lap record with its arrival, and keeps every record with its arrival when asked to.
class CFeedClient {
public:
    CFeedClient(EFeed feed, int socket, bool keep) : m_feed(feed), m_socket(socket), m_keep(keep)
    {
        m_thread = std::thread([this] { Read(); });
    }
    ~CFeedClient()
    {
        ::shutdown(m_socket, SHUT_RDWR);
        m_thread.join();
        ::close(m_socket);
    }

    uint64_t Records() const { return m_records.load(); }
    uint64_t Bytes() const { return m_bytes.load(); }
    std::vector<SLapSeen> Laps() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_laps;
    }
    std::vector<SKept> Kept() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_kept;
    }

private:
    void Read()
    {
        std::string pending;
        char chunk[65536];
        for (;;) {
            const ssize_t got = ::recv(m_socket, chunk, sizeof chunk, 0);
            if (got <= 0)
                return;
            const int64_t now = NowNs();
            m_bytes += static_cast<uint64_t>(got);
            pending.append(chunk, static_cast<size_t>(got));
            size_t from = 0;
            for (size_t end; (end = pending.find("\r\n", from)) != std::string::npos; from = end + 2) {
                ++m_records;
                Record(pending.substr(from, end + 2 - from), now);
            }
            pending.erase(0, from);
        }
    }

    void Record(const std::string& record, int64_t now)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        const size_t laps = m_laps.size();
        Lap(record, now);
        if (m_keep)
            m_kept.push_back({now, record, m_laps.size() > laps ? static_cast<int>(laps) : -1});
    }

    void Lap(const std::string& record, int64_t now)
    {
        if (m_feed == kStrevon) {
            if (record.rfind("$J,", 0) != 0)
                return;
            const std::vector<std::string> fields = QuotedFields(record);
            if (fields.size() == 3) {
                const int64_t ms = StrevonTimeMs(fields[2]);
                m_laps.push_back({fields[0], {ms, ms}, now});
            }
            return;
        }
        // "$C", update, reference, run, then the body: position, number, key, laps, total time.
        const std::vector<std::string> parts =
            SplitOn(record.substr(0, record.size() - 2), m_feed == kRIS ? "\xC2\xA6" : "\xA6");
        if (parts.size() < 9 || parts[0] != "$C" || parts[1] != "N")
            return;
        const int64_t total = static_cast<int64_t>(std::strtoull(parts[8].c_str(), nullptr, 16));
        m_laps.push_back({parts[5], {total, total / 10}, now});
    }

    const EFeed m_feed;
    const int m_socket;
    const bool m_keep;
    std::atomic<uint64_t> m_records{0};
    std::atomic<uint64_t> m_bytes{0};
    mutable std::mutex m_lock;  // guards m_laps and m_kept
    std::vector<SLapSeen> m_laps;
    std::vector<SKept> m_kept;
    std::thread m_thread;
};

using Clients = std::vector<std::unique_ptr<CFeedClient>>;

// The driver's passings: (number, race time in ms) -> the 113's send time; and the round trips.
struct SDriven {
    std::map<std::pair<std::string, int64_t>, int64_t> sent;
    std::vector<double> roundTripsMs;
    size_t count = 0;
};

SDriven ReadDriver(const std::vector<std::string>& lines, int64_t greenUs)
{
    SDriven driven;
    std::map<std::pair<uint32_t, int64_t>, int64_t> byPassing;
    for (const std::string& line : lines) {
        std::istringstream in(line);
        std::string verb;
        uint32_t transponder = 0;
        int64_t time = 0, ns = 0;
        if (!(in >> verb >> transponder >> time >> ns))
            continue;
        if (verb == "sent") {
            byPassing[{transponder, time}] = ns;
            driven.sent[{NumberOf(transponder), (time - greenUs) / 1000}] = ns;
            ++driven.count;
        } else if (verb == "back") {
            if (auto it = byPassing.find({transponder, time}); it != byPassing.end())
                driven.roundTripsMs.push_back(static_cast<double>(ns - it->second) / 1e6);
        }
    }
    return driven;
}

struct SLatency {
    std::vector<double> ms;
    size_t matched = 0;  // of the client that matched fewest
};

// Latencies of every client's lap records against the sends, shifted by shiftNs (the replay's
// offset); a record matches under either time reading.
SLatency Latencies(const Clients& clients, const SDriven& driven, int64_t shiftNs)
{
    SLatency latency;
    latency.matched = SIZE_MAX;
    for (const auto& client : clients) {
        size_t matched = 0;
        for (const SLapSeen& lap : client->Laps()) {
            for (int64_t ms : lap.elapsedMs) {
                if (auto it = driven.sent.find({lap.number, ms}); it != driven.sent.end()) {
                    latency.ms.push_back(static_cast<double>(lap.arrivalNs - it->second - shiftNs) / 1e6);
                    ++matched;
                    break;
                }
            }
        }
        latency.matched = std::min(latency.matched, matched);
    }
    if (clients.empty())
        latency.matched = 0;
    return latency;
}

// Threads of a process by name, CPU in seconds (utime + stime).
double ThreadCpuSeconds(pid_t pid, const std::vector<std::string>& names)
{
    static const double tick = static_cast<double>(::sysconf(_SC_CLK_TCK));
    double seconds = 0;
    std::error_code ignored;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    for (const auto& task : std::filesystem::directory_iterator(tasks, ignored)) {
        std::ifstream commFile(task.path() / "comm");
        std::string comm;
        std::getline(commFile, comm);
        if (std::find(names.begin(), names.end(), comm) == names.end())
            continue;
        std::ifstream statFile(task.path() / "stat");
        std::string stat((std::istreambuf_iterator<char>(statFile)), std::istreambuf_iterator<char>());
        // After the name in parentheses: state is field 3, utime 14, stime 15.
        const size_t close = stat.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream in(stat.substr(close + 2));
        std::string field;
        double utime = 0, stime = 0;
        for (int i = 3; i <= 15 && in >> field; ++i) {
            if (i == 14)
                utime = std::atof(field.c_str());
            if (i == 15)
                stime = std::atof(field.c_str());
        }
        seconds += (utime + stime) / tick;
    }
    return seconds;
}

// CPU of the threads sampled every second while a wait runs: total and the largest second.
struct SCpu {
    double total = 0;
    double maxSecond = 0;
};

class CCpuSampler {
public:
    explicit CCpuSampler(std::function<double()> read) : m_read(std::move(read)), m_first(m_read()), m_last(m_first) {}
    void Sample()
    {
        const double now = m_read();
        m_cpu.maxSecond = std::max(m_cpu.maxSecond, now - m_last);
        m_last = now;
        m_cpu.total = now - m_first;
    }
    SCpu Cpu() const { return m_cpu; }

private:
    std::function<double()> m_read;
    double m_first;
    double m_last;
    SCpu m_cpu;
};

// Per-client rates over a window.
struct SRates {
    std::vector<double> records;
    std::vector<double> bytes;
};

std::vector<std::pair<uint64_t, uint64_t>> Counters(const Clients& clients)
{
    std::vector<std::pair<uint64_t, uint64_t>> counters;
    for (const auto& c : clients)
        counters.emplace_back(c->Records(), c->Bytes());
    return counters;
}

SRates Rates(const Clients& clients, const std::vector<std::pair<uint64_t, uint64_t>>& before, double seconds)
{
    SRates rates;
    for (size_t i = 0; i < clients.size(); ++i) {
        rates.records.push_back(static_cast<double>(clients[i]->Records() - before[i].first) / seconds);
        rates.bytes.push_back(static_cast<double>(clients[i]->Bytes() - before[i].second) / seconds);
    }
    return rates;
}

double Min(const std::vector<double>& values)
{
    return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}

uint16_t PortOf(int listener)
{
    sockaddr_in at{};
    socklen_t size = sizeof at;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&at), &size);
    return ntohs(at.sin_port);
}

bool SendAll(int s, const std::string& bytes)
{
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::send(s, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// One record of the replay: when it is written (ns on the replay's clock), to which feed.
struct SReplayed {
    int64_t at;
    EFeed feed;
    std::string bytes;
};

// Writes the records on their schedule to each feed's sockets, those due together in one send per
// socket; the CPU of the writer thread in seconds.
double Replay(const std::vector<SReplayed>& schedule, const std::vector<int> (&sockets)[kFeedCount])
{
    const double before = bench::ThreadCpuSeconds();
    std::string due[kFeedCount];
    for (size_t i = 0; i < schedule.size();) {
        const int64_t wait = schedule[i].at - NowNs();
        if (wait > 0)
            std::this_thread::sleep_for(std::chrono::nanoseconds(wait));
        const int64_t now = NowNs();
        for (; i < schedule.size() && schedule[i].at <= now; ++i)
            due[schedule[i].feed] += schedule[i].bytes;
        for (int feed = 0; feed < kFeedCount; ++feed) {
            if (due[feed].empty())
                continue;
            for (int s : sockets[feed])
                SendAll(s, due[feed]);
            due[feed].clear();
        }
    }
    return bench::ThreadCpuSeconds() - before;
}

struct SOptions {
    int seconds = 300;
    int clients = 1;
};

SOptions ParseOptions(int argc, char** argv)
{
    SOptions options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        if (name == "--seconds")
            options.seconds = std::max(2, std::atoi(argv[i + 1]));
        else if (name == "--clients")
            options.clients = std::clamp(std::atoi(argv[i + 1]), 1, 50);
    }
    return options;
}

// The practice feed binds the fixed port 50020: the benchmark runs in a user and network
// namespace of its own with only a loopback interface, as the program tests of module 32 do.
void EnterNetworkNamespace(int argc, char** argv)
{
    if (std::getenv("RAVELO_BENCH_NETNS") != nullptr)
        return;
    ::setenv("RAVELO_BENCH_NETNS", "1", 1);
    std::vector<const char*> args = {
        "unshare", "--user", "--map-root-user", "--net", "sh", "-c", "ip link set lo up && exec \"$0\" \"$@\""};
    for (int i = 0; i < argc; ++i)
        args.push_back(argv[i]);
    args.push_back(nullptr);
    ::execvp("unshare", const_cast<char* const*>(args.data()));
    std::perror("unshare");
    std::exit(2);
}

class CBench : public ClientProgramRunner {
public:
    explicit CBench(SOptions options) : m_options(options) {}

    int Run()
    {
        std::unique_ptr<ChildProgram> server = StartServer("server", {{"TZ", "UTC0"}});
        if (!server->Running())
            return Fail("the server did not start");
        std::vector<std::string> lines = RunClient(FeedSettingsRequestSteps());
        if (lines.empty() || lines.back() != "DONE")
            return Fail("the feed settings");
        const SFeedPorts ports = FreeFeedPorts();
        lines = RunClient(FeedEnableSteps(lines, ports));
        if (lines.empty() || lines.back() != "DONE")
            return Fail("the feeds' enabling");
        const uint16_t feedPorts[kFeedCount] = {ports.strevon, ports.multiloop, ports.ris};

        Clients clients[kFeedCount];
        for (int feed = 0; feed < kFeedCount; ++feed) {
            for (int i = 0; i < m_options.clients; ++i) {
                int s = -1;
                WaitUntil([&] { return (s = ConnectLoopback(feedPorts[feed])) >= 0; }, 10s);
                if (s < 0)
                    return Fail(std::string("no connection to the ") + kFeedNames[feed] + " feed");
                clients[feed].push_back(std::make_unique<CFeedClient>(static_cast<EFeed>(feed), s, i == 0));
            }
        }
        // Every client is taken once the idle records reach it.
        for (int feed = 0; feed < kFeedCount; ++feed)
            for (const auto& client : clients[feed])
                if (!WaitUntil([&] { return client->Bytes() > 0; }, 30s))
                    return Fail(std::string("a ") + kFeedNames[feed] + " client got nothing");

        std::vector<CBaseCompetitor> cars;
        for (int i = 0; i < kCars; ++i) {
            const uint32_t transponder = kFirstTransponder + static_cast<uint32_t>(i);
            cars.push_back(records::Competitor(NumberOf(transponder), "R" + NumberOf(transponder), transponder));
            cars.back().m_lastName = "Car " + NumberOf(transponder);
        }
        std::vector<std::string> setUp = RaceSetUp({}, cars);
        const uint32_t running = CBaseRun::kDefaultFlags | CBaseRun::kFlagActive | CBaseRun::kFlagHasResults;
        setUp.push_back(SendTo("A", kResultManager, RUN_MODIFY, RaceRunHex(running, CParameters())));
        setUp.push_back(Wait("A", RUN_MODIFY));
        const int64_t greenUs =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
                .count() *
            1000;
        setUp.push_back(SendTo("A", kResultManager, PASSINGS_ADDED, RacePassingsHex({{0, greenUs}})));
        setUp.push_back(Wait("A", PASSINGS_ADDED));
        lines = RunClient(setUp, "setup");
        if (lines.empty() || lines.back() != "DONE")
            return Fail("the race's set-up");

        const pid_t pid = server->Pid();
        std::vector<std::string> feedThreads;
        for (uint16_t port : feedPorts)
            feedThreads.push_back("tcp " + std::to_string(port));
        if (!ThreadNamed(pid, "module 32"))
            return Fail("module 32's thread is not named");
        CCpuSampler moduleCpu([&] { return ThreadCpuSeconds(pid, {"module 32"}); });
        CCpuSampler serverCpu([&] { return ThreadCpuSeconds(pid, feedThreads); });
        std::vector<std::pair<uint64_t, uint64_t>> before[kFeedCount];
        for (int feed = 0; feed < kFeedCount; ++feed)
            before[feed] = Counters(clients[feed]);
        const int64_t raceStart = NowNs();
        const std::string race = "A:race:" + Hex32(kRaceRun) + ":" + std::to_string(kRaceTrack) + ":" +
                                 std::to_string(kFirstTransponder) + ":" + std::to_string(kCars) + ":" +
                                 std::to_string(kLapMs / kCars) + ":" + std::to_string(m_options.seconds);
        std::unique_ptr<ChildProgram> driver =
            StartClient({SendTo("A", kResultManager, DATA_SUBSCRIBE, ResultsSubscription()), Wait("A", DATA_SUBSCRIBE),
                         SendTo("A", kResultManager, PASSINGS, U32Hex(kRaceRun)), Wait("A", PASSINGS), race},
                        "driver");
        // Held open from the start: the lines stay readable even if the temporary folder goes.
        std::ifstream driverOut(environment.root + "/driver.out", std::ios::binary);
        std::fprintf(stderr, "race of %d s with %d client(s) per feed\n", m_options.seconds, m_options.clients);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(m_options.seconds + 120);
        while (driver->Running() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(1s);
            moduleCpu.Sample();
            serverCpu.Sample();
        }
        // The last laps' records on their way.
        std::this_thread::sleep_for(500ms);
        moduleCpu.Sample();
        serverCpu.Sample();
        const double window = static_cast<double>(NowNs() - raceStart) / 1e9;
        if (driver->WaitExit(10s) != 0)
            return Fail("the driver: " + driver->Err());
        SRates rates[kFeedCount];
        for (int feed = 0; feed < kFeedCount; ++feed)
            rates[feed] = Rates(clients[feed], before[feed], window);
        const std::vector<std::string> driverLines =
            Lines(std::string(std::istreambuf_iterator<char>(driverOut), std::istreambuf_iterator<char>()));
        const SDriven driven = ReadDriver(driverLines, greenUs);
        if (driven.count == 0)
            return Fail("the driver sent no passing: " + std::to_string(driverLines.size()) + " lines, the last " +
                        (driverLines.empty() ? std::string() : driverLines.back()));
        SLatency latency[kFeedCount];
        for (int feed = 0; feed < kFeedCount; ++feed)
            latency[feed] = Latencies(clients[feed], driven, 0);

        // The replay's schedule: the first client's records of the race, a lap record at its
        // passing's send time, every other at its arrival.
        std::vector<SReplayed> schedule;
        for (int feed = 0; feed < kFeedCount; ++feed) {
            const std::vector<SLapSeen> laps = clients[feed][0]->Laps();
            for (SKept& record : clients[feed][0]->Kept()) {
                if (record.arrivalNs < raceStart)
                    continue;
                int64_t at = record.arrivalNs;
                if (record.lap >= 0) {
                    const SLapSeen& lap = laps[static_cast<size_t>(record.lap)];
                    for (int64_t ms : lap.elapsedMs)
                        if (auto it = driven.sent.find({lap.number, ms}); it != driven.sent.end()) {
                            at = it->second;
                            break;
                        }
                }
                schedule.push_back({at - raceStart, static_cast<EFeed>(feed), std::move(record.bytes)});
            }
        }
        std::stable_sort(schedule.begin(), schedule.end(),
                         [](const SReplayed& a, const SReplayed& b) { return a.at < b.at; });
        for (int feed = 0; feed < kFeedCount; ++feed)
            clients[feed].clear();
        driver.reset();
        StopServer(*server);

        // Baseline: the same bytes by a plain writer thread to bare clients.
        ScopedFd listeners[kFeedCount];
        Clients bare[kFeedCount];
        std::vector<int> accepted[kFeedCount];
        for (int feed = 0; feed < kFeedCount; ++feed) {
            // In this namespace every address is a loopback one.
            listeners[feed] = ListenOnPort(0);
            for (int i = 0; i < m_options.clients; ++i) {
                const int s = ConnectLoopback(PortOf(listeners[feed].Get()));
                accepted[feed].push_back(::accept4(listeners[feed].Get(), nullptr, nullptr, SOCK_CLOEXEC));
                bare[feed].push_back(std::make_unique<CFeedClient>(static_cast<EFeed>(feed), s, false));
            }
        }
        const int64_t replayStart = NowNs();
        for (SReplayed& record : schedule)
            record.at += replayStart;
        std::fprintf(stderr, "replay of %zu records to bare clients\n", schedule.size());
        double writerCpu = 0;
        std::thread writer([&] { writerCpu = Replay(schedule, accepted); });
        writer.join();
        std::this_thread::sleep_for(500ms);
        const double bareWindow = static_cast<double>(NowNs() - replayStart) / 1e9;
        SRates bareRates[kFeedCount];
        SLatency bareLatency[kFeedCount];
        const std::vector<std::pair<uint64_t, uint64_t>> none(static_cast<size_t>(m_options.clients), {0, 0});
        for (int feed = 0; feed < kFeedCount; ++feed) {
            bareRates[feed] = Rates(bare[feed], none, bareWindow);
            bareLatency[feed] = Latencies(bare[feed], driven, replayStart - raceStart);
        }
        for (int feed = 0; feed < kFeedCount; ++feed) {
            bare[feed].clear();
            for (int s : accepted[feed])
                ::close(s);
        }

        Print(rates, bareRates, latency, bareLatency, driven, moduleCpu.Cpu(), serverCpu.Cpu(), writerCpu, window);
        for (int feed = 0; feed < kFeedCount; ++feed)
            if (latency[feed].matched == 0)
                return Fail(std::string("no lap of the ") + kFeedNames[feed] + " feed matched a passing");
        return 0;
    }

private:
    static bool ThreadNamed(pid_t pid, const std::string& name)
    {
        std::error_code ignored;
        for (const auto& task :
             std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ignored)) {
            std::ifstream comm(task.path() / "comm");
            std::string text;
            std::getline(comm, text);
            if (text == name)
                return true;
        }
        return false;
    }

    static std::string Hex32(uint32_t value)
    {
        char text[16];
        std::snprintf(text, sizeof text, "%x", value);
        return text;
    }

    void Print(const SRates (&rates)[kFeedCount], const SRates (&bareRates)[kFeedCount],
               const SLatency (&latency)[kFeedCount], const SLatency (&bareLatency)[kFeedCount], const SDriven& driven,
               SCpu module, SCpu servers, double writerCpu, double window) const
    {
        bench::CReport report("Module 32's feeds, " + std::to_string(kCars) + " cars, one passing per car every 2 s, " +
                              std::to_string(m_options.seconds) + " s, " + std::to_string(m_options.clients) +
                              " client(s) per feed");
        using bench::EBetter;
        for (int feed = 0; feed < kFeedCount; ++feed) {
            const std::string name = kFeedNames[feed];
            report.Add(name + " records/s, min client", "/s", EBetter::kHigher, "bare writer, min client",
                       Min(rates[feed].records), Min(bareRates[feed].records));
            report.Add(name + " records/s, median client", "/s", EBetter::kHigher, "bare writer, median client",
                       bench::Median(rates[feed].records), bench::Median(bareRates[feed].records));
            report.Add(name + " bytes/s, min client", "B/s", EBetter::kHigher, "bare writer, min client",
                       Min(rates[feed].bytes), Min(bareRates[feed].bytes));
            report.Add(name + " bytes/s, median client", "B/s", EBetter::kHigher, "bare writer, median client",
                       bench::Median(rates[feed].bytes), bench::Median(bareRates[feed].bytes));
        }
        const char* const lapRecord[kFeedCount] = {"$J", "C", "C"};
        for (int feed = 0; feed < kFeedCount; ++feed) {
            const std::string name = std::string(kFeedNames[feed]) + " 113 to " + lapRecord[feed];
            report.Add(name + " p50", "ms", EBetter::kLower, "bare writer p50",
                       bench::Percentile(latency[feed].ms, 0.5), bench::Percentile(bareLatency[feed].ms, 0.5));
            report.Add(name + " p99", "ms", EBetter::kLower, "bare writer p99",
                       bench::Percentile(latency[feed].ms, 0.99), bench::Percentile(bareLatency[feed].ms, 0.99));
        }
        report.Add("Strevon 113 to $J p50, beside module 5", "ms", EBetter::kLower, "113 round trip via module 5 p50",
                   bench::Percentile(latency[kStrevon].ms, 0.5), bench::Percentile(driven.roundTripsMs, 0.5));
        report.Add("Strevon 113 to $J p99, beside module 5", "ms", EBetter::kLower, "113 round trip via module 5 p99",
                   bench::Percentile(latency[kStrevon].ms, 0.99), bench::Percentile(driven.roundTripsMs, 0.99));
        const double ticks = window / 0.2;
        report.Add("module 32 thread CPU, total", "s", EBetter::kLower, "bare writer thread CPU", module.total,
                   writerCpu);
        report.Add("module 32 thread CPU per second", "ms", EBetter::kLower, "bare writer per second",
                   module.total / window * 1000, writerCpu / window * 1000);
        report.Add("module 32 thread CPU per 200 ms tick", "ms", EBetter::kLower, "bare writer per tick",
                   module.total / ticks * 1000, writerCpu / ticks * 1000);
        report.Add("module 32 thread CPU, busiest second", "ms", EBetter::kLower, "bare writer per second",
                   module.maxSecond * 1000, writerCpu / window * 1000);
        report.Add("feed server threads CPU, total", "s", EBetter::kLower, "bare writer thread CPU", servers.total,
                   writerCpu);
        report.Print();
        std::printf("passings sent %zu (%zu came back through module 5); laps matched at the client with fewest:",
                    driven.count, driven.roundTripsMs.size());
        for (int feed = 0; feed < kFeedCount; ++feed)
            std::printf(" %s %zu (bare %zu)", kFeedNames[feed], latency[feed].matched, bareLatency[feed].matched);
        std::printf(
            "\nCPU is utime + stime in clock ticks of %ld per second; load average at the start %s, at the end %s\n",
            ::sysconf(_SC_CLK_TCK), m_loadAtStart.c_str(), LoadAverage().c_str());
    }

    // The machine's load: 1, 5 and 15 minutes.
    static std::string LoadAverage()
    {
        std::ifstream in("/proc/loadavg");
        std::string one, five, fifteen;
        in >> one >> five >> fifteen;
        return one + " " + five + " " + fifteen;
    }

    int Fail(const std::string& what) const
    {
        std::fprintf(stderr, "FeedServerBench: %s\n", what.c_str());
        return 1;
    }

    SOptions m_options;
    std::string m_loadAtStart = LoadAverage();
};

}  // namespace

int main(int argc, char** argv)
{
    EnterNetworkNamespace(argc, argv);
    return CBench(ParseOptions(argc, argv)).Run();
}
