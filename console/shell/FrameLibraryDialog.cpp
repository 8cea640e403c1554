/*
 * Runs the page container of a console module: a row of buttons switches between pages laid out
 * under a painted header. OnInitDialog fetches the controls and starts the timers, AddPage fills
 * the row, StartPages chooses the first event, and OnConsoleReady ends the wait for the server and
 * attaches the pages' data. SelectPage keeps the current index, its button, the View menu and the
 * header picture in step. The header has two layers: UpdateHeaderBitmap caches the fixed picture,
 * and PaintHeader writes the changing texts over it at each paint. The data store and the DMComm
 * must outlive this object, whose destructor unregisters from both.
 */
#include "console/shell/FrameLibraryDialog.h"

#include <algorithm>
#include <cctype>

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QProgressBar>
#include <QTimerEvent>

#include "console/controls/DC.h"
#include "console/controls/Profile.h"
#include "console/controls/UITheme.h"
#include "console/controls/ZTLBitmapDC.h"
#include "console/controls/ZTLPng.h"
#include "console/controls/ZTLStatic.h"
#include "console/shell/ConsoleWindow.h"
#include "console/shell/FrameLibraryChildWnd.h"
#include "framework/data/BaseDataComm.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BaseNotification.h"
#include "framework/data/BaseRun.h"
#include "framework/data/BaseTrack.h"
#include "framework/kernel/BaseModule.h"
#include "framework/kernel/DebugPrint.h"
#include "framework/kernel/Languages.h"
#include "framework/kernel/Message.h"
#include "framework/kernel/Package.h"
#include "framework/kernel/TimeTexts.h"
#include "framework/views/DMComm.h"

namespace ravelo {

// Ids of the page buttons in page order. One index serves this table, m_buttons and m_pages alike.
const int CFrameLibraryDialog::kButtonIds[kMaxPages] = {17002, 17004, 17006, 17007, 17009, 17011, 17012};

namespace {

constexpr uint16_t kMainModule = 0x38;
constexpr uint16_t kResultManager = 5;
// An event with this id counts as no event: StartPages skips it and SelectEvent turns it into
// null. It differs from CBaseEvent::kNone, which marks a missing parent or an empty selection.
constexpr uint32_t kNoEvent = 0x80000000;
constexpr COLORREF kButtonRed = RGB(169, 14, 10);
constexpr uint32_t kThemeRed = 0x1000040A;
// Dialog units of the template's font (6 x 13 pixel base units).
constexpr int DluX(int x) { return x * 6 / 4; }
// Multiplies before dividing and drops the fraction: 5 units give 65 / 8 = 8 pixels, 13 units give
// 169 / 8 = 21.
constexpr int DluY(int y) { return y * 13 / 8; }
constexpr int kButtonDown = 61;

std::string Translate(const std::string& key) { return g_pLanguages != nullptr ? g_pLanguages->Translate(key) : key; }

// Eats the timer events of the frozen pages' windows and timers.
class CTimerFilter : public QObject {
protected:
    // Returning true stops the event before the object sees it. Other event types pass, so a
    // frozen page still gets those.
    bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::Timer; }
};

// Returns a reference to the theme's font or to the fallback itself, so the fallback must live as
// long as the result is used; a temporary would dangle.
const QFont& ThemeFont(const QFont CUITheme::*font, const QFont& fallback)
{
    return g_pUITheme != nullptr ? g_pUITheme->*font : fallback;
}

// The object names carry the control ids that OnInitDialog asks for later. All three controls
// start hidden and are shown when there is a reason to.
void BuildFrameLibrary(CZTLDialog& d)
{
    auto* progress = new QProgressBar(&d);
    progress->setObjectName(QString::number(CFrameLibraryDialog::kProgressControl));
    progress->setRange(0, 100);
    progress->setTextVisible(false);
    progress->setGeometry(DluX(10), DluY(26), DluX(80), DluY(8));
    progress->hide();
    for (int id : {CFrameLibraryDialog::kFeedbackControl, CFrameLibraryDialog::kNotificationControl}) {
        auto* link = new CZTLHoverLink(&d);
        link->setObjectName(QString::number(id));
        link->hide();
    }
}

}  // namespace

// The search is case-sensitive and matches anywhere in the text: "2.1 beta 3" is a test version,
// "2.1 Beta" is not. Without a package the answer is false.
bool CFrameLibraryDialog::IsTestVersion()
{
    if (g_pPackage == nullptr)
        return false;
    const std::string& version = g_pPackage->GetVersionText();
    return version.find("alpha") != std::string::npos || version.find("beta") != std::string::npos;
}

