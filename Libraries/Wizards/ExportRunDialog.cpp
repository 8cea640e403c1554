/*
 * Builds and drives the two wizards that export an event's runs to a file and import them from
 * one. Each wizard puts a file page and a finish page on its frame, and both pages work on the one
 * job the dialog holds: the file page's Validate starts it, the finish page reads its state to
 * report a failure. RegisterRunFileDialogs has to run before the dialog library can open either
 * wizard.
 */
#include "Libraries/Wizards/ExportRunDialog.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "Libraries/Wizards/ExportDialog.h"
#include "Libraries/Wizards/ExportResult.h"
#include "Libraries/Wizards/WizardsLanguageTexts.h"
#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/FileDialog.h"
#include "console/resources/Resources.h"
#include "console/shell/DialogLib.h"
#include "framework/kernel/LanguageTable.h"
#include "platform/MessageBox.h"

namespace ravelo {

namespace {

void BuildCreate(CZTLDialog& d)
{
    QVBoxLayout* column = BuildFileColumn(d, CRunFileCreatePage::kPathId, CRunFileCreatePage::kBrowseId);
    column->addStretch(1);
}

void BuildFinish(CZTLDialog& d)
{
    auto* column = new QVBoxLayout(&d);
    column->addStretch(1);
}

// The comma expression runs both registrations while this constant is initialised; the trailing
// true is merely its value.
const bool kRegistered = (RegisterDialogTemplate(CRunFileCreatePage::kTemplateId, BuildCreate),
                          RegisterDialogTemplate(CRunFileFinishPage::kTemplateId, BuildFinish), true);

void Inform(QWidget* owner, const char* message, const char* title, uint32_t icon = MB_ICONINFORMATION)
{
    platform::ShowMessageBox(owner, TranslateKey(message), TranslateKey(title), MB_OK | icon);
}

// The frame is set before Create, so that handlers connected while the page is being set up can
// already reach the wizard, and AddPage gets a page that has been created.
template <typename Page>
void AddWizardPage(CZTLWizardDialog& wizard, Page* page)
{
    page->SetWizard(&wizard);
    page->Create();
    wizard.AddPage(page);
}

}  // namespace

bool CRunFileCreatePage::OnInitDialog()
{
    (void)kRegistered;
    CZTLDialog::OnInitDialog();
    m_path = GetDlgItem<QLineEdit>(kPathId);
    QObject::connect(GetDlgItem<QPushButton>(kBrowseId), &QPushButton::clicked, this, [this] { OnBrowse(); });
    // Next follows the name as it is typed, not only at the frame's next poll.
    QObject::connect(m_path, &QLineEdit::textChanged, this, [this] {
        if (m_pWizard != nullptr)
            m_pWizard->UpdateButtons();
    });
    return true;
}

// The null test covers a question from the frame before OnInitDialog has looked up the edit.
bool CRunFileCreatePage::CanGoNext() { return m_path != nullptr && !m_path->text().isEmpty(); }

std::string CRunFileCreatePage::GetPath() const { return m_path->text().toStdString(); }

void CRunFileCreatePage::OnBrowse()
{
    const std::string filter = TranslateKey("lgLabel_Run_Files") + " (*.xml)|*.xml||";
    const unsigned flags = OFN_PATHMUSTEXIST | OFN_EXPLORER | (m_open ? OFN_FILEMUSTEXIST : OFN_OVERWRITEPROMPT);
    CFileDialog dialog(m_open, GetPath(), flags, filter, this);
    dialog.m_strTitle = TranslateKey(m_open ? "lgTitle_Import_Runs" : "lgTitle_Export_Runs");
    if (dialog.DoModal() != IDOK)
        return;
    // "spring" becomes "spring.xml", while "SPRING.XML" stays. Setting the text also fires
    // textChanged, which refreshes Next.
    m_path->setText(QString::fromStdString(WithExportExtension(dialog.GetPathName(), ".xml")));
}

// Turns the job's failure states into a message and a step of the wizard; the other states pass
// without effect. The state is read once, so both tests see the same value.
bool CRunFileFinishPage::AutoAdvance()
{
    const ERunFileState state = m_state();
    if (state == ERunFileState::kWriteFailed) {
        Inform(this, "lgMsgGeneral_Unable_to_create_export", "lgTitle_Export_Error");
        if (m_pWizard != nullptr)
            m_pWizard->Back();
    } else if (state == ERunFileState::kTimedOut) {
        Inform(this, "lgMsgGeneral_Server_Did_Not_Answer", "lgTitle_File_Error");
        if (m_pWizard != nullptr)
            m_pWizard->OnCancel();
    }
    // The page does not move on by itself: success merely enables the button through CanGoNext.
    return false;
}

// True whatever becomes of the file: a failed write shows up as the job's state, and the finish
// page leads back here.
bool CExportRunCreatePage::Validate()
{
    m_job.Start(GetPath());
    return true;
}

std::string CExportRunCreatePage::GetTitle() { return TranslateKey("lgLabel_Export_Run_Create"); }
std::string CExportRunCreatePage::GetSubtitle() { return TranslateKey("lgLabel_Export_Run_Create_Special"); }
std::string CExportRunFinishPage::GetTitle() { return TranslateKey("lgLabel_Export_Run_Finish_Page"); }
std::string CExportRunFinishPage::GetSubtitle() { return TranslateKey("lgLabel_Export_Run_Finish_Page_Special"); }

bool CImportRunCreatePage::Validate()
{
    if (m_job.Import(GetPath()))
        return true;
    Inform(this, "lgMsgError_reading_file", "lgTitle_File_Error", 0);
    return false;
}

std::string CImportRunCreatePage::GetTitle() { return TranslateKey("lgLabel_Import_Run_Create"); }
std::string CImportRunCreatePage::GetSubtitle() { return TranslateKey("lgLabel_Import_Run_Create_Special"); }
std::string CImportRunFinishPage::GetTitle() { return TranslateKey("lgLabel_Import_Run_Finish_Page"); }
std::string CImportRunFinishPage::GetSubtitle() { return TranslateKey("lgLabel_Import_Run_Finish_Page_Special"); }

void CExportRunDialog::CreatePages()
{
    SetExportWizardHeader(*this, "lgTitle_Export_Run_Wizard");
    m_create = new CExportRunCreatePage(m_job, this);
    AddWizardPage(*this, m_create);
    m_finish = new CExportRunFinishPage(m_job, this);
    AddWizardPage(*this, m_finish);
}

void CImportRunDialog::CreatePages()
{
    SetExportWizardHeader(*this, "lgTitle_Import_Run_Wizard");
    m_create = new CImportRunCreatePage(m_job, this);
    AddWizardPage(*this, m_create);
    m_finish = new CImportRunFinishPage(m_job, this);
    AddWizardPage(*this, m_finish);
}

void RegisterRunFileDialogs()
{
    // A static initialiser runs once, so repeated calls of this function do not register the texts
    // again.
    static const bool texts = RegisterLanguageTable(WizardsLanguageTable());
    (void)texts;
    RegisterDialogFactory(EDialogKind::kExportRun, [](CDialogLib& library, const SDialogRequest& request) {
        SDialogResult result;
        // The wizard and its job live for this call: DoModal runs the dialog to its end and its
        // return value is all that is passed on.
        CExportRunDialog wizard(library.GetRMComm(), request.id);
        result.code = wizard.DoModal();
        return result;
    });
    RegisterDialogFactory(EDialogKind::kImportRun, [](CDialogLib& library, const SDialogRequest& request) {
        SDialogResult result;
        CImportRunDialog wizard(library.GetRMComm(), request.id);
        result.code = wizard.DoModal();
        return result;
    });
}

}  // namespace ravelo
