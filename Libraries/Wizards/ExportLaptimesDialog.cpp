/*
 * Runs the lap-times wizard around one CExportLaptimes list that both pages share by reference.
 * The general page fills that list with the file name and options and starts the export in
 * Validate, but it does not wait for the result: the file is written later, from the list's view
 * update. The finish page follows the list's state, letting the user finish once it is kDone and
 * sending them back on kWriteFailed. The list must exist before the pages, and its run id and comm
 * must be set before the general page is activated.
 */
#include "Libraries/Wizards/ExportLaptimesDialog.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include "Libraries/Wizards/ExportDialog.h"
#include "Libraries/Wizards/WizardsLanguageTexts.h"
#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/Profile.h"
#include "console/shell/DialogLib.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BaseRun.h"
#include "framework/kernel/LanguageTable.h"
#include "framework/kernel/Package.h"
#include "framework/kernel/TextConversion.h"
#include "framework/views/RMComm.h"

namespace ravelo {

namespace {

constexpr const char* kSection = "ExportLaptimes";
constexpr int kListId = 10000;

void BuildGeneral(CZTLDialog& d)
{
    QVBoxLayout* column =
        BuildFileColumn(d, CExportLaptimesGeneralPage::kPathId, CExportLaptimesGeneralPage::kBrowseId);
    column->addWidget(
        DialogControl<QCheckBox>(d, CExportLaptimesGeneralPage::kTransponderId, "lgButton_Export_Transponder_Info"));
    column->addWidget(
        DialogControl<QCheckBox>(d, CExportLaptimesGeneralPage::kSectionsId, "lgButton_Export_Section_Times"));
    column->addStretch(1);
}

void BuildFinish(CZTLDialog& d) { BuildOpenFileColumn(d, CExportLaptimesFinishPage::kOpenId); }

// The comma expression registers both templates while the program's statics are initialised,
// before a page can ask for its template id. The page constructor mentions the flag so that it
// counts as used.
const bool kRegistered = (RegisterDialogTemplate(CExportLaptimesGeneralPage::kTemplateId, BuildGeneral),
                          RegisterDialogTemplate(CExportLaptimesFinishPage::kTemplateId, BuildFinish), true);

}  // namespace

CExportLaptimesGeneralPage::CExportLaptimesGeneralPage(CExportLaptimes& list, QWidget* parent)
    : CZTLWizardPageCallback(kTemplateId, parent), m_list(list)
{
    (void)kRegistered;
}

// The control pointers are null until this has run; Activate, OnBrowse and Validate use them
// without a check.
bool CExportLaptimesGeneralPage::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    m_path = GetDlgItem<QLineEdit>(kPathId);
    m_transponder = GetDlgItem<QCheckBox>(kTransponderId);
    m_sections = GetDlgItem<QCheckBox>(kSectionsId);
    // The page is the connection's context object, so Qt drops the connection when the page is
    // destroyed.
    QObject::connect(GetDlgItem<QPushButton>(kBrowseId), &QPushButton::clicked, this, [this] { OnBrowse(); });
    // The documents folder is the fallback for a profile without a stored folder; without a
    // package the fallback is empty.
    const std::string documents = g_pPackage != nullptr ? g_pPackage->GetFolder(CPackage::kFolderDocuments) : "";
    m_lastPath = AppProfile().GetProfileString(kSection, "LastPath", documents);
    m_lastType = AppProfile().GetProfileString(kSection, "LastType", ".html");
    // On a fresh profile section times are on and transponder data are off.
    m_sections->setChecked(AppProfile().GetProfileInt(kSection, "SectionTimes", 1) != 0);
    m_transponder->setChecked(AppProfile().GetProfileInt(kSection, "Transponder", 0) != 0);
    return true;
}

// Proposes a file name when the page is shown. With event "Cup", run "Heat 1" and type ".html" the
// name is "Cup - Heat 1 - " plus the translated label and ".html". An activation with a known run
// replaces what the field held; without comm or run the field is left alone.
void CExportLaptimesGeneralPage::Activate(bool active)
{
    CRMComm* comm = m_list.GetRMComm();
    const CBaseRun* run = active && comm != nullptr ? comm->GetRun(m_list.GetRunId()) : nullptr;
    if (run == nullptr)
        return;
    const CBaseEvent* event = comm->GetEvent(run->m_eventId);
    std::string name = (event != nullptr ? event->m_name : std::string()) + " - " + run->m_name + " - " +
                       TranslateKey("lgLabel_Laptimes") + m_lastType;
    // The name is cleaned in place and then read through c_str(), so it ends at the first null
    // character. The folder is put in front afterwards, which keeps its separators out of the
    // cleaning; it must already end in one, as none is added here.
    MakeValidFileName(name.data(), name.size());
    m_path->setText(QString::fromStdString(m_lastPath + name.c_str()));
}

void CExportLaptimesGeneralPage::OnBrowse()
{
    const std::string path =
        BrowseExportFile(this, m_path->text().toStdString(),
                         {{"lgLabel_CSV_Files", ".csv"}, {"lgLabel_TXT_Files", ".txt"}, {"lgLabel_Web_Page", ".html"}},
                         "lgTitle_Export", m_lastPath);
    // An empty path means that no file was chosen: the type and the field keep their values.
    if (path.empty())
        return;
    // The type keeps its dot, "laps.csv" giving ".csv", because Activate appends it to the name as
    // it is.
    m_lastType = path.substr(path.rfind('.'));
    m_path->setText(QString::fromStdString(path));
}

