// QueltoSDK's message pump and transponder texts, each beside a baseline from the same round:
//   the wake-up from a Push on another thread to the dispatch inside the pump, which the
//   application runs when the message-queue callback wakes it (100,000 samples, p50/p99), beside
//   a bare mutex and condition-variable hand-off between the same two threads;
//   10^6 zev_transponder_to_string and zev_string_to_transponder, beside snprintf and strtoul.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "QueltoSDK.h"
#include "bench/BareBaselines.h"
#include "bench/BenchSupport.h"
#include "sdk/core/BaseSDK.h"

using namespace ravelo::bench;

namespace {

constexpr int kSamples = 100000;
constexpr int kConversions = 1000000;
constexpr uint32_t kSampleMessage = 0x7001;

// The application's side: the callback wakes the pumping thread through a mutex and condition
// variable, as an application's own event would; the dispatch takes the sample.
class PumpedSDK : public quelto::CBaseSDK {
public:
    PumpedSDK() : CBaseSDK("bench", nullptr) { StartThreads(); }
    ~PumpedSDK() override { Shutdown(); }

    int OnMessageQueued() override
    {
        wake.Give();
        return 0;
    }
    void OnApplianceEvent(uint32_t, quelto::CSDKAvailableAppliance*) override {}
    void OnApplianceVerified(const char*, bool, quelto::CSDKAvailableAppliance*) override {}
    void Dispatch(quelto::CMessage* message) override
    {
        std::unique_ptr<quelto::CMessage> owned(message);
        if (owned->GetId() != kSampleMessage)
            return;
        int64_t sent = 0;
        owned->Read(sent);
        latencies.push_back(NowNs() - sent);
        done.fetch_add(1, std::memory_order_release);
    }

    CBareHandOff wake{false};
    std::vector<int64_t> latencies;
    std::atomic<int> done{0};
};

void WaitFor(const std::atomic<int>& counter, int value)
{
    while (counter.load(std::memory_order_acquire) < value)
        std::this_thread::yield();
}

std::vector<int64_t> PumpLatencies()
{
    PumpedSDK sdk;
    sdk.latencies.reserve(kSamples);
    std::atomic<bool> stop{false};
    std::thread pump([&] {
        while (!stop.load()) {
            sdk.wake.Take();
            sdk.Process(false, 0);
        }
    });
    for (int i = 0; i < kSamples; ++i) {
        auto* message = new quelto::CMessage(kSampleMessage);
        message->Write(static_cast<int64_t>(NowNs()));
        sdk.Push(message);
        WaitFor(sdk.done, i + 1);
    }
    stop = true;
    sdk.wake.Give();
    pump.join();
    return sdk.latencies;
}

std::vector<int64_t> BareLatencies()
{
    CBareHandOff handOff(false);
    std::atomic<int64_t> sent{0};
    std::atomic<int> done{0};
    std::vector<int64_t> latencies;
    latencies.reserve(kSamples);
    std::thread taker([&] {
        for (int i = 0; i < kSamples; ++i) {
            handOff.Take();
            latencies.push_back(NowNs() - sent.load());
            done.fetch_add(1, std::memory_order_release);
        }
    });
    for (int i = 0; i < kSamples; ++i) {
        sent = NowNs();
        handOff.Give();
        WaitFor(done, i + 1);
    }
    taker.join();
    return latencies;
}

// Lettered ids of type 0 across the range; the baseline writes the same ids in decimal.
uint32_t Id(int i) { return 0x6000000u + static_cast<uint32_t>(i % 3375) * 100000u + static_cast<uint32_t>(i % 99999); }

}  // namespace

int main(int argc, char** argv)
{
    const SArguments arguments(argc, argv);
    CReport report("QueltoSDK pump and transponder texts");
    volatile uint32_t sink = 0;
    for (int round = 0; round < arguments.rounds; ++round) {
        std::fprintf(stderr, "round %d\n", round + 1);
        if (arguments.Runs("pump")) {
            const std::vector<int64_t> pumped = PumpLatencies();
            const std::vector<int64_t> bare = BareLatencies();
            report.Add("pump wake-up p50", "us", EBetter::kLower, "mutex+condvar hand-off p50",
                       PercentileMicros(pumped, 0.5), PercentileMicros(bare, 0.5));
            report.Add("pump wake-up p99", "us", EBetter::kLower, "mutex+condvar hand-off p99",
                       PercentileMicros(pumped, 0.99), PercentileMicros(bare, 0.99));
        }
        if (arguments.Runs("texts")) {
            char buffer[32];
            std::vector<std::string> texts(kConversions);
            std::vector<std::string> decimals(kConversions);
            const double toText = Millis([&] {
                for (int i = 0; i < kConversions; ++i)
                    texts[i] = zev_transponder_to_string(buffer, sizeof buffer, Id(i), 0);
            });
            const double toDecimal = Millis([&] {
                for (int i = 0; i < kConversions; ++i) {
                    std::snprintf(buffer, sizeof buffer, "%u", Id(i));
                    decimals[i] = buffer;
                }
            });
            const double fromText = Millis([&] {
                for (int i = 0; i < kConversions; ++i)
                    sink = sink + zev_string_to_transponder(texts[i].c_str(), 0);
            });
            const double fromDecimal = Millis([&] {
                for (int i = 0; i < kConversions; ++i)
                    sink = sink + static_cast<uint32_t>(std::strtoul(decimals[i].c_str(), nullptr, 10));
            });
            report.Add("10^6 zev_transponder_to_string", "ms", EBetter::kLower, "10^6 snprintf %u", toText, toDecimal);
            report.Add("10^6 zev_string_to_transponder", "ms", EBetter::kLower, "10^6 strtoul", fromText, fromDecimal);
        }
    }
    report.Print();
    return 0;
}