CFrameLibraryDialog::CFrameLibraryDialog(CBaseModule* module, CBaseDataComm* dataStore, CFrameLibraryChildWnd* frame,
                                         CDMComm* dmComm, QWidget* parent)
    : CZTLDialog(kTemplateId, parent), m_pModule(module), m_pDataStore(dataStore), m_pDMComm(dmComm), m_pFrame(frame)
{
    RegisterDialogTemplate(kTemplateId, BuildFrameLibrary);
    // A dialog is a window of its own by default; the plain widget flag lets it sit inside the
    // child frame.
    setWindowFlags(Qt::Widget);
    // Tells Qt not to clear the background, so paintEvent has to cover every pixel itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    QPalette face = palette();
    face.setColor(QPalette::Window, QApplication::palette().color(QPalette::Window));
    setPalette(face);
    for (int id : kButtonIds) {
        auto button = std::make_unique<CZTLLink>(this);
        button->setObjectName(QString::number(id));
        // The buttons stand 103 units apart and are 102 wide. The first starts at x = 15, the
        // second at 113 * 6 / 4 = 169, the seventh at 942, and each is 153 pixels wide.
        button->setGeometry(DluX(10 + 103 * static_cast<int>(m_buttons.size())), DluY(5), DluX(102), DluY(13));
        button->hide();
        // Copied into a constant because the lambda needs this button's own index, not the size
        // the vector has when the click comes.
        const int index = static_cast<int>(m_buttons.size());
        button->OnClick = [this, index] { SelectPage(index); };
        m_buttons.push_back(std::move(button));
    }
    if (m_pDMComm != nullptr)
        m_pDMComm->AddObserver(this);
    // The store has two subjects with an AddObserver each, hence the qualified name. Notifications
    // are followed from construction on, events not before StartPages.
    if (m_pDataStore != nullptr)
        m_pDataStore->CNotificationsSubject::AddObserver(this);
}

CFrameLibraryDialog::~CFrameLibraryDialog()
{
    // Pages detach their data themselves as they go.
    m_pages.RemoveAll();
    m_buttons.clear();
    if (m_pDMComm != nullptr)
        m_pDMComm->RemoveObserver(this);
    DetachEvents();
    if (m_pDataStore != nullptr)
        m_pDataStore->CNotificationsSubject::RemoveObserver(this);
}

bool CFrameLibraryDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    // Moves the row from y = 8 to y = 69, below the header's texts. The shift is relative, so
    // running this a second time would move the buttons again.
    for (auto& button : m_buttons)
        button->move(button->x(), button->y() + kButtonDown);
    UpdateFrameTitle();
    m_progress = GetDlgItem<QProgressBar>(kProgressControl);
    m_feedbackButton = GetDlgItem<CZTLHoverLink>(kFeedbackControl);
    m_notificationButton = GetDlgItem<CZTLHoverLink>(kNotificationControl);
    m_feedbackButton->hide();
    if (!m_feedbackButton->SetPng(17028))
        DebugPrint("Beta feedback png image not loaded");
    m_feedbackButton->OnClick = [] {
        if (IConsoleWindow* window = ConsoleMainWindow())
            window->PostCommand(IConsoleWindow::kFeedback);
    };
    m_notificationButton->hide();
    if (!m_notificationButton->SetPng(17030))
        DebugPrint("Notification png image not loaded");
    m_notificationButton->OnClick = [this] {
        if (m_pModule != nullptr)
            m_pModule->SendMessage(new CMessage(1, kMainModule, 0, 0));
    };
    SetHeaderText(4, Translate("lgHeader_No_Event_Selected"));
    // Started after the controls were fetched, because timerEvent uses m_progress without a null
    // check. The first timer refreshes the header five times a second; the second fires once, to
    // show the progress bar if the console is not ready after 1.5 seconds.
    m_refreshTimer = startTimer(200);
    m_watchTimer = startTimer(1500);
    return true;
}

void CFrameLibraryDialog::AddPage(std::unique_ptr<CFrameLibraryPage> owned)
{
    // The new page takes the next free button. With the row full, the page is not added and is
    // destroyed on return.
    const int index = m_pages.GetCount();
    if (index >= kMaxPages || !owned)
        return;
    // Hidden while the page is built and shown again at the end, so the half-finished state does
    // not appear.
    hide();
    CZTLLink* button = m_buttons[static_cast<size_t>(index)].get();
    button->SetWindowTextUTF8(owned->GetCaption().c_str());
    button->SetPng(17001);
    button->SetTextColor(RGB(255, 255, 255));
    button->SetBkColor(kButtonRed);
    button->SetFont(&ThemeFont(&CUITheme::m_pFontBold, font()));
    if (m_bShowHeader)
        button->show();
    // QRect::bottom() is the last pixel inside the rectangle, so 1 gives the true edge and 3 is
    // the gap. A button at y = 69 with height 21 has bottom 89, and the page starts at 93.
    const int y0 = m_bShowHeader ? button->geometry().bottom() + 1 + 3 : 0;
    // Ownership leaves the unique_ptr here; from now on the page is reached through m_pages.
    CFrameLibraryPage* page = owned.release();
    page->CreatePage(this);
    page->SetHost(m_pModule, this);
    page->setGeometry(0, y0, width(), height() - y0);
    page->hide();
    // Has to come before SelectPage, which rejects an index beyond the stored pages.
    m_pages.Add(page);
    if (index == 0)
        SelectPage(0);
    show();
    BuildViewMenu();
}

