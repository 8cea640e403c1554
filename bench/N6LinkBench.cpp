// N6 link figures, each beside a baseline measured in the same run:
//   - a burst of geotriggers from the stand-in N6 server (tests/connectors/n6_test_server.py)
//     through RaveloServer's module 3 to a console program subscribed on the kernel link:
//     passings/s and p50/p99 from the server's send to message 80 at the subscriber; baseline:
//     the same frames from the same server straight to a bare websocket client.
//   - the same burst with a race started by a client program on the line's timeline: also
//     p50/p99 from the send to the passing's record in module 4's "Passings.data", seen by
//     polling the file's size every 100 us from this program; baseline: a 60-byte record written
//     and synced by fdatasync one at a time into a plain file of the same folder (module 4 syncs
//     every batch it is given, and module 3 gives one passing a message).
//   - how long Connect (294) and Stop (295) hold module 3's thread, by the link's state; baseline:
//     the close handshake of a bare websocket client, done directly.
// Run: N6LinkBench [geotriggers]

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "framework/data/DataMessages.h"
#include "framework/kernel/BaseModule.h"
#include "framework/kernel/KernelMessages.h"
#include "framework/kernel/ModuleContainer.h"
#include "framework/views/DMDecoder.h"
#include "framework/views/DMMessages.h"
#include "server/connectors/DecoderRecords.h"
#include "server/connectors/WsClient.h"
#include "tests/connectors/DecoderClient.h"
#include "tests/connectors/N6TestServer.h"
#include "tests/data/StoreTestObjects.h"
#include "tests/resultviews/ViewProgramSteps.h"
#include "tests/support/ServerProcess.h"

using namespace ravelo;
using namespace ravelo::test;
using Clock = std::chrono::steady_clock;

namespace {

int64_t NowMicros()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

double Percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<size_t>(p * static_cast<double>(values.size())))];
}

struct SBurst {
    std::vector<double> delays;  // microseconds
    double perSecond = 0;
};

void Print(const char* name, const SBurst& b)
{
    std::printf("%-52s %9.0f passings/s  p50 %8.0f us  p99 %8.0f us  (%zu)\n", name, b.perSecond,
                Percentile(b.delays, 0.5), Percentile(b.delays, 0.99), b.delays.size());
}

std::string HexOf(const CTTBuffer& b) { return HexBytes(b.GetData(), b.GetLength()); }

// The first time of the server's "SENT <n> <first time>" line.
int64_t FirstSent(const std::string& line)
{
    std::istringstream in(line);
    std::string word;
    int n = 0;
    int64_t first = 0;
    in >> word >> n >> first;
    return first;
}

// The steps of a client program that starts a race (one competitor, transponder 1) with a green
// flag and stays; the line after the last step before it stays.
std::vector<std::string> StartedRace(const ServerEnvironment& environment, std::string& setUp)
{
    std::vector<std::string> steps = RaceSetUp({}, {records::Competitor("1", "R1", 1)});
    steps.push_back(SendTo("A", kResultManager, PASSINGS_ADDED, RacePassingsHex({{0, WholeSecondsNow() - 600000000}})));
    steps.push_back(Wait("A", PASSINGS_ADDED));
    setUp = "step " + std::to_string(steps.size() - 1) + " ok";
    steps.push_back("A:hold");
    steps.insert(steps.begin(), std::to_string(environment.kernelPort));
    return steps;
}

// When each record after the first `from` bytes of the file first showed in its size (UTC us),
// polled every 100 us on a thread of its own until count records showed or it is stopped.
class FileWatch {
public:
    FileWatch(std::string file, uintmax_t from, size_t count) : m_file(std::move(file)), m_from(from), m_count(count)
    {
        m_thread = std::thread([this] { Watch(); });
    }
    ~FileWatch() { Finish(); }
    // Waits until every record showed or the time is up; the times seen.
    const std::vector<int64_t>& Finish(std::chrono::seconds timeout = 0s)
    {
        const auto deadline = Clock::now() + timeout;
        while (m_seenCount.load() < m_count && Clock::now() < deadline)
            std::this_thread::sleep_for(1ms);
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        return m_seen;
    }

private:
    void Watch()
    {
        while (!m_stop && m_seen.size() < m_count) {
            std::error_code ignored;
            const uintmax_t size = std::filesystem::file_size(m_file, ignored);
            const int64_t now = NowMicros();
            const size_t records = ignored || size < m_from ? 0 : static_cast<size_t>((size - m_from) / 60);
            while (m_seen.size() < std::min(records, m_count))
                m_seen.push_back(now);
            m_seenCount = m_seen.size();
            std::this_thread::sleep_for(100us);
        }
    }

