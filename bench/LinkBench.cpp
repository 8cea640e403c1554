// Request/reply round trips between a console module and a server module of
// another process over a kernel link on loopback: the whole road through
// both kernels, both links and both module threads. Prints p50, p99 and the
// mean per payload size.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <numeric>
#include <vector>

#include "tests/support/LinkTestSupport.h"

namespace ravelo::test {
namespace {

constexpr uint16_t kBenchModule = 0x109;

struct SRun {
    std::vector<double> micros;
    bool failed = false;
};

SRun g_run;

class BenchModule : public CBaseModule {
public:
    CMessage* HandleMessage(CMessage* msg) override
    {
        if (msg->GetType() != kBench)
            return nullptr;
        uint32_t rounds = 0;
        uint32_t size = 0;
        uint16_t module = 0;
        uint32_t kernel = 0;
        int64_t computer = 0;
        msg->Read(rounds).Read(size).Read(module).Read(kernel).Read(computer);
        std::vector<uint8_t> payload(size);
        for (uint32_t i = 0; i < size; ++i)
            payload[i] = static_cast<uint8_t>(i * 31);
        g_run = SRun{};
        g_run.micros.reserve(rounds);
        for (uint32_t i = 0; i < rounds; ++i) {
            auto* request = new CMessage(kEcho, module, kernel, computer);
            request->WriteRaw(payload.data(), size);
            const auto start = std::chrono::steady_clock::now();
            CMessage* reply = SendRequest(request);
            const auto end = std::chrono::steady_clock::now();
            if (reply == nullptr || reply->GetLength() != size) {
                g_run.failed = true;
                delete reply;
                break;
            }
            delete reply;
            g_run.micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
        }
        TheJournal().Add("bench-done");
        return nullptr;
    }
    void SendToClients(CMessage* msg, bool) override { delete msg; }
};

CBaseModule* MakeBench() { return new BenchModule(); }

double Percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, static_cast<size_t>(p * static_cast<double>(values.size())));
    return values[index];
}

bool Run(LinkHost& host, uint32_t rounds, uint32_t size, uint32_t serverKernel)
{
    TheJournal().Clear();
    auto* start = new CMessage(kBench, kBenchModule, 0, 0);
    start->Write(rounds).Write(size).Write(static_cast<uint16_t>(4)).Write(serverKernel).Write(kOtherComputer);
    PostFromTest(host.Kernel(), start);
    if (!host.RunUntil([] { return TheJournal().Has("bench-done"); }, std::chrono::minutes(10)) || g_run.failed ||
        g_run.micros.empty()) {
        std::printf("%u x %u bytes: FAILED after %zu round trips\n", rounds, size, g_run.micros.size());
        return false;
    }
    const double total = std::accumulate(g_run.micros.begin(), g_run.micros.end(), 0.0);
    std::printf("%7u round trips, %8u-byte payloads: p50 %9.1f us  p99 %9.1f us  mean %9.1f us  (%.1f s)\n", rounds,
                size, Percentile(g_run.micros, 0.50), Percentile(g_run.micros, 0.99),
                total / static_cast<double>(g_run.micros.size()), total / 1e6);
    return true;
}

int Main()
{
    TestEnvironment env(CPackage::kProgramConsole);
    const uint32_t base = FreeKernelPortBase();
    PeerProcess server(PeerOptions{}, base);
    const uint32_t pid = server.WaitReady();
    if (pid == 0) {
        std::printf("the server did not start\n");
        return 1;
    }
    LinkHost host;
    host.StartKernel();
    host.RunUntil([&] { return host.ready == 1; });
    ModuleDescriptor d;
    d.moduleId = kBenchModule;
    std::snprintf(d.name, sizeof d.name, "Bench");
    d.threadFlag = 0;
    d.factory = &MakeBench;
    host.Kernel().AddModule(d);
    host.Kernel().StartModule(kBenchModule, true);
    host.RunUntil([&] { return host.initialized.size() == 1; });
    host.Kernel().OpenConnection(Loopback(), KernelPort(base, 0));
    // The host learns of the link once the kernel has registered it.
    const std::string opened = ":" + std::to_string(pid);
    const auto linked = [&] {
        for (const std::string& entry : TheJournal().Entries())
            if (entry.rfind("host-opened:", 0) == 0 && entry.ends_with(opened))
                return true;
        return false;
    };
    if (!host.RunUntil(linked, 10s)) {
        std::printf("no link\n");
        return 1;
    }
    host.RunUntil([] { return false; }, 200ms);

    bool ok = Run(host, 1000, 100, pid);  // warm-up
    ok = ok && Run(host, 100000, 100, pid);
    ok = ok && Run(host, 1000, 1u << 20, pid);

    host.Kernel().RequestShutdown(1);
    host.RunUntil([&] { return host.allStopped == 1; });
    host.DeleteKernel();
    server.Stop();
    return ok ? 0 : 1;
}

}  // namespace
}  // namespace ravelo::test

int main() { return ravelo::test::Main(); }
