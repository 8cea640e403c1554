/*
 * Builds the timing page's controls, keeps one run shown in a header object and routes tasks, keys
 * and data changes. The header holds the shown run, and the page asks it through GetShownRun
 * instead of keeping a copy. The picker, the switch button, selections from outside and reports of
 * a started run meet in ShowRun, which swaps the run and brings picker, host and button into line.
 * OnCommand answers some commands itself and passes the others to the header's dialog. A 500 ms
 * timer retries postponed header rebuilds, follows the timeline count and refreshes the tasks.
 */
#include "Libraries/TimingPage/TimingPage.h"

#include <QCheckBox>
#include <QResizeEvent>
#include <QTimerEvent>

#include "Libraries/DecoderPage/widgets/DMTimelineListBox.h"
#include "Libraries/DecoderPage/widgets/DecoderDialogs.h"
#include "Libraries/TimingPage/IncompatibleTransponderDialog.h"
#include "Libraries/TimingPage/PassingCounterDialog.h"
#include "Libraries/TimingPage/PhotoFinishLinks.h"
#include "Libraries/TimingPage/PrintSchedule.h"
#include "Libraries/TimingPage/TimingContainer.h"
#include "Libraries/TimingPage/TimingDialog.h"
#include "Libraries/TimingPage/TimingLanguageTexts.h"
#include "Libraries/TimingPage/camera/CameraLanguageTexts.h"
#include "Libraries/Wizards/WizardsLanguageTexts.h"
#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/ModalLoops.h"
#include "console/controls/Profile.h"
#include "console/controls/UITheme.h"
#include "console/controls/ZTLStatic.h"
#include "console/controls/ZTLTasksControl.h"
#include "console/resources/Resources.h"
#include "console/shell/DialogLib.h"
#include "console/widgets/RMRunComboBox.h"
#include "framework/data/BaseAnnouncement.h"
#include "framework/data/BaseAnnouncementContainer.h"
#include "framework/data/BaseCompetitor.h"
#include "framework/data/BaseCompetitorContainer.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BaseRun.h"
#include "framework/data/ModifyCompetitor.h"
#include "framework/data/ModifyRun.h"
#include "framework/kernel/BaseModule.h"
#include "framework/kernel/Languages.h"
#include "framework/kernel/Package.h"
#include "framework/views/RMComm.h"
#include "platform/MessageBox.h"

