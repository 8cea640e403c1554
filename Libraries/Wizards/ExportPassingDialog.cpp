/*
 * Runs the passing wizard around one CExportPassing job, a member of the dialog that both pages
 * share by reference. The general page proposes a path, hands path and column choice to the job
 * and has it write the file inside Validate, so the wizard moves on after a successful write and
 * no state has to be polled. The finish page then takes the path back from the job to open the
 * file. The job needs its comm before the general page is activated, since the proposed name comes
 * from there.
 */
#include "Libraries/Wizards/ExportPassingDialog.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "Libraries/Wizards/ExportDialog.h"
#include "Libraries/Wizards/WizardMessages.h"
#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/FileDialog.h"
#include "console/controls/Profile.h"
#include "console/resources/Resources.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BaseRun.h"
#include "framework/kernel/Package.h"
#include "framework/kernel/TextConversion.h"
#include "framework/views/RMComm.h"
#include "platform/MessageBox.h"

namespace ravelo {

namespace {

constexpr const char* kSection = "Export";

void BuildGeneral(CZTLDialog& d)
{
    QVBoxLayout* column = BuildFileColumn(d, CExportPassingGeneralPage::kPathId, CExportPassingGeneralPage::kBrowseId);
    column->addWidget(
        DialogControl<QRadioButton>(d, CExportPassingGeneralPage::kCurrentId, "lgButton_Current_Columns"));
    column->addWidget(DialogControl<QRadioButton>(d, CExportPassingGeneralPage::kAllId, "lgButton_Passing_Columns"));
    column->addStretch(1);
}

void BuildFinish(CZTLDialog& d) { BuildOpenFileColumn(d, CExportPassingFinishPage::kOpenId); }

// Registers both page templates during static initialisation; the general page's constructor
// mentions the flag so that it counts as used.
const bool kRegistered = (RegisterDialogTemplate(CExportPassingGeneralPage::kTemplateId, BuildGeneral),
                          RegisterDialogTemplate(CExportPassingFinishPage::kTemplateId, BuildFinish), true);

}  // namespace

CExportPassingGeneralPage::CExportPassingGeneralPage(CExportPassing& job, QWidget* parent)
    : CZTLWizardPageCallback(kTemplateId, parent), m_job(job)
{
    (void)kRegistered;
}

// Finds the controls and restores the last choices. Activate and Validate rely on the pointers set
// here.
bool CExportPassingGeneralPage::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    m_path = GetDlgItem<QLineEdit>(kPathId);
    m_current = GetDlgItem<QRadioButton>(kCurrentId);
    m_all = GetDlgItem<QRadioButton>(kAllId);
    QObject::connect(GetDlgItem<QPushButton>(kBrowseId), &QPushButton::clicked, this, [this] { OnBrowse(); });
    m_current->setChecked(true);
    const std::string documents = g_pPackage != nullptr ? g_pPackage->GetFolder(CPackage::kFolderDocuments) : "";
    m_lastPath = AppProfile().GetProfileString(kSection, "LastPath", documents);
    m_lastType = AppProfile().GetProfileString(kSection, "LastType", ".html");
    // Without a stored choice the value is 0 and all columns are selected. Radio buttons of one
    // parent exclude each other in Qt, so checking this one clears the one checked above.
    if (AppProfile().GetProfileInt(kSection, "Current", 0) == 0)
        m_all->setChecked(true);
    return true;
}

// Builds the proposal "Cup - Heat 1.html" from event "Cup", run "Heat 1" and the last type. An
// owner id that is not a run's gives no proposal, and the field stays as it is.
void CExportPassingGeneralPage::Activate(bool active)
{
    CRMComm* comm = m_job.GetComm();
    CBaseRun* run = active && comm != nullptr ? comm->GetRun(m_job.GetOwnerId()) : nullptr;
    if (run == nullptr)
        return;
    const CBaseEvent* event = comm->GetEvent(run->m_eventId);
    std::string name = (event != nullptr ? event->m_name : std::string()) + " - " + run->m_name + m_lastType;
    // Cleaned in place and read up to the first null character. The folder is added after the
    // cleaning and has to bring its own trailing separator.
    MakeValidFileName(name.data(), name.size());
    m_path->setText(QString::fromStdString(m_lastPath + name.c_str()));
}

