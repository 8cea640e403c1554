/*
 * Runs the console's top-level window from menu building to the final close. Menu entries and
 * posted commands all end in the application's OnCommand, while custom Qt events bring kernel
 * notifications and version check results into event(). The placement is written by SavePlacement
 * and read back by PreCreateWindow and RestorePlacement, which share one set of profile keys.
 * Closing takes two passes: the first is refused and asks the kernel to stop, and CloseForShutdown
 * then sets the flag that lets the second one through.
 */
#include "RaveloConsole/MainFrame.h"

#include <unistd.h>

#include <QCloseEvent>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>
#include <QTimerEvent>
#include <QUrl>

#include "Libraries/Online/VersionCheck.h"
#include "RaveloConsole/BetaFeedbackDialog.h"
#include "RaveloConsole/ConsoleApp.h"
#include "RaveloConsole/UpdatesAvailableDialog.h"
#include "RaveloConsole/VersionCheckDialog.h"
#include "console/controls/Profile.h"
#include "console/resources/Resources.h"
#include "console/shell/AboutDlg.h"
#include "framework/kernel/KernelThread.h"
#include "framework/kernel/Languages.h"
#include "framework/kernel/Package.h"
#include "platform/MessageBox.h"

namespace ravelo {

namespace {

// Without a language table the key itself is shown, so callers get a text in either case.
std::string Translate(const std::string& key) { return g_pLanguages != nullptr ? g_pLanguages->Translate(key) : key; }

std::string VersionText() { return g_pPackage != nullptr ? g_pPackage->GetVersionText() : std::string(); }

// The about box's build number as the short revision text ("d36e844").
std::string RevisionText()
{
    char text[16];
    std::snprintf(text, sizeof text, "%x", CAboutDlg::kBuildNumber);
    return text;
}

}  // namespace

// The search is case-sensitive, and without a package the version text is empty, which counts as
// no test build.
bool IsBetaBuild() { return VersionText().find("beta") != std::string::npos; }

CMainFrame::CMainFrame(CConsoleApp* app) : m_app(app), m_mdiArea(new QMdiArea(this))
{
    setCentralWidget(m_mdiArea);
    setMinimumSize(600, 400);
    // The console's menus are drawn in the modern style from here on.
    CZTLMenu::SetMenuStyle(CZTLMenu::kModernStyle);
    if (g_pPackage != nullptr)
        setWindowTitle(QString::fromStdString(g_pPackage->GetProductName() + " " + g_pPackage->GetVersionText()));
    setObjectName(QStringLiteral("MainFrame"));
}

CMainFrame::~CMainFrame() = default;

void CMainFrame::SaveBeepState()
{
    // The system beep stays off while the console runs; Qt offers no switch to save.
    m_savedBeep = true;
}

void CMainFrame::RestoreBeepState() { m_savedBeep = false; }

void CMainFrame::SetFrameIcon(unsigned iconId)
{
    const QImage icon = LoadResourceImage(EResourceKind::kIcon, iconId);
    if (!icon.isNull())
        setWindowIcon(QIcon(QPixmap::fromImage(icon)));
}

void CMainFrame::PreCreateWindow()
{
    SetFrameIcon(m_app->GetStartMode() == 1 ? 101 : 249);
    CProfile& profile = AppProfile();
    const int status = profile.GetProfileInt("Frame", "Status", 3);
    const int top = profile.GetProfileInt("Frame", "Top", -1);
    const int left = profile.GetProfileInt("Frame", "Left", -1);
    const int bottom = profile.GetProfileInt("Frame", "Bottom", -1);
    const int right = profile.GetProfileInt("Frame", "Right", -1);
    // A missing edge reads as -1, and then the frame keeps its default geometry instead of using
    // half a placement.
    if (status == -1 || top == -1 || left == -1 || bottom == -1 || right == -1)
        return;
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect work = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const QSize full = screen != nullptr ? screen->size() : QSize(1024, 768);
    constexpr int kIcon = 32;
    // Keeps at least 32 pixels in reach when the placement was saved on a larger screen: with a
    // work area starting at 0 and a screen 1920 wide, a saved left of 2500 becomes min(2500, 1888)
    // = 1888.
    const int x = std::min(left + work.left(), full.width() - kIcon);
    const int y = std::min(top + work.top(), full.height() - kIcon);
    setGeometry(x, y, right - left, bottom - top);
}

void CMainFrame::CreateMenuHandle() { BuildMenu(); }

void CMainFrame::BuildMenu()
{
    const QImage images = LoadResourceImage(EResourceKind::kBitmap, 220);
    const std::string product = g_pPackage != nullptr ? g_pPackage->GetProductName() : std::string();
    // With no package the console counts as local; a package with a remote server leaves out the
    // update and support entries.
    const bool local = g_pPackage == nullptr || g_pPackage->GetRemoteServer() == 0;
    m_menu = std::make_unique<CZTLMenu>();
    m_menu->OnCommand = [this](unsigned id) { m_app->OnCommand(id); };

    CZTLMenu& file = *m_menu->AppendPopup(Translate("lgMenu_File").c_str());
    file.AppendImageItem(MF_STRING, CConsoleApp::kCmdExit, Translate("lgMenu_File_Exit").c_str(), &images, 1);

    // Left empty: the page framework fills it.
    m_menu->AppendPopup(Translate("lgMenu_View").c_str());

    CZTLMenu& help = *m_menu->AppendPopup(Translate("lgMenu_Help").c_str());
    const std::string manual = g_pLanguages != nullptr
                                   ? g_pLanguages->TranslateFormat(std::string_view("lgMenu_Program_Manual"), product)
                                   : product + " Manual (F1)";
    help.AppendImageItem(MF_STRING, CConsoleApp::kCmdProgramManual, manual.c_str(), &images, 8);
    help.AppendItem(MF_SEPARATOR, 0, nullptr);
    help.AppendImageItem(MF_STRING, CConsoleApp::kCmdChangeLanguage, Translate("lgMenu_Help_Change_Language").c_str(),
                         &images, 15);
    help.AppendItem(MF_SEPARATOR, 0, nullptr);
    if (local) {
        help.AppendImageItem(MF_STRING, CConsoleApp::kCmdCheckForUpdates, Translate("lgMenu_Check_For_Updates").c_str(),
                             &images, 21);
        help.AppendImageItem(MF_STRING, CConsoleApp::kCmdTechnicalSupport,
                             Translate("lgMenu_Technical_Support").c_str(), &images, 20);
        help.AppendItem(MF_SEPARATOR, 0, nullptr);
    }
    const std::string about = Translate("lgMenu_Help_About") + " " + product + "...";
    help.AppendImageItem(MF_STRING, CConsoleApp::kCmdAbout, about.c_str(), &images, 7);
    // The bar holds the pop-ups of the menu just replaced, so it has to be filled again from the
    // new one.
    DrawMenuBar();
}

CZTLMenu* CMainFrame::GetMenu()
{
    // Full screen shows no menu.
    if (menuWidget() != nullptr && menuWidget()->isHidden())
        return nullptr;
    return m_menu.get();
}

void CMainFrame::DrawMenuBar()
{
    QMenuBar* bar = menuBar();
    // Emptied first, or a repeated call would list every pop-up twice.
    bar->clear();
    if (!m_menu)
        return;
    for (int i = 0; i < m_menu->GetMenuItemCount(); ++i) {
        const CZTLMenuData* item = m_menu->GetItem(i);
        // Only pop-ups have a place in the bar; a plain top-level entry is passed over.
        if (item->m_pPopup == nullptr)
            continue;
        QMenu* popup = item->m_pPopup->GetMenu();
        popup->setTitle(item->m_pszText);
        bar->addMenu(popup);
    }
}

void CMainFrame::PostCommand(unsigned command)
{
    // Runs on a later pass of the event loop, after the caller has returned. With the frame as
    // context object, Qt drops the call if the frame is destroyed before then.
    QTimer::singleShot(0, this, [this, command] { m_app->OnCommand(command); });
}

void CMainFrame::RestorePlacement()
{
    CProfile& profile = AppProfile();
    // The normal geometry is the unmaximized one; it is not valid before the first showing, and
    // then the plain geometry stands in. Each edge missing from the profile falls back to this
    // rectangle, so a partly filled section still gives a usable placement.
    const QRect current = normalGeometry().isValid() ? normalGeometry() : geometry();
    int status = profile.GetProfileInt("Frame", "Status", 3);
    if (status == 2)
        status = 1;
    const int top = profile.GetProfileInt("Frame", "Top", current.top());
    const int left = profile.GetProfileInt("Frame", "Left", current.left());
    const int bottom = profile.GetProfileInt("Frame", "Bottom", current.top() + current.height());
    const int right = profile.GetProfileInt("Frame", "Right", current.left() + current.width());
    setGeometry(left, top, right - left, bottom - top);
}

void CMainFrame::OpenManual()
{
    const std::string& path = m_app->GetHelpFile();
    if (::access(path.c_str(), R_OK) == 0) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
        return;
    }
    platform::ShowMessageBox(this, Translate("lgMsgGeneral_Help_Not_Installed"),
                             g_pPackage != nullptr ? g_pPackage->GetProductName() : std::string(), MB_OK);
}