namespace ravelo {

namespace {

std::string Text(const std::string& key) { return g_pLanguages != nullptr ? g_pLanguages->Translate(key) : key; }

constexpr uint32_t kThemeColour = 0x10000402;
constexpr int kKeyF10 = 121;
constexpr int kKeyF12 = 123;
constexpr uint32_t kCtrl = 0x10000;
constexpr uint32_t kHotKeys[] = {113,         116, kCtrl + 116, 117, kCtrl + 117, 118,          kCtrl + 118, 119,
                                 kCtrl + 119, 120, 121,         122, 123,         kCtrl + 0x26, kCtrl + 0x28};

const STaskGroupEntry& TimingTasks()
{
    static const STaskGroupEntry group{
        "lgLabel_Timing_Tasks",
        {{"lgButton_New_Run", CTimingPage::kNewRun, 3, false},
         {"lgLabel_Edit_Run_Details", CTimingPage::kEditRun, 5, false},
         {"lgLabel_Clear_Results", CTimingPage::kClearResults, 13, false},
         {"lgLabel_Import_Passings", CTimingPage::kImportPassings, 37, false},
         {"lgLabel_Insert_Manual_Passing", CTimingPage::kInsertManualPassing, 43, false}}};
    return group;
}
const STaskGroupEntry& ViewTasks()
{
    // Pictures 6 and 48 and the two Show captions are written again by UpdateTasks, which also
    // puts Hide in their place; change them in both spots.
    static const STaskGroupEntry group{"lgLabel_View_Tasks",
                                       {{"lgLabel_Show_Passing_Monitor", CTimingPage::kPassingMonitor, 6, false},
                                        {"lgLabel_Show_Track_Chart", CTimingPage::kTrackChart, 11, false},
                                        {"lgLabel_Show_Announcements", CTimingPage::kShowAnnouncements, 9, false},
                                        {"lgLabel_Show_Incompatible_Tx", CTimingPage::kIncompatibleTx, 48, false},
                                        {"lgLabel_Hourly_Print_Outs", CTimingPage::kPrintScheduler, 0, false},
                                        {"lgLabel_Passing_Photos", CTimingPage::kPassingPhotos, 44, true},
                                        {"lgLabel_Finish_Photos", CTimingPage::kFinishPhotos, 45, true},
                                        {"lgButton_Switch_View", CTimingPage::kSwitchView, 10, true}}};
    return group;
}
const STaskGroupEntry& PublishTasks()
{
    static const STaskGroupEntry group{
        "lgLabel_Publish_Tasks",
        {{"lgMenu_Export_Passings", CTimingPage::kExportPassings, 29, false},
         {"lgMenu_Print_Passings", CTimingPage::kPrintPassings, 0, false},
         {"lgMenu_Print_Results", CTimingPage::kPrintResults, 0, false},
         {"lgobsMenu_Advanced_Print_Results", CTimingPage::kAdvancedPrintResults, 0, false}}};
    return group;
}

constexpr uint32_t kFlagRunning = CBaseRun::kFlagActive;
bool IsRunning(const CBaseRun* run) { return run != nullptr && (run->m_flags & kFlagRunning) != 0; }
bool HasResults(const CBaseRun* run) { return run != nullptr && (run->m_flags & CBaseRun::kFlagHasResults) != 0; }

void BuildTemplate(CZTLDialog& d)
{
    // The id becomes the object name as decimal text, and the ids have to match those OnInitDialog
    // passes to GetDlgItem. Coordinates are in dialog units, converted for this dialog. The task
    // control, kTasksId, is not placed here because OnInitDialog creates it.
    const auto place = [&d](QWidget* widget, int id, int x, int y, int cx, int cy) {
        widget->setObjectName(QString::number(id));
        widget->setGeometry(DialogUnits(d, x, y, cx, cy));
    };
    place(new CZTLStatic(&d), 1001, 2, 5, 78, 9);
    auto* schedule = new QCheckBox(&d);
    schedule->setText(QStringLiteral("lgButton_Schedule"));
    place(schedule, 1003, 82, 4, 60, 10);
    place(new CRMRunComboBox(&d), 1004, 2, 15, 140, 12);
    place(new CUTF8Button(&d), 1005, 1, 30, 140, 14);
    place(new CDMTimelineListBox(&d), CTimingPage::kTimelinesId, 2, 225, 140, 50);
}

}  // namespace

CTimingPage::CTimingPage(const SPageServices& services)
    : m_pModule(services.module),
      m_pRMComm(services.rmComm),
      m_pDMComm(services.dmComm),
      m_pCMComm(services.cmComm),
      m_printSchedule(std::make_unique<CPrintSchedule>())
{
}

// The body still runs as a complete CTimingPage, so the header, which was given this page, goes
// while the page can answer it. The timer and the run observer are stopped first, so neither can
// reach a header that is already gone.
CTimingPage::~CTimingPage()
{
    if (m_timerId != 0)
        killTimer(m_timerId);
    if (m_pRMComm != nullptr && m_pRMComm->GetData() != nullptr)
        m_pRMComm->GetData()->CRunsSubject::RemoveObserver(this);
    m_header.reset();
    m_passingCounter.reset();
    m_incompatible.reset();
}

std::string CTimingPage::GetCaption() const { return Text("lgButton_Timing"); }

// The order matters: the controls must exist before they are fetched, the task control before its
// groups, and the picker before the task control's rectangle and the schedule mode. The header
// comes late; Layout returns at once until it exists, so an early resize does nothing.
bool CTimingPage::OnInitDialog()
{
    CFrameLibraryPage::OnInitDialog();
    if (m_pRMComm != nullptr && m_pRMComm->GetData() != nullptr) {
        LinkObserver(static_cast<CRunsObserver*>(this), static_cast<CRunsSubject*>(m_pRMComm->GetData()));
        LinkObserver(static_cast<CSettingObserver*>(this), static_cast<CSettingSubject*>(m_pRMComm->GetData()));
    }
    m_timelines = GetDlgItem<CDMTimelineListBox>(kTimelinesId);
    if (m_pDMComm != nullptr && m_pRMComm != nullptr)
        m_timelines->Initialize(m_pDMComm, m_pRMComm->GetData());
    else
        m_timelines->hide();
    if (m_pModule != nullptr)
        for (uint32_t key : kHotKeys)
            m_pModule->RegisterHotKey(key, true);
    m_timerId = startTimer(500);
    m_passingCounter = std::make_unique<CPassingCounterDialog>(m_pModule, m_pDMComm, m_pRMComm);
    m_passingCounter->Create();
    m_passingCounter->hide();
    m_incompatible = std::make_unique<CIncompatibleTransponderDialog>(m_pModule, m_pDMComm, m_pRMComm);
    m_incompatible->Create();
    m_incompatible->hide();

    m_label = GetDlgItem<CZTLStatic>(1001);
    if (m_label != nullptr) {
        if (g_pUITheme != nullptr) {
            m_label->setFont(g_pUITheme->m_pFontBold);
            const COLORREF colour = g_pUITheme->GetColor(kThemeColour);
            QPalette palette = m_label->palette();
            palette.setColor(QPalette::WindowText, QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour)));
            m_label->setPalette(palette);
        }
        m_label->setText(QString::fromStdString(Text("lgLabel_Select_a_Run")));
    }
    m_images = std::make_unique<CImageList>();
    m_images->Create(LoadResourceImage(EResourceKind::kBitmap, 14524), 16, RGB(255, 0, 255));

    m_picker = GetDlgItem<CRMRunComboBox>(1004);
    m_picker->Init(m_pRMComm, true);
    // Qt sends activated only for the user's own choice, so the setCurrentIndex calls in
    // OnPickerSelection do not lead back here.
    QObject::connect(m_picker, qOverload<int>(&QComboBox::activated), this, [this] { OnPickerSelection(); });

    m_switchButton = GetDlgItem<CUTF8Button>(1005);
    m_switchButton->hide();
    // Hidden and disabled go together, because Layout reads the enabled state to decide whether
    // the button takes up room. Visibility would not do, as a child counts as invisible while the
    // page itself is not on screen.
    m_switchButton->setEnabled(false);
    QObject::connect(m_switchButton, &QPushButton::clicked, this, [this] { OnCommand(kSwitchToActiveRun); });

    const QRect picker = m_picker->geometry();
    m_tasks = new CZTLTasksControl();
    m_tasks->Create(QRect(picker.left(), picker.bottom() + 5, picker.width(), 200 - picker.bottom() - 5), this,
                    kTasksId);
    m_tasks->Setup(m_images.get(), g_pUITheme != nullptr ? g_pUITheme->GetColor(kThemeColour) : 0, 14563);
    for (const STaskGroupEntry* group : {&TimingTasks(), &ViewTasks(), &PublishTasks()})
        m_tasks->AddGroup(*group);
    m_tasks->OnCommand = [this](int command) { OnCommand(command); };

    m_schedule = GetDlgItem<QCheckBox>(1003);
    // With nothing stored, the default of 1 turns the schedule on. The handler is connected to
    // clicked, which setChecked does not send, so starting up writes nothing to the profile.
    const bool schedule = AppProfile().GetProfileInt("Rezoze", "ShowSchedule", 1) != 0;
    m_schedule->setChecked(schedule);
    m_picker->SetScheduleMode(schedule);
    QObject::connect(m_schedule, &QCheckBox::clicked, this, [this] { OnScheduleClicked(); });

    CreateHeader();
    UpdateSwitchButton(false);
    return true;
}

