/*
 * Takes a result list to a file through a two-page wizard and supplies the file dialog, page
 * layouts and message helpers that other wizards can reuse. CExportDialog owns the CExportResult
 * job; the general page fills it from its controls and runs Export in Validate, and the finish
 * page takes the file name from it. SetComms and SetList have to come before the pages are shown,
 * because the general page looks up the run or merge by the job's id. Choices are read from the
 * profile when a page is initialised, and the general page saves them only after a successful
 * export.
 */
#include "Libraries/Wizards/ExportDialog.h"

#include <algorithm>

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "Libraries/Wizards/WizardsLanguageTexts.h"
#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/FileDialog.h"
#include "console/controls/Profile.h"
#include "console/resources/Resources.h"
#include "console/shell/DialogLib.h"
#include "console/widgets/RMListCtrl.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BaseMerge.h"
#include "framework/data/BaseRun.h"
#include "framework/kernel/LanguageTable.h"
#include "framework/kernel/Package.h"
#include "framework/kernel/TextConversion.h"
#include "framework/views/RMComm.h"
#include "platform/BrowserLink.h"
#include "platform/MessageBox.h"

namespace ravelo {

namespace {

constexpr const char* kSection = "Export";
// The finish page's choice has its own section, apart from the file and column choices.
constexpr const char* kOpenSection = "ExportResults";
constexpr unsigned kHeaderPicture = 14563;

void BuildGeneral(CZTLDialog& d)
{
    QVBoxLayout* column = BuildFileColumn(d, CExportGeneralPage::kPathId, CExportGeneralPage::kBrowseId);
    column->addWidget(DialogControl<QRadioButton>(d, CExportGeneralPage::kCurrentId, "lgButton_Current_Columns"));
    column->addWidget(DialogControl<QRadioButton>(d, CExportGeneralPage::kFixedId, "lgButton_Qualify_Columns"));
    // The two check boxes are indented under the fixed column set because they apply to that
    // choice alone; EnableOptions greys them out otherwise.
    auto* options = new QVBoxLayout();
    options->setContentsMargins(20, 0, 0, 0);
    options->addWidget(DialogControl<QCheckBox>(d, CExportGeneralPage::kClassId, "lgButton_Show_Class_Column"));
    options->addWidget(DialogControl<QCheckBox>(d, CExportGeneralPage::kPointsId, "lgButton_Show_Points_Column"));
    column->addLayout(options);
    column->addStretch(1);
}

void BuildFinish(CZTLDialog& d) { BuildOpenFileColumn(d, CExportFinishPage::kOpenId); }

// Runs during static initialisation; the comma operator discards the registrations' results and
// yields true. The general page's constructor refers to the constant to keep it in use.
const bool kRegistered = (RegisterDialogTemplate(CExportGeneralPage::kTemplateId, BuildGeneral),
                          RegisterDialogTemplate(CExportFinishPage::kTemplateId, BuildFinish), true);

// "<event> - <name> - Results<extension>", cleaned to a valid file name.
std::string ProposedName(const CBaseEvent* event, const std::string& name, const std::string& extension)
{
    // Event "Spring Cup", run "Heat 1" and ".html" give "Spring Cup - Heat 1 - Results.html" where
    // the results text is "Results". Without an event the name starts with " - ".
    std::string file = (event != nullptr ? event->m_name : std::string()) + " - " + name + " - " +
                       TranslateKey("lgLabel_Results") + extension;
    // The cleaning works in the string's own buffer and cannot change its size, so returning
    // through c_str() cuts the name at the first null character.
    MakeValidFileName(file.data(), file.size());
    return file.c_str();
}

}  // namespace

// The types must not be empty, since the clamp and the lookup of the chosen type rely on at least
// one. Cancelling leaves lastFolder unchanged.
std::string BrowseExportFile(QWidget* owner, const std::string& shown, const std::vector<SExportType>& types,
                             const char* titleKey, std::string& lastFolder)
{
    std::string filter;
    int index = 0;
    const size_t slash = shown.rfind('/');
    const size_t dot = shown.rfind('.');
    // A dot counts as an extension only after the last slash: "/docs/a.csv" is named,
    // "/my.docs/results" is not.
    const bool named = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    for (size_t i = 0; i < types.size(); ++i) {
        filter += TranslateKey(types[i].label) + " (*" + types[i].extension + ")|*" + types[i].extension + "|";
        const std::string extension = types[i].extension;
        // The index counts from 1, with 0 for none yet. HTML fills in only while nothing has
        // matched, and a later match still replaces it: among .csv, .txt, .html and .xml, "a.xml"
        // gives 3, then 4, while "a.csv" gives 1 and keeps it.
        if ((index == 0 && extension == ".html") || (named && WithExportExtension(shown, extension) == shown))
            index = static_cast<int>(i) + 1;
    }
    // The old extension is cut off, so "/docs/a.csv" is offered as "/docs/a" and picking another
    // type does not leave two endings. Each filter entry ends in a bar, and the one added here
    // closes the list.
    CFileDialog dialog(false, named ? shown.substr(0, dot) : std::string(),
                       OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_CREATEPROMPT | OFN_EXPLORER, filter + "|", owner);
    dialog.m_strTitle = TranslateKey(titleKey);
    // Without a match and without an HTML type the first type is preset.
    dialog.m_nFilterIndex = index > 0 ? index : 1;
    if (dialog.DoModal() != IDOK)
        return {};
    // Kept within 1 and the number of types, because it indexes the vector below.
    const int chosen = std::clamp(dialog.GetFilterIndex(), 1, static_cast<int>(types.size()));
    // A name typed with one of the offered endings keeps it: "passings.csv" is a CSV file whatever
    // type the list still shows.
    std::string path = dialog.GetPathName();
    // An ending is present when adding it would change nothing.
    const bool typed = std::any_of(types.begin(), types.end(), [&path](const SExportType& t) {
        return WithExportExtension(path, t.extension) == path;
    });
    if (!typed)
        path = WithExportExtension(path, types[static_cast<size_t>(chosen - 1)].extension);
    // The slash stays on the folder so that a file name can be appended directly: "/docs/a.csv"
    // gives "/docs/". A path without a slash gives an empty folder.
    const size_t folder = path.rfind('/');
    lastFolder = folder != std::string::npos ? path.substr(0, folder + 1) : std::string();
    return path;
}

void BuildOpenFileColumn(CZTLDialog& d, int openId)
{
    auto* column = new QVBoxLayout(&d);
    column->addWidget(DialogControl<QCheckBox>(d, openId, "lgButton_Open_File"));
    column->addStretch(1);
}

// Returns the column so that the caller can add its own controls below the path row and finish
// with a stretch. The path field stays editable here, so a page must read it again in Validate and
// not rely on Browse.
QVBoxLayout* BuildFileColumn(CZTLDialog& d, int pathId, int browseId, const char* labelKey)
{
    auto* column = new QVBoxLayout(&d);
    column->addWidget(DialogControl<CUTF8Static>(d, -1, labelKey));
    auto* row = new QHBoxLayout();
    auto* path = DialogControl<QLineEdit>(d, pathId);
    path->setMinimumWidth(360);
    row->addWidget(path, 1);
    row->addWidget(DialogControl<QPushButton>(d, browseId, "lgButton_Browse"));
    column->addLayout(row);
    return column;
}

void InformExport(QWidget* owner, const char* message, const char* title)
{
    platform::ShowMessageBox(owner, TranslateKey(message), TranslateKey(title), MB_OK | MB_ICONINFORMATION);
}

void SetExportWizardHeader(CZTLWizardDialog& wizard, const char* titleKey)
{
    // A wizard without a picture control still gets its title.
    if (auto* picture = wizard.GetDlgItem<QLabel>(CZTLWizardDialog::ID_PICTURE))
        picture->setPixmap(QPixmap::fromImage(LoadResourceImage(EResourceKind::kPng, kHeaderPicture)));
    wizard.SetWindowTextUTF8(TranslateKey(titleKey).c_str());
}

// Reports a failure itself and returns nothing, so a caller goes on in the same way whether or not
// the file opened.
void OpenExportedFile(QWidget* owner, const std::string& path)
{
    if (!platform::OpenInBrowser("file://" + path))
        InformExport(owner, "lgMsgGeneral_Unable_to_open_exported_file", "lgTitle_Open_Export_File_Error");
}

CExportGeneralPage::CExportGeneralPage(CRMComm* comm, CExportResult& job, QWidget* parent)
    : CZTLWizardPageCallback(kTemplateId, parent), m_pComm(comm), m_job(job)
{
    (void)kRegistered;
}

// Fetches the controls that the other methods use unchecked, then restores the saved choices. On
// first use these are the documents folder, ".html", both options on and the fixed columns.
bool CExportGeneralPage::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    m_path = GetDlgItem<QLineEdit>(kPathId);
    m_current = GetDlgItem<QRadioButton>(kCurrentId);
    m_fixed = GetDlgItem<QRadioButton>(kFixedId);
    m_class = GetDlgItem<QCheckBox>(kClassId);
    m_points = GetDlgItem<QCheckBox>(kPointsId);
    QObject::connect(GetDlgItem<QPushButton>(kBrowseId), &QPushButton::clicked, this, [this] { OnBrowse(); });
    QObject::connect(m_current, &QRadioButton::toggled, this, [this] { EnableOptions(); });
    const std::string documents = g_pPackage != nullptr ? g_pPackage->GetFolder(CPackage::kFolderDocuments) : "";
    // The folder is put straight in front of the proposed name in Activate, so it has to end in a
    // slash.
    m_lastPath = AppProfile().GetProfileString(kSection, "LastPath", documents);
    m_lastType = AppProfile().GetProfileString(kSection, "LastType", ".html");
    m_class->setChecked(AppProfile().GetProfileInt(kSection, "Class", 1) != 0);
    m_points->setChecked(AppProfile().GetProfileInt(kSection, "Points", 1) != 0);
    (AppProfile().GetProfileInt(kSection, "Current", 0) != 0 ? m_current : m_fixed)->setChecked(true);
    // Needed besides the toggled signal: when the fixed set is checked at the start, the current
    // button was never on, so it does not toggle and the slot does not run.
    EnableOptions();
    return true;
}

