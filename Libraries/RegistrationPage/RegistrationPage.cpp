/*
 * Joins the parts of the registration page around two pieces of state, the current event and the
 * current item id. A choice in the event picker goes to the host; SelectEvent takes over an event,
 * shows it in picker and frame and picks its first group through SelectItem, which hands the id to
 * the task bar, the database window and the frame. Task bar and Tools menu commands meet in
 * OnCommand, which works on the same state. OnInitDialog has to run before any selection, because
 * it creates the objects that the selection methods use unchecked.
 */
#include "Libraries/RegistrationPage/RegistrationPage.h"

#include <QResizeEvent>
#include <QShowEvent>
#include <QTimerEvent>

#include "Libraries/RegistrationPage/DatabaseCompetitorListCtrl.h"
#include "Libraries/RegistrationPage/EventCompetitorDialog.h"
#include "Libraries/RegistrationPage/NewCompetitorDatabaseDialog.h"
#include "Libraries/RegistrationPage/RegistrationDialogs.h"
#include "Libraries/RegistrationPage/RegistrationFrameWnd.h"
#include "Libraries/RegistrationPage/RunScheduleDialog.h"
#include "console/controls/ImageList.h"
#include "console/controls/UITheme.h"
#include "console/controls/ZTLMenu.h"
#include "console/controls/ZTLStatic.h"
#include "console/controls/ZTLTasksControl.h"
#include "console/resources/Resources.h"
#include "console/shell/ConsoleWindow.h"
#include "console/shell/DialogLib.h"
#include "console/widgets/RMEventComboBox.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BaseRun.h"
#include "framework/data/Data.h"
#include "framework/kernel/BaseModule.h"
#include "framework/kernel/Languages.h"
#include "framework/kernel/Package.h"
#include "framework/views/RMComm.h"
#include "platform/MessageBox.h"
#include "platform/ProgramStart.h"