void CTimingPage::CreateHeader()
{
    // The camera-server proxy is the main module's one.
    m_header = std::make_unique<CTimingContainer>(m_pModule, m_pRMComm, m_pCMComm, m_pDMComm, this, this);
    m_header->setObjectName(QStringLiteral("TimingContainer"));
    m_header->show();
    ++m_headerBuilds;
}

void CTimingPage::DetachData()
{
    if (m_header && m_header->HasRun())
        m_header->ClearRun();
}

bool CTimingPage::ReadEnableOval() const
{
    return m_pRMComm != nullptr && m_pRMComm->GetInt64Parameter("Enable Oval") == 1;
}

void CTimingPage::OnStart()
{
    SetLineupTask(ReadEnableOval());
    if (m_pRMComm != nullptr)
        if (CBaseRun* active = m_pRMComm->GetActiveRun())
            ShowRun(active);
}

CBaseRun* CTimingPage::GetShownRun() const { return m_header ? m_header->GetRun() : nullptr; }

void CTimingPage::SelectEvent(CBaseEvent* event)
{
    if (m_selectedEvent != nullptr && m_selectedEvent == event)
        return;
    // Stored before ShowRun can run below, because ShowRun compares the run's root event with it
    // and calls NotifyHost when they differ.
    m_selectedEvent = event;
    m_picker->SetEvent(event);
    if (m_timelines != nullptr && m_pDMComm != nullptr) {
        CBaseTrack* track = event != nullptr ? m_pRMComm->GetTrack(event->m_trackId) : nullptr;
        m_timelines->SetTrack(track, nullptr);
        Layout(width(), height());
    }
    // The shown run stays only if its root event has the selected id. With event 10 selected, a
    // run in group 12 under it stays, while a run whose root is 20, or a null selection, clears
    // the header.
    if (CBaseRun* shown = GetShownRun()) {
        CBaseEvent* root = m_pRMComm->GetRootEvent(shown->GetEvent());
        if (root == nullptr || event == nullptr || root->m_id != event->m_id)
            m_header->ClearRun();
    }
    CBaseRun* active = m_pRMComm->GetActiveRun();
    if (active != nullptr && m_selectedEvent != nullptr) {
        CBaseEvent* root = m_pRMComm->GetRootEvent(active->GetEvent());
        if (root != nullptr && root->m_id == m_selectedEvent->m_id)
            ShowRun(active);
    }
    UpdateSwitchButton(true);
}

