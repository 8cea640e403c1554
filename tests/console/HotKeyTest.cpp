// The console's hot keys through the real Qt filter: key presses sent to a window as the window
// system sends them, the kernel's keyboard hook, KEY_PRESSED in the registering module, and a
// Python kernel on a link that registers keys of its own.

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <algorithm>

#include <QAction>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include "console/shell/HotKeyFilter.h"
#include "framework/kernel/KernelHooks.h"
#include "tests/support/KernelTestHost.h"
#include "tests/support/ManualClock.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/ScriptPeer.h"
#include "tests/support/WaitUntil.h"

namespace ravelo::test {
namespace {

constexpr uint16_t kRegister = 200;  // u32 enable, u32 key: the module calls RegisterHotKey
constexpr uint16_t kFirst = 0x38;
constexpr uint16_t kSecond = 0x39;
constexpr uint32_t kSentinel = 'Z';  // registered by kFirst in every case: what came before it has come
constexpr uint32_t kF5 = 0x74;

// What a module got: "<module>:<code>:<time>".
class KeyModule : public CBaseModule {
public:
    CMessage* HandleMessage(CMessage* msg) override
    {
        if (msg->GetType() == kRegister) {
            uint32_t enable = 0;
            uint32_t key = 0;
            msg->Read(enable).Read(key);
            RegisterHotKey(key, enable != 0);
        }
        return nullptr;
    }
    void SendToClients(CMessage* msg, bool) override { delete msg; }
    void OnInitialize() override { TheJournal().Add("init:" + std::to_string(GetModuleId())); }
    void OnKey(uint32_t key, int64_t time) override
    {
        TheJournal().Add(std::to_string(GetModuleId()) + ":" + Hex(key) + ":" + std::to_string(time));
    }
    static std::string Hex(uint32_t key)
    {
        char text[16];
        std::snprintf(text, sizeof text, "0x%x", key);
        return text;
    }
};

CBaseModule* MakeKeyModule() { return new KeyModule(); }

ModuleDescriptor KeyDescriptor(uint16_t id)
{
    ModuleDescriptor d = Descriptor(id, "Key Module", 0);
    d.factory = &MakeKeyModule;
    return d;
}

struct SPress {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    bool autoRepeat = false;
    int64_t advanceMicros = 0;  // the clock moves on this much before the press
};

class HotKeyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TheJournal().Clear();
        ASSERT_TRUE(m_host.StartReady());
        for (uint16_t id : {kFirst, kSecond}) {
            m_host.Kernel().AddModule(KeyDescriptor(id));
            m_host.Kernel().StartModule(id, true);
            ASSERT_TRUE(TheJournal().WaitFor("init:" + std::to_string(id)));
        }
        m_hooks = m_host.Kernel().GetKeyboardHook();
        ASSERT_NE(m_hooks, nullptr);
        auto* layout = new QVBoxLayout(&m_window);
        m_mdi = new QMdiArea;
        layout->addWidget(m_mdi);
        m_edit = new QLineEdit;
        m_sub = m_mdi->addSubWindow(m_edit);
        m_sub->setAttribute(Qt::WA_DeleteOnClose, false);
        m_window.resize(400, 300);
        m_window.show();
        m_sub->show();
        m_edit->setFocus();
        QApplication::setActiveWindow(&m_window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_window));
        Register(kFirst, kSentinel, true);
    }
    void TearDown() override { EXPECT_TRUE(m_host.ShutDown()); }

    // Through the module's own RegisterHotKey; waits until the kernel holds count codes.
    void Register(uint16_t module, uint32_t key, bool enable)
    {
        auto* msg = new CMessage(kRegister, module, 0, 0);
        msg->Write(static_cast<uint32_t>(enable ? 1 : 0)).Write(key);
        PostFromTest(m_host.Kernel(), msg);
        // The kernel takes one module's messages in order: a marker code registered behind it
        // tells that it was handled.
        SendMarker(module, true);
        ASSERT_TRUE(WaitUntil([&] { return HolderOf(kMarker) == module; }));
        SendMarker(module, false);
        ASSERT_TRUE(WaitUntil([&] { return HolderOf(kMarker) == 0; }));
    }
    void SendMarker(uint16_t module, bool enable)
    {
        auto* msg = new CMessage(kRegister, module, 0, 0);
        msg->Write(static_cast<uint32_t>(enable ? 1 : 0)).Write(kMarker);
        PostFromTest(m_host.Kernel(), msg);
    }
    // The module that holds the code; 0 for none.
    uint16_t HolderOf(uint32_t key) const
    {
        const std::optional<CKeyClient> client = m_hooks->FindClient(key);
        return client ? client->moduleId : 0;
    }
    static constexpr uint32_t kMarker = 0x7FFF;

    void Press(const SPress& p)
    {
        m_clock.Advance(p.advanceMicros);
        const QString text = p.key >= Qt::Key_A && p.key <= Qt::Key_Z ? QString(QChar(p.key)) : QString();
        qt_handleKeyEvent(m_window.windowHandle(), QEvent::KeyPress, p.key, p.modifiers, text, p.autoRepeat);
        QCoreApplication::processEvents();
    }
    void Release(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        qt_handleKeyEvent(m_window.windowHandle(), QEvent::KeyRelease, key, modifiers);
        QCoreApplication::processEvents();
    }
    // Presses the sentinel and returns what the modules got before it. The sentinel goes to
    // kFirst, in order with what kFirst gets; another module's keys run on its own thread and
    // may land after it, so a test expecting them says how many.
    std::vector<std::string> Delivered(size_t fromOtherModules = 0)
    {
        m_clock.Advance(CKernelHooks::kRepeatMicros);
        Press({Qt::Key_Z});
        Release(Qt::Key_Z);
        const std::string sentinel = "56:0x5a:" + std::to_string(m_clock.Get());
        EXPECT_TRUE(TheJournal().WaitFor(sentinel)) << sentinel;
        const auto taken = [&sentinel] {
            std::vector<std::string> got;
            for (const std::string& e : TheJournal().Entries())
                if (e.rfind("init:", 0) != 0 && e != sentinel)
                    got.push_back(e);
            return got;
        };
        const std::string other = std::to_string(kSecond) + ":";
        EXPECT_TRUE(WaitUntil([&] {
            const std::vector<std::string> got = taken();
            return static_cast<size_t>(std::count_if(got.begin(), got.end(), [&](const std::string& e) {
                       return e.rfind(other, 0) == 0;
                   })) >= fromOtherModules;
        }));
        std::vector<std::string> got = taken();
        TheJournal().Clear();
        return got;
    }

    // Before the filter and the windows.
    QApplication& m_app = QtTestApp();
    ManualClock m_clock{1000000};
    TestEnvironment m_env;
    TestHost m_host;
    CHotKeyFilter m_filter;
    CKernelHooks* m_hooks = nullptr;
    QWidget m_window;
    QMdiArea* m_mdi = nullptr;
    QMdiSubWindow* m_sub = nullptr;
    QLineEdit* m_edit = nullptr;
};