// Choosing the current page again does nothing. Otherwise the old page is hidden and its button
// gets the ordinary picture back before index and button move on together; UpdateHeaderBitmap
// reads both, so they must be set before it runs.
void CFrameLibraryDialog::SelectPage(int index)
{
    if (index < 0 || index >= m_pages.GetCount() || index == m_nCurrentPage)
        return;
    if (m_nCurrentPage >= 0) {
        m_pages.GetAt(static_cast<unsigned>(m_nCurrentPage))->hide();
        m_pCurrentButton->SetPng(17001);
        m_pCurrentButton->SetTextColor(RGB(255, 255, 255));
    }
    m_nCurrentPage = index;
    CFrameLibraryPage* page = m_pages.GetAt(static_cast<unsigned>(index));
    m_pCurrentButton = m_buttons[static_cast<size_t>(index)].get();
    m_pCurrentButton->SetTextColor(RGB(255, 255, 255));
    m_pCurrentButton->SetPng(static_cast<unsigned>(page->GetButtonPictureId()));
    page->show();
    UpdateHeaderBitmap();
    UpdateFrameTitle();
    BuildViewMenu();
    update();
    if (IConsoleWindow* window = ConsoleMainWindow())
        window->DrawMenuBar();
}

void CFrameLibraryDialog::UpdateFrameTitle()
{
    if (m_nCurrentPage < 0 || m_pFrame == nullptr)
        return;
    m_pFrame->setWindowTitle(
        QString::fromStdString(m_pages.GetAt(static_cast<unsigned>(m_nCurrentPage))->GetCaption()));
}

