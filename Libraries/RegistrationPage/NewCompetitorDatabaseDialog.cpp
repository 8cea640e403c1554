/*
 * Shows the competitor database as a class list, a competitor list and a task pane whose entries
 * come back as command numbers. OnInitDialog has to run before Init, because Init hands the class
 * list the competitor list that OnInitDialog creates. OpenDatabaseViews then points both lists at
 * the event kDatabaseOwner and observes it; CloseDatabaseViews closes the competitor view and ends
 * the observation. m_pDatabase ties these steps together: null means that there is nothing to
 * detach.
 */
#include "Libraries/RegistrationPage/NewCompetitorDatabaseDialog.h"

#include "Libraries/RegistrationPage/ClassListCtrl.h"
#include "Libraries/RegistrationPage/DatabaseCompetitorListCtrl.h"
#include "Libraries/RegistrationPage/ViewModeMenu.h"
#include "console/controls/UITheme.h"
#include "console/controls/ZTLMenu.h"
#include "console/controls/ZTLTasksControl.h"
#include "console/shell/DialogLib.h"
#include "framework/data/BaseEvent.h"
#include "framework/kernel/Languages.h"
#include "framework/kernel/Parameters.h"
#include "framework/views/RMComm.h"

namespace ravelo {

namespace {

std::string Text(const char* key) { return g_pLanguages->Translate(key); }

}  // namespace

NewCompetitorDatabaseDialog::NewCompetitorDatabaseDialog(QWidget* parent)
    : CCompetitorDatabaseDialog(parent, "lgLabel_Competitor_in_Database")
{
}

NewCompetitorDatabaseDialog::~NewCompetitorDatabaseDialog()
{
    SavePlacement(kPlacement);
    // This covers a window destroyed with its views still open; after CloseDatabaseViews or
    // SubjectGone the pointer is already null.
    if (m_pDatabase != nullptr)
        DetachSubject(m_pDatabase);
}

bool NewCompetitorDatabaseDialog::OnInitDialog()
{
    CCompetitorDatabaseDialog::OnInitDialog();
    SetCompetitorList(new CDatabaseCompetitorListCtrl(this));
    RestorePlacement(kPlacement, false);
    return true;
}

void NewCompetitorDatabaseDialog::Init(CBaseModule* module, CRMComm* comm)
{
    m_pModule = module;
    m_pRMComm = comm;
    SetupControls();
    SetControlText(GetDlgItem<QWidget>(kTitle), QString::fromUtf8(Text("lgLabel_Competitor_Database").c_str()));
    CDBClassListCtrl* classes = GetClassList();
    // The callbacks let the class selection filter the competitors and let the class list clear
    // the search flag. Both capture this, so they are valid only as long as the window lives.
    classes->Init(comm, &m_classImages, GetCompetitorList(),
                  {[this](const std::vector<std::string>& selected) { ApplyClassFilter(selected); },
                   [this] { ClearSearchFlag(); }});
    if (g_pUITheme != nullptr)
        classes->setFont(g_pUITheme->m_pFontNormal);
    // The group number ties the following tasks to their heading. A task's command number has to
    // have a case in OnCommand, or it falls through to the base class.
    const int competitorTasks = m_pTasks->AddGroup(Text("lgLabel_Competitor_Tasks"));
    m_pTasks->AddTask(competitorTasks, Text("lgLabel_Add_a_New_Class"), kNewClass, 16, false, true);
    m_pTasks->AddTask(competitorTasks, Text("lgLabel_New_Competitor"), kNewCompetitor, 17, false, true);
    m_pTasks->AddTask(competitorTasks, Text("lgLabel_Import_Competitors"), kImport, 9, false, true);
    m_pTasks->AddTask(competitorTasks, Text("lgLabel_Export_Competitors"), kExport, 8, false, true);
    const int otherTasks = m_pTasks->AddGroup(Text("lgLabel_Other_Tasks"));
    m_pTasks->AddTask(otherTasks, Text("lgButton_Switch_View"), kSwitchView, 14, false, true);
    m_pTasks->AddTask(otherTasks, Text("lgLabel_Print"), kPrint, 15, false, true);
}

void NewCompetitorDatabaseDialog::OpenDatabaseViews()
{
    // Init must have stored m_pRMComm before this. When the event is missing both lists stay
    // untouched, and a later call can try again.
    m_pDatabase = m_pRMComm->GetEvent(kDatabaseOwner);
    if (m_pDatabase == nullptr)
        return;
    // Observed so that the client holds the database's competitors behind the rows.
    AttachSubject(m_pDatabase);
    CParameters parameters;
    parameters.SetUInt("UniqueID", kDatabaseOwner);
    GetCompetitorList()->OpenViewWithParameters("lgView_Competitors", 1, &parameters, 0);
    GetClassList()->SetOwner(kDatabaseOwner);
}

void NewCompetitorDatabaseDialog::CloseDatabaseViews()
{
    // The rows go first, since the observation is what holds the competitors behind them.
    GetCompetitorList()->CloseView();
    if (m_pDatabase != nullptr)
        DetachSubject(m_pDatabase);
    m_pDatabase = nullptr;
}

void NewCompetitorDatabaseDialog::SubjectGone(CCompetitorsSubject* subject)
{
    // The subject is going away by itself, so the pointer is dropped without a detach. A notice
    // about another subject changes nothing.
    if (subject == m_pDatabase)
        m_pDatabase = nullptr;
}

void NewCompetitorDatabaseDialog::OnCommand(int command)
{
    // Only import and export need the dialog library; without one they do nothing.
    CDialogLib* dialogs = CDialogLib::Instance();
    switch (command) {
    case kNewClass:
        GetClassList()->OnCommand(CClassListCtrl::kNew);
        break;
    case kNewCompetitor:
        GetCompetitorList()->OnCommand(CDatabaseCompetitorListCtrl::kNew);
        break;
    case kImport:
        if (dialogs != nullptr)
            dialogs->ImportCompetitors(kDatabaseOwner);
        break;
    case kExport:
        if (dialogs != nullptr)
            dialogs->ExportCompetitors(kDatabaseOwner, 0, GetCompetitorList());
        break;
    case kSwitchView:
        ShowViewModeMenu();
        break;
    case kPrint:
        GetCompetitorList()->OnCommand(CDatabaseCompetitorListCtrl::kPrint);
        break;
    default:
        CCompetitorDatabaseDialog::OnCommand(command);
        break;
    }
}

void NewCompetitorDatabaseDialog::ShowViewModeMenu() { ChooseListViewMode(*GetCompetitorList()); }

}  // namespace ravelo
