/*
 * Shows the results of one run or merge of the current event and carries out the tasks offered for
 * it. An event picked in the combo box goes to the host, and SelectEvent takes it into m_event and
 * the frame. A choice in the frame comes back through SelectItem, which fills the pane, stores the
 * id in m_selection and refreshes the tasks. Task clicks and the page's menu meet in OnCommand,
 * whose helpers change data through m_pRMComm and commit. The two Update overloads receive the run
 * and merge notices. The controls exist only after OnInitDialog, which therefore links the
 * observers late.
 */
#include "Libraries/ResultPage/page/ResultPage.h"

#include <algorithm>
#include <map>
#include <vector>

#include <QResizeEvent>
#include <QTreeWidgetItem>

#include "Libraries/RegistrationPage/EventTreeCtrl.h"
#include "Libraries/ResultPage/dialogs/ExportPassingDayDialog.h"
#include "Libraries/ResultPage/page/CommitContext.h"
#include "Libraries/ResultPage/panes/CopyCompetitorsDialog.h"
#include "Libraries/ResultPage/panes/ResultFrameWnd.h"
#include "Libraries/Wizards/MergeDefinition.h"
#include "console/controls/ImageList.h"
#include "console/controls/UITheme.h"
#include "console/controls/ZTLMenu.h"
#include "console/controls/ZTLStatic.h"
#include "console/controls/ZTLTasksControl.h"
#include "console/resources/Resources.h"
#include "console/shell/ConsoleWindow.h"
#include "console/shell/DialogLib.h"
#include "console/widgets/RMEventComboBox.h"
#include "framework/data/BaseCompetitor.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BaseMerge.h"
#include "framework/data/BaseRun.h"
#include "framework/data/Data.h"
#include "framework/data/Merge.h"
#include "framework/data/ModifyCompetitor.h"
#include "framework/data/ModifyMerge.h"
#include "framework/data/ModifyMergeRow.h"
#include "framework/data/ModifyRun.h"
#include "framework/kernel/Languages.h"
#include "framework/kernel/Parameters.h"
#include "framework/views/RMComm.h"
#include "platform/MessageBox.h"