// Stricter than ShowRun: a run with results is refused, and so is any change while the shown run
// is active. The picker and the switch button call ShowRun directly and skip these tests.
void CTimingPage::SelectRun(CBaseRun* run)
{
    if (run == nullptr || HasResults(run) || IsRunning(GetShownRun()))
        return;
    ShowRun(run);
}

// The old run is cleared before the new one is set, and UpdateSwitchButton comes last since it
// asks the header which run is shown. Asking for the run already shown does nothing, so it is not
// loaded again.
void CTimingPage::ShowRun(CBaseRun* run)
{
    if (run == nullptr || run == GetShownRun())
        return;
    if (m_header->HasRun())
        m_header->ClearRun();
    m_header->SetRun(run);
    m_picker->SelectRun(run);
    CBaseEvent* root = m_pRMComm->GetRootEvent(run->GetEvent());
    // The run may lie outside the selected event, for instance when the active run belongs to
    // another one; the host is then given its root event.
    if (root != m_selectedEvent)
        NotifyHost(root);
    UpdateSwitchButton(true);
}

void CTimingPage::OnHotKey(int key, int64_t time)
{
    // Handled ahead of the run test, so the counter can be reset with no run shown; other keys are
    // dropped then.
    if (key == kKeyF12) {
        if (m_passingCounter != nullptr)
            m_passingCounter->Reset();
        return;
    }
    if (GetShownRun() == nullptr)
        return;
    m_header->OnInput(key, time);
}

void CTimingPage::OnMenuCommand(int command)
{
    if (command == kSwitchToActiveRun)
        OnCommand(command);
}

void CTimingPage::Update(int action, CBaseRun* run, int, int)
{
    if (run == nullptr)
        return;
    if (action == 1 || action == 2)
        OnRunChanged(run);
    else if (action == 3 && IsShown(*run))
        m_header->ClearRun();
}

// By id: the shown run, once deleted, no longer looks up as shown.
bool CTimingPage::IsShown(const CBaseRun& run) const { return m_header && m_header->GetRunId() == run.m_id; }

void CTimingPage::Update(int, const std::string&, int, int)
{
    // The arguments are ignored: the one setting of interest is read again at any change, and an
    // unchanged value ends here without a rebuild.
    const bool oval = ReadEnableOval();
    if (oval == m_lineupTask)
        return;
    // The task is switched at once even if the rebuild has to wait. A later setting change would
    // then find both values equal, so it is m_rebuildPending that keeps the rebuild from being
    // lost.
    SetLineupTask(oval);
    RebuildHeader();
}

void CTimingPage::OnRunChanged(CBaseRun* run)
{
    if (run->IsDeleted()) {
        if (IsShown(*run))
            m_header->ClearRun();
        return;
    }
    // A run that becomes active is brought up by itself only while the header is empty; otherwise
    // the run on show stays.
    if (run != GetShownRun()) {
        if (IsRunning(run) && !m_header->HasRun())
            ShowRun(run);
        return;
    }
    // ShowRun would return at once for the run already shown, so the clear and the set are done
    // here.
    if (m_header->NeedsRebuild(*run)) {
        m_header->ClearRun();
        m_header->SetRun(run);
    }
    UpdateSwitchButton(true);
}

