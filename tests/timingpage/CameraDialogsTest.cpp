// The camera windows on a proxy fed the camera server's messages: the frame dialog's display
// options in the profile and its notifications, the camera server box's states and its
// disconnect question, and the connection wizard's list, link and wait.

#include <gtest/gtest.h>

#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <string>
#include <vector>

#include "Libraries/TimingPage/camera/CameraDialogs.h"
#include "Libraries/TimingPage/camera/CameraLanguageTexts.h"
#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/Profile.h"
#include "console/controls/ZTLConnectionListBox.h"
#include "framework/kernel/KernelMessages.h"
#include "framework/kernel/Languages.h"
#include "platform/MessageBox.h"
#include "tests/support/BoundModule.h"
#include "tests/support/GlobalGuards.h"
#include "tests/support/KernelTestHost.h"
#include "tests/support/QtTestApp.h"
#include "tests/timingpage/CameraHello.h"
#include "tests/timingpage/ViewerNotifications.h"

namespace ravelo::test {
namespace {

// Computer and kernel id the simulated camera server speaks from. Hello() uses the same pair for
// the module state and for the hello, because the proxy listens only to the server it is bound to.
constexpr int64_t kRemote = 0x0000AA0000000001;
constexpr uint32_t kKernel = 111;

class CameraDialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The Qt application has to exist before a test builds its first widget.
        QtTestApp();
        // SetUp runs for each test, but the language tables are registered globally; the static
        // initialiser limits that to once per process.
        static const bool registered =
            RegisterLanguageTable(ControlsLanguageTable()) && RegisterLanguageTable(CameraLanguageTable());
        (void)registered;
        m_languages.Init(m_env.Package().GetFolder(CPackage::kFolderProgram));
        std::filesystem::create_directories(m_env.DataFolder() + "/Config");
        AppProfile().SetPath(m_env.ConfigFile("Ravelo.ini"));
        // Profile path and message capture are in place before the proxy is built, because its
        // constructor reads the stored server address and may send a CONNECTION_OPEN at once.
        m_sent.Bind(m_module, 0x38, m_env.Pid(), kTestComputer);
        m_comm = std::make_unique<CCMComm>(&m_module);
    }
    void TearDown() override
    {
        // The handler installed by a test captures that test's locals by reference, so it must not
        // outlive the test body.
        platform::SetMessageBoxHandler({});
        AppProfile().SetPath("");
    }
    // Binds the proxy first and sends the hello second; in the other order the hello would come
    // from an unbound server and be ignored. The product decides which text the server box shows.
    void Hello(uint8_t product = 9)
    {
        m_comm->OnModuleState(CCMComm::kModuleId, kKernel, kRemote, true);
        SendCameraHello(*m_comm, kKernel, kRemote, 0, product);
    }
    // Types of the captured messages in sending order, counted from the last m_sent.Clear().
    std::vector<uint16_t> SentTypes()
    {
        std::vector<uint16_t> types;
        for (CMessage* m : m_sent.Messages())
            types.push_back(m->GetType());
        return types;
    }

    // Declaration order matters: members are destroyed in reverse, so the proxy goes before the
    // module it points to, and the guard goes before the languages whose address it holds.
    TestEnvironment m_env;
    CLanguages m_languages;
    LanguagesGuard m_languagesGuard{&m_languages};
    OwnerModule m_module;
    SentMessages m_sent;
    std::unique_ptr<CCMComm> m_comm;
};