namespace ravelo {

namespace {

// Without a language table the key itself is shown.
std::string Text(const std::string& key) { return g_pLanguages != nullptr ? g_pLanguages->Translate(key) : key; }

constexpr uint32_t kThemeColour = 0x10000400;
constexpr unsigned kTaskBitmap = 10091;
constexpr unsigned kTasksPicture = 10115;
constexpr int kMargin = 5;
// The Tools menu: its 16 x 15 pictures and its place in the menu bar.
constexpr unsigned kMenuBitmap = 220;
constexpr int kToolsPosition = 2;

using P = CRegistrationPage;
// The command numbers come back through OnCommand. A new task that should follow the selection
// also has to be listed in kEventTasks or kItemTasks; the database and search tasks are in neither
// and are not switched by this page.
const STaskGroupEntry kGroups[] = {
    {"lgLabel_Group_Tasks",
     {{"lgButton_New_Group", P::kNewGroup, 10, false},
      {"lgButton_Copy_Group", P::kCopyGroups, 11, false},
      {"lgButton_New_Run", P::kNewRun, 13, false},
      {"lgButton_Import_Runs", P::kImportRuns, 49, false},
      {"lgButton_Export_Runs", P::kExportRuns, 50, false},
      {"lgButton_Modify_Time_Schedule", P::kViewTimeSchedule, 4, false}}},
    {"lgLabel_Competitor_Tasks",
     {{"lgLabel_Show_Competitor_Database", P::kShowDatabase, 7, true},
      {"lgobsLabel_Search_Event_Competitors", P::kSearchCompetitors, 57, true},
      {"lgLabel_Import_Competitors", P::kImportCompetitors, 9, false},
      {"lgLabel_Import_Hvtb_Competitors", P::kImportHvtb, 9, false},
      {"lgLabel_Export_Competitors", P::kExportCompetitors, 8, false},
      {"lgButton_Print", P::kPrint, 15, false}}},
    {"lgLabel_Other_Tasks", {{"lgButton_Switch_View", P::kSwitchView, 14, false}}},
};
// Switched by EnableEventTasks, according to whether there is an event.
constexpr int kEventTasks[] = {P::kNewGroup,   P::kCopyGroups, P::kViewTimeSchedule,
                               P::kImportHvtb, P::kImportRuns, P::kExportRuns};
// Switched by SelectItem, according to whether a group, run or merge is selected.
constexpr int kItemTasks[] = {P::kNewRun, P::kImportCompetitors, P::kExportCompetitors, P::kPrint, P::kSwitchView};

void BuildTemplate(CZTLDialog& d)
{
    // Positions and sizes are dialog units, which DialogUnits converts for this dialog; the id is
    // kept as the object name, such as "10010" for the picker.
    const auto place = [&d](QWidget* widget, int id, int x, int y, int cx, int cy) {
        widget->setObjectName(QString::number(id));
        widget->setGeometry(DialogUnits(d, x, y, cx, cy));
    };
    place(new CZTLStatic(&d), CRegistrationPage::kEventLabelId, 2, 5, 165, 9);
    place(new CRMEventComboBox(&d), CRegistrationPage::kEventPickerId, 2, 15, 165, 12);
}

}  // namespace

CRegistrationPage::CRegistrationPage(const SPageServices& services)
    : m_pModule(services.module), m_pRMComm(services.rmComm)
{
}

CRegistrationPage::~CRegistrationPage()
{
    RemoveMenu();
    if (m_timerId != 0)
        killTimer(m_timerId);
    if (m_pRMComm != nullptr && m_pRMComm->GetData() != nullptr) {
        m_pRMComm->GetData()->CEventsSubject::RemoveObserver(this);
        m_pRMComm->GetData()->CRunsSubject::RemoveObserver(this);
    }
    // The database window is created without a parent, so no widget deletes it; it goes here,
    // while the page is still whole.
    m_database.reset();
}

std::string CRegistrationPage::GetCaption() const { return Text("lgButton_Registration"); }

bool CRegistrationPage::OnInitDialog()
{
    CFrameLibraryPage::OnInitDialog();
    if (m_pRMComm != nullptr && m_pRMComm->GetData() != nullptr) {
        LinkObserver(static_cast<CEventsObserver*>(this), static_cast<CEventsSubject*>(m_pRMComm->GetData()));
        LinkObserver(static_cast<CRunsObserver*>(this), static_cast<CRunsSubject*>(m_pRMComm->GetData()));
    }
    // A choice in the event pane enters by the same SelectItem as a choice made in code, so tasks,
    // database window and frame are kept in step either way.
    m_frame = new CRegistrationFrameWnd(m_pModule, m_pRMComm, this, [this](uint32_t item) { SelectItem(item); });
    m_images = std::make_unique<CImageList>();
    m_images->Create(LoadResourceImage(EResourceKind::kBitmap, kTaskBitmap), 16, RGB(255, 0, 255));
    // Created at once though hidden, since AttachData, DetachData and SelectItem use it whether or
    // not the user ever opens it.
    m_database = std::make_unique<NewCompetitorDatabaseDialog>();
    m_database->Create();
    m_database->hide();
    m_database->Init(m_pModule, m_pRMComm);

    m_picker = GetDlgItem<CRMEventComboBox>(kEventPickerId);
    m_picker->Init(m_pRMComm);
    // Qt emits activated for the user's choices but not for setCurrentIndex, so index changes made
    // in code do not come back into OnPickerSelection.
    QObject::connect(m_picker, qOverload<int>(&QComboBox::activated), this, [this] { OnPickerSelection(); });

    const COLORREF colour = g_pUITheme != nullptr ? g_pUITheme->GetColor(kThemeColour) : 0;
    const QRect picker = m_picker->geometry();
    m_tasks = new CZTLTasksControl();
    // The height of 200 is provisional; Layout sets the real one below.
    m_tasks->Create(QRect(picker.left(), picker.bottom() + 1 + kMargin, picker.width(), 200), this, kTasksId);
    m_tasks->Setup(m_images.get(), colour, kTasksPicture);
    m_label = GetDlgItem<CZTLStatic>(kEventLabelId);
    if (g_pUITheme != nullptr) {
        m_label->setFont(g_pUITheme->m_pFontBold);
        QPalette palette = m_label->palette();
        palette.setColor(QPalette::WindowText, QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour)));
        m_label->setPalette(palette);
    }
    m_label->setText(QString::fromStdString(Text("lgLabel_Select_Current_Event")));
    for (const STaskGroupEntry& group : kGroups)
        m_tasks->AddGroup(group);
    m_tasks->OnCommand = [this](int command) { OnCommand(command); };

    m_frame->show();
    // Layout ignored the resize events that came before the children existed, so the first
    // arrangement is made here.
    Layout(width(), height());
    if (m_pModule != nullptr)
        m_pModule->RegisterHotKey(kKeyF3, true);
    InstallMenu();
    return true;
}

