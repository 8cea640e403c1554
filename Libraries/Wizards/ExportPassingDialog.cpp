#include "Libraries/Wizards/ExportPassingDialog.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "Libraries/Wizards/ExportDialog.h"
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
    d.GetDlgItem<QLineEdit>(CExportPassingGeneralPage::kPathId)->setEnabled(false);
    column->addWidget(
        DialogControl<QRadioButton>(d, CExportPassingGeneralPage::kCurrentId, "lgButton_Current_Columns"));
    column->addWidget(DialogControl<QRadioButton>(d, CExportPassingGeneralPage::kAllId, "lgButton_Passing_Columns"));
    column->addStretch(1);
}

void BuildFinish(CZTLDialog& d)
{
    auto* column = new QVBoxLayout(&d);
    column->addWidget(DialogControl<QCheckBox>(d, CExportPassingFinishPage::kOpenId, "lgButton_Open_File"));
    column->addStretch(1);
}

const bool kRegistered = (RegisterDialogTemplate(CExportPassingGeneralPage::kTemplateId, BuildGeneral),
                          RegisterDialogTemplate(CExportPassingFinishPage::kTemplateId, BuildFinish), true);

}  // namespace

CExportPassingGeneralPage::CExportPassingGeneralPage(CExportPassing& job, QWidget* parent)
    : CZTLWizardPageCallback(kTemplateId, parent), m_job(job)
{
    (void)kRegistered;
}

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
    if (AppProfile().GetProfileInt(kSection, "Current", 0) == 0)
        m_all->setChecked(true);
    return true;
}

void CExportPassingGeneralPage::Activate(bool active)
{
    CRMComm* comm = m_job.GetComm();
    CBaseRun* run = active && comm != nullptr ? comm->GetRun(m_job.GetOwnerId()) : nullptr;
    if (run == nullptr)
        return;
    const CBaseEvent* event = comm->GetEvent(run->m_eventId);
    std::string name = (event != nullptr ? event->m_name : std::string()) + " - " + run->m_name + m_lastType;
    MakeValidFileName(name.data(), name.size());
    m_path->setText(QString::fromStdString(m_lastPath + name.c_str()));
}

void CExportPassingGeneralPage::OnBrowse()
{
    const std::string filter = TranslateKey("lgLabel_CSV_Files") + " (*.csv)|*.csv|" +
                               TranslateKey("lgLabel_TXT_Files") + " (*.txt)|*.txt|" +
                               TranslateKey("lgLabel_Web_Page") + " (*.html)|*.html||";
    std::string text = m_path->text().toStdString();
    const EExportWriter shown = ExportWriterOf(text, false);
    const int index = shown == EExportWriter::kCsv ? 1 : shown == EExportWriter::kText ? 2 : 3;
    const size_t dot = text.rfind('.');
    text = dot != std::string::npos ? text.substr(0, dot) : std::string();
    CFileDialog dialog(false, text, OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_CREATEPROMPT | OFN_EXPLORER, filter,
                       this);
    dialog.m_strTitle = TranslateKey("lgTitle_Export");
    dialog.m_nFilterIndex = index;
    if (dialog.DoModal() != IDOK)
        return;
    const int chosen = dialog.GetFilterIndex();
    const std::string extension = chosen <= 1 ? ".csv" : chosen == 2 ? ".txt" : ".html";
    const std::string path = WithExportExtension(dialog.GetPathName(), extension);
    m_lastType = extension;
    m_path->setText(QString::fromStdString(path));
    const size_t slash = path.rfind('/');
    m_lastPath = slash != std::string::npos ? path.substr(0, slash + 1) : std::string();
}

bool CExportPassingGeneralPage::Validate()
{
    const std::string path = m_path->text().toStdString();
    if (path.empty()) {
        InformExport(this, "lgMsgGeneral_Please_Select_File", "lgTitle_Select_File");
        return false;
    }
    m_job.SetPath(path);
    m_job.SetCurrentColumns(m_current->isChecked());
    if (!m_job.Write()) {
        InformExport(this, "lgMsgGeneral_Unable_to_create_export", "lgTitle_Export_Error");
        return false;
    }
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

CExportPassingDialog::CExportPassingDialog(CBaseModule* module, CRMComm* comm, CZTLListCtrl* list, uint32_t ownerId)
    : CZTLWizardDialog(nullptr), m_pModule(module), m_pComm(comm), m_job(list, ownerId)
{
}

CExportPassingDialog::~CExportPassingDialog() = default;

void CExportPassingDialog::CreatePages()
{
    SetExportWizardHeader(*this, "lgTitle_Export_Passing_Wizard");
    m_job.SetComms(m_pModule, m_pComm);
    m_general = new CExportPassingGeneralPage(m_job, this);
    m_general->Create();
    AddPage(m_general);
    m_finish = new CExportPassingFinishPage(m_job, this);
    m_finish->Create();
    AddPage(m_finish);
}

}  // namespace ravelo