// Without a "camera" section: legend, transponders, photocells and triggers, no times since the
// start, no zoom to the window. A changed option is written back; the viewer's other
// notifications reach the photo window.
TEST_F(CameraDialogsTest, FrameDialogKeepsItsDisplayOptionsAndPassesNotificationsOn)
{
    // Declared before the wrapper so that it outlives the dialog that reports to it.
    ViewerNotifications notified;
    std::unique_ptr<CFrameDataWrapper> wrapper(CreateCameraFrameDialog(m_comm.get(), nullptr, &notified));
    auto* dialog = static_cast<CCameraFrameDialog*>(wrapper->GetDialog());
    CFrameViewerCtrl* viewer = dialog->GetViewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_FALSE(dialog->isVisible());
    const struct {
        int bit;
        bool on;
    } defaults[] = {{CFrameViewerCtrl::kOptPanel, true},       {CFrameViewerCtrl::kOptTransponders, true},
                    {CFrameViewerCtrl::kOptPhotocells, true},  {CFrameViewerCtrl::kOptTriggers, true},
                    {CFrameViewerCtrl::kOptSinceStart, false}, {CFrameViewerCtrl::kOptZoomToWindow, false},
                    {CFrameViewerCtrl::kOptScale, true},       {CFrameViewerCtrl::kOptMarks, true}};
    for (const auto& d : defaults)
        EXPECT_EQ(viewer->HasOption(d.bit), d.on) << d.bit;
    // Each command flips its option: triggers start on and end at 0, zoom to window starts off and
    // ends at 1.
    viewer->OnCommand(CFrameViewerCtrl::kTriggers);
    viewer->OnCommand(CFrameViewerCtrl::kZoomToWindow);
    QCoreApplication::processEvents();
    // The fallback of -1 tells a key that was not written from a stored 0. The legend was not
    // touched, yet it reads 1, so unchanged options reach the profile too.
    EXPECT_EQ(AppProfile().GetProfileInt("camera", "showtriggers", -1), 0);
    EXPECT_EQ(AppProfile().GetProfileInt("camera", "zoomtowindow", -1), 1);
    EXPECT_EQ(AppProfile().GetProfileInt("camera", "showlegend", -1), 1);
    QTest::keyClick(viewer, Qt::Key_Left);
    QTest::keyClick(viewer, Qt::Key_Right);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // The exact comparison also shows that the two option commands above were not passed on.
    EXPECT_EQ(notified.types, (std::vector<int>{33603, 33604}));
    // The dialog has been hidden until now; asking for a time shows it and makes a frame request
    // the last message sent.
    wrapper->ShowTime(0x101, 1, 1'700'000'000'000'000);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(SentTypes().back(), CCMComm::kFrames);
    dialog->resize(900, 300);
    QCoreApplication::processEvents();
    EXPECT_EQ(viewer->geometry().width(), 900);
    SaveScreenshot(*dialog, "CameraFrameDialog");
    // The buttons are pictures on the black row, their texts the tooltips; the window has its icon.
    EXPECT_FALSE(dialog->windowIcon().isNull());
    const QImage shot = dialog->grab().toImage();
    for (const auto& [id, tip] : std::vector<std::pair<int, std::string>>{
             {CCameraFrameDialog::kZoomOutId, "Zoom out"}, {CCameraFrameDialog::kSaveId, "Save to file"}}) {
        SCOPED_TRACE(id);
        auto* button = dialog->GetDlgItem<QPushButton>(id);
        EXPECT_TRUE(button->text().isEmpty());
        EXPECT_EQ(button->toolTip().toStdString(), tip);
        // The button's geometry is used directly as pixel positions in the grabbed picture, so the
        // dialog must be the button's parent and the picture unscaled.
        const QRect face = button->geometry();
        int lit = 0;
        // QRect::right() is left + width - 1, so the inclusive bounds cover the face exactly: left
        // 10 and width 30 give columns 10 to 39.
        for (int x = face.left(); x <= face.right(); ++x)
            for (int y = face.top(); y <= face.bottom(); ++y)
                lit += shot.pixelColor(x, y).lightness() > 150 ? 1 : 0;
        EXPECT_GT(lit, 40) << "the picture shows on the black face";
    }
}

// The box by state: not connected, connected to a named server, connected to a server of the
// console's own product; No to the disconnect question keeps the link, Yes closes it.
TEST_F(CameraDialogsTest, ServerBoxShowsTheLinkAndAsksBeforeDisconnecting)
{
    QWidget host;
    host.resize(420, 120);
    CCameraServerDialog* box = CreateCameraServerDialog(m_comm.get(), &host);
    box->resize(host.size());
    host.show();
    auto text = [&] { return box->GetDlgItem<QLabel>(CCameraServerDialog::kTextId)->text().toStdString(); };
    auto button = [&] { return box->GetDlgItem<QPushButton>(CCameraServerDialog::kButtonId); };
    EXPECT_EQ(text(), TranslateKey("lgLabel_Not_Connected_Camera_Server"));
    EXPECT_EQ(button()->text().toStdString(), TranslateKey("lgButton_Connect_Camera_Server"));
    SaveScreenshot(host, "CameraServerBoxOff");
    Hello();
    EXPECT_NE(text().find("Finish PC"), std::string::npos) << text();
    EXPECT_EQ(button()->text().toStdString(), TranslateKey("lgButton_Disconnect_Camera_Server"));
    SaveScreenshot(host, "CameraServerBoxOn");

    // No comes first because the link must survive it for the second click to ask again.
    for (const int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer);
        m_sent.Clear();
        // Starts at 0, which differs from the expected flags, so a click that asks nothing fails
        // the check. MB_DEFBUTTON2 makes No the default button.
        uint32_t asked = 0;
        platform::SetMessageBoxHandler([&](const std::string&, const std::string&, uint32_t type) {
            asked = type;
            return answer;
        });
        QTest::mouseClick(button(), Qt::LeftButton);
        EXPECT_EQ(asked, static_cast<uint32_t>(MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION));
        EXPECT_EQ(SentTypes(), answer == IDYES ? std::vector<uint16_t>{CONNECTION_CLOSE} : std::vector<uint16_t>{});
    }
    // The close request was only captured, so the box still counts as connected; the server
    // module's stop is what resets it.
    m_comm->OnModuleState(CCMComm::kModuleId, kKernel, kRemote, false);
    EXPECT_EQ(text(), TranslateKey("lgLabel_Not_Connected_Camera_Server"));
    m_env.Package().SetProductId(9);
    Hello(9);
    EXPECT_EQ(text(), TranslateKey("lgLabel_Camera_Tasks"));
}