void CRegistrationPage::InstallMenu()
{
    IConsoleWindow* window = ConsoleMainWindow();
    CZTLMenu* bar = window != nullptr ? window->GetMenu() : nullptr;
    // A menu already installed is not added twice. The bar may be null here, and the insertion
    // below counts on a negative index in that case.
    if (m_toolsMenu != nullptr || FindMenuItem(bar, Text("lgMenu_File")) < 0)
        return;
    const QImage images = LoadResourceImage(EResourceKind::kBitmap, kMenuBitmap);
    m_toolsMenu = bar->InsertPopup(kToolsPosition, Text("lgMenu_Tools").c_str());
    m_toolsMenu->AppendImageItem(MF_STRING, kTranslationTable, (Text("lgMenu_Translation_Table") + "...").c_str(),
                                 &images, 14);
    m_toolsMenu->AppendItem(MF_SEPARATOR, 0, nullptr);
    m_toolsMenu->AppendImageItem(MF_STRING, kTrackSimulator, Text("lgMenu_Help_Tracksimulator").c_str(), &images, 17);
    m_toolsMenu->AppendItem(MF_SEPARATOR, 0, nullptr);
    m_toolsMenu->AppendImageItem(MF_STRING, kOptions, (Text("lgMenu_Options") + "...").c_str(), &images, 3);
    window->DrawMenuBar();
}

void CRegistrationPage::RemoveMenu()
{
    IConsoleWindow* window = ConsoleMainWindow();
    CZTLMenu* bar = window != nullptr ? window->GetMenu() : nullptr;
    if (m_toolsMenu == nullptr || FindMenuItem(bar, Text("lgMenu_File")) < 0)
        return;
    const int position = FindMenuItem(bar, Text("lgMenu_Tools"));
    const CZTLMenuData* item = position >= 0 ? bar->GetItem(position) : nullptr;
    // The item was found by its text, which another menu could share; comparing the pop-up makes
    // sure that only the page's own menu is removed.
    if (item == nullptr || item->m_pPopup != m_toolsMenu)
        return;
    // Deletes from the end, so the positions still to come do not shift: five entries go as 4, 3,
    // 2, 1, 0.
    for (int i = m_toolsMenu->GetMenuItemCount() - 1; i >= 0; --i)
        m_toolsMenu->DeleteItem(static_cast<unsigned>(i), MF_BYPOSITION);
    // The bar deletes the pop-up with its item.
    bar->DeleteItem(static_cast<unsigned>(position), MF_BYPOSITION);
    // The pop-up is gone with its bar item, so the pointer must be cleared; this also lets
    // InstallMenu add the menu again.
    m_toolsMenu = nullptr;
    window->DrawMenuBar();
}

void CRegistrationPage::AttachData() { m_database->OpenDatabaseViews(); }

