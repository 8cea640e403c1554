// Settings pages against their peers without a server: the I/O events page on a decoder-manager
// client fed as module 3 feeds it (read-only while the decoder manager has no N6 link, the ten
// values of 324 byte by byte) and linked to the scripted module 3 of another program, the camera
// page's connection test against loopback listeners with the window answering while a connect
// hangs, and the what's-new message without a text.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <functional>
#include <string>

#include "Libraries/SetupPage/TcpConnectionTest.h"
#include "Libraries/SetupPage/settings/GeneralMessageDialog.h"
#include "Libraries/SetupPage/settings/IOEventsPage.h"
#include "Libraries/SetupPage/settings/SettingsLanguageTexts.h"
#include "Libraries/SetupPage/settings/TransponderSettingsPage.h"
#include "framework/kernel/Languages.h"
#include "framework/views/FrameworkLanguageTables.h"
#include "tests/setuppage/LoopbackListener.h"
#include "tests/support/GlobalGuards.h"
#include "tests/support/QtTestApp.h"
#include "tests/views/ClientConsole.h"
#include "tests/views/DMCommFixture.h"
#include "tests/views/DecoderClientModule.h"

namespace ravelo::test {
namespace {

using P = IOEventsPage;

// 324 for terminal 5 read as 2 3 4 5 0 1 2 3 with the last channel set to the fifth function and
// the restriction taken off: ten u32 in order, little-endian.
constexpr const char* kEditedRecord =
    "05000000"
    "00000000"
    "02000000"
    "03000000"
    "04000000"
    "05000000"
    "00000000"
    "01000000"
    "02000000"
    "05000000";

class SettingsPagesTest : public DMCommFixture {
protected:
    SettingsPagesTest()
    {
        QtTestApp();
        RegisterSettingsTexts();
        RegisterFrameworkLanguageTables();
        m_languages.Init("/nonexistent/");
    }
    void Connection(uint32_t connected)
    {
        Deliver(DM_CONNECTION_SETTINGS, [connected](CMessage& m) {
            m.WriteText("N6").WriteText("n6.local").Write(uint32_t{0}).WriteText("user").WriteText("");
            m.Write(connected).Write(uint32_t{0}).Write(uint32_t{0});
        });
    }
    void Settings(uint32_t terminal, uint32_t restrict, const std::array<uint32_t, 8>& functions)
    {
        Deliver(DM_IO_EVENT_SETTINGS, [&](CMessage& m) {
            m.Write(terminal).Write(restrict);
            for (uint32_t f : functions)
                m.Write(f);
        });
    }
    static std::string Selected(const QComboBox* list) { return list->currentText().toStdString(); }