// The wizard lists the camera servers discovery found (and drops one that is gone), Next links to
// the selected one; the finish page's bar stops at 20 without a link, and the hello completes it.
TEST_F(CameraDialogsTest, WizardListsServersLinksAndWaits)
{
    CKernelInfo camera(77);
    camera.SetName("Finish PC");
    camera.SetProductId(9);
    camera.SetProgramType(0);
    camera.SetAddress(0x0500007F);
    camera.SetPort(51686);
    // Announced before the wizard exists, so its list has to be filled from the servers the proxy
    // already holds. The second server below arrives while the list is open.
    m_comm->OnKernelAvailable(camera);
    CCameraServerWizardDialog wizard(m_comm.get(), nullptr);
    wizard.Create();
    wizard.show();
    CCameraServerGeneralPage* general = wizard.GetGeneralPage();
    CZTLConnectionListBox* list = general->GetList();
    ASSERT_EQ(list->GetCount(), 2) << "the server and the typed-address entry";
    EXPECT_EQ(SentTypes(), std::vector<uint16_t>{RESOLVE_KERNELS});
    CKernelInfo other(78);
    other.SetName("Second PC");
    other.SetProductId(9);
    other.SetProgramType(0);
    other.SetAddress(0x0600007F);
    m_comm->OnKernelAvailable(other);
    EXPECT_EQ(list->GetCount(), 3);
    // Same kernel id 78 as before, now at the miss limit, so the update removes the entry instead
    // of refreshing it.
    other.SetMissCount(CKernelInfo::kMaxMissCount);
    m_comm->OnKernelAvailable(other);
    EXPECT_EQ(list->GetCount(), 2) << "gone from discovery";
    list->SetCurSel(-1);
    EXPECT_FALSE(general->CanGoNext());
    list->SelectItemById(static_cast<int>(camera.GetAddress()));
    EXPECT_TRUE(general->CanGoNext());
    SaveScreenshot(wizard, "CameraServerWizardGeneral");
    m_sent.Clear();
    wizard.Next(true);
    ASSERT_EQ(SentTypes(), std::vector<uint16_t>{CONNECTION_OPEN});
    uint32_t address = 0;
    uint16_t port = 0;
    m_sent.Messages()[0]->Read(address).Read(port);
    EXPECT_EQ(address, 0x0500007Fu);
    EXPECT_EQ(port, 51686);
    ASSERT_EQ(wizard.GetCurrentIndex(), 1);
    CCameraServerFinishPage* finish = wizard.GetFinishPage();
    auto* timer = finish->findChild<QTimer*>(QString::number(CCameraServerFinishPage::kTimerId));
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->interval(), 1000);
    // Emits the signal directly instead of waiting 25 seconds. This works on a stopped timer as
    // well, so the five ticks after the twentieth still arrive and must not move the bar.
    for (int second = 0; second < 25; ++second)
        QMetaObject::invokeMethod(timer, "timeout");
    EXPECT_EQ(finish->GetProgress(), 20);
    EXPECT_FALSE(timer->isActive());
    SaveScreenshot(wizard, "CameraServerWizardFinish");
    // The timer has already stopped, so the hello alone must close the wizard; the wait leaves
    // room for a close that happens through the event loop.
    Hello();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !wizard.isVisible(); }, 2000));
    EXPECT_EQ(wizard.result(), QDialog::Accepted);
}

}  // namespace
}  // namespace ravelo::test