namespace ravelo {

namespace {

// Without a language table the key itself is returned, so captions show their key names instead of
// being blank.
std::string Text(const std::string& key) { return g_pLanguages != nullptr ? g_pLanguages->Translate(key) : key; }

constexpr uint32_t kThemeColour = 0x10000408;
constexpr COLORREF kTasksColour = 0x1818A3;
constexpr unsigned kTaskBitmap = 10091;
constexpr unsigned kTasksPicture = 10132;
constexpr unsigned kMenuBitmap = 220;
constexpr unsigned kTreeBitmap = 10096;
constexpr int kMenuPosition = 1;
constexpr int kMargin = 5;
constexpr int kGroupIcon = 12;
// The top bits of an id tell its kind, and the tests below read them in a fixed order: event
// first, then run, then merge.
constexpr uint32_t kRunBit = 0x40000000;
constexpr uint32_t kMergeBit = 0x20000000;
constexpr uint32_t kEventBit = 0x80000000;
constexpr uint32_t kResultProvisional = 2;
constexpr uint32_t kResultOfficial = 3;
// Menu commands of StartingGrid. Candidates count up from 31000, so 1000 of them (31000 to 31999)
// fit below kGridResults.
constexpr unsigned kGridResults = 32000;
constexpr unsigned kGridWizard = 30000;
constexpr unsigned kFirstGridCandidate = 31000;
enum EAction { kAdded = 1, kModified = 2, kRemoved = 3 };

// kNone is ruled out first, then the event bit outranks the run bit: 0x40000005 is a run,
// 0xC0000005 is not.
bool IsRun(uint32_t id) { return id != CResultPage::kNone && (id & kEventBit) == 0 && (id & kRunBit) != 0; }
// Both higher bits must be clear, so an id passes at most one of the two tests: 0x20000003 is a
// merge, while 0x60000003 counts as a run.
bool IsMerge(uint32_t id)
{
    return id != CResultPage::kNone && (id & (kEventBit | kRunBit)) == 0 && (id & kMergeBit) != 0;
}

using P = CResultPage;
// The command in each entry ties a task to its case in OnCommand and to its rule in
// UpdateTaskStates; a new task needs at least the case, or a click on it does nothing. The caption
// of kTrackChart is only the first one, as ToggleTrackChart replaces it.
const STaskGroupEntry kGroups[] = {
    {"lgLabel_Result_Tasks",
     {{"lgButton_AssignPoints", P::kAssignPoints, 20, true},
      {"lgButton_ClearPoints", P::kClearPoints, 54, true},
      {"lgButton_EditPointsScheme", P::kEditPointsSchemes, 55, true},
      {"lgLabel_Create_Starting_Grid", P::kStartingGrid, 21, true},
      {"lgButton_Announcements", P::kAnnouncements, 22, true},
      {"lgButton_Penalties", P::kPenalties, 23, true},
      {"lgButton_Copy_to_Run", P::kCopyToRun, 24, true}}},
    {"lgLabel_Merged_Result_Tasks",
     {{"lgButton_New_Merge_Easy", P::kNewMergeEasy, 25, true},
      {"lgButton_New_Merge", P::kNewMerge, 25, true},
      {"lgButton_Modify_Merge", P::kModifyMerge, 26, true},
      {"lgButton_Calculate_Merge", P::kCalculateMerge, 28, true},
      {"lgButton_Clear_Merge", P::kClearMerge, 27, true},
      {"lgButton_Start_Live_Merge", P::kStartLiveMerge, 52, true},
      {"lgButton_Stop_Live_Merge", P::kStopLiveMerge, 53, true}}},
    {"lgLabel_Publish_Tasks",
     {{"lgobsButton_Make_Official", P::kMakeOfficial, 56, true},
      {"lgMenu_Upload", P::kUpload, 29, true},
      {"lgButton_Export_Results", P::kExportResults, 30, true},
      {"lgButton_Export_Laptimes", P::kExportLaptimes, 30, true},
      {"lgButton_Export_Points", P::kExportPoints, 38, true},
      {"lgButton_Print", P::kPrint, 15, true},
      {"lgobsMenu_Advanced_Print_Results", P::kAdvancedPrint, 15, false},
      {"lgobsButton_Export_Day_Passings", P::kExportDayPassings, 34, true}}},
    {"lgLabel_View_Tasks", {{"lgLabel_Hide_Track_Chart", P::kTrackChart, 51, false}}},
};

// Makes only the label and the picker, in dialog units. Their object names carry the control ids
// as text, and OnInitDialog fetches them by those ids; the task list and the result frame are
// created there and placed from the picker's geometry.
void BuildTemplate(CZTLDialog& d)
{
    const auto place = [&d](QWidget* widget, int id, int x, int y, int cx, int cy) {
        widget->setObjectName(QString::number(id));
        widget->setGeometry(DialogUnits(d, x, y, cx, cy));
    };
    place(new CZTLStatic(&d), CResultPage::kEventLabelId, 2, 5, 140, 8);
    place(new CRMEventComboBox(&d), CResultPage::kEventPickerId, 2, 15, 140, 12);
}

}  // namespace

CResultPage::CResultPage(const SPageServices& services) : m_pModule(services.module), m_pRMComm(services.rmComm) {}

CResultPage::~CResultPage()
{
    // The menu sits in the main window's bar and not in the page, so it has to be taken out
    // explicitly.
    RemoveMenu();
    if (m_pRMComm != nullptr && m_pRMComm->GetData() != nullptr) {
        // The data object is a subject of both kinds, so each call names the base it means.
        // Without these calls a later notice would reach a destroyed page.
        m_pRMComm->GetData()->CRunsSubject::RemoveObserver(this);
        m_pRMComm->GetData()->CMergesSubject::RemoveObserver(this);
    }
}

std::string CResultPage::GetCaption() const { return Text("lgButton_ResultPostProcessing"); }

bool CResultPage::OnInitDialog()
{
    CFrameLibraryPage::OnInitDialog();
    // The callback reads m_frame when it runs, not when it is made, so it may fire only after the
    // constructor has returned and the member is set.
    m_frame = new CResultFrameWnd(m_pModule, m_pRMComm, this,
                                  [this](uint32_t id) { SelectItem(id, m_frame->GetClassFilter()); });
    m_images = std::make_unique<CImageList>();
    m_images->Create(LoadResourceImage(EResourceKind::kBitmap, kTaskBitmap), 16, RGB(255, 0, 255));
    m_picker = GetDlgItem<CRMEventComboBox>(kEventPickerId);
    m_picker->Init(m_pRMComm);
    // Qt emits activated for a choice by the user only, so the setCurrentIndex calls in
    // OnEventPicked do not bring it back in here.
    QObject::connect(m_picker, qOverload<int>(&QComboBox::activated), this, [this] { OnEventPicked(); });

    const QRect picker = m_picker->geometry();
    m_tasks = new CZTLTasksControl();
    // The height of 100 is provisional; the Layout call further down sets the real one.
    // QRect::bottom() is the last row inside the rectangle, hence the + 1 before the margin.
    m_tasks->Create(QRect(picker.left(), picker.bottom() + 1 + kMargin, picker.width(), 100), this, kTasksId);
    m_tasks->Setup(m_images.get(), kTasksColour, kTasksPicture);
    for (const STaskGroupEntry& group : kGroups)
        m_tasks->AddGroup(group);
    m_tasks->OnCommand = [this](int command) { OnCommand(command); };

    auto* label = GetDlgItem<CZTLStatic>(kEventLabelId);
    label->setText(QString::fromStdString(Text("lgLabel_Select_Current_Event")));
    if (g_pUITheme != nullptr) {
        const COLORREF colour = g_pUITheme->GetColor(kThemeColour);
        label->setFont(g_pUITheme->m_pFontBold);
        QPalette palette = label->palette();
        // A COLORREF holds red in its lowest byte, so the colour is split into its parts for
        // QColor instead of being passed as one number.
        palette.setColor(QPalette::WindowText, QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour)));
        label->setPalette(palette);
    }
    UpdateTaskStates();
    m_frame->show();
    Layout(width(), height());
    if (m_pRMComm != nullptr && m_pRMComm->GetData() != nullptr) {
        // Linked after the frame and the tasks exist, because both Update overloads use them. The
        // casts choose the matching observer and subject bases of objects that have more than one.
        LinkObserver(static_cast<CRunsObserver*>(this), static_cast<CRunsSubject*>(m_pRMComm->GetData()));
        LinkObserver(static_cast<CMergesObserver*>(this), static_cast<CMergesSubject*>(m_pRMComm->GetData()));
    }
    InstallMenu();
    return true;
}