// Disabling leaves the check marks alone, so the two choices survive a switch to the current
// columns and back, and are still saved.
void CExportGeneralPage::EnableOptions()
{
    m_class->setEnabled(m_fixed->isChecked());
    m_points->setEnabled(m_fixed->isChecked());
}

// Proposes the path anew at each activation for a run or merge, replacing what the field held.
void CExportGeneralPage::Activate(bool active)
{
    if (!active)
        return;
    // The id's bits tell what the list shows. A run that is found wins over a merge; an id with
    // neither bit, or one whose lookup gives null, ends in the last branch.
    const uint32_t id = m_job.GetId();
    const CBaseRun* run = (id & CExportResult::kRunBit) != 0 ? m_pComm->GetRun(id) : nullptr;
    const CBaseMerge* merge = (id & CExportResult::kMergeBit) != 0 ? m_pComm->GetMerge(id) : nullptr;
    if (run != nullptr) {
        m_fixed->setText(
            TranslateKey(run->GetType() == CBaseRun::kTypeRace ? "lgButton_Race_Columns" : "lgButton_Qualify_Columns")
                .c_str());
        m_path->setText(QString::fromStdString(
            m_lastPath + ProposedName(m_pComm->GetEvent(run->m_eventId), run->m_name, m_lastType)));
    } else if (merge != nullptr) {
        // Practice shares the qualifying caption. A kind outside these three gives null and keeps
        // the caption the button already has.
        const char* caption = merge->m_kind == CBaseMerge::kKindRace       ? "lgButton_Race_Columns"
                              : merge->m_kind == CBaseMerge::kKindPractice ? "lgButton_Qualify_Columns"
                              : merge->m_kind == CBaseMerge::kKindPoints   ? "lgButton_Point_Columns"
                                                                           : nullptr;
        if (caption != nullptr)
            m_fixed->setText(TranslateKey(caption).c_str());
        m_path->setText(QString::fromStdString(
            m_lastPath + ProposedName(m_pComm->GetEvent(merge->m_eventId), merge->m_name, m_lastType)));
    } else {
        // With the buttons hidden the user cannot choose, so the current columns are forced here
        // for Validate to read. No name is proposed either: an empty path has to be filled by hand
        // or by Browse.
        m_current->setChecked(true);
        for (QWidget* option : std::initializer_list<QWidget*>{m_current, m_fixed, m_class, m_points})
            option->hide();
    }
}

