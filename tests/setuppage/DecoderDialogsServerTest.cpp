// The setup page's decoder dialogs in a console on the real RaveloServer, module 3 a scripted one:
// the reconnect dialog following the decoders on a port that lost their connection (and staying
// below an open modal dialog), and the connect dialog's list, search and layout.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>

#include <string>
#include <vector>

#include "Libraries/DecoderPage/widgets/DMDecoderListBox.h"
#include "Libraries/DecoderPage/widgets/DMDecoderListCtrl.h"
#include "Libraries/DecoderPage/widgets/DecoderWizardDialog.h"
#include "Libraries/SetupPage/ConnectDecodersDialog.h"
#include "Libraries/SetupPage/ReconnectDecoderDialog.h"
#include "tests/decoderwidgets/DecoderSpecs.h"
#include "tests/setuppage/SetupConsoleFixture.h"

namespace ravelo::test {
namespace {

CBaseModule* MakeSetupModule() { return new SetupConsoleModule(); }

class DecoderDialogsServerTest : public SetupConsoleServerTest {
protected:
    void SetUp() override { StartConsole(&MakeSetupModule); }
    // Module 3's whole decoder list, once the client holds all of it.
    void SendDecoders(const std::vector<DecoderSpec>& specs)
    {
        std::vector<CDMDecoder> decoders;
        for (const DecoderSpec& s : specs)
            decoders.push_back(MakeDecoder(s));
        ASSERT_TRUE(SendFromDecoderManager(DM_DECODER_LIST, DecoderListPayload(decoders)));
        ASSERT_TRUE(Pump([&] { return Module()->DM()->GetDecoderCount() == static_cast<int>(specs.size()); }));
    }
    // Module 3 reports the decoder's connection; waits until the client has it.
    void SetConnected(DecoderSpec spec, bool connected)
    {
        spec.connected = connected;
        ASSERT_TRUE(SendFromDecoderManager(DM_DECODER_MODIFY, DecoderPayload(MakeDecoder(spec))));
        ASSERT_TRUE(Pump([&] {
            const CDMDecoder* d = Module()->DM()->GetDecoder(spec.id);
            return d != nullptr && (d->m_connected != 0) == connected;
        }));
    }
};

// The watch runs every second: a change shows within that and the time the GUI thread is late.
constexpr int kWithinWatchMs = CReconnectDecoderDialog::kWatchMs + 1500;

TEST_F(DecoderDialogsServerTest, ReconnectDialogShowsWhileDecodersAreLostAndNeverAboveAModalDialog)
{
    const DecoderSpec first{.id = 11, .name = "Finish"};
    const DecoderSpec second{.id = 12, .name = "Pit In"};
    const DecoderSpec noPort{.id = 13, .port = kDMNone, .name = "Spare"};
    CReconnectDecoderDialog dialog(Module()->DM());
    ASSERT_TRUE(dialog.Create());
    SendDecoders({first, second, noPort});
    auto* box = dialog.GetDlgItem<CDMDecoderListBox>(CReconnectDecoderDialog::kList);
    Pump([] { return false; }, kWithinWatchMs);
    EXPECT_FALSE(dialog.isVisible());

    // Lost decoders on a port: shown within the watch, the one without a port not listed.
    QElapsedTimer since;
    SetConnected(first, false);
    SetConnected(noPort, false);
    since.start();
    ASSERT_TRUE(Pump([&] { return dialog.isVisible(); }, 10000));
    EXPECT_LT(since.elapsed(), kWithinWatchMs);
    EXPECT_EQ(box->GetCount(), 1);
    SaveScreenshot(dialog, "reconnect_decoders");

    // Closed by the operator, it comes back with the next change of the list.
    QTest::mouseClick(dialog.GetDlgItem<QPushButton>(IDCANCEL), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    Pump([] { return false; }, kWithinWatchMs);
    EXPECT_FALSE(dialog.isVisible());

    // A modal dialog of the console is open when the second decoder is lost: it keeps the top.
    CZTLDialog modal(0, nullptr);
    modal.setWindowTitle("modal");
    modal.resize(300, 200);
    modal.setWindowModality(Qt::ApplicationModal);
    modal.show();
    modal.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&modal));
    SetConnected(second, false);
    ASSERT_TRUE(Pump([&] { return dialog.isVisible(); }, 10000));
    EXPECT_EQ(box->GetCount(), 2);
    EXPECT_EQ(QApplication::activeWindow(), &modal);
    EXPECT_TRUE(dialog.isEnabled());
    modal.hide();