bool CExportLaptimesGeneralPage::Validate()
{
    const std::string path = m_path->text().toStdString();
    if (path.empty()) {
        InformExport(this, "lgMsgGeneral_Please_Select_File", "lgTitle_Select_File");
        return false;
    }
    // The list gets its settings before the view is opened: OnViewOpened reads the two flags to
    // choose the columns, and Write reads the file name.
    m_list.SetFileName(path);
    m_list.SetSectionTimes(m_sections->isChecked());
    m_list.SetTransponderInfo(m_transponder->isChecked());
    // OpenLapView would return 0 here, as the view of the failed attempt is still open, and the
    // user would see an error instead of a second try.
    if (m_list.GetState() == CExportLaptimes::EState::kWriteFailed) {
        // Back after a failed write: the view is open, its next update writes the new file.
        m_list.Retry();
        // The update is passed on by hand so that the write happens now, not at the next change of
        // the laps. If it fails again this page still gives true, and the finish page's
        // AutoAdvance reports it.
        m_list.OnViewUpdate(0, *m_list.GetOpenView());
    } else if (m_list.OpenLapView() == 0) {
        InformExport(this, "lgMsgGeneral_Unable_to_create_export", "lgTitle_Export_Error");
        return false;
    }
    // The choices are stored once the export has been started; a refused attempt leaves the
    // profile as it was.
    AppProfile().WriteProfileString(kSection, "LastPath", m_lastPath);
    AppProfile().WriteProfileString(kSection, "LastType", m_lastType);
    AppProfile().WriteProfileInt(kSection, "Transponder", m_transponder->isChecked() ? 1 : 0);
    AppProfile().WriteProfileInt(kSection, "SectionTimes", m_sections->isChecked() ? 1 : 0);
    return true;
}

std::string CExportLaptimesGeneralPage::GetTitle() { return TranslateKey("lgLabel_Export_Laptimes_General_Page"); }
std::string CExportLaptimesGeneralPage::GetSubtitle()
{
    return TranslateKey("lgLabel_Export_Laptimes_General_Page_Special");
}

CExportLaptimesFinishPage::CExportLaptimesFinishPage(CExportLaptimes& list, QWidget* parent)
    : CZTLWizardPageCallback(kTemplateId, parent), m_list(list)
{
}

// The choice is stored when the page goes away, whether or not the file was opened. A page that
// was never initialised has no check box and leaves the stored value alone. QWidget deletes its
// children after this body, so the check box can still be read.
CExportLaptimesFinishPage::~CExportLaptimesFinishPage()
{
    if (m_open != nullptr)
        AppProfile().WriteProfileInt(kSection, "OpenFile", m_open->isChecked() ? 1 : 0);
}

bool CExportLaptimesFinishPage::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    m_open = GetDlgItem<QCheckBox>(kOpenId);
    m_open->setChecked(AppProfile().GetProfileInt(kSection, "OpenFile", 0) != 0);
    return true;
}

// Finishing does not depend on the file being opened; the result is true either way.
bool CExportLaptimesFinishPage::Validate()
{
    if (m_open->isChecked())
        OpenExportedFile(this, m_list.GetFileName());
    return true;
}

// Serves as a check on the list's state and never advances the wizard: the result is false in
// every case. The state stays kWriteFailed after going back, until the general page calls Retry,
// so the test for the current page keeps the message from appearing again while the user picks
// another file.
bool CExportLaptimesFinishPage::AutoAdvance()
{
    if (m_list.GetState() == CExportLaptimes::EState::kWriteFailed && m_pWizard != nullptr &&
        m_pWizard->GetCurrentPage() == this) {
        InformExport(this, "lgMsgGeneral_Unable_to_create_export", "lgTitle_Export_Error");
        m_pWizard->Back();
    }
    return false;
}

std::string CExportLaptimesFinishPage::GetTitle() { return TranslateKey("lgLabel_Export_Laptimes_Finish_Page"); }
std::string CExportLaptimesFinishPage::GetSubtitle()
{
    return TranslateKey("lgLabel_Export_Laptimes_Finish_Page_Special");
}

void CExportLaptimesDialog::CreatePages()
{
    SetExportWizardHeader(*this, "lgTitle_Export_Laptimes_Wizard");
    // Created first because both pages keep a reference to it.
    m_list = new CExportLaptimes(this);
    m_list->setObjectName(QString::number(kListId));
    m_list->SetComms(m_pModule, m_pComm);
    m_list->SetRunId(m_runId);
    // The list is not meant to be seen: it receives the view's rows and is the source that the
    // writer reads.
    m_list->resize(10, 10);
    m_list->hide();
    const auto add = [this](CZTLWizardPageCallback* page) {
        // The wizard is set before the page is created and added; AutoAdvance needs it to find the
        // current page and to go back.
        page->SetWizard(this);
        page->Create();
        AddPage(page);
    };
    // The general page goes in before the finish page, so Back from the finish page leads to the
    // file choice.
    add(m_general = new CExportLaptimesGeneralPage(*m_list, this));
    add(m_finish = new CExportLaptimesFinishPage(*m_list, this));
}

// The language table is registered on the first call alone, through the static flag. The factory
// builds a new wizard for each request and hands back the code of its modal run; comm and run id
// are set before DoModal because CreatePages passes them on to the list.
void RegisterExportLaptimesDialogs()
{
    static const bool texts = RegisterLanguageTable(WizardsLanguageTable());
    (void)texts;
    RegisterDialogFactory(EDialogKind::kExportLaptimes, [](CDialogLib& library, const SDialogRequest& request) {
        SDialogResult result;
        CExportLaptimesDialog wizard;
        wizard.SetComms(library.GetModule(), library.GetRMComm());
        wizard.SetRunId(request.id);
        result.code = wizard.DoModal();
        return result;
    });
}

}  // namespace ravelo
