// Feed stream figures, each beside a baseline measured in the same run:
//   - records/s and Send-to-receipt latency at 10 Python clients of one
//     multiloop stream, one of them stalled; baseline: blocking sends from
//     the sending thread straight to the 9 reading clients (no stalled one:
//     it would block the baseline for good).
//   - idle CPU of four started feed servers; baselines: four threads blocked
//     in accept, and four loops that poll every 500 microseconds.
// Run: FeedStreamBench [records]

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "framework/kernel/BaseModule.h"
#include "framework/kernel/ProductPackage.h"
#include "framework/kernel/TTBuffer.h"
#include "server/feeds/OutputStreamMLFeed.h"
#include "tests/feeds/FeedPeers.h"
#include "tests/support/TestPorts.h"

using namespace ravelo;
using namespace ravelo::test;
using Clock = std::chrono::steady_clock;

namespace {

class CBenchModule : public CBaseModule {
public:
    CMessage* HandleMessage(CMessage*) override { return nullptr; }
    void SendToClients(CMessage*, bool) override {}
    void WriteLog(const std::string&, const std::string&, uint8_t, uint32_t) override {}
};

int64_t NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

std::string Record(size_t size)
{
    std::string r = "R " + std::to_string(NowNs()) + " ";
    r.append(size > r.size() + 2 ? size - r.size() - 2 : 0, 'x');
    return r + "\r\n";
}

struct SFigures {
    double recordsPerSecond = 0;
    std::string latency;  // "p50 p99 count" in microseconds
};

// Sends records through send, first as fast as it goes, then paced at 2 kHz
// for the latency figures; clients run the Python readers.
SFigures Measure(ScriptPeer& clients, int records, const std::function<void(const std::string&)>& send)
{
    SFigures f;
    clients.Ask("start");
    const size_t size = 100;
    const auto start = Clock::now();
    for (int i = 0; i < records; ++i)
        send(Record(size));
    const std::string total = std::to_string(static_cast<size_t>(records) * size);
    clients.Ask("wait " + total + " 120", std::chrono::seconds(150));
    f.recordsPerSecond = records / std::chrono::duration<double>(Clock::now() - start).count();
    (void)clients.Ask("latency");  // the burst's latencies are queueing, not delivery
    return f;
}

std::string PacedLatency(ScriptPeer& clients, int records, size_t sentBefore,
                         const std::function<void(const std::string&)>& send)
{
    const size_t size = 100;
    auto next = Clock::now();
    for (int i = 0; i < records; ++i) {
        next += std::chrono::microseconds(500);
        std::this_thread::sleep_until(next);
        send(Record(size));
    }
    clients.Ask("wait " + std::to_string(sentBefore + static_cast<size_t>(records) * size) + " 60", 90s);
    return clients.Ask("latency");
}

double ProcessCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

double CpuPercentOver(std::chrono::milliseconds span)
{
    const double before = ProcessCpuSeconds();
    std::this_thread::sleep_for(span);
    return (ProcessCpuSeconds() - before) / std::chrono::duration<double>(span).count() * 100.0;
}

int Listener(uint16_t port)
{
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(port);
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(s, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || ::listen(s, 16) != 0) {
        ::close(s);
        return -1;
    }
    return s;
}

std::unique_ptr<ScriptPeer> StartClients(uint16_t port, int count, int stalled)
{
    auto clients = StartHelper({"python3", HelperPath("feed_clients.py"), std::to_string(port), std::to_string(count),
                                std::to_string(stalled)});
    clients->ReadLine();
    return clients;
}

}  // namespace