void CExportGeneralPage::OnBrowse()
{
    // m_lastPath is passed by reference and takes the chosen folder, but only on OK.
    const std::string path = BrowseExportFile(this, m_path->text().toStdString(),
                                              {{"lgLabel_CSV_Files", ".csv"},
                                               {"lgLabel_TXT_Files", ".txt"},
                                               {"lgLabel_Web_Page", ".html"},
                                               {"lgLabel_XML_Files", ".xml"}},
                                              "lgTitle_Export", m_lastPath);
    if (path.empty())
        return;
    // The returned path ends in one of the four extensions, so the last dot exists: "/docs/a.csv"
    // gives ".csv", dot included.
    m_lastType = path.substr(path.rfind('.'));
    m_path->setText(QString::fromStdString(path));
}

bool CExportGeneralPage::Validate()
{
    const std::string path = m_path->text().toStdString();
    if (path.empty()) {
        InformExport(this, "lgMsgGeneral_Please_Select_File", "lgTitle_Select_File");
        return false;
    }
    // The job needs the name and all three column settings before Export runs. Class and points
    // are passed on even when their boxes are disabled.
    m_job.SetFileName(path);
    m_job.SetCurrentColumns(m_current->isChecked());
    m_job.SetShowClass(m_class->isChecked());
    m_job.SetShowPoints(m_points->isChecked());
    // Zero means that nothing was exported. Returning before the profile is written keeps the
    // saved choices of the last successful export.
    if (m_job.Export() == 0) {
        InformExport(this, "lgMsgGeneral_Unable_to_create_export", "lgTitle_Export_Error");
        return false;
    }
    // Folder and type change only through Browse; a path typed by hand is exported but does not
    // alter what is remembered.
    AppProfile().WriteProfileString(kSection, "LastPath", m_lastPath);
    AppProfile().WriteProfileString(kSection, "LastType", m_lastType);
    AppProfile().WriteProfileInt(kSection, "Class", m_class->isChecked() ? 1 : 0);
    AppProfile().WriteProfileInt(kSection, "Points", m_points->isChecked() ? 1 : 0);
    AppProfile().WriteProfileInt(kSection, "Current", m_current->isChecked() ? 1 : 0);
    return true;
}

