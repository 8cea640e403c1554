/*
 * Runs the console page on which events, tracks and decoders are set up. OnInitDialog builds the
 * selector, the task bar and the frame; SelectEvent, OnTaskTimer and OnCommand use them unchecked,
 * so it must come first. A choice in the selector goes through OnSelectorChange to NotifyHost and
 * does not touch m_event, which is set in SelectEvent alone. Task clicks and the new-event timer
 * meet in OnCommand, which opens dialogs or passes the command to the frame's timeline list.
 * m_event points into the shared data, so code that asks a question first looks its event up again
 * by id afterwards.
 */
#include "Libraries/SetupPage/SystemSetupPage.h"

#include <ctime>

#include <QResizeEvent>
#include <QStandardPaths>

#include "Libraries/DecoderPage/widgets/CheckSystemDialog.h"
#include "Libraries/DecoderPage/widgets/DMTimelineListBox.h"
#include "Libraries/DecoderPage/widgets/DecoderTimebaseDialog.h"
#include "Libraries/SetupPage/ConnectDecodersDialog.h"
#include "Libraries/SetupPage/EventWizardDialog.h"
#include "Libraries/SetupPage/ReconnectDecoderDialog.h"
#include "Libraries/SetupPage/RestoreDialog.h"
#include "Libraries/SetupPage/SetupFrameWnd.h"
#include "Libraries/SetupPage/SetupPageTexts.h"
#include "Libraries/SetupPage/TimelineOrderChecker.h"
#include "Libraries/SetupPage/TimelineWizardDialog.h"
#include "Libraries/SetupPage/TrackRecordsDialog.h"
#include "Libraries/SetupPage/TracksDialog.h"
#include "Libraries/SetupPage/settings/DataManagementDialog.h"
#include "console/controls/Profile.h"
#include "console/controls/UITheme.h"
#include "console/controls/ZTLMenu.h"
#include "console/controls/ZTLStatic.h"
#include "console/controls/ZTLTasksControl.h"
#include "console/resources/Resources.h"
#include "console/shell/ConsoleWindow.h"
#include "console/widgets/RMEventComboBox.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BaseRun.h"
#include "framework/data/Data.h"
#include "framework/data/ModifyNotification.h"
#include "framework/data/Track.h"
#include "framework/kernel/BaseModule.h"
#include "framework/kernel/LanguageTable.h"
#include "framework/kernel/Package.h"
#include "framework/views/RMComm.h"