    CLanguages m_languages;
    LanguagesGuard m_guard{&m_languages};
};

TEST_F(SettingsPagesTest, IOEventsAreReadOnlyWithoutTheN6LinkAndSentAsTenValues)
{
    Register();
    Connection(0);
    Deliver(DM_IO_TERMINAL_LIST, [](CMessage& m) {
        m.Write(uint32_t{2});
        m.Write(uint32_t{3}).WriteText("Flag box A").WriteText("");
        m.Write(uint32_t{5}).WriteText("Flag box B").WriteText("");
    });
    Clear();
    P page(&m_comm);
    ASSERT_TRUE(page.Create());
    page.resize(520, 420);
    // The settings are asked for when the page opens; every channel shows "not used" until then.
    EXPECT_EQ(Types(), std::vector<uint16_t>{DM_IO_EVENT_SETTINGS});
    auto* terminals = page.GetDlgItem<QComboBox>(P::kTerminalId);
    ASSERT_EQ(terminals->count(), 3);
    EXPECT_EQ(terminals->itemData(0).toLongLong(), -1);
    for (int c = 0; c < P::kChannels; ++c)
        EXPECT_EQ(Selected(page.GetChannelList(c)), "Not used");

    // A terminal the client does not know, while disconnected: read-only, named by its id.
    Settings(7, 1, {1, 2, 3, 4, 5, 0, 1, 2});
    EXPECT_FALSE(terminals->isEnabled());
    EXPECT_FALSE(page.GetChannelList(0)->isEnabled());
    EXPECT_FALSE(page.GetDlgItem<QWidget>(P::kRestrictId)->isEnabled());
    EXPECT_EQ(terminals->currentIndex(), 0);
    EXPECT_EQ(terminals->itemText(0).toStdString(), "Unknown I/O terminal 7");
    EXPECT_EQ(page.GetDlgItem<QGroupBox>(P::kGroupId)->title().toStdString(),
              "I/O events settings (not available without a connection to the N6 server)");
    EXPECT_EQ(Selected(page.GetChannelList(2)), "Yellow Flag");
    page.show();
    SaveScreenshot(page, "io_events_page_read_only");
    Clear();
    EXPECT_TRUE(page.OnApply());
    EXPECT_EQ(Types(), std::vector<uint16_t>{});

    // Linked again: OK without a change sends nothing; a changed channel keeps terminal 7.
    Connection(1);
    Clear();
    EXPECT_TRUE(page.OnApply());
    EXPECT_EQ(Types(), std::vector<uint16_t>{});
    page.GetChannelList(0)->setCurrentIndex(2);
    EXPECT_TRUE(page.OnApply());
    ASSERT_EQ(Payloads().size(), 1u);
    EXPECT_TRUE(Payloads()[0].starts_with("0700000001000000")) << Payloads()[0];
    {
        // OK before the server has answered sends nothing.
        P early(&m_comm);
        ASSERT_TRUE(early.Create());
        Clear();
        EXPECT_TRUE(early.OnApply());
        EXPECT_EQ(Types(), std::vector<uint16_t>{});
    }

    // Linked: editable, and OK sends the record as ten u32 in order.
    Settings(5, 1, {2, 3, 4, 5, 0, 1, 2, 3});
    EXPECT_TRUE(terminals->isEnabled());
    EXPECT_EQ(Selected(terminals), "Flag box B");
    page.GetChannelList(7)->setCurrentIndex(5);
    page.GetDlgItem<QCheckBox>(P::kRestrictId)->setChecked(false);
    SaveScreenshot(page, "io_events_page");
    Clear();
    EXPECT_TRUE(page.OnApply());
    ASSERT_EQ(Types(), std::vector<uint16_t>{DM_SET_IO_EVENT_SETTINGS});
    EXPECT_EQ(Payloads()[0], kEditedRecord);
    // No terminal selected sends -1.
    terminals->setCurrentIndex(-1);
    Clear();
    page.OnApply();
    ASSERT_EQ(Payloads().size(), 1u);
    EXPECT_TRUE(Payloads()[0].starts_with("ffffffff00000000")) << Payloads()[0];

    // The selected terminal removed: "not used" is selected.
    terminals->setCurrentIndex(2);
    Deliver(DM_IO_TERMINAL_DELETE, [](CMessage& m) { m.Write(uint32_t{5}); });
    EXPECT_EQ(terminals->count(), 2);
    EXPECT_EQ(terminals->currentIndex(), 0);
}

// A payload as the scripted module 3 sends it: the hex of what fill writes.
std::string Payload(const std::function<void(CTTBuffer&)>& fill)
{
    CTTBuffer buffer(256);
    fill(buffer);
    return HexBytes(buffer.GetData(), buffer.GetLength());
}

// The page in a console linked to the scripted module 3 of another program: 325 asked for and
// answered over the link, a terminal module 3 does not list, and what 324 carries as module 3
// receives it.
TEST_F(SettingsPagesTest, IOEventsRoundTripWithModule3OverTheLink)
{
    SClientConsole console(0x38, &MakeDecoderClient, 1);
    const std::unique_ptr<PeerProcess> started = StartScriptedModule3(console);
    ASSERT_NE(started, nullptr);
    PeerProcess& manager = *started;
    // The line of module 3 that begins with prefix, while the console's module is served.
    const auto take = [&](const std::string& prefix) {
        std::string line;
        console.kernel.Host().RunUntil(
            [&] {
                const std::vector<std::string> lines = manager.TakeThrough(prefix, std::chrono::milliseconds(20));
                if (!lines.empty())
                    line = lines.back();
                return !line.empty();
            },
            kProgramWait);
        return line;
    };
    // The client's requests after its registration end with the terminal list.
    ASSERT_NE(take("3 got " + std::to_string(DM_IO_TERMINAL_LIST) + " "), "");
    CDMComm* dm = DecoderClientModule::Comm();
    const auto connection = [&](uint32_t connected) {
        manager.Send("3 send " + std::to_string(DM_CONNECTION_SETTINGS) + " " + Payload([&](CTTBuffer& m) {
                         m.WriteText("N6").WriteText("n6.local").Write(uint32_t{0}).WriteText("user").WriteText("");
                         m.Write(connected).Write(uint32_t{0}).Write(uint32_t{0});
                     }));
    };
    connection(0);
    manager.Send("3 send " + std::to_string(DM_IO_TERMINAL_LIST) + " " + Payload([](CTTBuffer& m) {
                     m.Write(uint32_t{2});
                     m.Write(uint32_t{3}).WriteText("Flag box A").WriteText("");
                     m.Write(uint32_t{5}).WriteText("Flag box B").WriteText("");
                 }));
    ASSERT_TRUE(console.kernel.Host().RunUntil([&] { return dm->GetIOTerminals().GetCount() == 2; }, kProgramWait));

    P page(dm);
    ASSERT_TRUE(page.Create());
    page.resize(520, 420);
    ASSERT_NE(take("3 got " + std::to_string(DM_IO_EVENT_SETTINGS) + " "), "");
    auto* terminals = page.GetDlgItem<QComboBox>(P::kTerminalId);
    const auto answer = [&](uint32_t terminal, const std::array<uint32_t, 8>& functions) {
        manager.Send("3 send " + std::to_string(DM_IO_EVENT_SETTINGS) + " " + Payload([&](CTTBuffer& m) {
                         m.Write(terminal).Write(uint32_t{1});
                         for (uint32_t f : functions)
                             m.Write(f);
                     }));
    };
    // Without the N6 link: read-only, a terminal module 3 does not list named by its id, and OK
    // sends nothing (the first 324 module 3 gets below is the linked one's).
    answer(7, {1, 2, 3, 4, 5, 0, 1, 2});
    ASSERT_TRUE(
        console.kernel.Host().RunUntil([&] { return Selected(terminals) == "Unknown I/O terminal 7"; }, kProgramWait))
        << Selected(terminals);
    EXPECT_FALSE(terminals->isEnabled());
    EXPECT_EQ(Selected(page.GetChannelList(2)), "Yellow Flag");
    EXPECT_TRUE(page.OnApply());

    connection(1);
    answer(5, {2, 3, 4, 5, 0, 1, 2, 3});
    ASSERT_TRUE(console.kernel.Host().RunUntil(
        [&] { return Selected(terminals) == "Flag box B" && terminals->isEnabled(); }, kProgramWait));
    page.show();
    SaveScreenshot(page, "io_events_page_module3");
    page.GetChannelList(7)->setCurrentIndex(5);
    page.GetDlgItem<QCheckBox>(P::kRestrictId)->setChecked(false);
    EXPECT_TRUE(page.OnApply());
    const std::string sent = "3 got " + std::to_string(DM_SET_IO_EVENT_SETTINGS) + " from ";
    const auto received = [&] {
        const std::string line = take(sent);
        return line.empty() ? std::string("(none)") : line.substr(line.rfind(' ') + 1);
    };
    EXPECT_EQ(received(), kEditedRecord);
    // No terminal selected sends -1.
    terminals->setCurrentIndex(-1);
    EXPECT_TRUE(page.OnApply());
    EXPECT_TRUE(received().starts_with("ffffffff00000000"));
}

TEST_F(SettingsPagesTest, TheCameraTestReportsOnThePageAndAHangingConnectLeavesTheWindowAnswering)
{
    LoopbackListener open(4);
    uint16_t closedPort = 0;
    {
        LoopbackListener closed(1);
        closedPort = closed.port;
    }
    LoopbackListener full(0);
    full.Fill();
    const struct {
        const char* host;
        uint16_t port;
        const char* status;
    } cases[] = {
        {"127.0.0.1", open.port, "Connection OK"},
        {"127.0.0.1", closedPort, "Connection failed"},
        {"", open.port, "Connection failed"},
        {"127.0.0.1", full.port, "Connection failed"},
    };
    CameraIntegrationPage page(nullptr);
    ASSERT_TRUE(page.Create());
    page.show();
    auto* status = page.GetDlgItem<CUTF8Static>(CameraIntegrationPage::kStatusId);
    for (const auto& c : cases) {
        page.GetDlgItem<QLineEdit>(CameraIntegrationPage::kLynxHostId)->setText(c.host);
        page.GetDlgItem<QLineEdit>(CameraIntegrationPage::kLynxPortId)->setText(QString::number(c.port));
        int ticks = 0;
        QTimer beat;
        QObject::connect(&beat, &QTimer::timeout, [&] { ++ticks; });
        beat.start(50);
        const auto started = std::chrono::steady_clock::now();
        QTest::mouseClick(page.GetDlgItem<QWidget>(CameraIntegrationPage::kTestId), Qt::LeftButton);
        EXPECT_EQ(status->text().toStdString(), "Connecting...");
        EXPECT_TRUE(QTest::qWaitFor([&] { return !page.IsTesting(); }, CTcpConnectionTest::kLimitMs + 1500)) << c.host;
        EXPECT_EQ(status->text().toStdString(), c.status) << c.host << ":" << c.port;
        const auto took = std::chrono::steady_clock::now() - started;
        EXPECT_LT(took, std::chrono::milliseconds(CTcpConnectionTest::kLimitMs + 1000));
        // The window kept answering all the while: a 50 ms beat ran about every 50 ms.
        if (c.port == full.port) {
            EXPECT_GE(ticks,
                      static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count() / 100));
            SaveScreenshot(page, "camera_page_test_failed");
        }
    }
}

TEST_F(SettingsPagesTest, WhatIsNewHasNoMessageWithoutATextForThisVersion)
{
    EXPECT_EQ(WhatIsNewDialog::MessageKey(), "lgobsLabel_WhatIsNewMessage_In_5.15.1");
    EXPECT_FALSE(WhatIsNewDialog::HasMessage());
}

}  // namespace
}  // namespace ravelo::test
