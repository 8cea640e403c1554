// Module 5, the result manager, on the benchmark's thread with a data set of 100 tracks, 1,000
// events and 5,000 runs (bench/SyntheticDataSet.h) loaded from module 4:
// - its answer to a full-data request (message 3): size and time, beside the baseline of
//   copying the data manager's own message of the same bytes;
// - the relay of a run change (66) to 20 subscribers: p50 and p99 of the time from the data
//   manager's message to the last copy sent, beside the baseline of reading the run from the
//   bytes and making the 20 copies directly.
// A plain program: "ResultManagerBench [relays]" prints one line per figure.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "SyntheticDataSet.h"
#include "bench/ResultManagerMessages.h"
#include "framework/data/Data.h"
#include "framework/kernel/ModuleContainer.h"
#include "server/results/ResultManager.h"
#include "tests/support/KernelTestHost.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace ravelo;
using namespace ravelo::test;
using ravelo::bench::Incoming;
using Clock = std::chrono::steady_clock;

constexpr int64_t kRemote = 0x0000AA0000BB00CCll;
constexpr uint32_t kDataKernel = 1;
constexpr int kSubscribers = 20;
constexpr int kFullSetRounds = 30;
constexpr int kRuns = 5000;

double Microseconds(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

double Percentile(std::vector<double> samples, double p)
{
    std::sort(samples.begin(), samples.end());
    const size_t at = std::min(samples.size() - 1, static_cast<size_t>(p * static_cast<double>(samples.size())));
    return samples[at];
}

}  // namespace

int main(int argc, char** argv)
{
    const int relays = argc > 1 ? std::atoi(argv[1]) : 5000;
    TestEnvironment environment{CPackage::kProgramServer};
    TempFolder shared("bench-results");
    CResultManager manager(shared.Path());
    CModuleContainer container(CResultManager::kModuleId, 77, kTestComputer, nullptr, nullptr);
    manager.SetContainer(&container);
    manager.SetModuleId(CResultManager::kModuleId);
    long sent = 0;
    manager.KernelSendMessage = [&sent](CMessage* m) {
        delete m;
        ++sent;
        return true;
    };
    manager.OnInitialize();
    manager.OnModuleChanged(4, kDataKernel, kRemote, 1);
    CTTBuffer host(16);
    host.WriteText("dm-host");
    delete manager.HandleMessage(
        Incoming(DATA_SUBSCRIBE, 4, kDataKernel, kRemote, host.GetData(), host.GetLength()).get());
    const std::unique_ptr<CMessage> dataset = SyntheticFullDataSet(100, 1000, kRuns, kRemote);
    delete manager.HandleMessage(
        Incoming(DATA_FULL_SET, 4, kDataKernel, kRemote, dataset->GetData(), dataset->GetLength()).get());
    if (manager.GetData()->GetRunCount() != kRuns) {
        std::fprintf(stderr, "data set not loaded\n");
        return 1;
    }
    CTTBuffer subscription(16);
    subscription.Write(uint32_t{1}).Write(CResultManager::kProtocol);
    for (int i = 0; i < kSubscribers; ++i)
        delete manager.HandleMessage(Incoming(DATA_SUBSCRIBE, static_cast<uint16_t>(0x40 + i), 9000, 0x1234,
                                              subscription.GetData(), subscription.GetLength())
                                         .get());

    // The answer to 3 and its baseline.
    std::vector<double> answer;
    std::vector<double> copy;
    uint32_t answerBytes = 0;
    bool same = false;
    for (int round = 0; round < kFullSetRounds; ++round) {
        auto request = Incoming(DATA_FULL_SET, 0x40, 9000, 0x1234, nullptr, 0);
        const Clock::time_point start = Clock::now();
        std::unique_ptr<CMessage> reply(manager.HandleMessage(request.get()));
        answer.push_back(Microseconds(Clock::now() - start));
        answerBytes = reply->GetLength();
        same = answerBytes == dataset->GetLength() &&
               std::equal(reply->GetData(), reply->GetData() + answerBytes, dataset->GetData());
        const Clock::time_point copyStart = Clock::now();
        auto plain = std::make_unique<CMessage>(DATA_FULL_SET, 0x40, 9000, 0x1234);
        plain->WriteRaw(dataset->GetData(), dataset->GetLength());
        copy.push_back(Microseconds(Clock::now() - copyStart));
    }
    std::printf("full data set: %u bytes (%s module 4's), p50 %.0f us; baseline copy p50 %.0f us\n", answerBytes,
                same ? "the same bytes as" : "differs from", Percentile(answer, 0.5), Percentile(copy, 0.5));

    // A run renamed, relayed to the 20 subscribers, and its baseline.
    std::vector<double> relay;
    std::vector<double> direct;
    for (int i = 0; i < relays; ++i) {
        CBaseRun* held = manager.GetData()->GetRun(CBaseRun::kRunIdBit | static_cast<uint32_t>(i % kRuns));
        CTTBuffer payload(256);
        held->Serialize(payload, false);
        auto change = Incoming(RUN_MODIFY, 4, kDataKernel, kRemote, payload.GetData(), payload.GetLength());
        const long before = sent;
        const Clock::time_point start = Clock::now();
        delete manager.HandleMessage(change.get());
        relay.push_back(Microseconds(Clock::now() - start));
        if (sent - before != kSubscribers) {
            std::fprintf(stderr, "relay reached %ld subscribers\n", sent - before);
            return 1;
        }
        payload.Rewind();
        const Clock::time_point directStart = Clock::now();
        uint32_t id = 0;
        payload.Read(id);
        CBaseRun read;
        read.Serialize(payload, true);
        for (int k = 0; k < kSubscribers; ++k) {
            auto out = std::make_unique<CMessage>(RUN_MODIFY, static_cast<uint16_t>(0x40 + k), 9000, 0x1234);
            out->WriteRaw(payload.GetData(), payload.GetLength());
        }
        direct.push_back(Microseconds(Clock::now() - directStart));
    }
    std::printf("relay 66 to %d subscribers (%d relays): p50 %.1f us, p99 %.1f us; baseline p50 %.1f us, p99 %.1f us\n",
                kSubscribers, relays, Percentile(relay, 0.5), Percentile(relay, 0.99), Percentile(direct, 0.5),
                Percentile(direct, 0.99));
    return 0;
}
