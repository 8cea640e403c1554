/*
 * Reuses the competitor database window for one event by giving it a different list, a view
 * limited to that event and its own two tasks. OnInitDialog creates the list before it sets up the
 * controls and opens the view last. Print and export act on that list, and the destructor closes
 * its view before saving the window's place.
 */
#include "Libraries/RegistrationPage/EventCompetitorDialog.h"

#include <QPushButton>

#include "Libraries/RegistrationPage/EventCompetitorListCtrl.h"
#include "console/controls/ZTLTasksControl.h"
#include "console/shell/DialogLib.h"
#include "framework/kernel/Languages.h"
#include "framework/kernel/Parameters.h"

namespace ravelo {

namespace {

std::string Text(const char* key) { return g_pLanguages->Translate(key); }

// The side bar beside the list, as wide as the class list it stands in for leaves room.
constexpr int kTasksWidth = 185;

}  // namespace

EventCompetitorDialog::EventCompetitorDialog(CBaseModule* module, CRMComm* comm, uint32_t eventId, QWidget* parent)
    : CCompetitorDatabaseDialog(parent, "lgobsLabel_Competitor_in_Event"), m_eventId(eventId)
{
    m_pModule = module;
    m_pRMComm = comm;
}

EventCompetitorDialog::~EventCompetitorDialog()
{
    // The list is a child widget, deleted only later by the QWidget destructor, so its view is
    // closed while it is still whole. It is null if OnInitDialog never ran.
    if (m_pList != nullptr)
        m_pList->CloseView();
    SavePlacement(kPlacement);
}

bool EventCompetitorDialog::OnInitDialog()
{
    CCompetitorDatabaseDialog::OnInitDialog();
    m_pList = new CEventCompetitorListCtrl(m_eventId, this);
    SetCompetitorList(m_pList);
    SetupControls();
    RestorePlacement(kPlacement, false);
    CParameters parameters;
    // The view gets the same event ID that the list uses to pick the groups and runs it observes.
    parameters.SetUInt("UniqueID", m_eventId);
    m_pList->OpenViewWithParameters("lgView_EventCompetitors", 1, &parameters, 0);
    return true;
}

void EventCompetitorDialog::SetupControls()
{
    if (QWidget* side = findChild<QWidget*>("sidebar"))
        side->setFixedWidth(kTasksWidth);
    CCompetitorDatabaseDialog::SetupControls();
    GetDlgItem<QWidget>(kClassList)->hide();
    GetDlgItem<QWidget>(kClassLabel)->hide();
    const QString title = QString::fromUtf8(Text("lgobsLabel_Search_Event_Competitors").c_str());
    SetControlText(GetDlgItem<QWidget>(kTitle), title);
    const int tasks = m_pTasks->AddGroup(Text("lgLabel_Competitor_Tasks"));
    m_pTasks->AddTask(tasks, Text("lgLabel_Print"), kPrint, 15, false, true);
    m_pTasks->AddTask(tasks, Text("lgLabel_Export_Competitors"), kExport, 8, false, true);
    setWindowTitle(title);
    // Close ends the modal run rather than hiding a window that lives on.
    connect(GetDlgItem<QPushButton>(kClose), &QPushButton::clicked, this, [this] { OnCancel(); });
}

void EventCompetitorDialog::OnCommand(int command)
{
    switch (command) {
    case kPrint:
        // The qualified name reaches the general list's printing; the private Print of
        // CDatabaseCompetitorListCtrl would otherwise hide it.
        m_pList->CZTLListCtrl::Print();
        break;
    case kExport:
        // Without a dialog library the export does nothing.
        if (CDialogLib* dialogs = CDialogLib::Instance())
            dialogs->ShowExportDialog(0, 0, m_pList);
        break;
    case kClose:
        OnCancel();
        break;
    default:
        break;
    }
}

}  // namespace ravelo
