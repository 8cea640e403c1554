// The console's window thread, each figure beside its baseline from the same round:
//   a kernel notification posted on another thread until the window thread dispatched it
//   (through the observer's queue and one coalesced event, as the console's frame receives
//   them), p50 and p99  -  beside a bare QCoreApplication::postEvent of a timed event;
//   messages per second that a thread-flag-1 module handles on the window thread (its
//   container drained from notification 2)  -  beside the same module on its own worker;
//   CZTLPng::Draw of a 256 x 256 RGBA picture into a memory device context  -  beside
//   QPainter::drawImage of the same picture.
//
//   ConsoleBench [--rounds N]

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <QBuffer>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "bench/BenchSupport.h"
#include "bench/QtBench.h"
#include "bench/QtKernelHost.h"
#include "console/controls/ZTLBitmapDC.h"
#include "console/controls/ZTLPng.h"
#include "framework/kernel/DebugPrint.h"
#include "framework/kernel/ModuleContainer.h"
#include "tests/support/KernelTestHost.h"

namespace ravelo::test {
namespace {

using bench::CReport;
using bench::EBetter;
using bench::NowNs;
using bench::PercentileMicros;

constexpr int kNotifications = 20000;
constexpr uint64_t kModuleMessages = 200000;
constexpr uint16_t kCounted = 300;
constexpr uint16_t kOutside = 0x7000;

class CTimedEvent : public QEvent {
public:
    explicit CTimedEvent(int64_t at) : QEvent(kTimedEvent), sentAt(at) {}
    int64_t sentAt;
};

// Counts its messages; the last of a round notes the time.
std::atomic<uint64_t> g_counted{0};
std::atomic<int64_t> g_doneAt{0};
uint64_t g_expected = 0;

class CCountingModule : public CBaseModule {
public:
    CMessage* HandleMessage(CMessage* msg) override
    {
        if (msg->GetType() == kCounted && g_counted.fetch_add(1) + 1 == g_expected)
            g_doneAt.store(NowNs());
        return nullptr;
    }
    void SendToClients(CMessage* msg, bool) override { delete msg; }
};

CBaseModule* MakeCounting() { return new CCountingModule(); }

void NotificationRound(CReport& report)
{
    CReceiver receiver;
    CQtHost host(receiver);
    // Notifications as the kernel thread posts them, one every 20 us.
    std::thread poster([&] {
        for (int i = 0; i < kNotifications; ++i) {
            auto* note = new CMessage(CKernelObserver::kKernelReady, 0, 0, 0);
            note->Write(NowNs());
            host.Post(note);
            const int64_t until = NowNs() + 20000;
            while (NowNs() < until) {
            }
        }
    });
    SpinUntil([&] { return host.latencies.size() == static_cast<size_t>(kNotifications); });
    poster.join();

    CReceiver bare;
    std::vector<int64_t> bareLatencies;
    bare.handle = [&](QEvent* e) { bareLatencies.push_back(NowNs() - static_cast<CTimedEvent*>(e)->sentAt); };
    std::thread barePoster([&] {
        for (int i = 0; i < kNotifications; ++i) {
            QCoreApplication::postEvent(&bare, new CTimedEvent(NowNs()));
            const int64_t until = NowNs() + 20000;
            while (NowNs() < until) {
            }
        }
    });
    SpinUntil([&] { return bareLatencies.size() == static_cast<size_t>(kNotifications); });
    barePoster.join();
    report.Add("notification to dispatch p50", "us", EBetter::kLower, "bare postEvent p50",
               PercentileMicros(host.latencies, 0.5), PercentileMicros(bareLatencies, 0.5));
    report.Add("notification to dispatch p99", "us", EBetter::kLower, "bare postEvent p99",
               PercentileMicros(host.latencies, 0.99), PercentileMicros(bareLatencies, 0.99));
}

// Messages per second into a module of the given thread flag.
double ModuleRate(uint32_t threadFlag)
{
    TestEnvironment environment;
    CReceiver receiver;
    CQtHost host(receiver);
    host.StartKernel();
    SpinUntil([&] { return host.ready; });
    ModuleDescriptor d = Descriptor(40, "Counting", threadFlag);
    d.factory = &MakeCounting;
    host.Kernel().AddModule(d);
    host.Kernel().StartModule(40, true);
    SpinUntil([&] { return host.initialized >= 1; });
    g_counted = 0;
    g_doneAt = 0;
    g_expected = kModuleMessages;
    const int64_t start = NowNs();
    std::thread poster([&] {
        for (uint64_t i = 0; i < kModuleMessages; ++i) {
            auto* msg = new CMessage(kCounted, 40, 0, 0);
            msg->SetSource(kOutside, 0, 0);
            host.Kernel().Post(msg);
            // A queue of 100000 at most: the poster keeps within it. Counted as posted minus
            // handled, which the module may have caught up with: i alone would wrap below zero.
            const uint64_t posted = i + 1;
            while (posted - g_counted.load() > 50000)
                std::this_thread::yield();
        }
    });
    SpinUntil([&] { return g_doneAt.load() != 0; });
    poster.join();
    const double seconds = (g_doneAt.load() - start) / 1e9;
    host.Kernel().RequestShutdown(1);
    SpinUntil([&] { return host.stopped; });
    return kModuleMessages / seconds;
}

void ModuleRound(CReport& report)
{
    const double window = ModuleRate(1);
    const double worker = ModuleRate(0);
    report.Add("flag-1 module on the window thread", "msgs/s", EBetter::kHigher, "same module on its own thread",
               window, worker);
}

void PictureRound(CReport& report)
{
    QImage picture(256, 256, QImage::Format_ARGB32);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            picture.setPixel(x, y, qRgba(x, y, (x + y) / 2, (x ^ y) & 0xFF));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    CZTLPng png;
    png.ReadPng(bytes);
    constexpr int kDraws = 400;
    CZTLBitmapDC dc(300, 300, nullptr, RGB(40, 120, 200));
    int64_t start = NowNs();
    for (int i = 0; i < kDraws; ++i)
        png.Draw(&dc, 20, 20);
    const double ours = (NowNs() - start) / 1e3 / kDraws;
    QImage target(300, 300, QImage::Format_RGB32);
    target.fill(QColor(40, 120, 200));
    QPainter painter(&target);
    start = NowNs();
    for (int i = 0; i < kDraws; ++i)
        painter.drawImage(20, 20, picture);
    const double bare = (NowNs() - start) / 1e3 / kDraws;
    report.Add("CZTLPng::Draw 256x256 RGBA", "us", EBetter::kLower, "QPainter::drawImage", ours, bare);
}

}  // namespace
}  // namespace ravelo::test

int main(int argc, char** argv)
{
    ravelo::bench::SQtBench<QGuiApplication> bench(argc, argv);
    const int rounds = bench.arguments.rounds;
    ravelo::bench::CReport report("RaveloConsole's window thread");
    for (int r = 0; r < rounds; ++r) {
        ravelo::test::NotificationRound(report);
        ravelo::test::ModuleRound(report);
        ravelo::test::PictureRound(report);
    }
    report.Print();
    return 0;
}
