/*
 * Drives one points export job through a small wizard, whose pages share the job by reference and
 * so must not outlive the dialog that holds it. The general page leaves a file path in the job
 * when it validates; activating the finish page starts the job. From then on the frame's polling
 * turns the job's state into a close, a step back or a cancel. The registered factory runs one
 * modal wizard per request and copies its text into the result.
 */
#include "Libraries/Wizards/ExportPointsDialog.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "Libraries/Wizards/ExportDialog.h"
#include "Libraries/Wizards/ExportResult.h"
#include "Libraries/Wizards/WizardsLanguageTexts.h"
#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/FileDialog.h"
#include "console/controls/Profile.h"
#include "console/resources/Resources.h"
#include "console/shell/DialogLib.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BaseMerge.h"
#include "framework/data/BaseRun.h"
#include "framework/kernel/LanguageTable.h"
#include "framework/kernel/Package.h"
#include "framework/kernel/TextConversion.h"
#include "framework/views/RMComm.h"
#include "platform/MessageBox.h"

namespace ravelo {

namespace {

constexpr const char* kSection = "ExportPoints";

void BuildGeneral(CZTLDialog& d)
{
    QVBoxLayout* column = BuildFileColumn(d, CExportPointsGeneralPage::kPathId, CExportPointsGeneralPage::kBrowseId);
    column->addStretch(1);
}

void BuildFinish(CZTLDialog& d)
{
    auto* column = new QVBoxLayout(&d);
    column->addStretch(1);
}

// The comma operator runs both registrations for their effect while this constant is initialised
// and leaves it true; the general page's constructor only mentions it so that it counts as used.
const bool kRegistered = (RegisterDialogTemplate(CExportPointsGeneralPage::kTemplateId, BuildGeneral),
                          RegisterDialogTemplate(CExportPointsFinishPage::kTemplateId, BuildFinish), true);

}  // namespace

CExportPointsGeneralPage::CExportPointsGeneralPage(CExportPoints& job, QWidget* parent)
    : CZTLWizardPageCallback(kTemplateId, parent), m_job(job)
{
    (void)kRegistered;
}

bool CExportPointsGeneralPage::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    m_path = GetDlgItem<QLineEdit>(kPathId);
    QObject::connect(GetDlgItem<QPushButton>(kBrowseId), &QPushButton::clicked, this, [this] { OnBrowse(); });
    // Without a package the fallback folder is empty, so on a first use the proposal is a bare
    // file name.
    const std::string documents = g_pPackage != nullptr ? g_pPackage->GetFolder(CPackage::kFolderDocuments) : "";
    m_lastPath = AppProfile().GetProfileString(kSection, "LastPath", documents);
    return true;
}

void CExportPointsGeneralPage::Activate(bool active)
{
    CRMComm* comm = m_job.GetComm();
    if (!active || comm == nullptr)
        return;
    const uint32_t id = m_job.GetId();
    // The bit in the id selects the lookup, and the id is passed on with that bit still set. If
    // both lookups succeeded, the run would supply event and name.
    const CBaseRun* run = (id & CExportPoints::kRunBit) != 0 ? comm->GetRun(id) : nullptr;
    const CBaseMerge* merge = (id & CExportPoints::kMergeBit) != 0 ? comm->GetMerge(id) : nullptr;
    if (run == nullptr && merge == nullptr)
        return;
    const CBaseEvent* event = comm->GetEvent(run != nullptr ? run->m_eventId : merge->m_eventId);
    std::string name = (event != nullptr ? event->m_name : std::string()) + " - " +
                       (run != nullptr ? run->m_name : merge->m_name) + ".xml";
    // The name is changed in its own buffer, and appending c_str() ends the text at the first zero
    // byte the clean-up may leave. The folder is joined afterwards, so it stays as stored:
    // "/data/" with event "Cup" and run "Heat 1" proposes "/data/Cup - Heat 1.xml". Each such
    // activation replaces what the box held.
    MakeValidFileName(name.data(), name.size());
    m_path->setText(QString::fromStdString(m_lastPath + name.c_str()));
}

