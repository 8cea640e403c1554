// The server's desktop half on Qt (offscreen): the menu following the kernel's counts, the close
// question that waits without holding the caller and closes unanswered when the server stops, the
// icon and its tooltip.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTest>

#include "platform/MessageBox.h"
#include "server/TrayIcon.h"
#include "server/desktop/DesktopTray.h"
#include "tests/server/FakeTrayKernel.h"
#include "tests/support/QtTestApp.h"

namespace ravelo::test {
namespace {

using FakeKernel = FakeTrayKernel;

CTrayIcon::SIdentity Identity(const std::string& name = "Ravelo")
{
    CTrayIcon::SIdentity identity;
    identity.displayName = name;
    identity.shortName = "Ravelo";
    identity.versionText = "5.15.0";
    identity.programFolder = "/nonexistent/";
    identity.productId = 22;
    identity.computerId = 0x1111;
    return identity;
}

// The tray holds references to the kernel and the desktop, so both are declared before it and
// outlive it when the members are destroyed in reverse order.
class DesktopTrayTest : public ::testing::Test {
protected:
    // The tray takes the desktop in its constructor, so the desktop can learn of the tray only
    // afterwards; this call closes the circle before each test body runs.
    void SetUp() override { m_desktop.AttachTray(m_tray, nullptr); }
    // Before the desktop, which makes its icon at once.
    QApplication& m_app = QtTestApp();
    FakeKernel m_kernel;
    CDesktopTray m_desktop{nullptr};
    CTrayIcon m_tray{m_kernel, m_desktop, Identity()};
};

TEST_F(DesktopTrayTest, StartConsoleIsGreyWhileALocalProgramIsLinkedAndTheDefaultWhenNone)
{
    struct SCase {
        int local;
        int remote;
        bool enabled;
        const char* screenshot;
    };
    // The local count alone decides: 0 local with 3 remote leaves the entry enabled, 2 local with
    // 1 remote greys it. A null screenshot name skips the picture for that case.
    const SCase cases[] = {{0, 0, true, "tray-menu-no-console"},
                           {1, 0, false, "tray-menu-console-linked"},
                           {0, 3, true, nullptr},
                           {2, 1, false, nullptr}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.local) + " local, " + std::to_string(c.remote) + " remote");
        m_kernel.local = c.local;
        m_kernel.remote = c.remote;
        // Fetched again in every round, after the counts are set, so that the entries reflect this
        // round's numbers and no pointer from an earlier round is used.
        QMenu* menu = m_desktop.GetMenu();
        const QList<QAction*> actions = menu->actions();
        // Stops the test here if the count differs, since the fixed indexes below would otherwise
        // run past the list.
        ASSERT_EQ(actions.size(), 3);
        EXPECT_EQ(actions[0]->text().toStdString(), "&Start Ravelo Console");
        EXPECT_TRUE(actions[1]->isSeparator());
        EXPECT_EQ(actions[2]->text().toStdString(), "&Exit Ravelo Server");
        EXPECT_EQ(actions[0]->isEnabled(), c.enabled);
        // Bold marks the default entry, so a greyed entry must lose it as well.
        EXPECT_EQ(actions[0]->font().bold(), c.enabled);
        EXPECT_TRUE(actions[2]->isEnabled());
        if (c.screenshot != nullptr) {
            menu->popup(QPoint(20, 20));
            ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
            EXPECT_FALSE(SaveScreenshot(*menu, c.screenshot).empty());
            menu->hide();
        }
    }
}

