// Messages between modules of one program through its kernel, each figure
// beside its baseline from the same round:
//   one hop (a module's send to the other module's handler, through the
//   kernel thread) and ping-pong of 2 and 8 modules, also with the message
//   trace on  -  beside a bare hand-off between two threads (spin-then-block;
//   plain blocking shown too) and a bare relay of two hand-offs (the kernel
//   hop's own shape: spin-then-block, and plain blocking, which a hop on a
//   busy machine must not fall behind);
//   streaming from 1 and 4 source modules to as many sinks, with credits
//   -  beside a bare many-producer queue with as many producers;
//   paced traffic at 10 k msgs/s from outside into a module: CPU per message
//   (without and with the pacing thread's)  -  beside the same pace through
//   two bare hand-offs;
//   many small writes into a buffer (a view row's fields and cells), into one buffer refilled and
//   into a fresh message body per fill  -  beside the same bytes appended to a plain byte vector
//   reserved once.
//
//   KernelRoutingBench [--rounds N] [--only hop|stream|paced|writes]

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/BareBaselines.h"
#include "bench/BenchSupport.h"
#include "framework/kernel/DebugPrint.h"
#include "framework/kernel/LittleEndian.h"
#include "framework/kernel/Message.h"
#include "tests/support/KernelTestHost.h"

namespace ravelo::test {
namespace {

using bench::CBareHandOff;
using bench::CBareQueue;
using bench::CReport;
using bench::EBetter;
using bench::NowNs;
using bench::PercentileMicros;

constexpr uint16_t kBall = 300;         // i64 sent at, u64 hop
constexpr uint16_t kStreamStart = 301;  // u64 count, u16 sink module
constexpr uint16_t kStream = 302;       // u64 left
constexpr uint16_t kCredit = 303;       // the sink took another kCreditEvery
constexpr uint16_t kPaced = 304;
constexpr uint16_t kFirstModule = 16;  // pairs 16/17, 18/19, ...
constexpr int kMaxModules = 8;
constexpr uint16_t kOutside = 0x7000;  // the source of what the benchmark thread posts
constexpr uint64_t kWindow = 4096;     // stream messages a source may have under way
constexpr uint64_t kCreditEvery = 512;

constexpr uint64_t kPingPongMessages = 400000;
constexpr uint64_t kStreamMessages = 2000000;
constexpr uint64_t kPacedMessages = 10000;
constexpr auto kPacedInterval = std::chrono::microseconds(100);

// What the modules of a round share with the benchmark thread.
struct SRun {
    std::mutex lock;  // guards finished
    std::condition_variable changed;
    int finished = 0;

    uint64_t hopsPerPair = 0;
    // Latencies of the hops into each module, written by its thread only.
    std::vector<int64_t> latencies[kMaxModules];
    uint64_t streamPerSink = 0;
    std::atomic<uint64_t> paced{0};
    uint64_t pacedExpected = 0;

    void Finish()
    {
        std::lock_guard<std::mutex> held(lock);
        ++finished;
        changed.notify_all();
    }
    void WaitFinished(int n)
    {
        std::unique_lock<std::mutex> held(lock);
        changed.wait(held, [&] { return finished >= n; });
        finished = 0;
    }
};

SRun g_run;
// Where the bare consumer puts what it read, so that the reads are not left out.
volatile uint64_t g_sink = 0;

class CBenchModule : public CBaseModule {
public:
    CMessage* HandleMessage(CMessage* msg) override
    {
        switch (msg->GetType()) {
        case kBall:
            Ball(*msg);
            break;
        case kStreamStart: {
            uint16_t sink = 0;
            msg->Read(m_left).Read(sink);
            m_sink = sink;
            m_credit = kWindow;
            Pump();
            break;
        }
        case kCredit:
            m_credit += kCreditEvery;
            Pump();
            break;
        case kStream:
            if (++m_received % kCreditEvery == 0)
                SendMessage(new CMessage(kCredit, msg->GetSourceModule(), 0, 0));
            if (m_received == g_run.streamPerSink) {
                m_received = 0;
                g_run.Finish();
            }
            break;
        case kPaced:
            if (g_run.paced.fetch_add(1) + 1 == g_run.pacedExpected)
                g_run.Finish();
            break;
        default:
            break;
        }
        return nullptr;
    }
    void SendToClients(CMessage* msg, bool) override { delete msg; }

private:
    void Ball(CMessage& msg)
    {
        int64_t sent = 0;
        uint64_t hop = 0;
        msg.Read(sent).Read(hop);
        g_run.latencies[GetModuleId() - kFirstModule].push_back(NowNs() - sent);
        if (hop + 1 >= g_run.hopsPerPair) {
            g_run.Finish();
            return;
        }
        auto* next = new CMessage(kBall, static_cast<uint16_t>(GetModuleId() ^ 1), 0, 0);
        next->Write(NowNs()).Write(hop + 1);
        SendMessage(next);
    }