void CResultPage::resizeEvent(QResizeEvent* event)
{
    CFrameLibraryPage::resizeEvent(event);
    Layout(event->size().width(), event->size().height());
}

// Places the tasks under the picker and the frame to the right of both, starting level with the
// label. With a picker at x 0, y 30, 200 wide and 20 high in a page of 800 by 400, the tasks start
// at y 55 and are 340 high, and the frame starts at x 205 and is 590 wide.
void CResultPage::Layout(int cx, int cy)
{
    // A resize event can arrive before OnInitDialog has made the controls.
    if (m_picker == nullptr || m_tasks == nullptr || m_frame == nullptr)
        return;
    const QRect picker = m_picker->geometry();
    const int top = picker.bottom() + 1 + kMargin;
    // The lower bound of 0 keeps a very small window from giving a negative height; the frame's
    // size below is bounded in the same way.
    m_tasks->setGeometry(picker.left(), top, picker.width(), std::max(0, cy - top - kMargin));
    const int left = picker.right() + 1 + kMargin;
    const int frameTop = GetDlgItem<CZTLStatic>(kEventLabelId)->y();
    m_frame->setGeometry(left, frameTop, std::max(0, cx - left - kMargin), std::max(0, cy - frameTop - kMargin));
    m_tasks->update();
}

// Does nothing without a main window or menu bar, or when the popup is already in, so a second
// call cannot add it twice.
void CResultPage::InstallMenu()
{
    IConsoleWindow* window = ConsoleMainWindow();
    CZTLMenu* bar = window != nullptr ? window->GetMenu() : nullptr;
    if (bar == nullptr || m_onlineMenu != nullptr)
        return;
    const QImage images = LoadResourceImage(EResourceKind::kBitmap, kMenuBitmap);
    m_onlineMenu = bar->InsertPopup(kMenuPosition, kMenuCaption);
    m_onlineMenu->AppendImageItem(MF_STRING, kUploadMenu, Text("lgMenu_Upload").c_str(), &images, 13);
    m_onlineMenu->AppendImageItem(MF_STRING, kAccountSettings, Text("lgMenu_Account_Settings").c_str(), &images, 6);
    window->DrawMenuBar();
}

void CResultPage::RemoveMenu()
{
    IConsoleWindow* window = ConsoleMainWindow();
    CZTLMenu* bar = window != nullptr ? window->GetMenu() : nullptr;
    if (bar == nullptr || m_onlineMenu == nullptr)
        return;
    // Searched by caption instead of using kMenuPosition, since other changes to the bar may have
    // moved the popup since it was inserted.
    const int position = FindMenuItem(bar, kMenuCaption);
    if (position >= 0)
        bar->DeleteItem(static_cast<unsigned>(position), MF_BYPOSITION);
    // Cleared even when the caption was not found, so no pointer to a deleted popup is kept and
    // InstallMenu can add a new one.
    m_onlineMenu = nullptr;
    window->DrawMenuBar();
}

// Lets through only the two commands of the page's own popup; other menu commands are ignored.
void CResultPage::OnMenuCommand(int command)
{
    if (command == kUploadMenu || command == kAccountSettings)
        OnCommand(command);
}

// Answers from the task control's own state, the one UpdateTaskStates sets. A command that has no
// task gives false. It needs m_tasks, so it may be called only after OnInitDialog.
bool CResultPage::IsTaskEnabled(int command) const
{
    for (const auto& group : m_tasks->GetGroups())
        for (const auto& task : group->m_tasks)
            if (task->m_nCommand == command)
                return task->m_bEnabled;
    return false;
}

// Forgets the event as well as the selection but leaves the frame as it is. ClearPane is the
// counterpart: it empties the frame's pane and keeps the event.
void CResultPage::ClearSelection()
{
    m_event = nullptr;
    m_selection = kNone;
    UpdateTaskStates();
}

void CResultPage::ClearPane()
{
    m_frame->ClearPane();
    m_selection = kNone;
    UpdateTaskStates();
}

void CResultPage::OnEventPicked()
{
    // Rows whose data is -1 carry no event, so the choice slides down to the next row that does:
    // picking row 0 of the data -1, 7 ends on row 1. When only such rows follow, the index becomes
    // -1 and nothing is selected.
    while (m_picker->currentIndex() >= 0 && m_picker->currentData().toLongLong() == -1) {
        if (m_picker->currentIndex() + 1 >= m_picker->count()) {
            m_picker->setCurrentIndex(-1);
            break;
        }
        m_picker->setCurrentIndex(m_picker->currentIndex() + 1);
    }
    if (m_picker->currentIndex() < 0 || m_pRMComm == nullptr)
        return;
    CBaseEvent* event = m_pRMComm->GetEvent(static_cast<uint32_t>(m_picker->currentData().toLongLong()));
    // Only the host is told here. m_event stays as it is until SelectEvent is called, which also
    // makes picking the current event again a no-op.
    if (event != nullptr && event != m_event)
        NotifyHost(event);
}

