/*
 * Builds and runs the console page that lists the outputs and lets the user choose the run they
 * work on. Tasks, output lines, the menu and the F2 key all end in OnCommand, which opens a dialog
 * or sends a scoreboard command. A run picked in the box goes to the scoreboard feed and to the
 * three output dialogs the page owns; until then the dialogs follow the live run. A timer copies
 * the state of feeds and dialogs into the output lines, and the events subject keeps the active
 * event's pointer current for the name shown there.
 */
#include "Libraries/DistributionPage/Page/DistributionPage.h"

#include <QResizeEvent>
#include <QTimerEvent>

#include "Libraries/DistributionPage/AppFeed/CompetitorTracker.h"
#include "Libraries/DistributionPage/DatafeedComm.h"
#include "Libraries/DistributionPage/Page/DistributionTexts.h"
#include "Libraries/DistributionPage/Page/FeedDialogSupport.h"
#include "Libraries/DistributionPage/Page/MLOptionsDialog.h"
#include "Libraries/DistributionPage/Page/MLRepeatRateDialog.h"
#include "Libraries/DistributionPage/Page/OutputListBox.h"
#include "Libraries/DistributionPage/Page/ProtoBufFeedDialog.h"
#include "Libraries/DistributionPage/Page/RISFeedDialog.h"
#include "Libraries/DistributionPage/Page/ScoreboardDialog.h"
#include "Libraries/DistributionPage/Page/VeloridgeFeedDialog.h"
#include "Libraries/DistributionPage/Page/XMLExportDialog.h"
#include "console/controls/UITheme.h"
#include "console/controls/ZTLMenu.h"
#include "console/controls/ZTLStatic.h"
#include "console/controls/ZTLTasksControl.h"
#include "console/resources/Resources.h"
#include "console/shell/ConsoleWindow.h"
#include "console/shell/DialogLib.h"
#include "console/shell/PageFactories.h"
#include "console/widgets/RMEventComboBox.h"
#include "console/widgets/RMRunComboBox.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BaseRun.h"
#include "framework/data/Data.h"
#include "framework/data/ModifyRun.h"
#include "framework/kernel/BaseModule.h"
#include "framework/views/RMComm.h"