void CRegistrationPage::DetachData()
{
    m_database->CloseDatabaseViews();
    // The event belongs to the data being detached, so the pointer is dropped. This also keeps
    // SelectEvent from taking a later event at the same address for the current one.
    m_selectedEvent = nullptr;
    EnableEventTasks(false);
    SelectItem(kNoItem);
}

void CRegistrationPage::EnableEventTasks(bool on)
{
    for (int command : kEventTasks)
        m_tasks->EnableTask(command, on);
}

bool CRegistrationPage::HasGroups(const CBaseEvent& event) const
{
    // A group is an event whose parent is the given event. The walk passes no position of its own,
    // so the comm keeps it, and nothing in the loop may start another walk.
    for (CBaseEvent* e = m_pRMComm->GetFirstEvent(); e != nullptr; e = m_pRMComm->GetNextEvent())
        if (e->m_parentId == event.m_id)
            return true;
    return false;
}

void CRegistrationPage::SelectEvent(CBaseEvent* event)
{
    EnableEventTasks(event != nullptr);
    // Choosing the current event again keeps the selected item instead of jumping back to the
    // first group.
    if (event != nullptr && event == m_selectedEvent)
        return;
    if (event == nullptr) {
        SelectItem(kNoItem);
        return;
    }
    // Set before picker and frame are told, so that a call back with the same event would end at
    // the test above.
    m_selectedEvent = event;
    m_picker->SelectEvent(event);
    m_frame->SelectEvent(event);
    uint32_t first = kNoItem;
    for (CBaseEvent* e = m_pRMComm->GetFirstEvent(); e != nullptr; e = m_pRMComm->GetNextEvent())
        if (e->m_parentId == event->m_id) {
            first = e->m_id;
            // Leaves the walk before SelectItem runs, as that reaches other objects that may walk
            // the events themselves. An event without groups gives kNoItem, which disables the
            // item tasks.
            break;
        }
    SelectItem(first);
}

void CRegistrationPage::SelectItem(uint32_t id)
{
    // The one place that changes the selected item, so every change reaches the tasks, the
    // database list and the frame together.
    m_selectedItem = id;
    for (int command : kItemTasks)
        m_tasks->EnableTask(command, id != kNoItem);
    m_database->GetCompetitorList()->SetTarget(id);
    // The host hears of runs only. Bit 31 marks a group and overrules kRunBit, and a run id that
    // no longer resolves is not reported.
    if (id != kNoItem && (id & 0x80000000u) == 0 && (id & CRMComm::kRunBit) != 0)
        if (CBaseRun* run = m_pRMComm->GetRun(id))
            NotifyHostRun(run);
    m_frame->SelectItem(id);
}

void CRegistrationPage::Update(int action, CBaseEvent* event, int, int)
{
    // Goes through SelectItem rather than clearing the member, so the tasks, the database list and
    // the frame let go of the id too.
    if (action == 3 && event != nullptr && event->m_id == m_selectedItem)
        SelectItem(kNoItem);
}

void CRegistrationPage::Update(int action, CBaseRun* run, int, int)
{
    // The selected id may be a group's or a run's, so both Update methods compare with the same
    // member.
    if (action == 3 && run != nullptr && run->m_id == m_selectedItem)
        SelectItem(kNoItem);
}

void CRegistrationPage::OnPickerSelection()
{
    // Entries with the value -1 are not events and are passed over downwards: with such an entry
    // at 0 and an event at 1, choosing 0 ends at 1. If none follows, the picker is left without a
    // choice.
    while (m_picker->currentIndex() >= 0 && m_picker->currentData().toLongLong() == -1) {
        if (m_picker->currentIndex() + 1 >= m_picker->count()) {
            m_picker->setCurrentIndex(-1);
            break;
        }
        m_picker->setCurrentIndex(m_picker->currentIndex() + 1);
    }
    if (m_picker->currentIndex() < 0)
        return;
    CBaseEvent* event = m_pRMComm->GetEvent(static_cast<uint32_t>(m_picker->currentData().toLongLong()));
    // The page does not take over the event here; it tells the host and leaves m_selectedEvent to
    // SelectEvent.
    if (event != nullptr && event != m_selectedEvent)
        NotifyHost(event);
}