int main(int argc, char** argv)
{
    const int records = argc > 1 ? std::max(1000, std::atoi(argv[1])) : 20000;
    TempFolder folder;
    ::setenv("RAVELO_DATA_DIR", folder.Path().c_str(), 1);
    CProductPackage package;
    g_pPackage = &package;
    CBenchModule module;
    const uint16_t ports = FreeTcpPorts(6);

    // The stream with 10 clients, the first stalled.
    COutputStreamMLFeed stream(module, "DataFeed", "Multiloop", ports);
    {
        CTTBuffer block(128);
        block.Write(uint32_t{1}).Write(uint32_t{0}).Write(uint32_t{9600}).Write(uint8_t{0}).Write(uint8_t{8});
        block.Write(uint8_t{0}).Write(static_cast<uint32_t>(ports)).WriteText("bench");
        block.WriteText("$").WriteText("|");
        for (int i = 0; i < 14; ++i)
            block.Write(uint32_t{1});
        block.Rewind();
        stream.ReadSettings(block);
    }
    WaitUntil([&] { return stream.GetServer().IsListening(); });
    auto clients = StartClients(ports, 10, 1);
    WaitUntil([&] { return stream.GetServer().GetClientCount() == 10; });
    // Let them in as the feed's tick does.
    stream.BeginJoin();
    stream.EndJoin();
    uint32_t id = 0;
    auto viaStream = [&](const std::string& r) { stream.Send(2, 1, ++id, 0, r); };
    SFigures ours = Measure(*clients, records, viaStream);
    ours.latency = PacedLatency(*clients, 2000, static_cast<size_t>(records) * 100, viaStream);
    const bool stalledDropped = stream.GetServer().GetClientCount() == 9;
    clients.reset();

    // Baseline: blocking sends to 9 reading clients from the sending thread.
    const int listener = Listener(static_cast<uint16_t>(ports + 1));
    auto baseClients = StartClients(static_cast<uint16_t>(ports + 1), 9, 0);
    std::vector<int> peers;
    for (int i = 0; i < 9; ++i)
        peers.push_back(::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC));
    auto direct = [&](const std::string& r) {
        for (int s : peers) {
            size_t done = 0;
            while (done < r.size()) {
                const ssize_t n = ::send(s, r.data() + done, r.size() - done, MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                done += static_cast<size_t>(n);
            }
        }
    };
    SFigures base = Measure(*baseClients, records, direct);
    base.latency = PacedLatency(*baseClients, 2000, static_cast<size_t>(records) * 100, direct);
    baseClients.reset();
    for (int s : peers)
        ::close(s);
    ::close(listener);

    std::printf("records of 100 bytes, %d in a burst, then 2000 at 2 kHz for latency (p50 p99 count, us)\n", records);
    std::printf("  stream, 10 clients (1 stalled%s): %9.0f records/s  latency %s\n",
                stalledDropped ? ", dropped at the cap" : "", ours.recordsPerSecond, ours.latency.c_str());
    std::printf("  baseline, blocking sends to 9:   %9.0f records/s  latency %s\n", base.recordsPerSecond,
                base.latency.c_str());

    // Idle CPU.
    {
        std::vector<std::unique_ptr<CTCPIPServer>> servers;
        for (int i = 0; i < 4; ++i) {
            servers.push_back(std::make_unique<CTCPIPServer>(&module, "[Bench]", 10, 0));
            servers.back()->Start(0);
        }
        WaitUntil(
            [&] { return std::all_of(servers.begin(), servers.end(), [](auto& s) { return s->IsListening(); }); });
        const double feedServers = CpuPercentOver(2s);
        servers.clear();

        std::atomic<bool> run{true};
        std::vector<std::thread> loops;
        std::vector<int> listeners;
        for (int i = 0; i < 4; ++i) {
            listeners.push_back(Listener(0));
            loops.emplace_back([&run, s = listeners.back()] {
                while (run.load()) {
                    pollfd p{s, POLLIN, 0};
                    timespec wait{0, 500000};
                    ::ppoll(&p, 1, &wait, nullptr);
                }
            });
        }
        const double pollLoops = CpuPercentOver(2s);
        run = false;
        for (auto& t : loops)
            t.join();
        for (int s : listeners)
            ::close(s);
        std::vector<std::thread> blocked;
        for (int i = 0; i < 4; ++i) {
            listeners[i] = Listener(0);
            blocked.emplace_back([s = listeners[i]] { ::accept(s, nullptr, nullptr); });
        }
        const double idle = CpuPercentOver(2s);
        for (int s : listeners)
            ::shutdown(s, SHUT_RDWR);
        for (auto& t : blocked)
            t.join();
        for (int s : listeners)
            ::close(s);
        std::printf(
            "idle CPU over 2 s, four feed servers: %.2f%% (four threads blocked in accept: %.2f%%, 500 us poll loops: "
            "%.2f%%)\n",
            feedServers, idle, pollLoops);
    }
    g_pPackage = nullptr;
    return 0;
}