// "<code>@<µs after t0>" for each entry of the module's "<module>:<code>:<time>".
std::vector<std::string> Relative(const std::vector<std::string>& entries, int64_t t0)
{
    std::vector<std::string> out;
    for (const std::string& e : entries) {
        const size_t a = e.find(':');
        const size_t b = e.find(':', a + 1);
        out.push_back(e.substr(a + 1, b - a - 1) + "@" + std::to_string(std::stoll(e.substr(b + 1)) - t0));
    }
    return out;
}

struct SDeliveryCase {
    const char* name;
    std::vector<uint32_t> registered;
    std::vector<SPress> presses;
    std::vector<std::string> expected;  // "<code>@<µs after the first press>"
};

std::vector<SPress> HeldAt30PerSecond()
{
    std::vector<SPress> presses{{Qt::Key_A}};
    for (int i = 1; i < 30; ++i)
        presses.push_back({Qt::Key_A, Qt::NoModifier, true, 33333});
    return presses;
}

TEST_F(HotKeyTest, PressesReachTheRegisteringModuleWithTheirTime)
{
    const SDeliveryCase cases[] = {
        // Every fourth repeat is 100 ms after the last one sent: 8 in the second, never above 10.
        {"held key at 30 repeats a second",
         {'A'},
         HeldAt30PerSecond(),
         {"0x41@0", "0x41@133332", "0x41@266664", "0x41@399996", "0x41@533328", "0x41@666660", "0x41@799992",
          "0x41@933324"}},
        {"A then B within 0.1 s", {'A', 'B'}, {{Qt::Key_A}, {Qt::Key_B, {}, false, 10000}}, {"0x41@0", "0x42@10000"}},
        {"A, B, A within 0.1 s",
         {'A', 'B'},
         {{Qt::Key_A}, {Qt::Key_B, {}, false, 10000}, {Qt::Key_A, {}, false, 10000}},
         {"0x41@0", "0x42@10000", "0x41@20000"}},
        {"Ctrl+A is not A",
         {kHotKeyCtrl | 'A'},
         {{Qt::Key_A}, {Qt::Key_A, Qt::ControlModifier, false, 200000}},
         {"0x10041@200000"}},
        {"Shift+A is A", {'A'}, {{Qt::Key_A, Qt::ShiftModifier}}, {"0x41@0"}},
        {"Alt+F5 is not F5",
         {kHotKeyAlt | kF5},
         {{Qt::Key_F5}, {Qt::Key_F5, Qt::AltModifier, false, 200000}},
         {"0x20074@200000"}},
        {"number pad 1 is no 1",
         {0x61},
         {{Qt::Key_1}, {Qt::Key_1, Qt::KeypadModifier, false, 200000}},
         {"0x61@200000"}},
        {"keys nobody registered", {}, {{Qt::Key_Q}, {Qt::Key_F12, Qt::ControlModifier}}, {}},
    };
    for (const SDeliveryCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (uint32_t key : c.registered)
            Register(kFirst, key, true);
        const int64_t t0 = m_clock.Get() + c.presses.front().advanceMicros;
        for (const SPress& p : c.presses)
            Press(p);
        Release(c.presses.back().key, c.presses.back().modifiers);
        EXPECT_EQ(Relative(Delivered(), t0), c.expected);
        for (uint32_t key : c.registered)
            Register(kFirst, key, false);
    }
}

