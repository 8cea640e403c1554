// The console's hot keys, each figure beside its baseline from the same round: a key press sent
// to a window as the window system sends it, through the console's Qt filter and the kernel's
// keyboard hook, until KEY_PRESSED reaches the registering module (a window-thread module, as the
// console's are), p50 and p99  -  beside the same KEY_PRESSED posted straight to the kernel.
//
//   HotKeyBench [--rounds N]

#include <cstdio>
#include <vector>

#include <QtTest/qtestkeyboard.h>
#include <QApplication>
#include <QWidget>
#include <QWindow>

#include "bench/BenchSupport.h"
#include "bench/QtBench.h"
#include "bench/QtKernelHost.h"
#include "console/shell/HotKeyFilter.h"
#include "framework/kernel/DebugPrint.h"
#include "framework/kernel/KernelHooks.h"
#include "framework/kernel/ModuleContainer.h"
#include "tests/support/KernelTestHost.h"

namespace ravelo::test {
namespace {

using bench::CReport;
using bench::EBetter;
using bench::NowNs;
using bench::PercentileMicros;

constexpr uint16_t kModule = 0x38;
constexpr uint16_t kRegister = 200;
constexpr int kPresses = 4000;

int64_t g_arrived = 0;

class CKeyModule : public CBaseModule {
public:
    CMessage* HandleMessage(CMessage* msg) override
    {
        if (msg->GetType() == kRegister) {
            RegisterHotKey('A', true);
            RegisterHotKey('B', true);
        }
        return nullptr;
    }
    void SendToClients(CMessage* msg, bool) override { delete msg; }
    void OnKey(uint32_t, int64_t) override { g_arrived = NowNs(); }
};

CBaseModule* MakeKeyModule() { return new CKeyModule(); }

// Until the module got it: the time from sent() on.
int64_t Measure(const std::function<void()>& sent)
{
    g_arrived = 0;
    const int64_t start = NowNs();
    sent();
    SpinUntil([] { return g_arrived != 0; });
    return g_arrived - start;
}

void KeyRound(CReport& report)
{
    TestEnvironment environment;
    CReceiver receiver;
    CQtHost host(receiver);
    host.StartKernel();
    SpinUntil([&] { return host.ready; });
    ModuleDescriptor d = Descriptor(kModule, "Keys", 1);
    d.factory = &MakeKeyModule;
    host.Kernel().AddModule(d);
    host.Kernel().StartModule(kModule, true);
    SpinUntil([&] { return host.initialized >= 1; });
    auto* ask = new CMessage(kRegister, kModule, 0, 0);
    PostFromTest(host.Kernel(), ask);
    CKernelHooks* hooks = host.Kernel().GetKeyboardHook();
    SpinUntil([&] { return hooks->GetClientCount() == 2; });

    CHotKeyFilter filter;
    QWidget window;
    window.resize(200, 100);
    window.show();
    QWindow* handle = window.windowHandle();
    std::vector<int64_t> keys;
    std::vector<int64_t> direct;
    for (int i = 0; i < kPresses; ++i) {
        // A and B by turns: no press is a repeat within 0.1 s.
        const Qt::Key key = i % 2 == 0 ? Qt::Key_A : Qt::Key_B;
        keys.push_back(Measure([&] { qt_handleKeyEvent(handle, QEvent::KeyPress, key, Qt::NoModifier); }));
        qt_handleKeyEvent(handle, QEvent::KeyRelease, key, Qt::NoModifier);
        direct.push_back(Measure([&] {
            auto* press = new CMessage(KEY_PRESSED, kModule, 0, 0);
            press->SetSource(0, 0, 0);
            press->Write(static_cast<int64_t>(0)).Write(static_cast<uint32_t>('A'));
            host.Kernel().Post(press);
        }));
    }
    report.Add("key press to KEY_PRESSED p50", "us", EBetter::kLower, "posted to the kernel p50",
               PercentileMicros(keys, 0.5), PercentileMicros(direct, 0.5));
    report.Add("key press to KEY_PRESSED p99", "us", EBetter::kLower, "posted to the kernel p99",
               PercentileMicros(keys, 0.99), PercentileMicros(direct, 0.99));
    host.Kernel().RequestShutdown(1);
    SpinUntil([&] { return host.stopped; });
}

}  // namespace
}  // namespace ravelo::test

int main(int argc, char** argv)
{
    ravelo::bench::SQtBench bench(argc, argv);
    const ravelo::bench::SArguments& arguments = bench.arguments;
    ravelo::bench::CReport report("RaveloConsole's hot keys");
    for (int r = 0; r < arguments.rounds; ++r)
        ravelo::test::KeyRound(report);
    report.Print();
    return 0;
}
