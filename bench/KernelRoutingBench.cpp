// Messages between modules through one kernel: pairs of modules on their own
// threads pass one message back and forth until together they have moved the
// given number of messages. Reports messages per second and the p50 and p99
// latency of one hop (sender's post to receiver's handler), with the message
// trace off and on (the trace going to a sink that drops it).

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "framework/kernel/BaseModule.h"
#include "framework/kernel/DebugPrint.h"
#include "framework/kernel/KernelObserver.h"
#include "framework/kernel/KernelThread.h"
#include "framework/kernel/Message.h"
#include "framework/kernel/ModuleDescriptor.h"
#include "framework/kernel/Package.h"
#include "framework/kernel/ProductPackage.h"

namespace ravelo {
namespace {

constexpr uint16_t kBall = 300;
constexpr uint16_t kFirstModule = 16;  // pairs 16/17, 18/19, ...
constexpr int kMaxModules = 8;

int64_t NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct Run {
    uint64_t hopsPerPair = 0;
    std::vector<int64_t> latencies[kMaxModules];
    std::atomic<int> pairsDone{0};
    std::mutex mutex;
    std::condition_variable done;
};

Run g_run;

class BallModule : public CBaseModule {
public:
    CMessage* HandleMessage(CMessage* msg) override
    {
        if (msg->GetType() != kBall)
            return nullptr;
        int64_t sent = 0;
        uint64_t hop = 0;
        msg->Read(sent).Read(hop);
        const int index = GetModuleId() - kFirstModule;
        g_run.latencies[index].push_back(NowNs() - sent);
        if (hop + 1 >= g_run.hopsPerPair) {
            std::lock_guard<std::mutex> lock(g_run.mutex);
            ++g_run.pairsDone;
            g_run.done.notify_all();
            return nullptr;
        }
        auto* next = new CMessage(kBall, static_cast<uint16_t>(GetModuleId() ^ 1), 0, 0);
        next->Write(NowNs()).Write(hop + 1);
        SendMessage(next);
        return nullptr;
    }
    void SendToClients(CMessage* msg, bool) override { delete msg; }
};

CBaseModule* MakeBall() { return new BallModule(); }

class BenchHost : public CKernelObserver {
public:
    void Wake() override {}
    void OnModuleInitialized(uint16_t) override { ++initialized; }
    void OnAllModulesStopped() override { stopped = true; }
    void Drain()
    {
        while (CMessage* n = Pop(false)) {
            Dispatch(n);
            delete n;
        }
    }
    template <class Done>
    void WaitFor(Done done)
    {
        while (!done()) {
            Drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    void DeleteKernel()
    {
        delete m_kernel;
        m_kernel = nullptr;
    }
    int initialized = 0;
    bool stopped = false;
};

void KernelPingPong(benchmark::State& state)
{
    const int modules = static_cast<int>(state.range(0));
    const bool trace = state.range(1) != 0;
    const uint64_t total = 1000000;
    const int pairs = modules / 2;

    char pattern[] = "/tmp/ravelo-bench-XXXXXX";
    std::string folder = ::mkdtemp(pattern);
    ::setenv("RAVELO_DATA_DIR", folder.c_str(), 1);
    SetDebugPrintCapture([](const std::string&) {});
    {
        CProductPackage package;
        g_pPackage = &package;
        BenchHost host;
        host.StartKernel();
        auto* kernel = static_cast<CKernelThread*>(host.GetKernel());
        for (int i = 0; i < modules; ++i) {
            ModuleDescriptor d;
            d.moduleId = static_cast<uint16_t>(kFirstModule + i);
            std::snprintf(d.name, sizeof d.name, "Ball %d", i);
            d.factory = &MakeBall;
            kernel->AddModule(d);
        }
        kernel->StartAllModules();
        host.WaitFor([&] { return host.initialized == modules; });
        kernel->SetMonitorMessages(trace);

        double seconds = 0;
        for (auto _ : state) {
            g_run.hopsPerPair = total / pairs;
            g_run.pairsDone = 0;
            for (auto& l : g_run.latencies) {
                l.clear();
                l.reserve(g_run.hopsPerPair);
            }
            auto start = std::chrono::steady_clock::now();
            for (int p = 0; p < pairs; ++p) {
                auto* ball = new CMessage(kBall, static_cast<uint16_t>(kFirstModule + 2 * p), 0, 0);
                ball->SetSource(static_cast<uint16_t>(kFirstModule + 2 * p + 1), 0, 0);
                ball->Write(NowNs()).Write(static_cast<uint64_t>(0));
                kernel->Post(ball);
            }
            std::unique_lock<std::mutex> lock(g_run.mutex);
            g_run.done.wait(lock, [&] { return g_run.pairsDone.load() == pairs; });
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            state.SetIterationTime(seconds);
        }
        kernel->SetMonitorMessages(false);

        std::vector<int64_t> all;
        for (auto& l : g_run.latencies)
            all.insert(all.end(), l.begin(), l.end());
        auto percentile = [&](double q) {
            size_t k = static_cast<size_t>(q * static_cast<double>(all.size() - 1));
            std::nth_element(all.begin(), all.begin() + static_cast<long>(k), all.end());
            return static_cast<double>(all[k]) / 1000.0;
        };
        state.counters["msgs_per_s"] = static_cast<double>(all.size()) / seconds;
        state.counters["p50_us"] = percentile(0.50);
        state.counters["p99_us"] = percentile(0.99);
        state.counters["messages"] = static_cast<double>(all.size());

        kernel->RequestShutdown(1);
        host.WaitFor([&] { return host.stopped; });
        host.DeleteKernel();
        g_pPackage = nullptr;
    }
    SetDebugPrintCapture(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

BENCHMARK(KernelPingPong)
    ->ArgNames({"modules", "trace"})
    ->ArgsProduct({{2, 4, 8}, {0, 1}})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ravelo

BENCHMARK_MAIN();