    const std::string m_file;
    const uintmax_t m_from;
    const size_t m_count;
    std::vector<int64_t> m_seen;  // written by the watch thread until it is joined
    std::atomic<size_t> m_seenCount{0};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// count 60-byte records written and synced one at a time into a new file in the folder: the
// records/s and each record's write and sync.
SBurst SyncedRecords(const std::string& folder, int count)
{
    SBurst burst;
    const std::string path = folder + "/SyncedRecords.data";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return burst;
    const char record[60] = {};
    const auto start = Clock::now();
    for (int i = 0; i < count; ++i) {
        const auto before = Clock::now();
        if (::pwrite(fd, record, sizeof record, static_cast<off_t>(i) * 60) != static_cast<ssize_t>(sizeof record) ||
            ::fdatasync(fd) != 0)
            break;
        burst.delays.push_back(std::chrono::duration<double, std::micro>(Clock::now() - before).count());
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    burst.perSecond = seconds > 0 ? static_cast<double>(burst.delays.size()) / seconds : 0;
    ::close(fd);
    ::unlink(path.c_str());
    return burst;
}

struct SServerBurst {
    SBurst subscriber;  // send to 80 at the subscriber
    SBurst file;        // send to the record in "Passings.data" (with a race only)
    SBurst synced;      // the baseline of file, in the same folder
};

// With a race the line is on its timeline and "Passings.data" is watched.
SServerBurst ThroughTheServer(const std::string& host, int count, N6TestServer& n6, bool race)
{
    SServerBurst result;
    SBurst& burst = result.subscriber;
    ServerEnvironment environment;
    std::unique_ptr<ChildProgram> server;
    if (StartServerListening(environment, server, "server", {}, {{"TZ", "UTC0"}}) != ServerStart::kListening)
        return result;
    std::unique_ptr<ChildProgram> raceClient;
    if (race) {
        std::string setUp;
        const std::vector<std::string> steps = StartedRace(environment, setUp);
        raceClient = std::make_unique<ChildProgram>(environment, ClientProgram(), "race", steps,
                                                    ClientOverrides(environment, "race"));
        if (!raceClient->WaitOut(setUp, 60s)) {
            std::fprintf(stderr, "the race was not set up: %s\n", raceClient->Err().c_str());
            return result;
        }
    }
    const std::unique_ptr<ScriptPeer> started = StartDecoderClient(environment);
    if (started == nullptr)
        return result;
    ScriptPeer& client = *started;
    if (client.WaitLine("MODULE3 UP", 20s).empty())
        return result;
    CTTBuffer subscribe(8);
    subscribe.Write(DM_CLIENT_PROTOCOL);
    client.Send("56 send 16 " + HexOf(subscribe));
    client.WaitLine("got 16 ", 10s);
    SConnectRequest request;
    request.hostName = host;
    request.userName = "timer";
    request.password = "pw";
    CTTBuffer connect(64);
    request.Write(connect);
    client.Send("56 send 294 " + HexOf(connect));
    client.WaitLine("got 293 05000000", 10s);
    client.WaitLine("got 65 ", 10s);
    CDMDecoder settings(2);
    settings.m_timelineId = race ? kRaceLapCounter : 2;
    CTTBuffer assign(128);
    settings.WriteSettings(assign);
    client.Send("56 send 66 " + HexOf(assign));
    client.WaitLine("got 66 ", 10s);
    const size_t from = client.Seen().size();
    const std::string file = environment.DataFolder() + "Data/Passings.data";
    std::unique_ptr<FileWatch> watch;
    if (race) {
        std::error_code ignored;
        watch =
            std::make_unique<FileWatch>(file, std::filesystem::file_size(file, ignored), static_cast<size_t>(count));
    }
    n6.Send("geotriggers " + std::to_string(count) + " 2 1");
    const int64_t first = FirstSent(n6.WaitLine("SENT", 120s));
    if (!client.WaitCount("passing ", static_cast<size_t>(count), from, 120s))
        return result;
    std::vector<int64_t> sent;  // the geotriggers' times, in the order of their passings
    int64_t last = first;
    for (size_t i = from; i < client.Seen().size(); ++i) {
        std::istringstream in(client.Seen()[i]);
        std::string word;
        uint32_t id = 0, transponder = 0, decoder = 0, timeline = 0;
        int64_t utc = 0, delay = 0;
        if (!(in >> word >> id >> transponder >> decoder >> timeline >> utc >> delay) || word != "passing")
            continue;
        burst.delays.push_back(static_cast<double>(delay));
        sent.push_back(utc);
        last = std::max(last, utc + delay);
    }
    burst.perSecond =
        last > first ? static_cast<double>(burst.delays.size()) * 1e6 / static_cast<double>(last - first) : 0;
    if (watch != nullptr) {
        const std::vector<int64_t>& stored = watch->Finish(120s);
        for (size_t i = 0; i < stored.size() && i < sent.size(); ++i)
            result.file.delays.push_back(static_cast<double>(stored[i] - sent[i]));
        if (!stored.empty() && stored.back() > first)
            result.file.perSecond =
                static_cast<double>(stored.size()) * 1e6 / static_cast<double>(stored.back() - first);
    }
    client.Stop();
    server->Signal(SIGTERM);
    server->WaitExit(20s);
    if (race)
        result.synced = SyncedRecords(environment.DataFolder() + "Data", count);
    return result;
}

// The same frames straight to a bare websocket client.
SBurst Direct(const std::string& host, int count, N6TestServer& n6)
{
    SBurst burst;
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    int64_t last = 0;
    CWsClient* raw = nullptr;
    CWsClient::SHandlers handlers;
    handlers.onOpen = [&] {
        std::lock_guard<std::mutex> lock(mutex);
        open = true;
        changed.notify_all();
    };
    handlers.onMessage = [&](const std::string& text) {
        const size_t at = text.find("\"time\": ");
        if (at == std::string::npos)
            return;
        const int64_t now = NowMicros();
        const int64_t time = std::strtoll(text.c_str() + at + 8, nullptr, 10);
        std::lock_guard<std::mutex> lock(mutex);
        burst.delays.push_back(static_cast<double>(now - time));
        last = now;
        if (burst.delays.size() == static_cast<size_t>(count))
            raw->Stop();
    };
    CWsClient client(handlers, CWsClient::SLimits{});
    raw = &client;
    client.Connect("ws://" + host + ":23456");
    std::thread loop([&] { client.Run(); });
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait_for(lock, 10s, [&] { return open; });
    }
    n6.WaitLine("OPEN", 10s);
    n6.Send("geotriggers " + std::to_string(count) + " 2 1");
    const int64_t first = FirstSent(n6.WaitLine("SENT", 120s));
    loop.join();
    burst.perSecond =
        last > first ? static_cast<double>(burst.delays.size()) * 1e6 / static_cast<double>(last - first) : 0;
    return burst;
}

// The connector's owner: counts the states it is told of.
class StateOwner : public CBaseModule {
public:
    StateOwner() : m_container(3, 1, 1, nullptr, nullptr)
    {
        SetContainer(&m_container);
        ThreadSendMessage = [this](CMessage* m) {
            std::unique_ptr<CMessage> owned(m);
            owned->Rewind();
            if (owned->GetType() == N6_LINK_STATE) {
                uint32_t state = 0;
                owned->Read(state);
                std::lock_guard<std::mutex> lock(m_mutex);
                ++m_states[state];
                m_changed.notify_all();
            }
            return true;
        };
        KernelSendMessage = [](CMessage* m) {
            delete m;
            return true;
        };
    }
    CMessage* HandleMessage(CMessage*) override { return nullptr; }
    void SendToClients(CMessage* msg, bool) override { delete msg; }
    bool WaitState(uint32_t state, int count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, 10s, [&] { return m_states[state] >= count; });
    }
    int Count(uint32_t state)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_states[state];
    }