namespace ravelo {

namespace {

using P = CSystemSetupPage;

constexpr uint32_t kThemeColour = 0x10000401;
constexpr int kMargin = 5;
constexpr uint32_t kNoId = 0xFFFFFFFF;
constexpr size_t kNotificationLimit = 255;

// The caption is a language key, looked up with SetupPageText when the task bar is filled. The
// enabled value is only the starting state; SelectEvent and OnTaskTimer change it later for tasks
// that depend on an event, a track or a decoder.
struct STask {
    const char* caption;
    int command;
    int icon;
    bool enabled;
};
struct SGroup {
    const char* caption;
    std::vector<STask> tasks;
};
const SGroup kGroups[] = {
    {"lgLabel_Event_Tasks",
     {{"lgButton_New_Event", P::kNewEvent, 31, true},
      {"lgButton_Edit_Event_Details", P::kEditEvent, 32, false},
      {"lgButton_Delete_Event", P::kDeleteEvent, 33, false}}},
    {"lgLabel_System_Setup_Tasks",
     {{"lgLabel_System_Setup_Manager", P::kTrackManager, 14, true},
      {"lgLabel_Edit_System_Setup", P::kEditTrack, 16, false},
      {"lgButton_Track_Records", P::kTrackRecords, 22, false}}},
    {"lgLabel_Decoder_Tasks",
     {{"lgLabel_Register_New_Decoder", P::kConnectDecoders, 25, true},
      {"lgLabel_Change_Decoder_Settings", P::kChangeDecoder, 23, false},
      {"lgLabel_Show_Passings", P::kShowPassings, 3, true},
      {"lgLabel_Disconnect_Decoder", P::kDisconnectDecoder, 24, false}}},
    {"lgLabel_Diagnostic_Tasks",
     {{"lgLabel_Check_Timing_System_Setup", P::kCheckSystem, 26, false},
      {"lgLabel_Restored_Passings", P::kRestorePassings, 34, true}}},
};

void BuildTemplate(CZTLDialog& d)
{
    auto* label = DialogControl<CZTLStatic>(d, P::kLabel, "lgLabel_Select_Current_Event");
    label->setGeometry(DialogUnits(d, 2, 5, 140, 9));
    DialogControl<CRMEventComboBox>(d, P::kEventSelector)->setGeometry(DialogUnits(d, 2, 15, 140, 12));
    d.resize(DialogUnits(d, 0, 0, 527, 382).size());
}

// The comma expression registers the template as a side effect of initialising this constant, so
// the constructor's SetTemplateId only has to name the id.
const bool kRegistered = (RegisterDialogTemplate(CSystemSetupPage::kDialogId, BuildTemplate), true);

// Without a package the console counts as running beside its server; otherwise a remote server
// value of 0 means the same. The backup menu entries and the question in CanClose depend on this.
bool ServerHere() { return g_pPackage == nullptr || g_pPackage->GetRemoteServer() == 0; }

CZTLMenu* FindFileMenu()
{
    IConsoleWindow* window = ConsoleMainWindow();
    CZTLMenu* menu = window != nullptr ? window->GetMenu() : nullptr;
    const int at = CFrameLibraryPage::FindMenuItem(menu, SetupPageText("lgMenu_File"));
    if (at < 0)
        return nullptr;
    const CZTLMenuData* item = menu->GetItem(at);
    return item != nullptr ? item->m_pPopup : nullptr;
}

// The events the store holds that are not marked for deletion (the server keeps those a while).
int CountEvents(CData& data)
{
    int count = 0;
    // GetNextEvent takes no position, so the place in the walk is kept inside the data. Do not
    // start another event walk on the same data within the loop.
    for (CBaseEvent* e = data.GetFirstEvent(); e != nullptr; e = data.GetNextEvent())
        count += e->IsDeleted() ? 0 : 1;
    return count;
}

}  // namespace

std::string TimelineOrderNotificationText(const std::string& trackName, const std::string& statusText)
{
    std::string text = "Track [" + trackName + "]: " + statusText;
    if (text.size() <= kNotificationLimit)
        return text;
    // A text of 300 bytes with a two-byte character at 254 and 255 starts with cut at 255, finds a
    // continuation byte there and steps back to 254. The first 254 bytes remain and the character
    // is dropped whole.
    size_t cut = kNotificationLimit;
    // Back to the first byte of a character: continuation bytes are 10xxxxxx.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    text.resize(cut);
    return text;
}

bool IsActiveRunUnder(CData& data, uint32_t eventId)
{
    const CBaseRun* run = data.GetActiveRun();
    if (run == nullptr)
        return false;
    // With a run of event 7 whose parent is the top-level event 3, the ids visited are 7, 3 and
    // then kNoId: asking for 7 or 3 gives true, asking for 9 gives false. A run without an event
    // id gives false at once.
    uint32_t id = run->GetEventId();
    // A chain longer than the events held is a loop: refused as well.
    for (int steps = 0; id != kNoId; ++steps) {
        if (id == eventId)
            return true;
        const CBaseEvent* event = data.GetEvent(id);
        // An id that leads nowhere counts as a match, because it cannot be ruled out that the run
        // belongs to the event, and DeleteCurrentEvent must then refuse.
        if (event == nullptr || steps > 100000)
            return true;
        id = event->m_parentId;
    }
    return false;
}

bool IsArchiverFound()
{
    const std::string archiver =
        AppProfile().GetProfileString(CDataManagementDialog::kProfileSection, CDataManagementDialog::kArchiverEntry,
                                      CDataManagementDialog::kDefaultArchiver);
    const QString name = QString::fromStdString(archiver);
    if (!QStandardPaths::findExecutable(name).isEmpty())
        return true;
    // The configured program is missing: any archiver of that name on PATH.
    const QString base = name.section('/', -1);
    // A configured /opt/tools/tar that is missing leaves tar to be searched on PATH. A value
    // ending in a slash leaves an empty base, which gives false.
    return !base.isEmpty() && !QStandardPaths::findExecutable(base).isEmpty();
}

// The restore dialog gets two data objects, the link's and the data store's; without a data store
// the link's data serves as both. rmComm must be set, since it is dereferenced here.
CSystemSetupPage::CSystemSetupPage(const SPageServices& services)
    : m_services(services),
      m_restore(std::make_unique<CRestoreDialog>(
          services.module, services.dmComm, services.rmComm->GetData(),
          services.dataStore != nullptr ? services.dataStore->GetData() : services.rmComm->GetData())),
      m_reconnect(std::make_unique<CReconnectDecoderDialog>(services.dmComm)),
      m_connect(std::make_unique<CConnectDecodersDialog>(services.dmComm))
{
    SetTemplateId(kDialogId);
    m_taskTimer.setInterval(kTaskTimerMs);
    connect(&m_taskTimer, &QTimer::timeout, this, [this] { OnTaskTimer(); });
    m_newEventTimer.setSingleShot(true);
    m_newEventTimer.setTimerType(Qt::PreciseTimer);
    m_newEventTimer.setInterval(kNewEventDelayMs);
    connect(&m_newEventTimer, &QTimer::timeout, this, [this] {
        // The events are counted again when the delay ends, since some may have arrived meanwhile;
        // with two or more by then no wizard opens.
        if (CountEvents(Data()) < 2)
            OnCommand(kNewEvent);
    });
}

CSystemSetupPage::~CSystemSetupPage()
{
    // The File menu outlives the page: a page made again would find the entries still there.
    RemoveMenu();
    DetachData();
}

CData& CSystemSetupPage::Data() const { return *m_services.rmComm->GetData(); }

std::string CSystemSetupPage::GetCaption() const { return SetupPageText("lgButton_Setup"); }

CRMEventComboBox* CSystemSetupPage::GetEventSelector() const { return GetDlgItem<CRMEventComboBox>(kEventSelector); }

bool CSystemSetupPage::OnInitDialog()
{
    CFrameLibraryPage::OnInitDialog();
    auto* selector = GetEventSelector();
    selector->Init(m_services.rmComm);
    // activated is sent for a user's choice only, not for setCurrentIndex. SelectEvent and the row
    // skipping in OnSelectorChange can therefore move the selector without raising the switch
    // question again.
    connect(selector, qOverload<int>(&QComboBox::activated), this, [this] { OnSelectorChange(); });
    m_images.Create(LoadResourceImage(EResourceKind::kBitmap, 14524), 16, RGB(255, 0, 255));
    m_menuImages = LoadResourceImage(EResourceKind::kBitmap, 220);
    const COLORREF colour = g_pUITheme != nullptr ? g_pUITheme->GetColor(kThemeColour) : 0;
    m_label = GetDlgItem<CZTLStatic>(kLabel);
    if (g_pUITheme != nullptr)
        m_label->setFont(g_pUITheme->m_pFontBold);
    m_label->SetTextColor(colour);
    for (CZTLDialog* dialog : std::initializer_list<CZTLDialog*>{m_restore.get(), m_reconnect.get(), m_connect.get()}) {
        dialog->Create();
        dialog->hide();
    }
    const QRect picker = selector->geometry();
    m_tasks = new CZTLTasksControl();
    // QRect::bottom() is the last row inside the rectangle, hence the + 1. With a selector at y 30
    // and 20 high, bottom() is 49 and the task bar starts at 55; on a page 600 high it gets 600 -
    // 49 - 1 - 5 - 10 = 535 rows, and never less than 100.
    m_tasks->Create(QRect(picker.left(), picker.bottom() + 1 + kMargin, picker.width(),
                          std::max(100, height() - picker.bottom() - 1 - kMargin - 10)),
                    this, kTasksId);
    m_tasks->Setup(&m_images, colour, 13654);
    for (const SGroup& group : kGroups) {
        const int index = m_tasks->AddGroup(SetupPageText(group.caption));
        for (const STask& task : group.tasks)
            m_tasks->AddTask(index, SetupPageText(task.caption), task.command, task.icon, false, task.enabled);
    }
    m_tasks->OnCommand = [this](int command) { OnCommand(command); };
    m_frame =
        new CSetupFrameWnd(m_services.module, m_services.wfComm, &Data(), m_services.dmComm, m_services.n6Comm, this);
    m_frame->setGeometry(picker.right() + 2, m_label->y(), 100, 100);
    m_frame->OnCreateClient();
    m_frame->show();
    // Started only now, because OnTaskTimer uses the task bar and the frame without testing them.
    m_taskTimer.start();
    InstallMenu();
    return true;
}

void CSystemSetupPage::resizeEvent(QResizeEvent* event)
{
    CFrameLibraryPage::resizeEvent(event);
    const QSize size = event->size();
    // Qt can deliver a resize before OnInitDialog has made the children, hence the null tests. The
    // bar keeps its place and width: at y 55 in a page 600 high it becomes 600 - 5 - 55 = 540
    // high.
    if (m_tasks != nullptr)
        m_tasks->setGeometry(m_tasks->x(), m_tasks->y(), m_tasks->width(), size.height() - kMargin - m_tasks->y());
    if (m_frame != nullptr)
        m_frame->setGeometry(m_frame->x(), 0, size.width() - m_frame->x(), size.height());
    update();
}

// The base class is named to pick the observer list for tracks; changes then arrive in Update.
void CSystemSetupPage::AttachData() { Data().CTracksSubject::AddObserver(this); }

void CSystemSetupPage::DetachData()
{
    if (m_services.rmComm != nullptr && m_services.rmComm->GetData() != nullptr)
        Data().CTracksSubject::RemoveObserver(this);
}

void CSystemSetupPage::OnStart()
{
    if (CountEvents(Data()) < 2)
        m_newEventTimer.start();
}

void CSystemSetupPage::EnableTasks(std::initializer_list<int> commands, bool enabled)
{
    for (int command : commands)
        m_tasks->EnableTask(command, enabled);
}

bool CSystemSetupPage::IsTaskEnabled(int command) const
{
    for (const auto& group : m_tasks->GetGroups())
        for (const auto& task : group->m_tasks)
            if (task->m_nCommand == command)
                return task->m_bEnabled;
    return false;
}

void CSystemSetupPage::SelectEvent(CBaseEvent* event)
{
    EnableTasks({kEditEvent, kDeleteEvent, kTrackRecords}, event != nullptr);
    m_event = event;
    GetEventSelector()->SelectEvent(event);
    const bool withTrack = event != nullptr && Data().GetTrack(event->m_trackId) != nullptr;
    // For the four decoder tasks this lasts until the next tick of OnTaskTimer, which sets them by
    // the selected decoder; kEditTrack and kCheckSystem keep the value.
    EnableTasks({kEditTrack, kConnectDecoders, kChangeDecoder, kShowPassings, kDisconnectDecoder, kCheckSystem},
                withTrack);
    m_frame->SetEvent(event);
    CheckTimelineOrder();
}

void CSystemSetupPage::OnTaskTimer()
{
    // The frame's selection is read on each tick; -1 means no decoder is selected. Connecting is
    // offered only then, while changing, passings and disconnecting need a selection.
    const bool decoder = m_frame->GetSelectedDecoderId() != -1;
    m_tasks->EnableTask(kConnectDecoders, !decoder);
    EnableTasks({kChangeDecoder, kShowPassings, kDisconnectDecoder}, decoder);
}

void CSystemSetupPage::OnLogItem(const CLogItem& item) { m_frame->AddLogItem(item); }

void CSystemSetupPage::Update(int, CBaseTrack* track, int, int)
{
    if (track != nullptr && m_event != nullptr && track->m_id == m_event->m_trackId)
        CheckTimelineOrder();
}

void CSystemSetupPage::OnSelectorChange()
{
    auto* selector = GetEventSelector();
    // Rows whose data is -1 hold no event, so the choice moves down to the next one that does.
    // With rows -1, -1, 7, choosing the first ends on event 7; with no event below, the function
    // returns without a question.
    while (selector->currentIndex() >= 0 && selector->currentData().toLongLong() == -1) {
        if (selector->currentIndex() + 1 >= selector->count())
            return;
        selector->setCurrentIndex(selector->currentIndex() + 1);
    }
    if (selector->currentIndex() < 0)
        return;
    const uint32_t eventId = static_cast<uint32_t>(selector->currentData().toLongLong());
    CBaseEvent* event = Data().GetEvent(eventId);
    if (event == nullptr || event == m_event)
        return;
    // The id is kept because m_event may no longer be valid once the question has been answered.
    const uint32_t shownId = m_event != nullptr ? m_event->m_id : kNoId;
    const int answer =
        platform::ShowMessageBox(this, SetupPageText("lgMsgGeneral_Switch_To_Event"),
                                 SetupPageText("lgTitle_Switch_Event"), MB_YESNOCANCEL | MB_ICONQUESTION);
    // The question let the link go meanwhile, and the events with it.
    event = Data().GetEvent(eventId);
    // Cancel is handled before the test for a vanished event, so the selector goes back to the
    // shown event even when the chosen one is gone.
    if (answer == IDCANCEL) {
        GetEventSelector()->SelectEvent(shownId != kNoId ? Data().GetEvent(shownId) : nullptr);
        return;
    }
    if (event == nullptr)
        return;
    if (answer == IDYES) {
        CModifyEvent* copy = Data().ModifyEvent(event);
        copy->m_flags |= CBaseEvent::kFlagActive;
        Data().Commit(0, 0);
    }
    NotifyHost(event);
}

void CSystemSetupPage::DeleteCurrentEvent()
{
    if (m_event == nullptr)
        return;
    const bool group = m_event->m_parentId != kNoId;
    if (IsActiveRunUnder(Data(), m_event->m_id)) {
        platform::ShowMessageBox(
            this, SetupPageText(group ? "lgMsgGeneral_Unable_to_Delete_Group" : "lgMsgGeneral_Unable_to_Delete_Event"),
            SetupPageText("lgTitle_Unable_to_Delete"), MB_OK | MB_ICONWARNING);
        return;
    }
    const std::string question =
        SetupPageText(group ? "lgMsgGeneral_Delete_Group" : "lgMsgGeneral_Delete_Event", m_event->m_name);
    const uint32_t eventId = m_event->m_id;
    // MB_DEFBUTTON2 makes No the default, so pressing Enter does not delete.
    if (platform::ShowMessageBox(this, question,
                                 SetupPageText(group ? "lgTitle_Confirm_Group_Delete" : "lgTitle_Confirm_Event_Delete"),
                                 MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES)
        return;
    // The question let the link go meanwhile, and the events with it.
    CBaseEvent* event = Data().GetEvent(eventId);
    if (event == nullptr)
        return;
    // The track goes with the event only if no other live event uses it. With events 4 and 5 on
    // track 2, deleting 4 keeps the track; deleting 5 later marks track 2 as well, since 4 no
    // longer counts.
    bool shared = false;
    for (CBaseEvent* e = Data().GetFirstEvent(); e != nullptr; e = Data().GetNextEvent())
        if (e != event && e->m_trackId == event->m_trackId && !e->IsDeleted())
            shared = true;
    Data().ModifyEvent(event)->m_flags |= CBaseEvent::kFlagDeleted;
    if (CBaseTrack* track = Data().GetTrack(event->m_trackId); track != nullptr && !shared)
        Data().ModifyTrack(track)->m_flags |= CBaseTrack::kFlagDeleted;
    Data().Commit(0, 0);
}

void CheckTimelineOrder(CData& data, const CBaseEvent* event)
{
    if (event == nullptr || !event->IsActive())
        return;
    auto* track = dynamic_cast<CTrack*>(data.GetTrack(event->m_trackId));
    const CBaseRun* run = data.GetActiveRun();
    if (track == nullptr || (run != nullptr && run->GetTrack() == track) || track->m_intermediatePositions != 0)
        return;
    CTimelineOrderChecker checker;
    checker.Build(track);
    const ReorderStatus status = checker.Check();
    // Reorder and WriteBack run only after Check has passed, so an invalid order never changes the
    // track.
    if (status == ReorderStatus::Ok) {
        checker.Reorder();
        checker.WriteBack(data, *track, true);
        return;
    }
    // The track is left as it is, so its mark stays 0 and a later call checks and reports it
    // again.
    CModifyNotification* notification = data.NewNotification(nullptr);
    notification->m_dateTime = static_cast<uint32_t>(std::time(nullptr));
    notification->m_text = TimelineOrderNotificationText(track->m_name, GetReorderStatusText(status));
    data.Commit(0, 0);
}

// The ravelo:: is needed: inside the member the plain name finds the member itself, which takes no
// arguments.
void CSystemSetupPage::CheckTimelineOrder() { ravelo::CheckTimelineOrder(Data(), m_event); }

int CSystemSetupPage::RunBackup(bool restore)
{
    // Not the page's child: a restore of the configuration outlives the page.
    return CDataManagementDialog::Run(
        m_services.module, m_services.rmComm,
        restore ? CDataManagementDialog::EMode::kRestore : CDataManagementDialog::EMode::kBackup, parentWidget());
}

void CSystemSetupPage::OnMenuCommand(int command)
{
    if (command == kRestoreBackup || command == kCreateBackup)
        RunBackup(command == kRestoreBackup);
}

void CSystemSetupPage::InstallMenu()
{
    CZTLMenu* file = FindFileMenu();
    if (file == nullptr || !ServerHere() || !IsArchiverFound() || m_menuEntries != 0)
        return;
    // Each position counts in the menu as already changed, so the top reads restore, create,
    // separator, then the old entries. RemoveMenu relies on them staying in places 0 to 2.
    file->InsertImageItem(0, MF_BYPOSITION, kRestoreBackup, SetupPageText("lgLabel_Restore_a_Backup").c_str(),
                          &m_menuImages, 9);
    file->InsertImageItem(1, MF_BYPOSITION, kCreateBackup, SetupPageText("lgLabel_Create_a_Backup").c_str(),
                          &m_menuImages, 10);
    file->InsertItem(2, MF_BYPOSITION | MF_SEPARATOR, 0, "");
    m_fileMenu = file;
    m_menuEntries = 3;
    if (IConsoleWindow* window = ConsoleMainWindow())
        window->DrawMenuBar();
}

void CSystemSetupPage::RemoveMenu()
{
    // The remembered menu is used only if it is still the console's File menu; until then the
    // pointer is compared, not followed.
    if (!ServerHere() || m_menuEntries == 0 || FindFileMenu() != m_fileMenu)
        return;
    // From the bottom up, because a deletion moves later entries up. In the order 0, 1, 2 the
    // second step would take the separator and the third the second of the old entries.
    for (unsigned position : {2u, 1u, 0u})
        m_fileMenu->DeleteItem(position, MF_BYPOSITION);
    m_menuEntries = 0;
    m_fileMenu = nullptr;
    if (IConsoleWindow* window = ConsoleMainWindow())
        window->DrawMenuBar();
}

bool CSystemSetupPage::CanClose()
{
    if (!ServerHere())
        return true;
    switch (platform::ShowMessageBox(this, SetupPageText("lgMsgGeneral_Create_Data_Backup"),
                                     SetupPageText("lgTitle_Create_Data_Backup"), MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES:
        return RunBackup(false) != IDCANCEL;
    case IDNO:
        return true;
    default:
        return false;
    }
}

void CSystemSetupPage::OnCommand(int command)
{
    CData& data = Data();
    CBaseTrack* track = m_event != nullptr ? data.GetTrack(m_event->m_trackId) : nullptr;
    CDMTimelineListBox* timelines = m_frame->GetTimelineView()->GetTimelineList();
    switch (command) {
    case kNewEvent: {
        // -1 stands where kEditEvent passes an event id, so the wizard starts without an existing
        // event.
        CEventWizardDialog wizard(m_services.wfComm, &data, m_services.dmComm, -1, this);
        wizard.DoModal();
        break;
    }
    case kEditEvent:
        if (m_event == nullptr) {
            platform::ShowMessageBox(this, SetupPageText("lgMsgGeneral_Please_Select_Event"),
                                     SetupPageText("lgTitle_Select_a_Event"), MB_OK | MB_ICONINFORMATION);
            break;
        }
        {
            CEventWizardDialog wizard(m_services.wfComm, &data, m_services.dmComm, static_cast<int32_t>(m_event->m_id),
                                      this);
            wizard.DoModal();
        }
        break;
    case kDeleteEvent:
        DeleteCurrentEvent();
        break;
    case kConnectDecoders:
        m_connect->show();
        m_connect->move(screen()->availableGeometry().center() - m_connect->rect().center());
        // Its keys (Escape) go to it, not to the page below.
        m_connect->raise();
        m_connect->activateWindow();
        break;
    case kChangeDecoder:
        // The list handles this by its own command numbers, which are not those of ECommand.
        timelines->OnCommand(32007);
        break;
    case kDisconnectDecoder:
        timelines->OnCommand(31002);
        break;
    case kShowPassings:
        timelines->OnCommand(32006);
        break;
    case kTrackManager: {
        CTracksDialog dialog(&data, m_services.wfComm, this);
        dialog.DoModal();
        break;
    }
    case kEditTrack:
        if (track != nullptr) {
            CTimelineWizardDialog wizard(m_services.wfComm, &data, false, static_cast<int32_t>(track->m_id), -1, this);
            wizard.DoModal();
        }
        break;
    case kCheckSystem:
        if (m_event != nullptr)
            ShowCheckSystemWizard(m_services.module, m_services.dmComm, track, this);
        break;
    case kRestorePassings:
        m_restore->ShowBesideModal();
        break;
    case kTrackRecords:
        if (m_event != nullptr) {
            CTrackRecordsDialog dialog;
            dialog.SetDataClient(&data, m_event->m_trackId);
            dialog.DoModal();
        }
        break;
    case kTimebase:
        if (m_event != nullptr)
            ShowTimebaseDialog(m_services.dmComm, this);
        break;
    default:
        break;
    }
}

std::unique_ptr<CFrameLibraryPage> CreateSystemSetupPage(const SPageServices& services)
{
    return std::make_unique<CSystemSetupPage>(services);
}

void RegisterSystemSetupPage()
{
    RegisterLanguageTable(SetupPageLanguageTable());
    RegisterPageFactory(EPageKind::kSystemSetup, CreateSystemSetupPage);
}

}  // namespace ravelo