void CTimingPage::UpdateSwitchButton(bool relayout)
{
    if (IsRunning(GetShownRun())) {
        m_switchButton->hide();
        m_switchButton->setEnabled(false);
    } else if (m_pRMComm != nullptr && m_pRMComm->GetActiveRun() != nullptr) {
        m_switchButton->setText(QString::fromStdString(Text("lgHint_Switch_to_the_Current_Run")));
        m_switchButton->show();
        m_switchButton->setEnabled(true);
    }
    if (relayout)
        Layout(width(), height());
}

// Called on the timer's ticks and after one of the two windows is toggled. The captions follow the
// windows' visibility instead of a stored state, so a window opened or closed by other means gets
// the right caption at the next tick.
void CTimingPage::UpdateTasks()
{
    m_tasks->EnableTask(kTrackChart, true);
    m_tasks->EnableTask(kPassingMonitor, true);
    if (m_passingCounter != nullptr)
        m_tasks->SetTaskByCommand(
            kPassingMonitor,
            Text(m_passingCounter->isVisible() ? "lgLabel_Hide_Passing_Monitor" : "lgLabel_Show_Passing_Monitor"), 6,
            false);
    m_tasks->EnableTask(kIncompatibleTx, true);
    if (m_incompatible != nullptr)
        m_tasks->SetTaskByCommand(
            kIncompatibleTx,
            Text(m_incompatible->isVisible() ? "lgLabel_Hide_Incompatible_Tx" : "lgLabel_Show_Incompatible_Tx"), 48,
            false);
    m_tasks->EnableTask(kFinishPhotos, true);
    m_tasks->EnableTask(kPassingPhotos, true);
    // A new run needs an event, because NewRunGroupId reads the selected event without a test.
    m_tasks->EnableTask(kNewRun, m_selectedEvent != nullptr);
    // The dialog goes last, so its own settings for a task win over the ones made above.
    if (m_header != nullptr)
        m_header->GetDialog()->UpdateTasks(*m_tasks);
}

void CTimingPage::SetLineupTask(bool on)
{
    if (on == m_lineupTask)
        return;
    if (on)
        m_tasks->AddTask(0, Text("lgLabel_Create_a_Lineup"), kCreateLineup, 7, false, false);
    else
        m_tasks->RemoveTask(kCreateLineup);
    m_lineupTask = on;
}

void CTimingPage::RebuildHeader()
{
    // The old header, its dialog and components may be on the stack of a modal loop (a question,
    // a dialog, a menu, a printer or folder dialog): rebuild once none runs (the page timer tries
    // again).
    if (m_modalDepth > 0 || IsInModalLoop()) {
        m_rebuildPending = true;
        return;
    }
    m_rebuildPending = false;
    // Read before ClearRun and the reset, since the page knows the run only through the header
    // that is about to go.
    CBaseRun* run = GetShownRun();
    if (m_header->HasRun())
        m_header->ClearRun();
    // Destroyed ahead of CreateHeader; assigning over it would build the new header while the old
    // one still exists.
    m_header.reset();
    CreateHeader();
    if (run != nullptr)
        m_header->SetRun(run);
    Layout(width(), height());
}

// The selected event must not be null; OnCommand checks it. Say event 10 has groups 11 and 12. A
// shown run in 12 gives 12, no shown run gives whichever group the walk meets first, and without
// groups the result is 10. If 12 itself is selected, it is returned at once.
uint32_t CTimingPage::NewRunGroupId(const CBaseRun* shown)
{
    // Runs belong to a group of the event: the shown run's, else the event's first group; the
    // event itself only while it has no groups.
    const uint32_t eventId = m_selectedEvent->m_id;
    if (m_selectedEvent->m_parentId != CBaseEvent::kNone)
        return eventId;
    if (shown != nullptr) {
        const CBaseEvent* group = m_pRMComm->GetEvent(shown->GetEventId());
        if (group != nullptr && group->m_parentId == eventId)
            return group->m_id;
    }
    // The walk keeps its place inside m_pRMComm, as GetNextEvent takes no argument, so nothing in
    // the loop may start another walk over the events.
    for (CBaseEvent* event = m_pRMComm->GetFirstEvent(); event != nullptr; event = m_pRMComm->GetNextEvent())
        if (event->m_parentId == eventId)
            return event->m_id;
    return eventId;
}