// A null event is accepted and leaves the page without one. The comparison is by pointer, so the
// same event object returns at once.
void CResultPage::SelectEvent(CBaseEvent* event)
{
    if (event == m_event)
        return;
    m_event = event;
    m_picker->SelectEvent(event);
    // The shown run or merge belongs to the former event, so its pane goes before the frame gets
    // the new one.
    if (m_selection != kNone)
        ClearPane();
    m_frame->SetEvent(event);
    UpdateTaskStates();
}

// Makes a run or merge the shown one. The signed test turns event ids away and leaves the present
// pane standing: 0x80000001 is below -1 as a signed number, while -1 itself and run or merge ids
// pass. An id that is neither run nor merge clears the old pane and shows nothing new.
void CResultPage::SelectItem(uint32_t id, const std::string& classFilter)
{
    // Event ids have bit 31 set.
    if (static_cast<int32_t>(id) < -1)
        return;
    // The filter is part of the comparison, so the same run with another class is shown anew.
    if (id == m_selection && classFilter == m_classFilter)
        return;
    if (m_selection != kNone)
        ClearPane();
    m_selection = id;
    if (IsRun(id)) {
        m_classFilter = classFilter;
        CBaseRun* run = m_pRMComm->GetRun(id);
        m_frame->ShowRun(run, classFilter);
        if (run != nullptr) {
            // Remembered so that Update can tell a change of type or a start or stop, which
            // rebuilds the pane, from other changes to the run.
            m_runType = run->m_type;
            m_runRunning = run->IsActive();
        }
    } else if (IsMerge(id)) {
        m_classFilter = classFilter;
        m_frame->ShowMerge(m_pRMComm->GetMerge(id), classFilter);
    }
    UpdateTaskStates();
}

// Derives the tasks' states afresh from m_selection, m_event, m_liveMerge and the flags of the
// selected run or merge. It has to be called after any of these changes; the methods that set them
// do so. Before the tasks exist it does nothing.
void CResultPage::UpdateTaskStates()
{
    if (m_tasks == nullptr)
        return;
    const uint32_t s = m_selection;
    const CBaseRun* run = IsRun(s) && m_pRMComm != nullptr ? m_pRMComm->GetRun(s) : nullptr;
    const CBaseMerge* merge = IsMerge(s) && m_pRMComm != nullptr ? m_pRMComm->GetMerge(s) : nullptr;
    const bool any = s != kNone;
    // A run qualifies with or without results, since StartingGrid can use it as source or target;
    // a merge must have been calculated.
    m_tasks->EnableTask(
        kStartingGrid,
        any && (IsRun(s) || (merge != nullptr && (merge->m_flags & CMergeDefinition::kFlagCalculated) != 0)));
    for (int command : {kAnnouncements, kAssignPoints, kPrint, kCopyToRun, kExportResults, kExportPoints, kClearPoints,
                        kAdvancedPrint})
        m_tasks->EnableTask(command, any);
    m_tasks->EnableTask(kPenalties, IsRun(s));
    m_tasks->EnableTask(kExportLaptimes, IsRun(s));
    m_tasks->EnableTask(kNewMergeEasy, m_event != nullptr);
    m_tasks->EnableTask(kModifyMerge, IsMerge(s));
    // One live merge blocks these three for every merge. With 0x20000003 live and 0x20000004
    // selected, all three are grey and so is kStopLiveMerge, which is offered on the live merge
    // alone.
    for (int command : {kCalculateMerge, kClearMerge, kStartLiveMerge})
        m_tasks->EnableTask(command, IsMerge(s) && m_liveMerge == kNone);
    m_tasks->EnableTask(kStopLiveMerge, IsMerge(s) && m_liveMerge == s);
    // Only a run that has results and is still provisional can be made official; a merge has no
    // such step.
    m_tasks->EnableTask(kMakeOfficial, run != nullptr && (run->m_flags & CBaseRun::kFlagHasResults) != 0 &&
                                           run->GetResultStatus() == kResultProvisional);
    m_tasks->EnableTask(kTrackChart, run != nullptr && run->IsActive());
}

// Notices about runs other than the shown one are dropped here, and the two numbers are not used.
void CResultPage::Update(int action, CBaseRun* run, int, int)
{
    if (run == nullptr || run->m_id != m_selection)
        return;
    if (action == kModified) {
        // A run that starts or stops running rebuilds its pane; other changes are the pane's.
        if (run->m_type != m_runType || run->IsActive() != m_runRunning) {
            // ClearPane resets m_selection to kNone; otherwise SelectItem would find the same id
            // already selected and return without rebuilding the pane.
            const uint32_t id = run->m_id;
            ClearPane();
            SelectItem(id, m_frame->GetClassFilter());
        }
    } else if (action == kRemoved) {
        ClearPane();
    }
}