void CRegistrationPage::OnHotKey(int key, int64_t)
{
    // The key can arrive while another page is in front, so a hidden page ignores it.
    if (key == kKeyF3 && isVisible())
        ToggleDatabase();
}

void CRegistrationPage::ToggleDatabase() { m_database->setVisible(!m_database->isVisible()); }

void CRegistrationPage::OnMenuCommand(int command)
{
    // Lets through only the three commands of the page's Tools menu; other menu commands end here.
    if (command == kTranslationTable || command == kOptions || command == kTrackSimulator)
        OnCommand(command);
}

void CRegistrationPage::ShowNoEventMessage()
{
    platform::ShowMessageBox(this, Text("lgMsgGeneral_Please_Select_Event"), Text("lgTitle_Select_a_Event"),
                             MB_OK | MB_ICONINFORMATION);
}

void CRegistrationPage::RunSchedule()
{
    if (m_selectedEvent == nullptr)
        return;
    CRunScheduleDialog dialog(this);
    // The dialog borrows the module, comm and pictures. It is modal and local, so it is gone
    // before the page could release them.
    dialog.SetContext(m_pModule, m_pRMComm, m_images.get());
    dialog.SetEvent(m_selectedEvent->m_id);
    dialog.DoModal();
}

void CRegistrationPage::OnCommand(int command)
{
    CDialogLib* library = CDialogLib::Instance();
    const uint32_t event = m_selectedEvent != nullptr ? m_selectedEvent->m_id : kNoItem;
    const bool needsEvent = command == kNewGroup || command == kNewRun || command == kCopyGroups;
    // These three commands explain themselves with a message when there is no event; the import,
    // export, schedule and search commands that need one simply do nothing.
    if (needsEvent && m_selectedEvent == nullptr) {
        ShowNoEventMessage();
        return;
    }
    // The four commands named here do without the dialog library. The cases below use the library
    // pointer unchecked, so a new command belongs in this list only if it never touches it.
    if (library == nullptr && command != kShowDatabase && command != kViewTimeSchedule && command != kTrackSimulator &&
        command != kSearchCompetitors)
        return;
    switch (command) {
    case kViewTimeSchedule:
        RunSchedule();
        break;
    case kImportCompetitors:
        library->ImportCompetitors(m_selectedItem);
        break;
    case kExportCompetitors:
        m_frame->ExportCompetitors();
        break;
    case kImportRuns:
        if (m_selectedEvent != nullptr)
            library->ImportRun(event);
        break;
    case kExportRuns:
        if (m_selectedEvent != nullptr)
            library->ExportRun(event);
        break;
    case kPrint:
        m_frame->Print();
        break;
    case kShowDatabase:
        ToggleDatabase();
        break;
    case kNewGroup:
        library->NewGroup(event);
        break;
    case kNewRun:
        library->NewRunInGroup(event);
        break;
    case kCopyGroups:
        library->CopyGroup(event);
        break;
    case kSwitchView:
        m_frame->SwitchView();
        break;
    case kImportHvtb:
        if (m_selectedEvent != nullptr)
            library->ImportHVTBCompetitors(event);
        break;
    case kSearchCompetitors:
        if (m_selectedEvent != nullptr) {
            EventCompetitorDialog dialog(m_pModule, m_pRMComm, event, this);
            dialog.DoModal();
        }
        break;
    case kTranslationTable:
        library->ShowTranslations();
        break;
    case kOptions:
        library->ShowGeneralSettings();
        break;
    case kTrackSimulator:
        StartTrackSimulator(SimulatorProgram());
        break;
    default:
        break;
    }
}

