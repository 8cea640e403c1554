// The passing monitor and its beep, each figure beside its baseline from the same round: 100
// beep requests in a burst beside 100 releases of a bare semaphore; a raw passing (message 92)
// from module 3 through the decoder-manager client until the counter has repainted, p50 and p99,
// beside the same message's passing decoded and handed to a bare Qt slot that repaints a label
// (both painted into a picture, as the offscreen window is never exposed).
//
//   PassingBeepBench [--rounds N]

#include <cstdio>
#include <memory>
#include <vector>

#include <QApplication>
#include <QLabel>

#include "Libraries/TimingPage/PassingBeep.h"
#include "Libraries/TimingPage/PassingCounterDialog.h"
#include "bench/BenchSupport.h"
#include "bench/QtBench.h"
#include "console/controls/ZTLCounter.h"
#include "framework/data/BasePassing.h"
#include "framework/data/BaseRun.h"
#include "framework/views/DMComm.h"
#include "framework/views/DMMessages.h"
#include "platform/Semaphore.h"
#include "tests/support/BoundModule.h"
#include "tests/support/KernelTestHost.h"

namespace ravelo::test {
namespace {

using bench::CReport;
using bench::EBetter;
using bench::NowNs;
using bench::PercentileMicros;

constexpr int kBurst = 100;
constexpr int kPassings = 2050;
constexpr uint16_t kOwner = 0x38;
constexpr uint32_t kManagerKernel = 4100;
constexpr int64_t kElsewhere = 0x0000AA0000BB00CCll;

// Plays nothing and at once: the burst measures the requests alone.
class CSilentOutput : public platform::CSoundOutput {
public:
    bool Start(const std::vector<int16_t>&) override { return true; }
    bool WaitPlayed(int64_t, int) override { return true; }
    void Stop() override {}
};

class COwner : public CBaseModule {
public:
    CMessage* HandleMessage(CMessage*) override { return nullptr; }
    void SendToClients(CMessage* msg, bool) override { delete msg; }
};

std::unique_ptr<CMessage> PassingMessage(uint32_t id)
{
    auto m = std::make_unique<CMessage>(DM_PASSING, kOwner, 77, kTestComputer);
    m->SetSource(DECODER_MANAGER_MODULE, kManagerKernel, kElsewhere);
    CBasePassing p(id);  // its write starts with the id
    p.m_decoderId = 1;
    p.m_transponder = 1001;
    p.Serialize(*m, false);
    m->Rewind();
    return m;
}

void BurstRound(CReport& report)
{
    CPassingBeep beep([] { return std::make_unique<CSilentOutput>(); });
    beep.Initialize(nullptr);
    const int64_t start = NowNs();
    for (int k = 0; k < kBurst; ++k)
        beep.Play();
    const int64_t plays = NowNs() - start;
    platform::CSemaphore bare(0, CPassingBeep::kMaximumRequests);
    const int64_t bareStart = NowNs();
    for (int k = 0; k < kBurst; ++k)
        bare.Release();
    const int64_t releases = NowNs() - bareStart;
    report.Add("100 beep requests in a burst", "us", EBetter::kLower, "100 semaphore releases",
               static_cast<double>(plays) / 1e3, static_cast<double>(releases) / 1e3);
}

void PassingRound(CReport& report, TestEnvironment& environment)
{
    (void)environment;
    COwner owner;
    SentMessages sent;
    sent.Bind(owner, kOwner, 77, kTestComputer);
    CDMComm comm(&owner);
    comm.OnModuleChanged(DECODER_MANAGER_MODULE, kManagerKernel, kElsewhere, 1);
    auto registered = std::make_unique<CMessage>(DM_REGISTER, kOwner, 77, kTestComputer);
    registered->SetSource(DECODER_MANAGER_MODULE, kManagerKernel, kElsewhere);
    registered->Write(uint32_t{9});
    registered->Rewind();
    comm.OnMessage(*registered);

    CPassingCounterDialog counter(&owner, &comm, nullptr, nullptr, [] { return std::make_unique<CSilentOutput>(); });
    counter.Create();
    counter.show();
    CBaseRun run;
    counter.OnActiveRunChanged(&run);
    auto* display = counter.GetDlgItem<CZTLCounter>(CPassingCounterDialog::kCounterId);

    std::vector<int64_t> passings;
    for (int k = 0; k < kPassings; ++k) {
        const std::unique_ptr<CMessage> message = PassingMessage(static_cast<uint32_t>(k + 1));
        const int64_t start = NowNs();
        comm.OnMessage(*message);
        // Painted for certain: the offscreen window is never exposed, so a plain repaint may skip.
        (void)display->grab();
        passings.push_back(NowNs() - start);
    }
    if (counter.GetCount() != kPassings % 100)
        std::fprintf(stderr, "the counter counted %d of %d passings\n", counter.GetCount(), kPassings);

    QLabel label;
    label.show();
    int count = 0;
    int zero = 0;
    const auto slot = [&label, &count, &zero](uint32_t transponder) {
        if (transponder != 1001 && zero++ == 0)
            std::fprintf(stderr, "transponder %u\n", transponder);
        count = (count + 1) % 100;
        label.setText(QString::number(count));
        (void)label.grab();
    };
    std::vector<int64_t> bare;
    for (int k = 0; k < kPassings; ++k) {
        const std::unique_ptr<CMessage> message = PassingMessage(static_cast<uint32_t>(k + 1));
        const int64_t start = NowNs();
        uint32_t id = 0;
        message->Read(id);
        CBasePassing p(id);
        p.Serialize(*message, true);
        QMetaObject::invokeMethod(
            &label, [&slot, &p] { slot(p.m_transponder); }, Qt::DirectConnection);
        bare.push_back(NowNs() - start);
    }
    if (count != kPassings % 100 || zero != 0)
        std::fprintf(stderr, "the slot counted %d of %d passings, %d misread\n", count, kPassings, zero);
    report.Add("raw passing to counter repainted p50", "us", EBetter::kLower, "decoded to a bare Qt slot p50",
               PercentileMicros(passings, 0.5), PercentileMicros(bare, 0.5));
    report.Add("raw passing to counter repainted p99", "us", EBetter::kLower, "decoded to a bare Qt slot p99",
               PercentileMicros(passings, 0.99), PercentileMicros(bare, 0.99));
}

}  // namespace
}  // namespace ravelo::test

int main(int argc, char** argv)
{
    ravelo::bench::SQtBench bench(argc, argv);
    ravelo::test::TestEnvironment environment;
    ravelo::bench::CReport report("The passing monitor and its beep");
    for (int r = 0; r < bench.arguments.rounds; ++r) {
        ravelo::test::BurstRound(report);
        ravelo::test::PassingRound(report, environment);
    }
    report.Print();
    return 0;
}