// Unlike the overload for runs, this one must also look at merges that are not selected: a newly
// added one may be the page's own, and any modified one may have gone live.
void CResultPage::Update(int action, CBaseMerge* merge, int value1, int)
{
    if (merge == nullptr)
        return;
    if (action == kAdded) {
        // Only the merge the page's own wizard made: its add notice carries the wizard's context.
        if (m_newMergeContext != 0 && value1 == m_newMergeContext) {
            // Back to 0, which stands for no merge awaited. NewCommitContext draws from 1 upward,
            // so 0 cannot be mistaken for a real context.
            m_newMergeContext = 0;
            SelectItem(merge->m_id, m_frame->GetClassFilter());
        }
    } else if (action == kModified) {
        // Calculating or clearing a merge changes its flags, and the starting grid task depends on
        // them.
        if (merge->m_id == m_selection)
            UpdateTaskStates();
        // A non-zero option marks the merge as live. This is where m_liveMerge gets set after
        // CalculateMerge(true); the tree receives a copy of the id.
        if (merge->m_option != 0 && m_liveMerge != merge->m_id) {
            m_liveMerge = merge->m_id;
            if (m_frame->GetTree() != nullptr)
                m_frame->GetTree()->m_liveMergeId = merge->m_id;
            UpdateTaskStates();
        }
    } else if (action == kRemoved && merge->m_id == m_selection) {
        ClearPane();
    }
}

void CResultPage::SelectRunOrMergeMessage(bool merge)
{
    platform::ShowMessageBox(this, Text(merge ? "lgMsgGeneral_Please_Select_Merge" : "lgMsgGeneral_Please_Select_Run"),
                             Text(merge ? "lgTitle_Select_a_Merge" : "lgTitle_Select_a_Run"),
                             MB_OK | MB_ICONINFORMATION);
}

// Central switch for task and menu commands. The cases test the selection again because nothing
// here consults the tasks' enabled state.
void CResultPage::OnCommand(int command)
{
    CDialogLib* library = CDialogLib::Instance();
    // The helpers called below use m_pRMComm and the dialog library without a null test of their
    // own and rely on this one.
    if (library == nullptr || m_pRMComm == nullptr)
        return;
    switch (command) {
    case kAnnouncements:
    case kPenalties:
    case kAssignPoints:
        if (m_event == nullptr) {
            SelectRunOrMergeMessage(false);
        } else if (command == kAnnouncements) {
            library->ShowAnnouncements(m_selection);
        } else if (command == kPenalties) {
            library->ShowPenalties(m_selection);
        } else {
            library->ShowPointsWizard(m_selection);
        }
        break;
    case kPrint:
        m_frame->Print();
        break;
    case kStartingGrid:
        StartingGrid();
        break;
    case kCopyToRun:
        CopyToRun();
        break;
    case kExportResults:
        m_frame->Export();
        break;
    case kExportLaptimes:
        if (IsRun(m_selection))
            library->ExportLapTimes(m_selection);
        break;
    case kNewMergeEasy:
    case kNewMerge:
        NewMergeOfGroup(command == kNewMergeEasy ? 1 : 0);
        break;
    case kModifyMerge:
        if (m_event != nullptr && m_selection != kNone)
            library->EditMerge(m_selection);
        break;
    case kCalculateMerge:
        if (!IsMerge(m_selection))
            SelectRunOrMergeMessage(true);
        else
            CalculateMerge(false);
        break;
    case kClearMerge:
        if (!IsMerge(m_selection))
            SelectRunOrMergeMessage(true);
        else
            ClearMerge();
        break;
    case kColumns:
        if (m_selection != kNone)
            m_frame->ShowColumns();
        break;
    case kUpload:
    case kUploadMenu:
        if (m_event != nullptr)
            library->ShowUploadDialog(m_event->m_id, -1);
        break;
    case kExportPoints:
        library->ExportPoints(m_selection);
        break;
    case kTrackChart:
        ToggleTrackChart();
        break;
    case kAccountSettings:
        library->OpenUploadSettings();
        break;
    case kStartLiveMerge:
        // A second merge cannot go live beside the first: this is tested before the kind of
        // selection, so the operator hears about the live merge first.
        if (m_liveMerge != kNone)
            platform::ShowMessageBox(this, Text("lgMsgGeneral_Merge_Already_Live"), Text("lgTitle_Merge_Already_Live"),
                                     MB_OK | MB_ICONINFORMATION);
        else if (!IsMerge(m_selection))
            SelectRunOrMergeMessage(true);
        else
            CalculateMerge(true);
        break;
    case kStopLiveMerge:
        if (!IsMerge(m_selection))
            SelectRunOrMergeMessage(true);
        else
            StopLiveMerge();
        break;
    case kClearPoints:
        ClearPoints();
        break;
    case kEditPointsSchemes:
        library->ShowPointSchemes();
        break;
    case kAdvancedPrint:
        AdvancedPrint();
        break;
    case kMakeOfficial:
        MakeOfficial();
        break;
    case kExportDayPassings: {
        ExportPassingDayDialog wizard(m_pRMComm, this);
        wizard.DoModal();
        break;
    }
    default:
        break;
    }
}