    // Both back: hidden within the watch.
    SetConnected(first, true);
    SetConnected(second, true);
    since.restart();
    ASSERT_TRUE(Pump([&] { return !dialog.isVisible(); }, 10000));
    EXPECT_LT(since.elapsed(), kWithinWatchMs);
    EXPECT_EQ(box->GetCount(), 0);
}

// The connect attempt's "decoder in use" question while module 3's link goes, the decoders with
// it: Yes then takes nothing and reads none of the freed decoders.
TEST_F(DecoderDialogsServerTest, TheDecoderInUseQuestionUnderALostLinkTakesNothing)
{
    SendDecoders({{.id = 11, .timeline = 2, .name = "Pit In"}});
    CBaseTimeline startFinish;
    startFinish.m_id = 1;
    startFinish.m_name = "Start/Finish";
    CDecoderConnection attempt(Module()->DM(), 0, &startFinish);
    std::vector<std::string> asked;
    platform::SetMessageBoxHandler([&](const std::string& text, const std::string& caption, uint32_t) {
        asked.push_back(caption + ": " + text);
        m_decoder.reset();
        EXPECT_TRUE(Pump([] { return Module()->DM()->GetDecoder(11) == nullptr; }));
        return IDYES;
    });
    EXPECT_EQ(attempt.SelectDecoder(11), 0);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].rfind("Decoder in use: ", 0), 0u) << asked[0];
    EXPECT_FALSE(attempt.IsFound());
}

TEST_F(DecoderDialogsServerTest, ConnectDialogListsTheDecodersToConnectAndSearchesAgain)
{
    // Present, not connected, on no port and not hidden: only the first.
    SendDecoders({{.id = 21, .connected = false, .port = kDMNone, .name = "New"},
                  {.id = 22, .connected = false, .port = 1, .name = "On a port"},
                  {.id = 23, .connected = true, .port = kDMNone, .name = "Connected"},
                  {.id = 24, .connected = false, .port = kDMNone, .name = "Hidden", .hidden = true},
                  {.id = 25, .connected = false, .port = kDMNone, .name = "Absent", .present = false}});
    CConnectDecodersDialog dialog(Module()->DM());
    ASSERT_TRUE(dialog.Create());
    dialog.show();
    auto* list = dialog.GetDlgItem<CDMDecoderListCtrl>(CConnectDecodersDialog::kList);
    ASSERT_TRUE(Pump([&] { return list->GetItemCount() == 1; }));
    EXPECT_EQ(list->GetRowKey(0), 21);
    SaveScreenshot(dialog, "connect_decoders");

    QTest::mouseClick(dialog.GetDlgItem<QPushButton>(CConnectDecodersDialog::kRefresh), Qt::LeftButton);
    EXPECT_FALSE(Got(DM_DECODER_REFRESH).empty());

    QTest::mouseClick(dialog.GetDlgItem<QPushButton>(CConnectDecodersDialog::kNotInList), Qt::LeftButton);
    ASSERT_EQ(m_shown.size(), 1u);
    EXPECT_TRUE(m_shown[0].starts_with("Decoder Not in List: Click on a timeline")) << m_shown[0];

    // Resized either way: the buttons 5 pixels above the bottom, Close in the corner, the list
    // filling the space above.
    for (const QSize size : {QSize(900, 700), QSize(520, 360)}) {
        dialog.resize(size);
        QTest::qWait(0);
        auto* refresh = dialog.GetDlgItem<QWidget>(CConnectDecodersDialog::kRefresh);
        auto* close = dialog.GetDlgItem<QWidget>(IDCANCEL);
        auto* notInList = dialog.GetDlgItem<QWidget>(CConnectDecodersDialog::kNotInList);
        EXPECT_EQ(close->geometry().bottom() + 1, size.height() - 5);
        EXPECT_EQ(close->geometry().right() + 1, size.width() - 5);
        EXPECT_EQ(refresh->geometry().bottom() + 1, size.height() - 5);
        EXPECT_EQ(refresh->geometry().right() + 1, close->x() - 5);
        EXPECT_EQ(notInList->geometry().bottom() + 1, size.height() - 5);
        EXPECT_EQ(list->geometry().bottom() + 1, size.height() - refresh->height() - 10);
        EXPECT_EQ(list->geometry().right() + 1, size.width() - list->x());
    }
    SaveScreenshot(dialog, "connect_decoders_small");

    // Close and Escape each end the dialog; it shows again for the next task.
    QTest::mouseClick(dialog.GetDlgItem<QPushButton>(IDCANCEL), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    dialog.show();
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
}

}  // namespace
}  // namespace ravelo::test