void CTimingPage::OnCommand(int command)
{
    CDialogLib* library = CDialogLib::Instance();
    CBaseRun* run = GetShownRun();
    switch (command) {
    case kNewRun:
        if (library != nullptr && m_selectedEvent != nullptr)
            library->NewRunInEvent(NewRunGroupId(run));
        break;
    case kClearResults:
        ClearResults();
        break;
    case kImportPassings:
        if (library != nullptr)
            library->ImportPassings(run != nullptr ? run->m_id : 0xFFFFFFFF);
        break;
    case kInsertManualPassing:
        // Takes the path of the F10 key, including its test for a shown run, with the package's
        // current time, or 0 without a package.
        OnHotKey(kKeyF10, g_pPackage != nullptr ? g_pPackage->GetCurrentTime() : 0);
        break;
    case kSwitchView:
        // The dialog acts first and may then be destroyed by RebuildHeader, so the call on it must
        // have returned. In a modal loop the rebuild is left to the timer.
        m_header->GetDialog()->OnCommand(command);
        RebuildHeader();
        break;
    case kSwitchToActiveRun:
        if (m_pRMComm->GetActiveRun() != nullptr)
            ShowRun(m_pRMComm->GetActiveRun());
        break;
    case kPassingMonitor:
        m_passingCounter->setVisible(!m_passingCounter->isVisible());
        UpdateTasks();
        break;
    case kIncompatibleTx:
        m_incompatible->setVisible(!m_incompatible->isVisible());
        UpdateTasks();
        break;
    default:
        // Tasks the page does not handle itself, such as kEditRun, kTrackChart or the prints, end
        // up here.
        m_header->GetDialog()->OnCommand(command);
        break;
    }
}