std::string CRegistrationPage::SimulatorProgram() const
{
    if (g_pPackage == nullptr)
        return {};
    // The programs lie side by side without the Windows suffix.
    std::string name = g_pPackage->GetConsoleFileName();
    // The length test keeps size() - 4 from wrapping round for short names and leaves a bare
    // ".exe" alone; "Console.exe" becomes "Console".
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".exe") == 0)
        name.resize(name.size() - 4);
    // No separator is put in between, so the folder has to end with one.
    return g_pPackage->GetFolder(CPackage::kFolderProgram) + name;
}

void CRegistrationPage::StartTrackSimulator(const std::string& program)
{
    const std::vector<std::string> arguments{"127.0.0.1", "simulation"};
    if (!platform::StartDetachedProgram(program, arguments, std::string()))
        platform::ShowMessageBox(this, Text("lgMsg_CouldNotLaunchSimulator"),
                                 g_pPackage != nullptr ? g_pPackage->GetProductName() : std::string(), MB_OK);
}

void CRegistrationPage::showEvent(QShowEvent* event)
{
    CFrameLibraryPage::showEvent(event);
    // The new-group dialog is not opened inside the show event but 100 ms later, when the page has
    // had time to appear. The test of m_timerId prevents a second timer when the page is shown
    // again meanwhile.
    if (m_selectedEvent != nullptr && m_timerId == 0 && !HasGroups(*m_selectedEvent))
        m_timerId = startTimer(100);
}

void CRegistrationPage::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timerId)
        return CFrameLibraryPage::timerEvent(event);
    // A Qt timer repeats until killed. It has to stop before NewGroup, because a dialog's event
    // loop would otherwise deliver it again and open another one.
    killTimer(m_timerId);
    m_timerId = 0;
    // Checked again, since the event may have been detached during the wait.
    if (m_selectedEvent != nullptr)
        if (CDialogLib* library = CDialogLib::Instance())
            library->NewGroup(m_selectedEvent->m_id);
}

void CRegistrationPage::resizeEvent(QResizeEvent* event)
{
    CFrameLibraryPage::resizeEvent(event);
    Layout(event->size().width(), event->size().height());
}

void CRegistrationPage::Layout(int cx, int cy)
{
    // Resize events can arrive before OnInitDialog has created the children.
    if (m_picker == nullptr || m_tasks == nullptr || m_frame == nullptr)
        return;
    const QRect picker = m_picker->geometry();
    // QRect::bottom() is the last row inside the rectangle, hence the + 1: a picker with its top
    // at 30 and a height of 20 has bottom 49, so the tasks start at 55.
    const int top = picker.bottom() + 1 + kMargin;
    // The left column keeps the picker's width, and the frame takes the rest. With cy = 600 and
    // top = 55 the tasks get 540 rows; a window smaller than the margins gives 0, not a negative
    // size.
    m_tasks->setGeometry(picker.left(), top, picker.width(), std::max(0, cy - top - kMargin));
    const int left = picker.right() + 1 + kMargin;
    // With cx = 1000 and a picker whose right() is 170, the frame starts at 176 and is 819 wide.
    m_frame->setGeometry(left, kMargin, std::max(0, cx - left - kMargin), std::max(0, cy - 2 * kMargin));
}

void RegisterRegistrationPage()
{
    RegisterRegistrationDialogs();
    // The template is registered under the id that GetDialogId returns, and the two must stay the
    // same. The factory makes a new page from the services at each call and gives its ownership to
    // the caller.
    RegisterDialogTemplate(CRegistrationPage::kDialogId, BuildTemplate);
    RegisterPageFactory(EPageKind::kRegistration,
                        [](const SPageServices& services) { return std::make_unique<CRegistrationPage>(services); });
}

}  // namespace ravelo