void CExportPointsGeneralPage::OnBrowse()
{
    const std::string path = BrowseExportFile(this, m_path->text().toStdString(), {{"lgLabel_Points_Files", ".xml"}},
                                              "lgTitle_ExportPoints", m_lastPath);
    if (!path.empty())
        m_path->setText(QString::fromStdString(path));
}

bool CExportPointsGeneralPage::Validate()
{
    const std::string path = m_path->text().toStdString();
    if (path.empty()) {
        InformExport(this, "lgMsgGeneral_Please_Select_File", "lgTitle_Select_File");
        return false;
    }
    m_job.SetFileName(path);
    const size_t slash = path.rfind('/');
    // The trailing slash is kept because Activate joins folder and name by plain concatenation:
    // "/data/cup/r1.xml" stores "/data/cup/". A path without a slash leaves the former folder in
    // place.
    if (slash != std::string::npos)
        m_lastPath = path.substr(0, slash + 1);
    AppProfile().WriteProfileString(kSection, "LastPath", m_lastPath);
    return true;
}

std::string CExportPointsGeneralPage::GetTitle() { return TranslateKey("lgLabel_ExportPoints_General_Page"); }

std::string CExportPointsGeneralPage::GetSubtitle()
{
    return TranslateKey("lgLabel_ExportPoints_General_Page_Special");
}

CExportPointsFinishPage::CExportPointsFinishPage(CExportPoints& job, QWidget* parent)
    : CZTLWizardPageCallback(kTemplateId, parent), m_job(job)
{
}

void CExportPointsFinishPage::Activate(bool active)
{
    if (active)
        m_job.Start();
}

bool CExportPointsFinishPage::AutoAdvance()
{
    // With a file the page stays after success, and CanGoNext now lets the user finish.
    if (m_job.IsDone())
        return m_job.IsTextOnly();
    // The flag holds until Start is called again, so leaving the page is what ends the reporting.
    // Text-only mode has no general page to go back to and cancels instead.
    if (m_job.HasWriteFailed()) {
        InformExport(this, "lgMsgGeneral_Unable_to_create_export", "lgTitle_Export_Error");
        if (m_pWizard != nullptr)
            m_job.IsTextOnly() ? m_pWizard->OnCancel() : m_pWizard->Back();
    } else if (m_job.CheckTimeout()) {
        InformExport(this, "lgMsgGeneral_Results_Did_Not_Arrive", "lgTitle_Export_Error");
        if (m_pWizard != nullptr)
            m_pWizard->OnCancel();
    }
    return false;
}

std::string CExportPointsFinishPage::GetTitle() { return TranslateKey("lgLabel_ExportPoints_Finish_Page"); }

std::string CExportPointsFinishPage::GetSubtitle() { return TranslateKey("lgLabel_ExportPoints_Finish_Page_Special"); }

void CExportPointsDialog::CreatePages()
{
    SetExportWizardHeader(*this, "lgTitle_ExportPoints_Wizard");
    m_job.SetComm(m_pComm);
    const auto add = [this](CZTLWizardPageCallback* page) {
        page->SetWizard(this);
        page->Create();
        AddPage(page);
    };
    // The mode is read here once, so SetTextOnly has to come before the pages are created.
    if (!m_job.IsTextOnly()) {
        m_general = new CExportPointsGeneralPage(m_job, this);
        add(m_general);
    }
    m_finish = new CExportPointsFinishPage(m_job, this);
    add(m_finish);
}

void RegisterExportPointsDialogs()
{
    // The static local registers the language table once, however often this function is called.
    static const bool texts = RegisterLanguageTable(WizardsLanguageTable());
    (void)texts;
    RegisterDialogFactory(EDialogKind::kExportPoints, [](CDialogLib& library, const SDialogRequest& request) {
        SDialogResult result;
        CExportPointsDialog wizard;
        wizard.SetComm(library.GetRMComm());
        wizard.SetId(request.id);
        wizard.SetTextOnly(request.mode == 1);
        result.code = wizard.DoModal();
        // The text is also returned after a file export that ends with IDOK; any other code leaves
        // it as SDialogResult initialises it.
        if (result.code == IDOK)
            result.text = wizard.GetText();
        return result;
    });
}

}  // namespace ravelo