// Rebuilds this container's entries at the top of the View menu: the header switch, a separator
// and one entry per page, with the current one checked. Called whenever pages, selection or header
// visibility change.
void CFrameLibraryDialog::BuildViewMenu()
{
    IConsoleWindow* window = ConsoleMainWindow();
    CZTLMenu* bar = window != nullptr ? window->GetMenu() : nullptr;
    const std::string caption = Translate("lgMenu_View");
    // The popup is found by its translated caption each time, so no position is remembered. The
    // result is null when the bar has no such item.
    auto viewMenu = [&]() -> CZTLMenu* {
        const int position = CFrameLibraryPage::FindMenuItem(bar, caption);
        if (position < 0)
            return nullptr;
        const CZTLMenuData* item = bar->GetItem(position);
        return item != nullptr ? item->m_pPopup : nullptr;
    };
    // Old entries are deleted only if the bar still holds the popup filled last time. The stored
    // pointer is compared before use, so a menu that has been replaced is not touched. Going
    // backwards keeps the positions of the remaining entries valid.
    if (bar != nullptr && viewMenu() == m_pViewMenu && m_pViewMenu != nullptr)
        for (int i = m_nViewEntries - 1; i >= 0; --i)
            m_pViewMenu->DeleteItem(static_cast<unsigned>(i), MF_BYPOSITION);
    m_pViewMenu = nullptr;
    m_nViewEntries = 0;
    CZTLMenu* view = bar != nullptr ? viewMenu() : nullptr;
    if (view == nullptr)
        return;
    m_pViewMenu = view;
    const unsigned greyed = IsTestVersion() ? MF_GRAYED : 0;
    // Inserting at positions 0, 1, 2 and so on puts these entries ahead of the others, which is
    // what the deletion by position above relies on.
    view->InsertItem(m_nViewEntries++, MF_BYPOSITION | MF_STRING | greyed, kCmdToggleHeader,
                     Translate(m_bShowHeader ? "lgLabel_Hide_Header" : "lgLabel_Show_Header").c_str());
    view->InsertItem(m_nViewEntries++, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
    for (int i = 0; i < m_pages.GetCount(); ++i)
        view->InsertItem(m_nViewEntries++, MF_BYPOSITION | MF_STRING | (i == m_nCurrentPage ? MF_CHECKED : 0),
                         kCmdFirstPage + static_cast<unsigned>(i),
                         m_pages.GetAt(static_cast<unsigned>(i))->GetCaption().c_str());
}

void CFrameLibraryDialog::OnFrameCommand(unsigned command)
{
    if (command == kCmdToggleHeader) {
        ToggleHeader();
        return;
    }
    // Page commands are consecutive: kCmdFirstPage + 2 selects the third page. One beyond the
    // present pages is dropped by SelectPage.
    if (command >= kCmdFirstPage && command < kCmdFirstPage + kMaxPages) {
        SelectPage(static_cast<int>(command - kCmdFirstPage));
        return;
    }
    // A command that is not the container's own goes to every page, not just the visible one, and
    // each page decides whether it applies.
    for (int i = 0; i < m_pages.GetCount(); ++i)
        m_pages.GetAt(static_cast<unsigned>(i))->OnMenuCommand(static_cast<int>(command));
}

void CFrameLibraryDialog::ToggleHeader()
{
    // Test versions keep their header. The menu entry is greyed for them, but the command is
    // refused here as well.
    if (IsTestVersion())
        return;
    m_bShowHeader = !m_bShowHeader;
    // Just the buttons that have a page change; the unused ones stay hidden.
    for (int i = 0; i < m_pages.GetCount(); ++i)
        m_buttons[static_cast<size_t>(i)]->setVisible(m_bShowHeader);
    AppProfile().WriteProfileInt("General", "ShowHeader", m_bShowHeader ? 1 : 0);
    LayoutPages();
    BuildViewMenu();
}

void CFrameLibraryDialog::LayoutPages()
{
    // Without the header the pages start at 0 and take the full height. Every page is resized, so
    // switching needs no layout.
    const int y0 = m_bShowHeader ? m_buttons[0]->geometry().bottom() + 1 + 3 : 0;
    for (int i = 0; i < m_pages.GetCount(); ++i)
        m_pages.GetAt(static_cast<unsigned>(i))->setGeometry(0, y0, width(), height() - y0);
    UpdateHeaderBitmap();
    update();
}

void CFrameLibraryDialog::resizeEvent(QResizeEvent*) { LayoutPages(); }

void CFrameLibraryDialog::RemoveAllPages()
{
    m_pages.RemoveAll();
    for (auto& button : m_buttons)
        button->hide();
    // With index and button reset, the header code no longer reaches for a page that is gone, and
    // the next AddPage starts at the first button again. The View menu keeps its entries until the
    // next BuildViewMenu; choosing one meanwhile does nothing, as no index is valid.
    m_nCurrentPage = -1;
    m_pCurrentButton = nullptr;
    repaint();
}

// Stops the pages from painting and from running timers while they still exist. Updates are
// switched off for the page and the filter is put on the page and the objects below it. Calling it
// again adds no second filter, since Qt keeps one entry per filter object.
void CFrameLibraryDialog::FreezePages()
{
    if (!m_freezer)
        m_freezer = std::make_unique<CTimerFilter>();
    for (int i = 0; i < m_pages.GetCount(); ++i) {
        CFrameLibraryPage* page = m_pages.GetAt(static_cast<unsigned>(i));
        // What lies in the page's own window; a dialog of its own still ends its loop as usual.
        const auto inPage = [page](QObject* object) {
            // Climbs from the object to its nearest widget and compares windows. A timer owned by
            // a list in the page counts as part of it; a button in a dialog opened from the page
            // does not, because its window is that dialog. An object with no widget above it is
            // included.
            for (; object != nullptr; object = object->parent())
                if (auto* widget = qobject_cast<QWidget*>(object))
                    return widget->window() == page->window();
            return true;
        };
        page->setUpdatesEnabled(false);
        page->installEventFilter(m_freezer.get());
        for (QObject* child : page->findChildren<QObject*>())
            if (inPage(child))
                child->installEventFilter(m_freezer.get());
    }
}

// Starts the pages, then begins to follow events, and only then chooses the event to show. The
// choice falls on the first active event, else on the one remembered in the profile, else on the
// newest event without a parent.
void CFrameLibraryDialog::StartPages()
{
    for (int i = 0; i < m_pages.GetCount(); ++i)
        m_pages.GetAt(static_cast<unsigned>(i))->OnStart();
    if (m_pDataStore != nullptr)
        m_pDataStore->CEventsSubject::AddObserver(this);
    if (IConsoleWindow* window = ConsoleMainWindow())
        window->DrawMenuBar();
    CBaseEvent* start = nullptr;
    if (m_pDataStore != nullptr) {
        // With nothing stored, -1 becomes 4294967295 as an unsigned id. The checks below drop a
        // result that is missing, deleted, a placeholder or a child event.
        const int last = AppProfile().GetProfileInt("framepage", "lastevent", -1);
        start = m_pDataStore->GetEvent(static_cast<unsigned>(last));
        if (start != nullptr &&
            (start->IsDeleted() || start->m_id == kNoEvent || start->m_parentId != CBaseEvent::kNone))
            start = nullptr;
        // GetNextEvent takes no argument, so the position is kept in the store, and the body must
        // not begin another walk.
        for (CBaseEvent* e = m_pDataStore->GetFirstEvent(); e != nullptr; e = m_pDataStore->GetNextEvent())
            if (e->IsActive() && !e->IsDeleted()) {
                start = e;
                break;
            }
        // An active event that has a parent is not used either; the search starts over among the
        // parentless ones.
        if (start == nullptr || start->m_parentId != CBaseEvent::kNone) {
            start = nullptr;
            for (CBaseEvent* e = m_pDataStore->GetFirstEvent(); e != nullptr; e = m_pDataStore->GetNextEvent()) {
                if (e->IsDeleted() || e->m_id == kNoEvent || e->m_parentId != CBaseEvent::kNone)
                    continue;
                // Start dates 100, 300, 200 leave the event with 300. The strict comparison keeps
                // the earlier one in the walk when two are equal.
                if (start == nullptr || e->m_startDate > start->m_startDate)
                    start = e;
            }
        }
    }
    if (!IsTestVersion()) {
        m_bShowHeader = AppProfile().GetProfileInt("General", "ShowHeader", 1) != 0;
        if (!m_bShowHeader) {
            for (auto& button : m_buttons)
                button->hide();
            LayoutPages();
            // The View menu's entry says what the next click does.
            BuildViewMenu();
        }
    }
    // If no event was found, the header keeps the text set in OnInitDialog.
    if (start != nullptr)
        SelectEvent(start);
}

// Ends the waiting phase: bar and timers go, and the pages present now get their data. Later ticks
// and module states see m_bReady and do nothing for the connection.
void CFrameLibraryDialog::OnConsoleReady()
{
    m_bReady = true;
    if (m_progress != nullptr)
        m_progress->hide();
    if (m_watchTimer != 0)
        killTimer(m_watchTimer);
    if (m_progressTimer != 0)
        killTimer(m_progressTimer);
    // Zero means that a timer is not running; Qt does not give out zero as a valid timer id.
    m_watchTimer = m_progressTimer = 0;
    for (int i = 0; i < m_pages.GetCount(); ++i)
        m_pages.GetAt(static_cast<unsigned>(i))->AttachData();
}

void CFrameLibraryDialog::OnModuleState(uint16_t moduleId, uint32_t kernelId, int64_t computerId, int flag)
{
    // The first result manager reported before the console is ready is remembered, and later ones
    // are ignored. OnProgressTimer needs its kernel and computer to close the connection.
    if (!m_bReady && !m_bWatching && moduleId == kResultManager && flag != 0) {
        m_bWatching = true;
        m_watchedKernel = kernelId;
        m_watchedComputer = computerId;
    }
}

void CFrameLibraryDialog::OnProgressTimer()
{
    if (m_bReady)
        return;
    // The count grows by 2 every 200 ms from 0. It first exceeds 104 with 106, on the 54th tick,
    // about 10.8 seconds after the bar appeared; then the timer stops and the connection is
    // dropped.
    if (m_nProgress > 104) {
        killTimer(m_progressTimer);
        m_progressTimer = 0;
        // Only a server whose result manager was seen: there is no link to drop otherwise.
        if (m_pModule != nullptr && m_bWatching)
            m_pModule->CloseConnection(m_watchedComputer, m_watchedKernel);
    }
    // The count runs past 100 before time is up, so the bar is held at its maximum.
    m_progress->setValue(std::min(m_nProgress, 100));
    m_nProgress += 2;
}

void CFrameLibraryDialog::timerEvent(QTimerEvent* event)
{
    const int id = event->timerId();
    if (id == m_refreshTimer) {
        RefreshHeader();
    } else if (id == m_watchTimer) {
        // Qt timers repeat, so this one is killed at its first tick.
        killTimer(m_watchTimer);
        m_watchTimer = 0;
        if (m_bReady)
            return;
        m_nProgress = 0;
        m_progress->setValue(0);
        m_progress->show();
        m_progressTimer = startTimer(200);
    } else if (id == m_progressTimer) {
        OnProgressTimer();
    } else if (id == m_messageTimer) {
        // Killed and cleared before the box opens: the box runs its own event loop, in which the
        // timer would fire again, and a message arriving meanwhile must be able to start a new
        // one.
        killTimer(m_messageTimer);
        m_messageTimer = 0;
        MessageBoxUTF8(Translate(m_strServerMessage).c_str(),
                       g_pPackage != nullptr ? g_pPackage->GetProductName().c_str() : "", MB_OK | MB_ICONINFORMATION);
    }
}

// Passes the selection to all pages, null included, so that they can clear their views. Only a
// real event is written to the profile, so clearing the selection keeps the last one remembered
// for the next start.
void CFrameLibraryDialog::SelectEvent(CBaseEvent* event)
{
    if (event != nullptr && event->m_id == kNoEvent)
        event = nullptr;
    if (event == nullptr)
        SetHeaderText(4, Translate("lgHeader_No_Event_Selected"));
    // The id is kept instead of the pointer, so an event that leaves the store does not leave a
    // dangling pointer here.
    m_selectedEventId = event != nullptr ? event->m_id : CBaseEvent::kNone;
    for (int i = 0; i < m_pages.GetCount(); ++i)
        m_pages.GetAt(static_cast<unsigned>(i))->SelectEvent(event);
    if (event == nullptr)
        return;
    if (m_pDataStore != nullptr)
        if (CBaseTrack* track = m_pDataStore->GetTrack(event->m_trackId))
            SetHeaderText(3, track->GetName());
    SetHeaderText(4, event->GetName());
    // The cast to int is undone by the cast to unsigned in StartPages, so ids above 2147483647
    // survive the round trip.
    AppProfile().WriteProfileInt("framepage", "lastevent", static_cast<int>(event->m_id));
}

void CFrameLibraryDialog::SelectRun(CBaseRun* run)
{
    for (int i = 0; i < m_pages.GetCount(); ++i)
        m_pages.GetAt(static_cast<unsigned>(i))->SelectRun(run);
}

void CFrameLibraryDialog::DetachEvents()
{
    if (m_pDataStore != nullptr)
        m_pDataStore->CEventsSubject::RemoveObserver(this);
    m_selectedEventId = CBaseEvent::kNone;
}

CBaseEvent* CFrameLibraryDialog::GetSelectedEvent() const
{
    if (m_selectedEventId == CBaseEvent::kNone || m_pDataStore == nullptr)
        return nullptr;
    return m_pDataStore->GetEvent(m_selectedEventId);
}

// Actions 1 and 2 move the selection to the event if it is active and not deleted; action 3 clears
// the selection if it concerns the selected event. Other changes have no effect here.
void CFrameLibraryDialog::Update(int action, CBaseEvent* event, int, int)
{
    if ((action == 1 || action == 2) && event != nullptr && event->IsActive() && !event->IsDeleted())
        SelectEvent(event);
    else if (action == 3 && event != nullptr && event->m_id == m_selectedEventId)
        SelectEvent(nullptr);
}

bool CFrameLibraryDialog::IsMainOnServerComputer() const
{
    // Without a package the server counts as local.
    const bool local = g_pPackage == nullptr || g_pPackage->GetRemoteServer() == 0;
    return local && m_pModule != nullptr && m_pModule->GetModuleId() == kMainModule;
}

// The notification itself is not looked at: any change leads to a full recount, so the number
// cannot drift.
void CFrameLibraryDialog::Update(int, CBaseNotification*, int, int) { CountNotifications(); }

void CFrameLibraryDialog::CountNotifications()
{
    if (!IsMainOnServerComputer() || m_pDataStore == nullptr || m_notificationButton == nullptr)
        return;
    int unseen = 0;
    // Counted as unseen when both low flag bits are clear: flags of 4 count, flags of 5 do not.
    for (CBaseNotification* n = m_pDataStore->GetFirstNotification(); n != nullptr;
         n = m_pDataStore->GetNextNotification())
        if ((n->m_flags & 0x03) == 0)
            ++unseen;
    // One picture per number: 3 unseen give 17033. From 10 on the picture stays at 17040.
    m_nNotificationPicture = unseen <= 10 ? 17030u + static_cast<unsigned>(unseen) : 17040u;
    m_notificationButton->SetPng(m_nNotificationPicture);
    m_notificationButton->Refresh();
    update();
}

void CFrameLibraryDialog::OnOperatorMessage(const std::string& text)
{
    m_strServerMessage = text;
    if (m_pModule != nullptr)
        m_pModule->WriteLog("servermessage", "Message: " + text + ".", 100, 0);
    // A timer of 0 ms puts the message box off until control is back in the event loop, so the
    // caller is not held up by it. While one is pending no second is started, and the box shows
    // the text stored last.
    if (!text.empty() && m_messageTimer == 0)
        m_messageTimer = startTimer(0);
}

void CFrameLibraryDialog::SetHeaderText(size_t index, const std::string& text)
{
    // Grows the list on demand: writing index 4 into an empty list leaves entries 0 to 3 empty.
    if (m_headerTexts.size() < index + 1)
        m_headerTexts.resize(index + 1);
    m_headerTexts[index] = text;
}

// Fills the header's slots: 0 module, 1 date, 2 time, 3 track, 4 event. Track and event are read
// afresh, so a renamed one shows up at the next tick without a notification.
void CFrameLibraryDialog::RefreshHeader()
{
    SetHeaderText(0, Translate(m_strModuleText));
    char date[64];
    FormatDateTime(date, sizeof date, "%x", GetCurrentTimeSeconds(), true);
    SetHeaderText(1, date);
    char time[64];
    FormatTime(time, sizeof time, GetCurrentTimeMicros(), false, 0, false);
    SetHeaderText(2, time);
    if (CBaseEvent* event = GetSelectedEvent()) {
        // The store is not null here, because GetSelectedEvent returns null without one.
        CBaseTrack* track = m_pDataStore->GetTrack(event->m_trackId);
        SetHeaderText(3, track != nullptr ? track->GetName() : std::string());
        SetHeaderText(4, event->GetName());
    }
    if (m_bShowHeader)
        update(QRect(0, 0, width(), 64));
}

// Draws the fixed part of the header once and keeps it, so that the frequent repaints do not load
// pictures again. It must run after a change of width or of the current page. Later layers cover
// earlier ones: version pattern, button band, banner, logo.
void CFrameLibraryDialog::UpdateHeaderBitmap()
{
    const int w = std::max(width(), 1);
    CZTLBitmapDC dc(w, kHeaderHeight, nullptr, RGB(255, 255, 255));
    auto tile = [&](unsigned id) {
        CZTLPng picture;
        // A width of zero would keep the loop below from advancing, so such a picture is skipped.
        if (!picture.LoadFromResource(id) || picture.m_nWidth <= 0)
            return;
        for (int x = 0; x < w; x += picture.m_nWidth)
            picture.Draw(&dc, x, 0);
    };
    if (g_pPackage != nullptr) {
        const std::string& version = g_pPackage->GetVersionText();
        if (version.find("alpha") != std::string::npos)
            tile(17026);
        else if (version.find("beta") != std::string::npos)
            tile(17013);
    }
    if (m_nCurrentPage >= 0) {
        const QRect first = m_buttons[0]->geometry();
        // The band reaches 2 pixels beyond the buttons above and below: for buttons at 69 with
        // height 21 it starts at 67 and is 25 high. The part behind the current button is then
        // painted in the theme colour.
        const QRect band(0, first.top() - 2, w, first.height() + 4);
        dc.FillSolidRect(band, RGB(0, 0, 0));
        const QRect current = m_pCurrentButton->geometry();
        dc.FillSolidRect(QRect(current.left(), band.top(), current.width(), band.height()),
                         g_pUITheme != nullptr ? g_pUITheme->GetColor(kThemeRed) : RGB(212, 46, 18));
    }
    const QRect last = m_buttons[kMaxPages - 1]->geometry();
    const bool notification = IsMainOnServerComputer() && m_notificationButton != nullptr;
    const bool feedback = IsTestVersion() && m_feedbackButton != nullptr;
    // Right of the last page button; a band too narrow for that keeps them at its right edge.
    const int needed = 24 * ((notification ? 1 : 0) + (feedback ? 1 : 0));
    // With seven buttons the row ends at 942 + 153 = 1095. In a window 1100 wide two links need 48
    // pixels, so they start at 1052 instead and overlap the last button.
    int x = std::max(0, std::min(last.right() + 1, w - needed));
    // Kept at the edge they can lie over the last page buttons, which the header cannot paint over.
    auto place = [&](CZTLHoverLink* link) {
        link->setGeometry(x, last.top() - 2, 24, last.height() + 4);
        bool covers = false;
        // Tests isHidden() and not isVisible(), because AddPage hides the whole dialog while this
        // runs, and then every child counts as not visible.
        for (int i = 0; i < m_pages.GetCount(); ++i)
            covers = covers || (!m_buttons[static_cast<size_t>(i)]->isHidden() &&
                                m_buttons[static_cast<size_t>(i)]->geometry().intersects(link->geometry()));
        link->PaintOverSiblings(covers ? std::optional<COLORREF>(RGB(0, 0, 0)) : std::nullopt);
        link->show();
        x += 24;
    };
    if (notification)
        place(m_notificationButton);
    if (feedback)
        place(m_feedbackButton);
    CZTLPng banner;
    if (banner.LoadFromResource(17021))
        banner.Draw(&dc, 0, 0);
    CZTLPng logo;
    if (logo.LoadFromResource(17012))
        logo.Draw(&dc, w - logo.m_nWidth - 20, 30 - logo.m_nHeight / 2);
    m_headerBitmap = dc.RestoreBitmap();
    update();
}

// Writes through backup without a check, so it must not be null. The name is shown in lower case,
// and "backup" anywhere in it sets the flag and adds the suffix.
std::string CFrameLibraryDialog::ConnectedText(const std::string& serverName, bool* backup)
{
    std::string lower = serverName;
    // The unsigned char parameter matters: std::tolower is undefined for the negative values a
    // plain char can have.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    *backup = lower.find("backup") != std::string::npos;
    std::string text = g_pLanguages != nullptr
                           ? g_pLanguages->TranslateFormat(std::string_view("lgLabel_Connected_to"), lower)
                           : "Connected to " + lower;
    if (*backup)
        text += " (BACKUP)";
    return text;
}

// Gives 0 at a width of 1227, -1 at 1228 and -128 from 1355 on. PaintHeader draws the server text
// for negative results only.
int CFrameLibraryDialog::FadeLevel(int width) { return 127 - std::min(width - 1100, 255); }

void CFrameLibraryDialog::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const int top = m_bShowHeader && !m_headerBitmap.isNull() ? kHeaderHeight : 0;
    // Fills what the header does not cover; without a header that is the whole area.
    painter.fillRect(QRect(0, top, width(), height() - top), palette().color(QPalette::Window));
    if (m_headerBitmap.isNull() || !m_bShowHeader)
        return;
    // Composed off-screen at the band's height, then copied.
    CZTLBitmapDC dc(width(), kHeaderHeight, nullptr, RGB(255, 255, 255));
    dc.GetPainter()->drawImage(0, 0, m_headerBitmap);
    PaintHeader(*dc.GetPainter());
    for (CZTLHoverLink* link : {m_notificationButton, m_feedbackButton})
        if (link != nullptr && link->isVisible())
            link->DrawOnParent(&dc);
    painter.drawImage(0, 0, dc.RestoreBitmap());
    (void)event;
}