TEST_F(HotKeyTest, CtrlF4NeverReachesTheWindowsAndOtherKeysDo)
{
    int f4Presses = 0;
    int f5Presses = 0;
    struct SCounter : QObject {
        int& f4;
        int& f5;
        SCounter(int& a, int& b) : f4(a), f5(b) {}
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::KeyPress) {
                const int key = static_cast<QKeyEvent*>(e)->key();
                f4 += key == Qt::Key_F4 ? 1 : 0;
                f5 += key == Qt::Key_F5 ? 1 : 0;
            }
            return false;
        }
    } counter(f4Presses, f5Presses);
    m_edit->installEventFilter(&counter);

    for (const bool registered : {false, true}) {
        SCOPED_TRACE(registered ? "registered" : "not registered");
        if (registered)
            Register(kFirst, kHotKeyCtrl | CKernelHooks::kVirtualKeyF4, true);
        const int64_t t0 = m_clock.Get();
        Press({Qt::Key_F4, Qt::ControlModifier});
        Release(Qt::Key_F4, Qt::ControlModifier);
        EXPECT_TRUE(m_sub->isVisible());
        EXPECT_EQ(f4Presses, 0);
        EXPECT_EQ(Relative(Delivered(), t0),
                  registered ? std::vector<std::string>{"0x10073@0"} : std::vector<std::string>{});
    }
    // A registered key is reported and still reaches the window.
    Register(kFirst, kF5, true);
    Press({Qt::Key_F5});
    Release(Qt::Key_F5);
    EXPECT_EQ(Delivered().size(), 1u);
    EXPECT_EQ(f5Presses, 1);
    SaveScreenshot(m_window, "hotkeys-ctrl-f4-kept-child");

    // A key that a shortcut of the window takes is still reported, as a keyboard hook sees
    // every press before the window does.
    QAction shortcut(&m_window);
    shortcut.setShortcut(QKeySequence(Qt::Key_F6));
    shortcut.setShortcutContext(Qt::WindowShortcut);
    m_window.addAction(&shortcut);
    int triggered = 0;
    QObject::connect(&shortcut, &QAction::triggered, [&] { ++triggered; });
    Register(kFirst, 0x75, true);
    const int64_t f6 = m_clock.Get();
    Press({Qt::Key_F6});
    Release(Qt::Key_F6);
    EXPECT_EQ(triggered, 1);
    EXPECT_EQ(Relative(Delivered(), f6), std::vector<std::string>{"0x75@0"});

    // Without the hook the same press closes the child window: the test's Ctrl+F4 is one.
    m_hooks->Remove();
    Press({Qt::Key_F4, Qt::ControlModifier});
    Release(Qt::Key_F4, Qt::ControlModifier);
    EXPECT_FALSE(m_sub->isVisible());
    m_hooks->Install();
    m_edit->removeEventFilter(&counter);
}