namespace ravelo {

namespace {

using P = CDistributionPage;
constexpr uint32_t kPageColour = 0x10000407;
constexpr unsigned kTaskBitmap = 18530;
constexpr unsigned kTaskPicture = 18523;
constexpr unsigned kMenuBitmap = 220;
constexpr int kMenuPosition = 2;
constexpr int kMargin = 5;
// Index of the hold task within the scoreboard group, fixed by the order of the AddTask calls in
// OnInitDialog.
constexpr int kHoldTask = 1;
// Masks for an event's m_flags. Update takes 0x02 as active, but 0x03 as not active, because the
// deleted bit is set too.
constexpr uint8_t kEventActiveBit = 0x02;
constexpr uint8_t kEventDeletedBit = 0x01;
// The events subject's actions.
constexpr int kEventsReloaded = 0;
constexpr int kEventRemoved = 3;

std::string Text(const std::string& key) { return DistributionText(key); }

void BuildTemplate(CZTLDialog& d)
{
    d.resize(DialogUnits(d, 0, 0, 681, 401).size());
    PlaceFeedControl<CZTLStatic>(d, P::kEventLabel, 7, 7, 160, 10, "lgLabel_Select_Current_Event");
    PlaceFeedControl<CRMEventComboBox>(d, P::kEventBox, 7, 18, 160, 14);
    PlaceFeedControl<CZTLStatic>(d, P::kRunLabel, 175, 7, 250, 10, "lgLabel_Select_a_Run_Scoreboard");
    PlaceFeedControl<CRMRunComboBox>(d, P::kRunBox, 175, 18, 200, 14);
    PlaceFeedControl<COutputListBox>(d, P::kOutputs, 175, 37, 491, 357);
}

// White stands in when there is no theme.
COLORREF PageColour() { return g_pUITheme != nullptr ? g_pUITheme->GetColor(kPageColour) : RGB(255, 255, 255); }

}  // namespace

CDistributionPage::CDistributionPage(CRMComm* rmComm, CDatafeedComm* datafeed, CDMComm* dmComm)
    : m_rmComm(rmComm), m_datafeed(datafeed), m_dmComm(dmComm)
{
    SetTemplateId(kDialogId);
}

CDistributionPage::~CDistributionPage()
{
    // The pop-up sits in the main window's menu bar, not among the page's children, so it has to
    // be taken out explicitly.
    RemoveMenu();
    if (m_timer != 0)
        killTimer(m_timer);
    if (m_rmComm != nullptr && m_rmComm->GetData() != nullptr)
        m_rmComm->GetData()->CEventsSubject::RemoveObserver(this);
    // In this order, before the page's own controls.
    m_xmlExport.reset();
    m_veloridge.reset();
    m_appFeed.reset();
}

std::string CDistributionPage::GetCaption() const { return Text("lgLabel_Distribution"); }

COutputListBox* CDistributionPage::GetOutputs() const { return GetDlgItem<COutputListBox>(kOutputs); }

bool CDistributionPage::OnInitDialog()
{
    CFrameLibraryPage::OnInitDialog();
    m_images.Create(LoadResourceImage(EResourceKind::kBitmap, kTaskBitmap), 16, RGB(255, 0, 255));
    auto* eventLabel = GetDlgItem<CZTLStatic>(kEventLabel);
    SetBold(eventLabel);
    eventLabel->SetTextColor(PageColour());
    SetBold(GetDlgItem(kRunLabel));

    auto* eventBox = GetDlgItem<CRMEventComboBox>(kEventBox);
    const QRect box = eventBox->geometry();
    m_tasks = std::make_unique<CZTLTasksControl>();
    // The task list hangs below the event box. A box with top 30 and height 22 has bottom 51, so
    // the list starts at 57 with height 49; the height is provisional, as Layout sets it at the
    // end of this method.
    m_tasks->Create(QRect(box.left(), box.bottom() + 1 + kMargin, box.width(), std::max(1, 100 - box.bottom())), this,
                    kTasks);
    m_tasks->Setup(&m_images, PageColour(), kTaskPicture);
    m_tasks->SetImageList(&m_images);
    // Task ids, output line ids and menu ids are the same set of commands, so one handler serves
    // them all.
    m_tasks->OnCommand = [this](int command) { OnCommand(command); };
    COutputListBox* outputs = GetOutputs();
    outputs->OnCommand = [this](int command) { OnCommand(command); };

    // The group's index is kept because the hold caption is later read and changed by group and
    // position, not by command.
    m_scoreboardGroup = m_tasks->AddGroup(Text("lgLabel_Scoreboard_Tasks"));
    m_tasks->AddTask(m_scoreboardGroup, Text("lgMenu_Scoreboard_Settings"), kScoreboardSettings, 15, false, true);
    // Has to stay the second task of the group, since kHoldTask is 1.
    m_tasks->AddTask(m_scoreboardGroup, Text("lgMenu_Scoreboard_Hold"), kHold, 17, false, true);
    m_tasks->AddTask(m_scoreboardGroup, Text("lgMenu_Scoreboard_Refresh"), kRefresh, 16, false, true);
    m_tasks->AddTask(m_scoreboardGroup, Text("lgMenu_Scoreboard_Reset"), kReset, 18, false, true);
    SetHoldCaptions();
    // The command doubles as the line's id: RefreshOutputs finds the line by it.
    outputs->AddItem(new COutputListItem("lgLabel_Scoreboard_Feed", kScoreboardSettings, 11176));

    const int multiloop = m_tasks->AddGroup(Text("lgLabel_Multiloop_Tasks"));
    m_tasks->AddTask(multiloop, Text("lgMenu_Multiloop_Options"), kMultiloopSettings, 19, false, true);
    m_tasks->AddTask(multiloop, Text("lgMenu_Multiloop_Repeats"), kMultiloopRepeats, 20, false, true);
    outputs->AddItem(new COutputListItem("lgLabel_Multiloop_Feed", kMultiloopSettings, 11443));

    // This dialog and the two below are created hidden and kept as long as the page, unlike the
    // modal ones built in OnCommand, because PassRunToDialogs and RefreshOutputs use them while
    // their windows are closed.
    m_xmlExport = std::make_unique<CXMLExportDialog>(m_rmComm, nullptr);
    m_xmlExport->Create();
    m_xmlExport->hide();
    outputs->AddItem(new COutputListItem("lgLabel_XML_Export", kXMLExport, 11440));

    m_veloridge = std::make_unique<CVeloridgeFeedDialog>(m_rmComm, m_dmComm, CDialogLib::Instance(), this);
    m_veloridge->setWindowFlags(Qt::Dialog);
    m_veloridge->Create();
    m_veloridge->hide();
    outputs->AddItem(new COutputListItem("lgobsLabel_Veloridge_Feed", kVeloridgeFeed, 18638));

    m_appFeed = std::make_unique<CProtoBufFeedDialog>(m_rmComm, m_dmComm, this);
    m_appFeed->setWindowFlags(Qt::Dialog);
    m_appFeed->Create();
    m_appFeed->hide();
    // Despite its caption key, this line opens the kAppFeed dialog. kRISFeed has no output line or
    // task here and arrives through OnMenuCommand.
    outputs->AddItem(new COutputListItem("lgobsLabel_RIS_Feed", kAppFeed, 18598));

    const int online = m_tasks->AddGroup(Text("lgLabel_Quelto_Tasks"));
    m_tasks->AddTask(online, Text("lgMenu_Upload"), kUpload, 13, false, true);
    m_tasks->AddTask(online, Text("lgMenu_Account_Settings"), kAccountSettings, 14, false, true);

    auto* runBox = GetDlgItem<CRMRunComboBox>(kRunBox);
    eventBox->Init(m_rmComm);
    runBox->Init(m_rmComm, false);
    // Qt emits activated for a choice by the user, not for a current index set by code, so setting
    // the index from the page does not come back through these handlers.
    QObject::connect(eventBox, &QComboBox::activated, this, [this] { OnEventBoxChanged(); });
    QObject::connect(runBox, &QComboBox::activated, this, [this] { OnRunBoxChanged(); });

    m_activeEvent = ravelo::GetActiveEvent(m_rmComm);
    if (m_rmComm != nullptr && m_rmComm->GetData() != nullptr)
        LinkObserver(static_cast<CEventsObserver*>(this), static_cast<CEventsSubject*>(m_rmComm->GetData()));
    m_timer = startTimer(kRefreshPeriodMs);
    // The key press comes back through OnHotKey, which treats it as the refresh command.
    if (CBaseModule* module = GetHostModule())
        module->RegisterHotKey(kKeyF2, true);
    InstallMenu();
    // An export switched on in the profile (a console started again during a race) writes the
    // live run until a run is picked.
    if (m_rmComm != nullptr)
        OnActiveRunChanged(m_rmComm->GetActiveRun());
    // Fills the lines at once instead of leaving them blank until the first timer tick.
    RefreshOutputs();
    Layout(width(), height());
    return true;
}

// The live run is passed on but not stored in m_run, so later live runs keep coming through until
// a run is selected on the page. A null run is ignored and the dialogs stay on the last one.
void CDistributionPage::OnActiveRunChanged(CBaseRun* run)
{
    if (m_run == nullptr && run != nullptr)
        PassRunToDialogs(run);
}

bool CDistributionPage::IsHeld() const { return m_run != nullptr && (m_run->GetFlags() & kHeldFlag) != 0; }

std::string CDistributionPage::GetHoldCaption() const
{
    if (!m_tasks || m_scoreboardGroup < 0)
        return {};
    const auto& tasks = m_tasks->GetGroups()[static_cast<size_t>(m_scoreboardGroup)]->m_tasks;
    return tasks.size() > kHoldTask ? tasks[kHoldTask]->m_strText : std::string();
}

// The captions name the action on offer, not the state: a held run shows the text for releasing
// it. With no run selected the run counts as not held.
void CDistributionPage::SetHoldCaptions()
{
    const bool held = IsHeld();
    if (m_tasks && m_scoreboardGroup >= 0)
        m_tasks->SetTask(m_scoreboardGroup, kHoldTask,
                         Text(held ? "lgMenu_Scoreboard_UNHold" : "lgMenu_Scoreboard_Hold"), 17, false);
    // By position, so the hold item must remain the first one InstallMenu adds.
    if (m_menu != nullptr)
        m_menu->SetItemText(0, QString::fromStdString(Text(held ? "lgMenu_UnHold" : "lgMenu_Hold")), MF_BYPOSITION);
}

void CDistributionPage::ToggleHold()
{
    if (m_run == nullptr || m_rmComm == nullptr)
        return;
    // The state before the change, read once. The captions below are therefore the reverse of
    // those in SetHoldCaptions: for a run not yet held the copy gets the flag and the caption
    // turns to release.
    const bool held = IsHeld();
    CModifyRun* copy = m_rmComm->ModifyRun(m_run);
    // Without a copy nothing is committed and the captions stay as they were.
    if (copy == nullptr)
        return;
    copy->SetFlag(kHeldFlag, !held);
    // The run itself shows the new state only once the change comes back.
    if (m_tasks && m_scoreboardGroup >= 0)
        m_tasks->SetTask(m_scoreboardGroup, kHoldTask,
                         Text(held ? "lgMenu_Scoreboard_Hold" : "lgMenu_Scoreboard_UNHold"), 17, false);
    if (m_menu != nullptr)
        m_menu->SetItemText(0, QString::fromStdString(Text(held ? "lgMenu_Hold" : "lgMenu_UnHold")), MF_BYPOSITION);
    m_rmComm->Commit(0, 0);
}

// The checks matter because the dialogs exist only from OnInitDialog on. Null is passed through as
// well.
void CDistributionPage::PassRunToDialogs(CBaseRun* run)
{
    if (m_xmlExport)
        m_xmlExport->SelectRun(run);
    if (m_veloridge)
        m_veloridge->SelectRun(run);
    if (m_appFeed)
        m_appFeed->SelectRun(run);
}

// A null run leaves m_run and the run box as they are but still reaches the dialogs. Unlike a pick
// in the box, this sends nothing to the scoreboard feed.
void CDistributionPage::SelectRun(CBaseRun* run)
{
    if (run != nullptr) {
        m_run = run;
        GetDlgItem<CRMRunComboBox>(kRunBox)->SelectRun(run);
        SetHoldCaptions();
    }
    PassRunToDialogs(run);
}

// Gives the run box its new event but leaves m_run alone, so the hold and refresh commands still
// act on the run selected before.
void CDistributionPage::SelectEvent(CBaseEvent* event)
{
    m_event = event;
    GetDlgItem<CRMEventComboBox>(kEventBox)->SelectEvent(event);
    GetDlgItem<CRMRunComboBox>(kRunBox)->SetEvent(event);
}

void CDistributionPage::OnEventBoxChanged()
{
    const int64_t id = GetDlgItem<CRMEventComboBox>(kEventBox)->SelectedEventId();
    if (id < 0 || m_rmComm == nullptr)
        return;
    CBaseEvent* event = m_rmComm->GetData()->GetEvent(static_cast<unsigned>(id));
    // Only the host is told; m_event changes when SelectEvent is called. Picking the current event
    // again is not reported.
    if (event != nullptr && event != m_event)
        NotifyHost(event);
}

void CDistributionPage::OnRunBoxChanged()
{
    auto* box = GetDlgItem<CRMRunComboBox>(kRunBox);
    // Data of -1 marks a row that stands for no run, and it must be caught before the cast to
    // unsigned turns it into a large id.
    if (box->currentIndex() < 0 || box->currentData().toLongLong() == -1 || m_rmComm == nullptr)
        return;
    CBaseRun* run = m_rmComm->GetData()->GetRun(static_cast<unsigned>(box->currentData().toLongLong()));
    if (run == nullptr)
        return;
    m_run = run;
    box->SelectRun(run);
    SetHoldCaptions();
    // While the module is not available this sends nothing. m_run is already set by then, so a
    // later refresh sends the same run.
    if (m_datafeed != nullptr && m_datafeed->GetScoreboard() != nullptr)
        m_datafeed->GetScoreboard()->SelectRun(run->m_id);
    PassRunToDialogs(run);
}

void CDistributionPage::Update(int action, CBaseEvent* event, int, int)
{
    // A reload or a removed event: the line's event name must never come from a freed event.
    if (event == nullptr) {
        if (action == kEventsReloaded)
            m_activeEvent = ravelo::GetActiveEvent(m_rmComm);
        return;
    }
    // Compared by id, so another object for the same event is still recognised as the followed
    // one.
    const bool followed = m_activeEvent != nullptr && event->m_id == m_activeEvent->m_id;
    if (action == kEventRemoved) {
        if (followed)
            m_activeEvent = nullptr;
        return;
    }
    // An active event replaces whichever was followed; one that is inactive, deleted or a template
    // clears the pointer only if it was the followed one. Changes to other inactive events have no
    // effect.
    const bool active =
        (event->m_flags & kEventActiveBit) != 0 && (event->m_flags & kEventDeletedBit) == 0 && !event->IsTemplate();
    if (active)
        m_activeEvent = event;
    else if (followed)
        m_activeEvent = nullptr;
}

void CDistributionPage::InstallMenu()
{
    IConsoleWindow* window = ConsoleMainWindow();
    CZTLMenu* bar = window != nullptr ? window->GetMenu() : nullptr;
    // m_menu also marks the menu as installed, so a second call adds nothing.
    if (bar == nullptr || m_menu != nullptr)
        return;
    const QImage images = LoadResourceImage(EResourceKind::kBitmap, kMenuBitmap);
    m_menuCaption = Text("lgMenu_Scoreboard");
    // The position is capped by the number of items: a bar with one item gets the pop-up at 1
    // instead of 2. The caption is stored because RemoveMenu finds the pop-up by it.
    m_menu = bar->InsertPopup(std::min(kMenuPosition, bar->GetMenuItemCount()), m_menuCaption.c_str());
    if (m_menu == nullptr)
        return;
    m_menu->AppendImageItem(MF_STRING, kHold, Text("lgMenu_Hold").c_str(), &images, 11);
    m_menu->AppendImageItem(MF_STRING, kRefresh, Text("lgMenu_Refresh").c_str(), &images, 5);
    m_menu->AppendImageItem(MF_STRING, kReset, Text("lgMenu_Reset").c_str(), &images, 12);
    m_menu->AppendItem(MF_SEPARATOR, 0, nullptr);
    m_menu->AppendImageItem(MF_STRING, kScoreboardSettings, (Text("lgMenu_Scoreboard_Settings") + "...").c_str(),
                            &images, 4);
    SetHoldCaptions();
    window->DrawMenuBar();
}

void CDistributionPage::RemoveMenu()
{
    if (m_menu == nullptr)
        return;
    IConsoleWindow* window = ConsoleMainWindow();
    CZTLMenu* bar = window != nullptr ? window->GetMenu() : nullptr;
    // Looked up anew by caption, since the position may have shifted after other items were added
    // to or removed from the bar.
    const int position = bar != nullptr ? FindMenuItem(bar, m_menuCaption) : -1;
    // Cleared before the bar deletes the pop-up, and also when it is no longer found, so that
    // SetHoldCaptions cannot reach a deleted menu.
    m_menu = nullptr;
    if (position < 0)
        return;
    // The bar deletes the pop-up with its item.
    bar->DeleteItem(static_cast<unsigned>(position), MF_BYPOSITION);
    window->DrawMenuBar();
}

// A filter before OnCommand: the upload, account, multiloop and XML export commands do not get
// through this way.
void CDistributionPage::OnMenuCommand(int command)
{
    switch (command) {
    case kHold:
    case kRefresh:
    case kReset:
    case kScoreboardSettings:
    case kVeloridgeFeed:
    case kRISFeed:
    case kAppFeed:
        OnCommand(command);
        break;
    default:
        break;
    }
}

void CDistributionPage::OnHotKey(int key, int64_t)
{
    if (key == kKeyF2)
        OnCommand(kRefresh);
}

void CDistributionPage::ShowOutputDialog(CZTLDialog& dialog)
{
    const QWidget* owner = window();
    // Centres the dialog on the top-level window. With the window's centre at (700, 450) and a
    // dialog of 400 by 300, whose own centre is (199, 149), it moves to (501, 301).
    if (owner != nullptr && owner->geometry().isValid())
        dialog.move(owner->geometry().center() - dialog.rect().center());
    dialog.ShowBesideModal();
}

void CDistributionPage::OnCommand(int command)
{
    // Both are null without a data-feed proxy. The direct scoreboard commands check for that,
    // while the modal dialogs are handed the null pointer.
    CScoreboardComm* scoreboard = m_datafeed != nullptr ? m_datafeed->GetScoreboard() : nullptr;
    CMultiloopComm* multiloop = m_datafeed != nullptr ? m_datafeed->GetMultiloop() : nullptr;
    switch (command) {
    case kUpload:
        if (m_event != nullptr && CDialogLib::Instance() != nullptr)
            CDialogLib::Instance()->ShowUploadDialog(m_event->m_id, -1);
        break;
    case kAccountSettings:
        if (CDialogLib::Instance() != nullptr)
            CDialogLib::Instance()->OpenUploadSettings();
        break;
    case kHold:
        ToggleHold();
        break;
    case kRefresh:
        // Refreshing means sending the selection again; without a run, kNoRun goes out in place of
        // an id.
        if (scoreboard != nullptr)
            scoreboard->SelectRun(m_run != nullptr ? m_run->m_id : CScoreboardComm::kNoRun);
        break;
    case kReset:
        if (scoreboard != nullptr)
            scoreboard->Reset();
        break;
    case kScoreboardSettings: {
        // Lives on the stack and is gone when DoModal returns, so nothing in it carries over to
        // the next opening except what it stored elsewhere.
        CScoreboardDialog dialog(m_datafeed, scoreboard, this);
        dialog.DoModal();
        break;
    }
    case kMultiloopSettings: {
        CMLOptionsDialog dialog(m_rmComm, m_datafeed, multiloop, this);
        dialog.DoModal();
        break;
    }
    case kMultiloopRepeats: {
        CMLRepeatRateDialog dialog(m_datafeed, multiloop, this);
        dialog.DoModal();
        break;
    }
    case kXMLExport:
        if (m_xmlExport)
            ShowOutputDialog(*m_xmlExport);
        break;
    case kVeloridgeFeed:
        if (m_veloridge)
            ShowOutputDialog(*m_veloridge);
        break;
    case kRISFeed: {
        CRISFeedDialog dialog(m_rmComm, m_datafeed, m_datafeed != nullptr ? m_datafeed->GetRIS() : nullptr, this);
        dialog.DoModal();
        break;
    }
    case kAppFeed:
        if (m_appFeed)
            ShowOutputDialog(*m_appFeed);
        break;
    default:
        break;
    }
}

// Runs on the timer and pulls the state from feeds and dialogs, so they need not report a change;
// a line may lag by up to one period.
void CDistributionPage::RefreshOutputs()
{
    COutputListBox* outputs = GetOutputs();
    if (outputs == nullptr)
        return;
    // Each text whole, however long the names and folders are.
    const auto line = [outputs](int command) { return static_cast<COutputListItem*>(outputs->FindItemById(command)); };
    // Uses m_datafeed unchecked, so it may be called only inside the test below. The port is
    // printed as signed: 50000 stays 50000, but 0xFFFFFFFF would read -1.
    const auto feedDetail = [this](const CFeedComm& feed) {
        return Text("lgLabel_Host") + ": " + m_datafeed->GetComputerName() + " ( " + m_datafeed->GetAddressText() +
               " - " + Text("lgLabel_Port") + ": " + std::to_string(static_cast<int32_t>(feed.GetTcpPort())) + " )";
    };
    if (m_datafeed != nullptr) {
        if (COutputListItem* item = line(kScoreboardSettings);
            item != nullptr && m_datafeed->GetScoreboard() != nullptr) {
            // The feed's number is taken over as it is, whereas the dialogs' lines below get just
            // 1 or 0.
            item->m_enabled = static_cast<int32_t>(m_datafeed->GetScoreboard()->GetEnable());
            item->SetDetail(feedDetail(*m_datafeed->GetScoreboard()));
        }
        if (COutputListItem* item = line(kMultiloopSettings);
            item != nullptr && m_datafeed->GetMultiloop() != nullptr) {
            item->m_enabled = static_cast<int32_t>(m_datafeed->GetMultiloop()->GetEnable());
            item->SetDetail(feedDetail(*m_datafeed->GetMultiloop()));
        }
    }
    if (COutputListItem* item = line(kXMLExport); item != nullptr && m_xmlExport) {
        item->m_enabled = m_xmlExport->IsEnabled() ? 1 : 0;
        item->SetDetail(Text("lgLabel_Path") + ": " + m_xmlExport->GetFolder());
    }
    if (COutputListItem* item = line(kVeloridgeFeed); item != nullptr && m_veloridge) {
        item->m_enabled = m_veloridge->IsActive() ? 1 : 0;
        item->SetDetail(m_veloridge->GetStatusText());
    }
    if (COutputListItem* item = line(kAppFeed); item != nullptr && m_appFeed) {
        item->m_enabled = m_appFeed->IsEnabled() ? 1 : 0;
        std::string detail = m_appFeed->GetStatusText();
        // Reads through m_activeEvent on each tick, which is why Update has to drop the pointer as
        // soon as the event is removed.
        if (m_appFeed->IsEnabled() && m_activeEvent != nullptr)
            detail += ", " + Text("lgobsLabel_EventName") + " " + m_activeEvent->GetName();
        item->SetDetail(detail);
    }
    outputs->viewport()->update();
}

void CDistributionPage::timerEvent(QTimerEvent* event)
{
    // Timers other than the page's own belong to the base class and must still reach it.
    if (event->timerId() == m_timer)
        RefreshOutputs();
    else
        CFrameLibraryPage::timerEvent(event);
}

void CDistributionPage::resizeEvent(QResizeEvent* event)
{
    CFrameLibraryPage::resizeEvent(event);
    Layout(event->size().width(), event->size().height());
}

// Stretches the lists to the page's edge less the margin: with cy 600 and the tasks at y 57, their
// height becomes 538. The lower limit of 1 keeps sizes positive on a tiny page, and the null
// checks allow a resize before the controls exist.
void CDistributionPage::Layout(int cx, int cy)
{
    if (m_tasks)
        m_tasks->resize(m_tasks->width(), std::max(1, cy - m_tasks->y() - kMargin));
    if (COutputListBox* outputs = GetOutputs())
        outputs->resize(std::max(1, cx - outputs->x() - kMargin), std::max(1, cy - outputs->y() - kMargin));
}

void RegisterDistributionPage()
{
    // The static makes the language table register once however often this function is called; the
    // registrations below run on each call.
    static const bool texts = RegisterLanguageTable(DistributionLanguageTable());
    (void)texts;
    // Has to be registered before a page is initialised, as the page's constructor names only the
    // template's id and OnInitDialog expects the controls to be there.
    RegisterDialogTemplate(CDistributionPage::kDialogId, BuildTemplate);
    RegisterScoreboardDialogTemplate();
    RegisterMLOptionsDialogTemplate();
    RegisterMLRepeatRateDialogTemplate();
    RegisterXMLExportDialogTemplate();
    RegisterVeloridgeFeedDialogTemplate();
    RegisterProtoBufFeedDialogTemplate();
    RegisterRISFeedDialogTemplate();
    RegisterPageFactory(EPageKind::kDistribution, [](const SPageServices& services) {
        return std::make_unique<CDistributionPage>(services.rmComm, services.datafeed, services.dmComm);
    });
}

}  // namespace ravelo
