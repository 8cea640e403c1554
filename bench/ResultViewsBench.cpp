// The result views of module 5 on the benchmark's thread, with 200 notifications from module 4:
// - views opened per second, from the 0x8021 request to the rows (0x8024) handed to the kernel,
//   when every request shares one "lgView_Notifications" view and when each has its own
//   parameter set (and so builds its own view of 200 rows);
// - subscriptions closed per second (0x8022) in both cases, the last one deleting its view;
// beside the baseline of the same run: making the two answers directly as copies of their bytes.
// A plain program: "ResultViewsBench [opens]" prints one line per figure.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "SyntheticDataSet.h"
#include "bench/ResultBenchSupport.h"
#include "bench/ResultManagerMessages.h"
#include "framework/data/BaseNotification.h"
#include "framework/data/Data.h"
#include "framework/kernel/ModuleContainer.h"
#include "framework/kernel/Parameters.h"
#include "server/results/ResultManager.h"
#include "server/views/BaseView.h"
#include "server/views/ViewGenerator.h"
#include "tests/support/KernelTestHost.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace ravelo;
using namespace ravelo::test;
using ravelo::bench::Incoming;
using ravelo::bench::JoinDataManager;
using ravelo::bench::kClient;
using ravelo::bench::kDataComputer;
using ravelo::bench::kDataKernel;
using Clock = std::chrono::steady_clock;

constexpr int kNotifications = 200;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

std::unique_ptr<CMessage> ViewRequest(uint16_t type, uint32_t key, bool ownParameters)
{
    CTTBuffer body(64);
    body.WriteText("lgView_Notifications").Write(key);
    CParameters parameters;
    if (ownParameters)
        parameters.SetUInt("Bench", key);
    parameters.Write(body);
    return Incoming(type, kClient, 9000, 0x1234, &body);
}

struct SSent {
    long count = 0;
    std::unique_ptr<CMessage> layout;
    std::unique_ptr<CMessage> last;
};

struct SRound {
    double opens = 0;
    double closes = 0;
    double baseline = 0;
};

SRound Round(CResultManager& manager, SSent& sent, int opens, bool ownParameters)
{
    SRound round;
    sent.count = 0;
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < opens; ++i)
        delete manager.HandleMessage(ViewRequest(kViewLayout, static_cast<uint32_t>(i), ownParameters).get());
    round.opens = opens / Seconds(Clock::now() - start);
    if (sent.count != 2L * opens || sent.last == nullptr || sent.last->GetType() != kViewAllRows) {
        std::fprintf(stderr, "%ld answers to %d opens\n", sent.count, opens);
        std::exit(1);
    }
    // The baseline: the two answers of each open as plain copies of their bytes.
    const CMessage& layout = *sent.layout;
    const CMessage& rows = *sent.last;
    const Clock::time_point copyStart = Clock::now();
    for (int i = 0; i < opens; ++i) {
        auto a = std::make_unique<CMessage>(kViewLayout, kClient, 9000, 0x1234);
        a->WriteRaw(layout.GetData(), layout.GetLength());
        auto b = std::make_unique<CMessage>(kViewAllRows, kClient, 9000, 0x1234);
        b->WriteRaw(rows.GetData(), rows.GetLength());
    }
    round.baseline = opens / Seconds(Clock::now() - copyStart);
    const Clock::time_point closeStart = Clock::now();
    for (int i = 0; i < opens; ++i)
        delete manager.HandleMessage(ViewRequest(kViewClosed, static_cast<uint32_t>(i), false).get());
    round.closes = opens / Seconds(Clock::now() - closeStart);
    if (!manager.GetViewGenerator()->GetViews().empty()) {
        std::fprintf(stderr, "views left after the closes\n");
        std::exit(1);
    }
    return round;
}

}  // namespace

int main(int argc, char** argv)
{
    const int opens = argc > 1 ? std::atoi(argv[1]) : 2000;
    TestEnvironment environment{CPackage::kProgramServer};
    TempFolder shared("bench-views");
    CResultManager manager(shared.Path());
    CModuleContainer container(CResultManager::kModuleId, 77, kTestComputer, nullptr, nullptr);
    manager.SetContainer(&container);
    manager.SetModuleId(CResultManager::kModuleId);
    // Each message is deleted as it is sent, as the kernel would pass it on; the last layout and
    // rows stay for the baseline.
    SSent sent;
    manager.KernelSendMessage = [&sent](CMessage* m) {
        ++sent.count;
        (m->GetType() == kViewLayout ? sent.layout : sent.last).reset(m);
        return true;
    };
    JoinDataManager(manager, kDataKernel, kDataComputer, 1, 1, 1);
    for (int i = 0; i < kNotifications; ++i) {
        CBaseNotification n;
        n.m_id = static_cast<uint32_t>(1000 + i);
        n.m_dateTime = 1709647620u + static_cast<uint32_t>(i);
        n.m_text = "Decoder " + std::to_string(i) + " lost its connection";
        CTTBuffer body(64);
        n.Serialize(body, false);
        delete manager.HandleMessage(Incoming(NOTIFICATION_ADD, 4, kDataKernel, kDataComputer, &body).get());
    }
    for (const bool own : {false, true}) {
        const SRound r = Round(manager, sent, opens, own);
        std::printf("%s: %d opens of a %d-row view, %.0f opens/s (baseline copies %.0f/s), %.0f closes/s\n",
                    own ? "distinct parameter sets" : "shared", opens, kNotifications, r.opens, r.baseline, r.closes);
    }
    return 0;
}