// Precise: a coarse timer may fire up to 5 % early.
void CMainFrame::StartTimer() { m_startTimerId = startTimer(5000, Qt::PreciseTimer); }

void CMainFrame::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_startTimerId)
        return;
    // Qt timers repeat, so it is stopped here to make the checks run once.
    killTimer(m_startTimerId);
    m_startTimerId = 0;
    // A test build also checks the beta line. The kind doubles as the slot in m_versionChecks,
    // which is how the index in a later notice finds its check.
    const int checks = IsBetaBuild() ? 2 : 1;
    for (int kind = 0; kind < checks; ++kind) {
        m_versionChecks[kind] = std::make_unique<CVersionCheck>(this);
        m_versionChecks[kind]->CheckForUpdate(CheckedProductName().c_str(), CheckedVersion().c_str(), 0, kind);
    }
}

CVersionCheck* CMainFrame::GetVersionCheck(int index) const
{
    return index == 0 || index == 1 ? m_versionChecks[index].get() : nullptr;
}

void CMainFrame::OnVersionCheckResult(int state, int index)
{
    // A check still under way keeps its slot, and an index other than 0 or 1 must not reach the
    // array.
    if (state == CVersionCheck::kChecking || (index != 0 && index != 1))
        return;
    // Every other outcome than a newer version ends quietly: the check is freed and the user sees
    // nothing.
    if (state != CVersionCheck::kNewer) {
        m_versionChecks[index].reset();
        return;
    }
    // The slot is empty once its check has been handed to a dialog, so a repeated notice opens no
    // second one.
    if (!m_versionChecks[index])
        return;
    // The check is moved out before the modal loop starts; while the dialog is open,
    // GetVersionCheck returns null for this index.
    CUpdatesAvailableDialog dialog(this, std::move(m_versionChecks[index]));
    dialog.DoModal();
}