TEST_F(HotKeyTest, TheFirstRegistrantKeepsAKeyAndOnlyItUnregistersIt)
{
    struct SStep {
        uint16_t module;
        bool enable;
        uint16_t holder;  // who gets A afterwards; 0: nobody
    };
    const SStep steps[] = {
        {kFirst, true, kFirst}, {kSecond, true, kFirst},  {kSecond, false, kFirst},
        {kFirst, false, 0},     {kSecond, true, kSecond},
    };
    for (const SStep& step : steps) {
        SCOPED_TRACE(std::to_string(step.module) + (step.enable ? " registers" : " unregisters"));
        Register(step.module, 'A', step.enable);
        EXPECT_EQ(HolderOf('A'), step.holder);
        const int64_t t0 = m_clock.Get();
        Press({Qt::Key_A});
        Release(Qt::Key_A);
        const std::vector<std::string> got = Delivered(step.holder == kSecond ? 1 : 0);
        if (step.holder == 0) {
            EXPECT_TRUE(got.empty());
        } else {
            ASSERT_EQ(got.size(), 1u);
            EXPECT_EQ(got[0], std::to_string(step.holder) + ":0x41:" + std::to_string(t0));
        }
    }
}

// A linked program asks for 100 codes (Ctrl+'0' onwards) and to take F5 away from the console's
// own module, then gives one of its codes back.
TEST_F(HotKeyTest, ALinkedProgramHoldsAtMost64KeysOfItsOwnUntilItsLinkCloses)
{
    Register(kFirst, kF5, true);
    const size_t local = m_hooks->GetClientCount();
    ScriptPeer peer({"/usr/bin/python3", std::string(RAVELO_SOURCE_DIR) + "/tests/console/hotkey_peer.py", "100",
                     "0x10030", "0x38"});
    const std::string port = peer.WaitLine("PORT ", ScriptPeer::kAnswerTimeout);
    ASSERT_FALSE(port.empty());
    m_host.Kernel().OpenConnection(htonl(0x7F000001u), static_cast<uint16_t>(std::stoi(port.substr(5))));
    ASSERT_FALSE(peer.WaitLine("REGISTERED", ScriptPeer::kAnswerTimeout).empty());
    const uint32_t firstPeerCode = kHotKeyCtrl | 0x30;
    // The peer's codes are handled in order: its own first code given back comes last.
    ASSERT_TRUE(WaitUntil([&] {
        return m_hooks->GetClientCount() == local + CKernelHooks::kMaxLinkHotKeys - 1 && HolderOf(firstPeerCode) == 0;
    }));
    for (uint32_t i = 1; i < 100; ++i) {
        const std::optional<CKeyClient> client = m_hooks->FindClient(firstPeerCode + i);
        EXPECT_EQ(client.has_value(), i < CKernelHooks::kMaxLinkHotKeys) << i;
    }
    EXPECT_EQ(HolderOf(kF5), kFirst);

    // Ctrl+A (the peer's 18th code) reaches the peer with its time; F5 still the console's module.
    const int64_t pressed = m_clock.Get() + 1000;
    Press({Qt::Key_A, Qt::ControlModifier, false, 1000});
    Release(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(peer.WaitLine("KEY ", ScriptPeer::kAnswerTimeout), "KEY 0x10041 " + std::to_string(pressed));
    const int64_t f5 = m_clock.Get() + 1000;
    Press({Qt::Key_F5, {}, false, 1000});
    Release(Qt::Key_F5);
    EXPECT_EQ(Delivered(), std::vector<std::string>{"56:0x74:" + std::to_string(f5)});

    peer.Send("close");
    ASSERT_FALSE(peer.WaitLine("CLOSED", ScriptPeer::kAnswerTimeout).empty());
    // 36 codes over the budget and F5 that is not its own: one refusal in the log for the link.
    size_t refusals = 0;
    for (const std::string& line : peer.Seen())
        refusals += line.rfind("REFUSAL Refused message 50", 0) == 0 ? 1 : 0;
    EXPECT_EQ(refusals, 1u);
    ASSERT_TRUE(WaitUntil([&] { return m_hooks->GetClientCount() == local; }));
    Press({Qt::Key_A, Qt::ControlModifier, false, 1000});
    Release(Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(Delivered().empty());
}

}  // namespace
}  // namespace ravelo::test