void CExportPassingGeneralPage::OnBrowse()
{
    const std::string path =
        BrowseExportFile(this, m_path->text().toStdString(),
                         {{"lgLabel_CSV_Files", ".csv"}, {"lgLabel_TXT_Files", ".txt"}, {"lgLabel_Web_Page", ".html"}},
                         "lgTitle_Export", m_lastPath);
    // No file chosen: nothing changes.
    if (path.empty())
        return;
    m_lastType = path.substr(path.rfind('.'));
    m_path->setText(QString::fromStdString(path));
}

// Does the whole export before the page is left. On a failed write the user stays here with the
// path still in the field and can correct it.
bool CExportPassingGeneralPage::Validate()
{
    const std::string path = m_path->text().toStdString();
    if (path.empty()) {
        InformExport(this, "lgMsgGeneral_Please_Select_File", "lgTitle_Select_File");
        return false;
    }
    // The path may be typed: its folder and ending are what the next export starts from.
    const size_t folder = path.rfind('/');
    const size_t dot = path.rfind('.');
    // For "/data/out/heat.csv" the last slash is at 9, so the folder becomes "/data/out/", slash
    // included, and the type ".csv". A bare file name keeps the earlier folder.
    if (folder != std::string::npos)
        m_lastPath = path.substr(0, folder + 1);
    // A dot counts as the start of the ending when it lies behind the last slash. In
    // "/data.v2/heat" the dot at 5 comes before the slash at 8 and belongs to the folder, so the
    // earlier type is kept.
    if (dot != std::string::npos && (folder == std::string::npos || dot > folder))
        m_lastType = path.substr(dot);
    m_job.SetPath(path);
    m_job.SetCurrentColumns(m_current->isChecked());
    // Path and column choice must be in the job by now, because Write reads both.
    if (!m_job.Write()) {
        InformExport(this, "lgMsgGeneral_Unable_to_create_export", "lgTitle_Export_Error");
        return false;
    }
    // The profile is updated after a successful write, so a path that could not be written is not
    // proposed in the next session.
    AppProfile().WriteProfileString(kSection, "LastPath", m_lastPath);
    AppProfile().WriteProfileString(kSection, "LastType", m_lastType);
    AppProfile().WriteProfileInt(kSection, "Current", m_current->isChecked() ? 1 : 0);
    return true;
}

std::string CExportPassingGeneralPage::GetTitle() { return TranslateKey("lgTitle_Export_Passing_Wizard"); }

std::string CExportPassingGeneralPage::GetSubtitle()
{
    return TranslateKey("lgLabel_Export_Passing_General_Page_Special");
}

CExportPassingFinishPage::CExportPassingFinishPage(CExportPassing& job, QWidget* parent)
    : CZTLWizardPageCallback(kTemplateId, parent), m_job(job)
{
}

// The check box is looked up when the wizard is finished, so the page keeps no pointer to it. A
// file that does not open does not hold the wizard.
bool CExportPassingFinishPage::Validate()
{
    if (GetDlgItem<QCheckBox>(kOpenId)->isChecked())
        OpenExportedFile(this, m_job.GetPath());
    return true;
}

std::string CExportPassingFinishPage::GetTitle() { return TranslateKey("lgTitle_Export_Passing_Wizard"); }

std::string CExportPassingFinishPage::GetSubtitle()
{
    return TranslateKey("lgLabel_Export_Passing_Finish_Page_Special");
}

// The job gets the list and the owner id here; its module and comm follow in CreatePages.
CExportPassingDialog::CExportPassingDialog(CBaseModule* module, CRMComm* comm, CZTLListCtrl* list, uint32_t ownerId)
    : CZTLWizardDialog(nullptr), m_pModule(module), m_pComm(comm), m_job(list, ownerId)
{
}

CExportPassingDialog::~CExportPassingDialog() = default;

void CExportPassingDialog::CreatePages()
{
    SetExportWizardHeader(*this, "lgTitle_Export_Passing_Wizard");
    // Comes before the pages are created, as the general page asks the job for its comm when it is
    // activated.
    m_job.SetComms(m_pModule, m_pComm);
    m_general = new CExportPassingGeneralPage(m_job, this);
    m_general->Create();
    AddPage(m_general);
    m_finish = new CExportPassingFinishPage(m_job, this);
    m_finish->Create();
    AddPage(m_finish);
}

}  // namespace ravelo