TEST_F(DesktopTrayTest, TheCloseQuestionWaitsWithoutHoldingTheLoopOneAtATime)
{
    m_kernel.remote = 2;
    // The menu's exit asks; the call comes back with the question open.
    m_desktop.GetMenu()->actions()[2]->trigger();
    // A question that ran its own event loop would have kept the trigger above from returning;
    // finding the box open here shows that it did return.
    QMessageBox* question = m_desktop.GetQuestion();
    ASSERT_NE(question, nullptr);
    EXPECT_TRUE(m_tray.IsQuestionOpen());
    EXPECT_TRUE(question->isVisible());
    EXPECT_NE(question->text().toStdString().find("There is/are 2 remote computer(s) connected."), std::string::npos);
    EXPECT_EQ(question->windowTitle().toStdString(), "Ravelo Server 5.15.0");
    // With No as the default, a stray Enter leaves the server running. The cast gives both sides
    // the same pointer type.
    EXPECT_EQ(static_cast<QAbstractButton*>(question->defaultButton()), question->button(QMessageBox::No));
    EXPECT_TRUE(question->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(SaveScreenshot(*question, "tray-close-question").empty());
    // A second request meanwhile shows no second box.
    m_tray.AskCloseServer();
    EXPECT_EQ(m_desktop.GetQuestion(), question);

    struct SAnswer {
        QMessageBox::StandardButton button;
        int shutdowns;
    };
    // The order matters because the shutdown count is never reset: No must leave it at 0 before
    // Yes raises it to 1.
    for (const SAnswer& a : {SAnswer{QMessageBox::No, 0}, SAnswer{QMessageBox::Yes, 1}}) {
        SCOPED_TRACE(a.button == QMessageBox::No ? "No" : "Yes");
        // The first round answers the question still open from above; its click closes that one,
        // so the second round has to ask anew.
        if (m_desktop.GetQuestion() == nullptr)
            m_tray.AskCloseServer();
        ASSERT_NE(m_desktop.GetQuestion(), nullptr);
        m_desktop.GetQuestion()->button(a.button)->click();
        EXPECT_EQ(m_desktop.GetQuestion(), nullptr);
        EXPECT_FALSE(m_tray.IsQuestionOpen());
        EXPECT_EQ(m_kernel.shutdowns, a.shutdowns);
    }
}

TEST_F(DesktopTrayTest, AQuestionOpenWhenTheServerStopsClosesUnanswered)
{
    m_tray.AskCloseServer();
    // QPointer turns null once the box is really deleted, which a plain pointer could not show.
    QPointer<QMessageBox> question = m_desktop.GetQuestion();
    ASSERT_FALSE(question.isNull());
    m_tray.CloseQuestion();
    // No event loop runs in this test, so a deletion put off with deleteLater would stay pending;
    // this delivers it at once.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(question.isNull());
    EXPECT_FALSE(m_tray.IsQuestionOpen());
    EXPECT_EQ(m_kernel.shutdowns, 0);
    // The next departure asks again.
    m_tray.AskCloseServer();
    EXPECT_NE(m_desktop.GetQuestion(), nullptr);
}

TEST(DesktopTrayZoneTest, TheZoneNoticeShowsWithoutWaitingForItsButton)
{
    QtTestApp();
    FakeKernel kernel;
    CDesktopTray desktop(nullptr);
    int64_t bias = 3600;
    // The bias is captured by reference, so the tray, built at 3600, reads 7200 when it is next
    // told of a time change.
    CTrayIcon tray(kernel, desktop, Identity(), {}, [&] { return bias; });
    bias = 7200;
    // Returns with the notice on the screen: nothing waits for its OK.
    tray.OnTimeChange();
    QMessageBox* notice = nullptr;
    // The notice is looked for among the application's top-level windows; the visibility check
    // passes over boxes already closed but not yet deleted.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box != nullptr && box->isVisible())
            notice = box;
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->windowTitle().toStdString(), "Restart Ravelo");
    EXPECT_NE(notice->text().toStdString().find("You need to restart Ravelo"), std::string::npos);
    EXPECT_FALSE(SaveScreenshot(*notice, "tray-time-zone-notice").empty());
    // Closes the notice so that it does not stay on the screen after the test.
    notice->button(QMessageBox::Ok)->click();
}

TEST(DesktopTrayIconTest, TheIconIs16PixelsAndItsTooltipAtMost127Characters)
{
    QtTestApp();
    FakeKernel kernel;
    CDesktopTray desktop(nullptr);
    // A name of 200 characters is longer than the limit on its own, so a tooltip of exactly the
    // limit's length shows that the text was cut.
    CTrayIcon tray(kernel, desktop, Identity(std::string(200, 'R')));
    desktop.AttachTray(tray, nullptr);
    EXPECT_EQ(desktop.GetIcon()->toolTip().size(), CDesktopTray::kTooltipChars);
    const QIcon icon = desktop.GetIcon()->icon();
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.availableSizes(), QList<QSize>{QSize(16, 16)});
}

}  // namespace
}  // namespace ravelo::test