// Asks first, with No as the default button, when results already exist; a merge not yet
// calculated goes ahead without a question.
void CResultPage::CalculateMerge(bool live)
{
    CBaseMerge* merge = m_pRMComm->GetMerge(m_selection);
    if (merge == nullptr)
        return;
    if ((merge->m_flags & CMergeDefinition::kFlagCalculated) != 0 &&
        platform::ShowMessageBox(this, Text("lgMsgGeneral_RecalculateMerge"), Text("lgTitle_RecalculateMerge"),
                                 MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    // The question let the link go meanwhile, and the merges with it.
    merge = m_pRMComm->GetMerge(m_selection);
    if (merge == nullptr)
        return;
    CMergeDefinition definition;
    definition.SetComm(m_pRMComm);
    definition.Load(merge->m_id, CMergeDefinition::kNoId);
    // A live start passes 1; a plain calculation passes the merge's present option on, so 0 stays
    // 0 and a live merge stays live. m_liveMerge is not touched here but follows from the modified
    // notice.
    definition.Commit(1, live ? 1 : static_cast<int>(merge->m_option));
}

// Works on the selected merge, which UpdateTaskStates allows only when it is the live one. No
// question is asked.
void CResultPage::StopLiveMerge()
{
    CBaseMerge* merge = m_pRMComm->GetMerge(m_selection);
    if (merge == nullptr)
        return;
    if (CModifyMerge* change = m_pRMComm->ModifyMerge(merge)) {
        change->m_option = 0;
        m_pRMComm->Commit(0, 0);
    }
    // Must be reset by hand, because Update only sets the live merge when it sees a non-zero
    // option and does not clear it on a zero one.
    m_liveMerge = kNone;
    if (m_frame->GetTree() != nullptr)
        m_frame->GetTree()->m_liveMergeId = kNone;
    UpdateTaskStates();
}

void CResultPage::ClearMerge()
{
    CBaseMerge* merge = m_pRMComm->GetMerge(m_selection);
    if (merge == nullptr || platform::ShowMessageBox(this, Text("lgMsgGeneral_Clear_Merge"),
                                                     Text("lgTitle_Clear_Merge"), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // Fetched again because the merge may have gone while the question was open; the pointer from
    // before it must not be used.
    merge = m_pRMComm->GetMerge(m_selection);
    if (CModifyMerge* change = merge != nullptr ? m_pRMComm->ModifyMerge(merge) : nullptr) {
        // Clears the two calculation flags and keeps the other bits. The operator ~ works on int,
        // hence the cast back to the field's width.
        change->m_flags = static_cast<uint8_t>(change->m_flags &
                                               ~(CMergeDefinition::kFlagCalculate | CMergeDefinition::kFlagCalculated));
        m_pRMComm->Commit(0, 0);
    }
}

// Sets the points of every competitor of the selected run, or every row of the selected merge, to
// 0 after a confirmation with No as default. The changes are gathered and go out with the single
// Commit at the end.
void CResultPage::ClearPoints()
{
    const bool run = IsRun(m_selection);
    CBaseRun* theRun = run ? m_pRMComm->GetRun(m_selection) : nullptr;
    // The rows are walked through CMerge, so a merge of another class gives null here and is
    // treated as no selection.
    auto* merge = IsMerge(m_selection) ? dynamic_cast<CMerge*>(m_pRMComm->GetMerge(m_selection)) : nullptr;
    if (theRun == nullptr && merge == nullptr)
        return;
    const std::string name = theRun != nullptr ? theRun->GetName() : merge->GetName();
    const std::string text =
        g_pLanguages != nullptr ? g_pLanguages->TranslateWithText("lgMsgGeneral_Clear_Points", name) : name;
    if (platform::ShowMessageBox(this, text, Text("lgTitle_Confirm_Clear_Points"),
                                 MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES)
        return;
    // Looked up again after the question: the link may have gone meanwhile.
    theRun = run ? m_pRMComm->GetRun(m_selection) : nullptr;
    merge = IsMerge(m_selection) ? dynamic_cast<CMerge*>(m_pRMComm->GetMerge(m_selection)) : nullptr;
    if (theRun == nullptr && merge == nullptr)
        return;
    if (theRun != nullptr) {
        // The walk's position is kept inside m_pRMComm, as GetNextCompetitor takes only the run's
        // id. The ids are collected first so that the modifications cannot disturb the walk; the
        // merge branch does the same with its rows.
        std::vector<uint32_t> ids;
        for (CBaseCompetitor* c = m_pRMComm->GetFirstCompetitor(m_selection); c != nullptr;
             c = m_pRMComm->GetNextCompetitor(m_selection))
            ids.push_back(c->m_id);
        for (uint32_t id : ids)
            if (CModifyCompetitor* change = m_pRMComm->ModifyCompetitor(m_selection, id))
                change->m_points = 0.0;
    } else {
        std::vector<uint32_t> ids;
        for (CBaseMergeRow* row = merge->GetFirstRow(); row != nullptr; row = merge->GetNextRow())
            ids.push_back(row->m_rowId);
        for (uint32_t id : ids)
            if (CModifyMergeRow* change = m_pRMComm->ModifyMergeRow(m_selection, id))
                change->m_points = 0.0;
    }
    m_pRMComm->Commit(0, 0);
}

void CResultPage::MakeOfficial()
{
    CBaseRun* run = IsRun(m_selection) ? m_pRMComm->GetRun(m_selection) : nullptr;
    if (run == nullptr)
        return;
    if (CModifyRun* change = m_pRMComm->ModifyRun(run)) {
        change->SetResultStatus(kResultOfficial);
        m_pRMComm->Commit(0, 0);
    }
    // Greyed at once, because Update does not refresh the tasks for a run whose type and running
    // state stay the same.
    m_tasks->EnableTask(kMakeOfficial, false);
    if (m_event != nullptr)
        CDialogLib::Instance()->AutoUploadIfEnabled(m_event->m_id, m_selection);
}

// Offers the groups of the current event in a popup and opens the merge dialog for the chosen one;
// easy is handed through unchanged.
void CResultPage::NewMergeOfGroup(int easy)
{
    if (m_event == nullptr)
        return;
    std::vector<CBaseEvent*> groups;
    // Only direct children of the event with flag bit 0x01 clear are taken; a group nested deeper
    // has another parent id and is left out.
    for (CBaseEvent* e = m_pRMComm->GetFirstEvent(); e != nullptr; e = m_pRMComm->GetNextEvent())
        if (e->m_parentId == m_event->m_id && (e->m_flags & 0x01) == 0)
            groups.push_back(e);
    // Sorted by name, with equal names kept in the order of the walk. The index in this order
    // becomes the menu command, so the vector must not change between building the menu and
    // reading the answer.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const CBaseEvent* a, const CBaseEvent* b) { return a->GetName() < b->GetName(); });
    CZTLMenu menu;
    menu.AppendItem(MF_STRING, CDialogLib::kSelectGroupCommand, Text("lgLabel_Select_Group_For_Merge").c_str());
    menu.AppendItem(MF_SEPARATOR, 0, nullptr);
    const QImage icons = LoadResourceImage(EResourceKind::kBitmap, kTaskBitmap);
    for (size_t i = 0; i < groups.size(); ++i)
        menu.AppendImageItem(MF_STRING, CDialogLib::kFirstGroupCommand + static_cast<unsigned>(i),
                             groups[i]->GetName().c_str(), &icons, kGroupIcon);
    const unsigned command = CDialogLib::PopupMenuHandler()(menu);
    // Anything that is not a group's command ends here. With three groups, offsets 0 to 2 pass.
    // The first test also keeps the unsigned subtraction from wrapping round.
    if (command < CDialogLib::kFirstGroupCommand || command - CDialogLib::kFirstGroupCommand >= groups.size())
        return;
    // Stored before the dialog opens, so that an add notice arriving while NewMerge still runs is
    // recognised by Update. A further new merge replaces the awaited context.
    m_newMergeContext = NewCommitContext();
    CDialogLib::Instance()->NewMerge(static_cast<int>(groups[command - CDialogLib::kFirstGroupCommand]->m_id), easy,
                                     m_newMergeContext);
}

// Offers the siblings of the selected item as partners for a starting grid, in either direction. A
// selection with results can be the basis for a sibling without them; one without results can take
// its grid from a sibling that has them.
void CResultPage::StartingGrid()
{
    if (m_event == nullptr) {
        SelectRunOrMergeMessage(false);
        return;
    }
    if (m_selection == kNone)
        return;
    CDialogLib* library = CDialogLib::Instance();
    CBaseRun* run = IsRun(m_selection) ? m_pRMComm->GetRun(m_selection) : nullptr;
    CBaseMerge* merge = IsMerge(m_selection) ? m_pRMComm->GetMerge(m_selection) : nullptr;
    const bool started = run != nullptr ? (run->m_flags & CBaseRun::kFlagHasResults) != 0
                                        : merge != nullptr && (merge->m_flags & CMergeDefinition::kFlagCalculated) != 0;
    const std::string name = run != nullptr ? run->GetName() : merge != nullptr ? merge->GetName() : std::string();
    std::string created;
    // A run whose grid was made before and which has competitors skips the popup and goes straight
    // to StartingGridForRun, as does a selection with no candidates.
    const bool made = run != nullptr && run->GetParameter("StartingGridCreated", created) &&
                      m_pRMComm->GetFirstCompetitor(run->m_id) != nullptr;
    CZTLMenu menu;
    const char* first = started ? "lgMenu_Results_of_is_Starting_Grid_For" : "lgMenu_Starting_Grid_For_Is_Based_On";
    menu.AppendItem(started ? MF_STRING : MF_GRAYED, kGridResults,
                    (g_pLanguages != nullptr ? g_pLanguages->TranslateWithText(first, name) : name).c_str());
    menu.AppendItem(MF_SEPARATOR, 0, nullptr);
    std::map<unsigned, uint32_t> candidates;
    CEventTreeCtrl* tree = m_frame->GetTree();
    QTreeWidgetItem* selected = tree != nullptr ? tree->currentItem() : nullptr;
    QTreeWidgetItem* parent = selected != nullptr ? selected->parent() : nullptr;
    const QImage strip = LoadResourceImage(EResourceKind::kBitmap, kTreeBitmap);
    // Siblings come from the tree, so without a selected item that has a parent there are no
    // candidates.
    for (int i = 0; parent != nullptr && i < parent->childCount(); ++i) {
        QTreeWidgetItem* child = parent->child(i);
        const uint32_t id = CRMTreeCtrl::GetItemData(child);
        std::string childName;
        if (IsRun(id)) {
            const CBaseRun* sibling = m_pRMComm->GetRun(id);
            // Keeps only runs in the opposite state: with started true, a run with results is
            // skipped and one without is offered. This also drops the selected run itself.
            if (sibling == nullptr || ((sibling->m_flags & CBaseRun::kFlagHasResults) != 0) == started)
                continue;
            childName = sibling->GetName();
        } else if (IsMerge(id)) {
            const CBaseMerge* sibling = m_pRMComm->GetMerge(id);
            // A merge can only be the basis, so it is offered when the selection has no results
            // and the merge is calculated.
            if (started || sibling == nullptr || (sibling->m_flags & CMergeDefinition::kFlagCalculated) == 0)
                continue;
            childName = sibling->GetName();
        } else {
            continue;
        }
        // Numbered by the candidates accepted so far and not by tree position: the first gets
        // 31000, the next 31001, whatever was skipped between them. The map leads from the command
        // back to the id.
        const unsigned command = kFirstGridCandidate + static_cast<unsigned>(candidates.size());
        candidates[command] = id;
        menu.AppendImageItem(MF_STRING, command, childName.c_str(), &strip, CRMTreeCtrl::GetItemImage(child));
    }
    menu.AppendItem(MF_SEPARATOR, 0, nullptr);
    menu.AppendItem(MF_STRING, kGridWizard, Text("lgMenu_Starting_Grid_Wizard").c_str());
    if (made || candidates.empty()) {
        library->StartingGridForRun(m_selection);
        return;
    }
    const unsigned command = CDialogLib::PopupMenuHandler()(menu);
    if (command == kGridWizard) {
        library->StartingGridForRun(m_selection);
    } else if (const auto found = candidates.find(command); found != candidates.end()) {
        // The first argument is the one that gets the grid, the second the one whose results it is
        // based on. If A is selected and B chosen, a started A gives (B, A), otherwise (A, B).
        if (started)
            library->StartingGridWithWizard(found->second, static_cast<int>(m_selection));
        else
            library->StartingGridWithWizard(m_selection, static_cast<int>(found->second));
    }
}

void CResultPage::CopyToRun()
{
    // Accepts a run or a merge as the source; the view name passed to the dialog below tells it
    // which of the two it gets.
    if (!IsRun(m_selection) && !IsMerge(m_selection))
        return;
    CCopyCompetitorsDialog dialog(this);
    dialog.SetComms(m_pModule, m_pRMComm);
    dialog.SetSource(m_event != nullptr ? m_event->m_id : kNone, m_selection,
                     IsRun(m_selection) ? "lgView_Results" : "lgView_MergeResults", "");
    dialog.SetMarkedRows({});
    dialog.DoModal();
}

void CResultPage::ToggleTrackChart()
{
    m_trackChart = !m_trackChart;
    // The caption names what the next click will do: once the chart is switched on, the task reads
    // as hiding it. That is why the flag is flipped before the text is chosen.
    const std::string text = Text(m_trackChart ? "lgLabel_Hide_Track_Chart" : "lgLabel_Show_Track_Chart");
    m_tasks->SetTaskByCommand(kTrackChart, text, -1, false);
    m_frame->SetTrackChart(m_trackChart);
}

// Passes the selected id and the keys of the marked rows to the designer preview as parameters.
void CResultPage::AdvancedPrint()
{
    CParameters parameters;
    parameters.SetUInt("UniqueID", m_selection);
    std::vector<uint32_t> keys;
    m_frame->CollectSelectedRowKeys(keys);
    std::string filter;
    // Joins the keys with commas and writes them as signed numbers: 5 and 0xFFFFFFFE become
    // "5,-2". With no rows marked the filter is still set, but empty.
    for (uint32_t key : keys)
        filter += (filter.empty() ? "" : ",") + std::to_string(static_cast<long>(static_cast<int32_t>(key)));
    parameters.SetString("FilterCompetitors", filter);
    // The report designer's engine has no Linux form: without it the operator is told so.
    if (!HasDialogFactory(EDialogKind::kDesignerPreview)) {
        platform::ShowMessageBox(this, Text("lgMsgGeneral_Advanced_Print_Not_Available"),
                                 Text("lgobsMenu_Advanced_Print_Results"), MB_OK | MB_ICONINFORMATION);
        return;
    }
    CDialogLib::Instance()->OpenDesignerPreview(&parameters);
}

// Ties the page kind to its factory and the dialog id to BuildTemplate. Both are needed before a
// page is opened, since OnInitDialog expects the label and picker that the template makes.
void RegisterResultPage()
{
    RegisterDialogTemplate(CResultPage::kDialogId, BuildTemplate);
    RegisterPageFactory(EPageKind::kResult,
                        [](const SPageServices& services) { return std::make_unique<CResultPage>(services); });
}

}  // namespace ravelo