void CMainFrame::OfferFeedback(bool forced)
{
    if (!IsBetaBuild())
        return;
    CProfile& profile = AppProfile();
    // The profile holds the version text the form was last confirmed for. A new version has a
    // different text, so the form is offered again after an update.
    if (!forced && profile.GetProfileString("Beta", "Feedback", "") == VersionText())
        return;
    BetaFeedbackDialog dialog(this);
    dialog.SetApplicationInfo(CheckedProductName(), VersionText(), RevisionText(), CAboutDlg::kReleaseDate,
                              g_pPackage != nullptr ? g_pPackage->GetFolder(CPackage::kFolderProgram) : std::string());
    // Noted only on OK: a cancelled form comes back at the next closing.
    if (dialog.DoModal() == IDOK)
        profile.WriteProfileString("Beta", "Feedback", VersionText());
}

bool CMainFrame::event(QEvent* event)
{
    if (event->type() == static_cast<QEvent::Type>(kNotificationEvent)) {
        m_app->DrainNotifications();
        return true;
    }
    if (event->type() == static_cast<QEvent::Type>(CVersionCheckNotice::kType)) {
        const auto* notice = static_cast<const CVersionCheckNotice*>(event);
        OnVersionCheckResult(notice->m_state, notice->m_kind);
        return true;
    }
    return QMainWindow::event(event);
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // Set by CloseForShutdown. Without this branch the close after the kernel's stop would be
    // refused too, and the frame would never go.
    if (m_closing) {
        event->accept();
        return;
    }
    // Refused first, since the kernel has to stop before the window goes. The placement is saved
    // while the frame is still visible, because SavePlacement skips a hidden one.
    event->ignore();
    OfferFeedback(false);
    SavePlacement();
    if (CKernelThread* kernel = m_app->GetKernelThread())
        kernel->RequestShutdown(0);
}

void CMainFrame::SavePlacement()
{
    if (m_app->GetProfileName().empty() || !isVisible())
        return;
    CProfile& profile = AppProfile();
    // For a maximized frame this is the size it returns to, not the size of the screen.
    const QRect r = normalGeometry().isValid() ? normalGeometry() : geometry();
    // 3 is maximized, 2 minimized and 1 normal; maximized is tested first and wins when both
    // states are set.
    profile.WriteProfileInt("Frame", "Status", isMaximized() ? 3 : isMinimized() ? 2 : 1);
    profile.WriteProfileInt("Frame", "Top", r.top());
    profile.WriteProfileInt("Frame", "Left", r.left());
    // Stored as top plus height because QRect::bottom() is one less: top 100 and height 600 give
    // 700 here but 699 there. The readers take bottom minus top as the height, so the frame would
    // shrink by a pixel with the Qt value.
    profile.WriteProfileInt("Frame", "Bottom", r.top() + r.height());
    profile.WriteProfileInt("Frame", "Right", r.left() + r.width());
}

void CMainFrame::CloseForShutdown()
{
    // The flag comes first because close() calls closeEvent before it returns.
    m_closing = true;
    close();
}

}  // namespace ravelo