std::string CExportGeneralPage::GetTitle() { return TranslateKey("lgLabel_Export_General_Page"); }

std::string CExportGeneralPage::GetSubtitle() { return TranslateKey("lgLabel_Export_General_Page_Special"); }

CExportFinishPage::CExportFinishPage(CRMComm*, CExportResult& job, QWidget* parent)
    : CZTLWizardPageCallback(kTemplateId, parent), m_job(job)
{
}

// The check box is a child of the page and still exists in this body, as Qt deletes children
// later, in the base destructor. m_open is null if the page was never initialised. Leave m_job
// alone here: it is a member of the dialog and is destroyed before the dialog's base class.
CExportFinishPage::~CExportFinishPage()
{
    if (m_open != nullptr)
        AppProfile().WriteProfileInt(kOpenSection, "OpenFile", m_open->isChecked() ? 1 : 0);
}

bool CExportFinishPage::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    m_open = GetDlgItem<QCheckBox>(kOpenId);
    // Unchecked until the user has asked for it once; the destructor stores the last state.
    m_open->setChecked(AppProfile().GetProfileInt(kOpenSection, "OpenFile", 0) != 0);
    return true;
}

// Reads the name from the job, where the general page stored it before exporting, so the file
// opened is the one just written.
bool CExportFinishPage::Validate()
{
    if (m_open->isChecked())
        OpenExportedFile(this, m_job.GetFileName());
    return true;
}

std::string CExportFinishPage::GetTitle() { return TranslateKey("lgLabel_Export_Finish_Page"); }

std::string CExportFinishPage::GetSubtitle() { return TranslateKey("lgLabel_Export_Finish_Page_Special"); }

void CExportDialog::CreatePages()
{
    SetExportWizardHeader(*this, "lgTitle_Export_Result_Wizard");
    // The job gets the module and the connection before a page can call Export on it.
    m_job.SetComms(m_pModule, m_pComm);
    m_general = new CExportGeneralPage(m_pComm, m_job, this);
    m_general->Create();
    AddPage(m_general);
    m_finish = new CExportFinishPage(m_pComm, m_job, this);
    m_finish->Create();
    AddPage(m_finish);
}

void RegisterExportDialogs()
{
    // A static local is initialised once, so calling this function again does not register the
    // texts a second time.
    static const bool texts = RegisterLanguageTable(WizardsLanguageTable());
    (void)texts;
    RegisterDialogFactory(EDialogKind::kExport, [](CDialogLib& library, const SDialogRequest& request) {
        SDialogResult result;
        CExportDialog wizard;
        // Both setters come before DoModal, since CreatePages and the general page's Activate use
        // what they store.
        wizard.SetComms(library.GetModule(), library.GetRMComm());
        // The lists that export are result-manager lists; the wizard swaps their columns.
        auto* list = const_cast<CRMListCtrl*>(
            dynamic_cast<const CRMListCtrl*>(static_cast<const CZTLListCtrl*>(request.object)));
        // The dynamic_cast yields null for a missing list or one of another class, so the job then
        // gets the id without a list.
        wizard.SetList(request.id, list);
        result.code = wizard.DoModal();
        return result;
    });
}

}  // namespace ravelo