private:
    CModuleContainer m_container;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<uint32_t, int> m_states;
};

double Micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

void PrintHold(const char* name, const std::vector<double>& holds)
{
    std::printf("%-52s p50 %8.0f us  max %8.0f us  (%zu)\n", name, Percentile(holds, 0.5),
                holds.empty() ? 0 : *std::max_element(holds.begin(), holds.end()), holds.size());
}

void HoldTimes(const std::string& host, const std::string& nobody)
{
    constexpr int kRounds = 20;
    StateOwner owner;
    std::vector<double> connectIdle, connectStreaming, stopStreaming, stopPause, baseline;
    {
        N6LinkConnector connector(&owner);
        SConnectRequest request;
        request.hostName = host;
        request.userName = "timer";
        request.password = "pw";
        for (int i = 1; i <= kRounds; ++i) {
            auto start = Clock::now();
            connector.Connect(request);
            connectIdle.push_back(Micros(Clock::now() - start));
            owner.WaitState(5, 2 * i - 1);
            start = Clock::now();
            connector.Connect(request);
            connectStreaming.push_back(Micros(Clock::now() - start));
            owner.WaitState(5, 2 * i);
            start = Clock::now();
            connector.Stop();
            stopStreaming.push_back(Micros(Clock::now() - start));
        }
        request.hostName = nobody;
        for (int i = 1; i <= kRounds; ++i) {
            connector.Connect(request);
            owner.WaitState(2, i);
            const auto start = Clock::now();
            connector.Stop();
            stopPause.push_back(Micros(Clock::now() - start));
        }
    }
    for (int i = 0; i < kRounds; ++i) {
        std::mutex mutex;
        std::condition_variable changed;
        bool open = false;
        CWsClient::SHandlers handlers;
        handlers.onOpen = [&] {
            std::lock_guard<std::mutex> lock(mutex);
            open = true;
            changed.notify_all();
        };
        CWsClient client(handlers, CWsClient::SLimits{});
        client.Connect("ws://" + host + ":23456");
        std::thread loop([&] { client.Run(); });
        {
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait_for(lock, 10s, [&] { return open; });
        }
        const auto start = Clock::now();
        client.Close(1000, "");
        loop.join();
        baseline.push_back(Micros(Clock::now() - start));
    }
    PrintHold("Connect (294), link idle or stopped", connectIdle);
    PrintHold("Connect (294), link streaming", connectStreaming);
    PrintHold("Stop (295), link streaming", stopStreaming);
    PrintHold("Stop (295), in the pause between attempts", stopPause);
    PrintHold("baseline: close handshake of a bare websocket client", baseline);
}

}  // namespace

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::max(100, std::atoi(argv[1])) : 10000;
    const std::string host = N6Address(1);
    N6TestServer n6(host, {"--user", "timer", "--password", "pw"});
    if (!n6.Ready()) {
        std::fprintf(stderr, "the stand-in N6 server did not start\n");
        return 1;
    }
    std::printf("burst of %d geotriggers, send to message 80 at a subscriber:\n", count);
    Print("RaveloServer module 3 -> kernel link -> subscriber", ThroughTheServer(host, count, n6, false).subscriber);
    const SServerBurst race = ThroughTheServer(host, count, n6, true);
    Print("baseline: the frames straight to a websocket client", Direct(host, count, n6));
    std::printf("the same burst into an active run (line 2 on the race's timeline):\n");
    Print("RaveloServer module 3 -> kernel link -> subscriber", race.subscriber);
    Print("module 3 -> module 4 -> record in \"Passings.data\"", race.file);
    Print("baseline: 60-byte write + fdatasync each, same folder", race.synced);
    std::printf("how long the link's calls hold module 3:\n");
    HoldTimes(host, N6Address(2));
    return 0;
}
