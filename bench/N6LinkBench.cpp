// N6 link figures, each beside a baseline measured in the same run:
//   - a burst of geotriggers from the stand-in N6 server (tests/connectors/n6_test_server.py)
//     through RaveloServer's module 3 to a console program subscribed on the kernel link:
//     passings/s and p50/p99 from the server's send to message 80 at the subscriber; baseline:
//     the same frames from the same server straight to a bare websocket client.
//   - how long Connect (294) and Stop (295) hold module 3's thread, by the link's state; baseline:
//     the close handshake of a bare websocket client, done directly.
// Run: N6LinkBench [geotriggers]

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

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

SBurst ThroughTheServer(const std::string& host, int count, N6TestServer& n6)
{
    SBurst burst;
    ServerEnvironment environment;
    ChildProgram server(environment, ServerProgram(), "server");
    if (!server.WaitOut("Discovery port"))
        return burst;
    const std::unique_ptr<ScriptPeer> started = StartDecoderClient(environment);
    if (started == nullptr)
        return burst;
    ScriptPeer& client = *started;
    if (client.WaitLine("MODULE3 UP", 20s).empty())
        return burst;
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
    settings.m_timelineId = 2;
    CTTBuffer assign(128);
    settings.WriteSettings(assign);
    client.Send("56 send 66 " + HexOf(assign));
    client.WaitLine("got 66 ", 10s);
    const size_t from = client.Seen().size();
    n6.Send("geotriggers " + std::to_string(count) + " 2 1");
    const int64_t first = FirstSent(n6.WaitLine("SENT", 120s));
    if (!client.WaitCount("passing ", static_cast<size_t>(count), from, 120s))
        return burst;
    int64_t last = first;
    for (size_t i = from; i < client.Seen().size(); ++i) {
        std::istringstream in(client.Seen()[i]);
        std::string word;
        uint32_t id = 0, transponder = 0, decoder = 0, timeline = 0;
        int64_t utc = 0, delay = 0;
        if (!(in >> word >> id >> transponder >> decoder >> timeline >> utc >> delay) || word != "passing")
            continue;
        burst.delays.push_back(static_cast<double>(delay));
        last = std::max(last, utc + delay);
    }
    burst.perSecond =
        last > first ? static_cast<double>(burst.delays.size()) * 1e6 / static_cast<double>(last - first) : 0;
    client.Stop();
    server.Signal(SIGTERM);
    server.WaitExit(20s);
    return burst;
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
    Print("RaveloServer module 3 -> kernel link -> subscriber", ThroughTheServer(host, count, n6));
    Print("baseline: the frames straight to a websocket client", Direct(host, count, n6));
    std::printf("how long the link's calls hold module 3:\n");
    HoldTimes(host, N6Address(2));
    return 0;
}