void CTimingPage::ClearResults()
{
    CBaseRun* run = GetShownRun();
    if (run == nullptr)
        return;
    // Only the id and the two flags are kept across the question: the run object may be gone once
    // the answer comes, so it is fetched again and not reached through the old pointer.
    const uint32_t askedId = run->m_id;
    const uint32_t askedState = run->m_flags & (kFlagRunning | CBaseRun::kFlagHasResults);
    char question[512];
    std::snprintf(question, sizeof question, Text("lgMsgGeneral_Clear_results_of_Run").c_str(), run->GetName().c_str());
    // The timer can fire while the question is open; the count makes RebuildHeader wait, so the
    // header is not replaced under this call.
    ++m_modalDepth;
    const int answer = platform::ShowMessageBox(this, question, Text("lgTitle_Confirm_Clear_Results"),
                                                MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
    --m_modalDepth;
    // Only the run asked about, in the state it was asked in: another console may have deleted,
    // restarted or stopped it meanwhile, or another run may be shown now.
    run = GetShownRun();
    // For example, a run that was stopped when asked about and is started before the answer
    // differs from askedState in kFlagRunning, and nothing is changed.
    if (answer != IDYES || run == nullptr || run->m_id != askedId ||
        (run->m_flags & (kFlagRunning | CBaseRun::kFlagHasResults)) != askedState)
        return;
    CModifyRun* change = m_pRMComm->ModifyRun(run);
    change->m_flags &= ~(kFlagRunning | CBaseRun::kFlagHasResults);
    change->SetResultStatus(CBaseRun::kResultNone);
    // Under this finish method the distance is emptied with the results; under others it stays as
    // it was.
    if (run->m_finishMethod == CBaseRun::kFinishTime)
        change->m_raceDistance = CBaseRun::kNoDistance;
    if (CBaseCompetitorContainer* competitors = run->GetCompetitorContainer())
        for (CBaseCompetitor* c = competitors->GetFirst(); c != nullptr; c = competitors->GetNext()) {
            CModifyCompetitor* competitor = m_pRMComm->ModifyCompetitor(run->m_id, c->m_id);
            if (competitor == nullptr)
                continue;
            competitor->m_points = 0;
            competitor->m_status = 0;
            competitor->m_correctionLaps = 0;
            competitor->m_correctionPoints = 0;
            competitor->m_correctionTotalTime = 0;
            competitor->m_correctionBestLapTime = 0;
        }
    if (CBaseAnnouncementContainer* announcements = run->GetAnnouncementContainer())
        for (CBaseAnnouncement* a = announcements->GetFirst(); a != nullptr; a = announcements->GetNext())
            m_pRMComm->DeleteAnnouncement(run->m_id, a->m_id);
    m_pRMComm->Commit(0, 0);
}

void CTimingPage::OnPickerSelection()
{
    // The chosen entry may not be a run. The walk then goes down to the next one that is: if entry
    // 3 has no run and 4 has, 4 is selected and shown. If none follows, the selection is taken
    // away.
    for (int item = m_picker->currentIndex(); item >= 0 && item < m_picker->count(); ++item) {
        m_picker->setCurrentIndex(item);
        if (CBaseRun* run = m_pRMComm->GetRun(static_cast<uint32_t>(m_picker->GetItemData(item)))) {
            if (run != GetShownRun())
                ShowRun(run);
            return;
        }
    }
    m_picker->setCurrentIndex(-1);
}

void CTimingPage::OnScheduleClicked()
{
    const bool schedule = m_schedule->isChecked();
    m_picker->SetScheduleMode(schedule);
    AppProfile().WriteProfileInt("Rezoze", "ShowSchedule", schedule ? 1 : 0);
    m_picker->showPopup();
}

void CTimingPage::Layout(int cx, int cy)
{
    if (m_picker == nullptr || m_tasks == nullptr || !m_header)
        return;
    // QRect::bottom is the last pixel inside, hence the + 1. With the picker's bottom at 40 the
    // tasks start at 46; with the button enabled and its bottom at 70, at 74.
    const QRect picker = m_picker->geometry();
    int top = picker.bottom() + 1 + 5;
    if (m_switchButton != nullptr && m_switchButton->isEnabled())
        top = m_switchButton->geometry().bottom() + 1 + 3;
    int reserve = 0;
    if (m_timelines != nullptr && m_pDMComm != nullptr) {
        const int h = TimelineListHeight(m_timelines->GetCount(), cy);
        m_timelines->setGeometry(m_timelines->x(), cy - h - 5, m_timelines->width(), h);
        reserve = h + 5;
    }
    // With cy 800, two timelines and top 46, the list is 144 high at y 651, reserve is 149 and the
    // tasks get 599, ending 6 pixels above the list.
    m_tasks->setGeometry(picker.left(), top, m_tasks->width(), cy - reserve - top - 6);
    const int right = picker.right() + 1;
    m_header->setGeometry(right + 5, 4, cx - right - 10, cy - (picker.top() - 20) - 5);
}

// On a page 800 high, 3 items get 216, while 5 would want 360, leave only 440 and are cut to 300.
// On one 560 high, a single item comes to 60 and is raised to 72; a page under 500 gives a
// negative value and also ends at 72.
int CTimingPage::TimelineListHeight(int items, int cy)
{
    int h = items * 72;
    if (cy - h < 500)
        h = cy - 500;
    return h < 73 ? 72 : h;
}

void CTimingPage::resizeEvent(QResizeEvent* event)
{
    CFrameLibraryPage::resizeEvent(event);
    Layout(event->size().width(), event->size().height());
}

void CTimingPage::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timerId)
        return CFrameLibraryPage::timerEvent(event);
    if (m_rebuildPending)
        RebuildHeader();
    // Timelines and decoders come and go with the decoder manager's reports.
    if (m_timelines != nullptr && m_timelines->GetCount() != m_timelineRows) {
        // Remembered so that the layout runs once for a change and not at every tick.
        m_timelineRows = m_timelines->GetCount();
        Layout(width(), height());
    }
    UpdateTasks();
}

void RegisterTimingTexts()
{
    RegisterLanguageTable(TimingLanguageTable());
    RegisterLanguageTable(ControlsLanguageTable());
    RegisterLanguageTable(CameraLanguageTable());
    RegisterLanguageTable(WizardsLanguageTable());
}

void RegisterTimingPage()
{
    // The factory runs later, when a page is asked for; texts, dialogs and template are registered
    // by then.
    RegisterTimingTexts();
    InstallDecoderDialogs();
    RegisterDialogTemplate(CTimingPage::kDialogId, BuildTemplate);
    // The main module makes the page at start, with the profile in place: the camera template is
    // written there first, so the operator always finds one to edit.
    RegisterPageFactory(EPageKind::kTiming, [](const SPageServices& services) {
        EnsureAlKamelUrlTemplate();
        return std::make_unique<CTimingPage>(services);
    });
}

}  // namespace ravelo