// Writes the texts in two lines, the second 17 pixels below the first: track over event, date over
// time, server over module. The banners are laid over them and avoid the measured track and event
// texts.
void CFrameLibraryDialog::PaintHeader(QPainter& painter)
{
    CUTF8DC dc(&painter);
    const QFont normal = ThemeFont(&CUITheme::m_pFontNormal, font());
    const QFont heading = ThemeFont(&CUITheme::m_pFontHeading, font());
    const int left = 0;
    const int right = width();
    // Yields an empty text for a slot not yet written, since the list grows only as far as it has
    // been used.
    auto line = [this](size_t i) { return i < m_headerTexts.size() ? m_headerTexts[i] : std::string(); };
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(127, 127, 127));
    QRect track(left + 484, 9, right - 130 - (left + 484), 26);
    dc.SelectFont(normal);
    // DT_CALCRECT changes the rectangle it is given, so a copy is measured and the original stays
    // for drawing.
    QRect measured = track;
    dc.DrawTextUTF8(line(3).c_str(), measured, DT_LEFT | DT_SINGLELINE | DT_CALCRECT);
    dc.DrawTextUTF8(line(3).c_str(), track, DT_LEFT | DT_SINGLELINE);
    QRect eventLine = track.translated(0, 17);
    dc.SelectFont(heading);
    QRect measuredEvent = eventLine;
    dc.DrawTextUTF8(line(4).c_str(), measuredEvent, DT_LEFT | DT_SINGLELINE | DT_CALCRECT);
    dc.DrawTextUTF8(line(4).c_str(), eventLine, DT_LEFT | DT_SINGLELINE);
    // The wider of the two lines decides where a banner may begin, with 10 pixels of space.
    const int textEnd = std::max(measured.right() + 1, measuredEvent.right() + 1) + 10;
    QRect date(left + 400, 9, right - 130 - (left + 400), 26);
    dc.SelectFont(normal);
    dc.DrawTextUTF8(line(1).c_str(), date, DT_LEFT | DT_SINGLELINE);
    QRect time = date.translated(0, 17);
    dc.SelectFont(heading);
    dc.DrawTextUTF8(line(2).c_str(), time, DT_LEFT | DT_SINGLELINE);

    auto banner = [&](const std::string& text, COLORREF fg, COLORREF bg, int up) {
        dc.SelectFont(heading);
        dc.SetBkMode(OPAQUE);
        dc.SetTextColor(fg);
        dc.SetBkColor(bg);
        QRect box = eventLine.translated(0, -up);
        QRect size = box;
        dc.DrawTextUTF8(text.c_str(), size, DT_LEFT | DT_SINGLELINE | DT_CALCRECT);
        // Centred if that leaves the texts clear, else moved behind them. In a window 1000 wide
        // the box starts at 484 and is 386 wide, so a text of 120 would begin at 484 + 133 = 617;
        // if the texts end at 650, it is set from 650 on, 5 pixels lower.
        const int centredLeft = box.left() + (box.width() - size.width()) / 2;
        unsigned format = DT_CENTER | DT_SINGLELINE;
        if (centredLeft < textEnd) {
            box = QRect(textEnd, box.top() + 5, box.right() - textEnd, box.height());
            format = DT_LEFT | DT_SINGLELINE;
        }
        QRect fill(format == DT_LEFT ? box.left() : centredLeft, box.top(), size.width(), size.height());
        dc.FillSolidRect(fill, bg);
        dc.DrawTextUTF8(text.c_str(), box, format);
        dc.SetBkMode(TRANSPARENT);
        return fill;
    };
    if (m_bScoreboardHold)
        banner(Translate("lgScoreboard_Feed_On_Hold"), RGB(255, 255, 255),
               g_pUITheme != nullptr ? g_pUITheme->GetColor(kThemeRed) : RGB(212, 46, 18), 20);
    if (m_progress != nullptr && m_progress->isVisible()) {
        const QRect box = banner(Translate("lgLabel_Connecting_to_server"), RGB(0, 0, 0), RGB(255, 0, 0), 15);
        // The bar's place depends on the measured banner text, so it is moved during painting. It
        // is 13 pixels high, which puts it 3 pixels below the top of a banner 20 high.
        m_progress->move(box.right() + 8, box.top() + (box.height() - m_progress->height()) / 2);
    }
    const int level = FadeLevel(width());
    if (width() > 1100 && level < 0) {
        bool backup = false;
        const std::string server = m_pDataStore != nullptr ? m_pDataStore->GetServerHostName() : std::string();
        const std::string text = ConnectedText(server, &backup);
        // The cast wraps the negative level into a grey value: -1 becomes 255, white on white, and
        // -128 becomes 128. The text thus darkens as the window grows from 1228 to 1355 pixels.
        const int grey = static_cast<uint8_t>(level);
        // A backup server is written in red at once, without the fade; the module line below goes
        // back to grey.
        dc.SetTextColor(backup ? RGB(200, 0, 0) : RGB(grey, grey, grey));
        QRect connected(left + 3, 9, right - 170 - (left + 3), 31);
        dc.SelectFont(normal);
        dc.DrawTextUTF8(text.c_str(), connected, DT_RIGHT | DT_SINGLELINE);
        dc.SetTextColor(RGB(grey, grey, grey));
        QRect module = connected.translated(0, 17);
        dc.SelectFont(heading);
        dc.DrawTextUTF8(line(0).c_str(), module, DT_RIGHT | DT_SINGLELINE);
    }
}

}  // namespace ravelo