    void Pump()
    {
        while (m_left > 0 && m_credit > 0) {
            auto* msg = new CMessage(kStream, m_sink, 0, 0);
            msg->Write(m_left);
            SendMessage(msg);
            --m_left;
            --m_credit;
        }
    }

    uint64_t m_left = 0;
    uint64_t m_credit = 0;
    uint16_t m_sink = 0;
    uint64_t m_received = 0;
};

CBaseModule* MakeBench() { return new CBenchModule(); }

// A console kernel with eight bench modules, on a temporary data folder.
class CKernelRig {
public:
    CKernelRig()
    {
        m_host.StartReady();
        for (int i = 0; i < kMaxModules; ++i) {
            ModuleDescriptor d =
                Descriptor(static_cast<uint16_t>(kFirstModule + i), ("Bench " + std::to_string(i)).c_str(), 0);
            d.factory = &MakeBench;
            Kernel().AddModule(d);
        }
        Kernel().StartAllModules();
        m_host.RunUntil([&] { return m_host.initialized.size() == kMaxModules; }, 30s);
    }
    ~CKernelRig() { m_host.ShutDown(); }

    CKernelThread& Kernel() { return m_host.Kernel(); }
    void Post(CMessage* msg)
    {
        msg->SetSource(kOutside, 0, 0);
        Kernel().Post(msg);
    }

private:
    TestEnvironment m_env;
    TestHost m_host;
};

struct SHops {
    double p50 = 0;
    double p99 = 0;
    double perSecond = 0;
};

// Pairs of modules pass one ball each back and forth.
SHops PingPong(CKernelRig& rig, int modules, bool trace)
{
    const int pairs = modules / 2;
    g_run.hopsPerPair = kPingPongMessages / static_cast<uint64_t>(pairs);
    for (auto& l : g_run.latencies) {
        l.clear();
        l.reserve(g_run.hopsPerPair);
    }
    rig.Kernel().SetMonitorMessages(trace);
    const int64_t start = NowNs();
    for (int p = 0; p < pairs; ++p) {
        auto* ball = new CMessage(kBall, static_cast<uint16_t>(kFirstModule + 2 * p), 0, 0);
        ball->Write(NowNs()).Write(uint64_t{0});
        rig.Post(ball);
    }
    g_run.WaitFinished(pairs);
    const double seconds = static_cast<double>(NowNs() - start) / 1e9;
    rig.Kernel().SetMonitorMessages(false);
    std::vector<int64_t> all;
    for (auto& l : g_run.latencies)
        all.insert(all.end(), l.begin(), l.end());
    return SHops{PercentileMicros(all, 0.50), PercentileMicros(all, 0.99), static_cast<double>(all.size()) / seconds};
}

// Two threads pass a turn back and forth; every hop's latency is kept.
SHops BareHandOffs(bool spin, uint64_t hops)
{
    CBareHandOff toB(spin);
    CBareHandOff toA(spin);
    std::atomic<int64_t> sentAt{0};
    std::vector<int64_t> latencies;
    latencies.reserve(hops);
    const int64_t start = NowNs();
    std::thread b([&] {
        for (uint64_t i = 0; i < hops / 2; ++i) {
            toB.Take();
            latencies.push_back(NowNs() - sentAt.load(std::memory_order_relaxed));
            sentAt.store(NowNs(), std::memory_order_relaxed);
            toA.Give();
        }
    });
    std::vector<int64_t> fromB;
    fromB.reserve(hops / 2);
    for (uint64_t i = 0; i < hops / 2; ++i) {
        sentAt.store(NowNs(), std::memory_order_relaxed);
        toB.Give();
        toA.Take();
        fromB.push_back(NowNs() - sentAt.load(std::memory_order_relaxed));
    }
    b.join();
    const double seconds = static_cast<double>(NowNs() - start) / 1e9;
    latencies.insert(latencies.end(), fromB.begin(), fromB.end());
    return SHops{PercentileMicros(latencies, 0.50), PercentileMicros(latencies, 0.99),
                 static_cast<double>(latencies.size()) / seconds};
}

// As the kernel carries a hop: two threads pass a turn back and forth through a third, a relay,
// as two modules do through the kernel thread; each hop (two hand-offs) has its latency kept.
SHops BareRelay(bool spin, uint64_t hops)
{
    CBareHandOff toRelay(spin);
    CBareHandOff toA(spin);
    CBareHandOff toB(spin);
    std::atomic<int64_t> sentAt{0};
    std::vector<int64_t> intoB;
    std::vector<int64_t> intoA;
    intoB.reserve(hops / 2);
    intoA.reserve(hops / 2);
    const int64_t start = NowNs();
    std::thread relay([&] {
        for (uint64_t i = 0; i < hops / 2; ++i) {
            toRelay.Take();
            toB.Give();
            toRelay.Take();
            toA.Give();
        }
    });
    std::thread b([&] {
        for (uint64_t i = 0; i < hops / 2; ++i) {
            toB.Take();
            intoB.push_back(NowNs() - sentAt.load(std::memory_order_relaxed));
            sentAt.store(NowNs(), std::memory_order_relaxed);
            toRelay.Give();
        }
    });
    for (uint64_t i = 0; i < hops / 2; ++i) {
        sentAt.store(NowNs(), std::memory_order_relaxed);
        toRelay.Give();
        toA.Take();
        intoA.push_back(NowNs() - sentAt.load(std::memory_order_relaxed));
    }
    relay.join();
    b.join();
    const double seconds = static_cast<double>(NowNs() - start) / 1e9;
    intoB.insert(intoB.end(), intoA.begin(), intoA.end());
    return SHops{PercentileMicros(intoB, 0.50), PercentileMicros(intoB, 0.99),
                 static_cast<double>(intoB.size()) / seconds};
}

// Messages per second from the sources to the sinks.
double Streaming(CKernelRig& rig, int pairs)
{
    g_run.streamPerSink = kStreamMessages / static_cast<uint64_t>(pairs);
    const int64_t start = NowNs();
    for (int p = 0; p < pairs; ++p) {
        auto* go = new CMessage(kStreamStart, static_cast<uint16_t>(kFirstModule + 2 * p), 0, 0);
        go->Write(g_run.streamPerSink).Write(static_cast<uint16_t>(kFirstModule + 2 * p + 1));
        rig.Post(go);
    }
    g_run.WaitFinished(pairs);
    return static_cast<double>(g_run.streamPerSink * static_cast<uint64_t>(pairs)) /
           (static_cast<double>(NowNs() - start) / 1e9);
}

// Items per second through a bare queue from as many producer threads.
double BareStreaming(int producers, uint64_t total)
{
    CBareQueue queue;
    const uint64_t each = total / static_cast<uint64_t>(producers);
    const int64_t start = NowNs();
    std::vector<std::thread> threads;
    for (int p = 0; p < producers; ++p) {
        threads.emplace_back([&] {
            for (uint64_t i = 0; i < each; ++i)
                queue.Push(i);
        });
    }
    std::vector<uint64_t> batch;
    uint64_t received = 0;
    uint64_t sum = 0;
    while (received < each * static_cast<uint64_t>(producers)) {
        queue.TakeAll(batch);
        for (uint64_t item : batch)
            sum += item;
        received += batch.size();
    }
    for (std::thread& t : threads)
        t.join();
    const double seconds = static_cast<double>(NowNs() - start) / 1e9;
    g_sink = sum;
    return static_cast<double>(received) / seconds;
}

struct SCpu {
    double total = 0;        // process CPU seconds per call
    double beyondPacer = 0;  // the same without the pacing thread's
};

// Calls post once per interval at absolute times, so that late wake-ups of
// the pacing thread do not lower the rate; the CPU spent per call, from the
// first call to the moment done returns. The pacing thread's own share is
// mostly its timer sleeps, the same for every subject, and the noisiest
// part: the figure without it is the one to compare.
template <typename Post, typename Done>
SCpu Paced(uint64_t count, Post post, Done done)
{
    const double processStart = bench::ProcessCpuSeconds();
    const double threadStart = bench::ThreadCpuSeconds();
    auto next = std::chrono::steady_clock::now();
    for (uint64_t i = 0; i < count; ++i) {
        std::this_thread::sleep_until(next);
        post();
        next += kPacedInterval;
    }
    done();
    const double process = bench::ProcessCpuSeconds() - processStart;
    const double thread = bench::ThreadCpuSeconds() - threadStart;
    const auto n = static_cast<double>(count);
    return SCpu{process / n, (process - thread) / n};
}

SCpu PacedKernel(CKernelRig& rig)
{
    g_run.paced = 0;
    g_run.pacedExpected = kPacedMessages;
    return Paced(
        kPacedMessages, [&] { rig.Post(new CMessage(kPaced, kFirstModule, 0, 0)); }, [] { g_run.WaitFinished(1); });
}

// The pacing thread hands each turn to a relay thread that hands it to a
// sink thread: the two hops of a post through the kernel into a module.
SCpu PacedBare(bool spin)
{
    CBareHandOff toRelay(spin);
    CBareHandOff toSink(spin);
    std::thread relay([&] {
        for (uint64_t i = 0; i < kPacedMessages; ++i) {
            toRelay.Take();
            toSink.Give();
        }
    });
    std::thread sink([&] {
        for (uint64_t i = 0; i < kPacedMessages; ++i)
            toSink.Take();
    });
    return Paced(
        kPacedMessages, [&] { toRelay.Give(); },
        [&] {
            relay.join();
            sink.join();
        });
}

void HopFigures(CReport& report, CKernelRig& rig)
{
    const SHops spin = BareHandOffs(true, kPingPongMessages);
    const SHops blocking = BareHandOffs(false, kPingPongMessages);
    const SHops relaySpin = BareRelay(true, kPingPongMessages);
    const SHops relayBlocking = BareRelay(false, kPingPongMessages / 8);
    const SHops two = PingPong(rig, 2, false);
    const SHops eight = PingPong(rig, 8, false);
    const SHops traced = PingPong(rig, 2, true);
    report.Add("bare hand-off, plain blocking p50", "us", EBetter::kLower, "spin-then-block p50", blocking.p50,
               spin.p50);
    report.Add("one kernel hop p50", "us", EBetter::kLower, "bare spin-then-block p50", two.p50, spin.p50);
    report.Add("one kernel hop p99", "us", EBetter::kLower, "bare spin-then-block p99", two.p99, spin.p99);
    report.Add("one kernel hop p50", "us", EBetter::kLower, "bare spin-then-block relay p50", two.p50, relaySpin.p50);
    report.Add("one kernel hop p50", "us", EBetter::kLower, "bare plain-blocking relay p50", two.p50,
               relayBlocking.p50);
    report.Add("one kernel hop p99", "us", EBetter::kLower, "bare plain-blocking relay p99", two.p99,
               relayBlocking.p99);
    report.Add("ping-pong, 2 modules", "msgs/s", EBetter::kHigher, "bare spin-then-block hops/s", two.perSecond,
               spin.perSecond);
    report.Add("ping-pong, 2 modules", "msgs/s", EBetter::kHigher, "bare plain-blocking relay hops/s", two.perSecond,
               relayBlocking.perSecond);
    report.Add("ping-pong, 8 modules", "msgs/s", EBetter::kHigher, "bare spin-then-block hops/s", eight.perSecond,
               spin.perSecond);
    report.Add("ping-pong, 8 modules p99", "us", EBetter::kLower, "bare spin-then-block p99", eight.p99, spin.p99);
    report.Add("ping-pong, 2 modules, trace on", "msgs/s", EBetter::kHigher, "bare spin-then-block hops/s",
               traced.perSecond, spin.perSecond);
}

void StreamFigures(CReport& report, CKernelRig& rig)
{
    const double bareOne = BareStreaming(1, kStreamMessages);
    const double one = Streaming(rig, 1);
    const double bareFour = BareStreaming(4, kStreamMessages);
    const double four = Streaming(rig, 4);
    report.Add("streaming, 1 module pair", "msgs/s", EBetter::kHigher, "bare queue, 1 producer", one, bareOne);
    report.Add("streaming, 4 module pairs", "msgs/s", EBetter::kHigher, "bare queue, 4 producers", four, bareFour);
}

void PacedFigures(CReport& report, CKernelRig& rig)
{
    const SCpu bareBlocking = PacedBare(false);
    const SCpu bareSpin = PacedBare(true);
    const SCpu kernel = PacedKernel(rig);
    report.Add("paced 10k/s: CPU per message", "us", EBetter::kLower, "2 bare plain-blocking hops",
               kernel.beyondPacer * 1e6, bareBlocking.beyondPacer * 1e6);
    report.Add("paced 10k/s: CPU per message, pacer too", "us", EBetter::kLower, "2 bare plain-blocking hops",
               kernel.total * 1e6, bareBlocking.total * 1e6);
    report.Add("paced 10k/s: bare fixed 20us spin", "us", EBetter::kLower, "2 bare plain-blocking hops",
               bareSpin.beyondPacer * 1e6, bareBlocking.beyondPacer * 1e6);
}

// Rows of a view as their fills write them: id, value, position and ten short cell texts.
constexpr int kRowsPerFill = 200;
constexpr int kCellsPerRow = 10;
constexpr int kFills = 2000;
constexpr int kWritesPerFill = kRowsPerFill * (3 + kCellsPerRow);

const std::vector<std::string>& CellTexts()
{
    static const std::vector<std::string> texts = {"1",  "42",       "Smith", "1:23.456", "+0.789",
                                                   "12", "Team Red", "DNF",   "3",        "58.901"};
    return texts;
}

template <typename Fill>
double NanosPerWrite(Fill fill)
{
    const int64_t start = NowNs();
    for (int i = 0; i < kFills; ++i)
        fill(i);
    return static_cast<double>(NowNs() - start) / (static_cast<double>(kFills) * kWritesPerFill);
}

void FillRows(CTTBuffer& buffer, int fill)
{
    const std::vector<std::string>& texts = CellTexts();
    for (int row = 0; row < kRowsPerFill; ++row) {
        buffer.Write(static_cast<uint32_t>(row)).Write(static_cast<int32_t>(fill)).Write(static_cast<uint16_t>(row));
        for (int cell = 0; cell < kCellsPerRow; ++cell)
            buffer.WriteText(texts[cell]);
    }
}

void Append(std::vector<uint8_t>& out, const void* data, size_t n)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    out.insert(out.end(), bytes, bytes + n);
}

template <typename T>
void AppendLittle(std::vector<uint8_t>& out, T value)
{
    uint8_t bytes[sizeof(T)];
    PutLittleEndian<T>(bytes, value);
    Append(out, bytes, sizeof(T));
}

void WriteFigures(CReport& report)
{
    std::vector<uint8_t> plain;
    plain.reserve(static_cast<size_t>(kRowsPerFill) * 128);
    const std::vector<std::string>& texts = CellTexts();
    const double vector = NanosPerWrite([&](int fill) {
        plain.clear();
        for (int row = 0; row < kRowsPerFill; ++row) {
            AppendLittle<uint32_t>(plain, static_cast<uint32_t>(row));
            AppendLittle<int32_t>(plain, fill);
            AppendLittle<uint16_t>(plain, static_cast<uint16_t>(row));
            for (int cell = 0; cell < kCellsPerRow; ++cell) {
                AppendLittle<uint32_t>(plain, static_cast<uint32_t>(texts[cell].size()));
                Append(plain, texts[cell].data(), texts[cell].size());
            }
        }
        g_sink = g_sink + plain.size() + plain[plain.size() / 2];
    });
    CTTBuffer refilled(CTTBuffer::kCachedBodySize);
    const double reused = NanosPerWrite([&](int fill) {
        refilled.Truncate();
        FillRows(refilled, fill);
        g_sink = g_sink + refilled.GetLength() + refilled.GetData()[refilled.GetLength() / 2];
    });
    const double fresh = NanosPerWrite([&](int fill) {
        CMessage message(kBall, kFirstModule, 0, 0);
        FillRows(message, fill);
        g_sink = g_sink + message.GetLength() + message.GetData()[message.GetLength() / 2];
    });
    report.Add("small writes, one buffer refilled", "ns", EBetter::kLower, "byte vector reserved once", reused, vector);
    report.Add("small writes, a new message per fill", "ns", EBetter::kLower, "byte vector reserved once", fresh,
               vector);
}

int Main(int argc, char** argv)
{
    const bench::SArguments arguments(argc, argv);
    SetDebugPrintCapture([](const std::string&) {});
    CReport report("Kernel hop, ping-pong, streaming and paced traffic");
    {
        CKernelRig rig;
        for (int round = 0; round < arguments.rounds; ++round) {
            if (arguments.Runs("hop"))
                HopFigures(report, rig);
            if (arguments.Runs("stream"))
                StreamFigures(report, rig);
            if (arguments.Runs("paced"))
                PacedFigures(report, rig);
            if (arguments.Runs("writes"))
                WriteFigures(report);
        }
    }
    SetDebugPrintCapture(nullptr);
    report.Print();
    return 0;
}

}  // namespace
}  // namespace ravelo::test

int main(int argc, char** argv) { return ravelo::test::Main(argc, argv); }
