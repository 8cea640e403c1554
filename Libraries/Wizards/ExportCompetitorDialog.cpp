/*
 * Walks the user through three pages that share one CExportCompetitor job, owned by the dialog and
 * held by reference in the pages. The general page puts the file name into the job, the create
 * page adds the list's row keys and has the job write the file, and the finish page reads the name
 * back to open it. Each of these steps happens in a page's Validate, whose false result keeps the
 * page up. The page templates are registered during static initialisation, while the dialog
 * factory needs a call to RegisterCompetitorExportDialog.
 */
#include "Libraries/Wizards/ExportCompetitorDialog.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "Libraries/Wizards/WizardMessages.h"
#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/FileDialog.h"
#include "console/controls/UTF8Controls.h"
#include "console/controls/ZTLListCtrl.h"
#include "console/resources/Resources.h"
#include "console/shell/DialogLib.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BaseRun.h"
#include "framework/views/RMComm.h"
#include "platform/BrowserLink.h"
#include "platform/MessageBox.h"

namespace ravelo {

namespace {

constexpr unsigned kHeaderPicture = 14563;

// The path field is disabled, so the user cannot type a name: a path gets in only through Browse
// or SetPath.
void BuildGeneral(CZTLDialog& d)
{
    auto* column = new QVBoxLayout(&d);
    column->addWidget(DialogControl<CUTF8Static>(d, -1, "lgLabel_Select_File_To_Export:"));
    auto* row = new QHBoxLayout();
    auto* path = DialogControl<QLineEdit>(d, CExportCompetitorGeneralPage::kPathId);
    path->setEnabled(false);
    path->setMinimumWidth(360);
    row->addWidget(path, 1);
    row->addWidget(DialogControl<QPushButton>(d, CExportCompetitorGeneralPage::kBrowseId, "lgButton_Browse"));
    column->addLayout(row);
    column->addStretch(1);
}

// Qt makes radio buttons of one parent exclusive by default, so checking one in Activate clears
// the other two without a button group.
void BuildCreate(CZTLDialog& d)
{
    using P = CExportCompetitorCreatePage;
    auto* column = new QVBoxLayout(&d);
    const struct {
        int button;
        const char* buttonKey;
        int text;
        const char* textKey;
    } choices[] = {
        {P::kAllId, "lgButton_Export_All_Competitors", P::kAllTextId, "lgLabel_Export_All_Competitors"},
        {P::kSelectedId, "lgButton_Export_Selected_Competitors", P::kSelectedTextId,
         "lgLabel_Export_Selected_Competitors"},
        {P::kDatabaseId, "lgButton_Export_Database_Competitors", P::kDatabaseTextId,
         "lgLabel_Export_Database_Competitors"},
    };
    for (const auto& c : choices) {
        column->addWidget(DialogControl<QRadioButton>(d, c.button, c.buttonKey));
        auto* text = DialogControl<CUTF8Static>(d, c.text, c.textKey);
        text->setWordWrap(true);
        text->setContentsMargins(24, 0, 0, 8);
        column->addWidget(text);
    }
    column->addStretch(1);
}

void BuildFinish(CZTLDialog& d)
{
    auto* column = new QVBoxLayout(&d);
    column->addWidget(DialogControl<QCheckBox>(d, CExportCompetitorFinishPage::kOpenId, "lgButton_Open_File"));
    column->addStretch(1);
}

// The comma operator runs the three registrations for their effect and leaves true as the value.
// The general page's constructor names the constant so that it counts as used.
const bool kRegistered = (RegisterDialogTemplate(CExportCompetitorGeneralPage::kTemplateId, BuildGeneral),
                          RegisterDialogTemplate(CExportCompetitorCreatePage::kTemplateId, BuildCreate),
                          RegisterDialogTemplate(CExportCompetitorFinishPage::kTemplateId, BuildFinish), true);

}  // namespace

// --- General page ------------------------------------------------------------------------------

CExportCompetitorGeneralPage::CExportCompetitorGeneralPage(CExportCompetitor& job, QWidget* parent)
    : CZTLWizardPageCallback(kTemplateId, parent), m_job(job)
{
    (void)kRegistered;
}

// Fetches m_path, which SetPath, OnBrowse and Validate use without a null check, so this has to
// run before them.
bool CExportCompetitorGeneralPage::OnInitDialog()
{
    CZTLWizardPageCallback::OnInitDialog();
    m_path = GetDlgItem<QLineEdit>(kPathId);
    QObject::connect(GetDlgItem<QPushButton>(kBrowseId), &QPushButton::clicked, this, [this] { OnBrowse(); });
    return true;
}

void CExportCompetitorGeneralPage::SetPath(const std::string& path) { m_path->setText(QString::fromStdString(path)); }

void CExportCompetitorGeneralPage::OnBrowse()
{
    // Pairs of label and pattern separated by bars, closed by a double bar. Their order fixes the
    // filter index tested below.
    const std::string filter =
        TranslateKey("lgLabel_TXT_Files") + " (*.txt)|*.txt|" + TranslateKey("lgLabel_CSV_Files") + " (*.csv)|*.csv||";
    CFileDialog dialog(false, m_path->text().toStdString(), OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_EXPLORER,
                       filter, this);
    dialog.m_strTitle = TranslateKey("lgTitle_Export_Competitors");
    if (dialog.DoModal() != IDOK)
        return;
    std::string path = dialog.GetPathName();
    // The filter index counts from 1: 2 is CSV, while 1 or less falls to text. With index 2
    // "starters" becomes "starters.csv"; with index 1 "starters.txt" stays as it is.
    const std::string extension = dialog.GetFilterIndex() <= 1 ? ".txt" : ".csv";
    if (path.find(extension) == std::string::npos)
        path += extension;
    SetPath(path);
}

bool CExportCompetitorGeneralPage::Validate()
{
    const std::string path = m_path->text().toStdString();
    if (path.empty()) {
        Inform(this, "lgMsgGeneral_Please_Select_File", "lgTitle_Select_File");
        return false;
    }
    // The job is shared, so the create page writes to this name and the finish page opens it.
    // Choosing another file after going back simply replaces it.
    m_job.m_fileName = path;
    return true;
}

std::string CExportCompetitorGeneralPage::GetTitle() { return TranslateKey("lgLabel_Export_Competitor_General_Page"); }

std::string CExportCompetitorGeneralPage::GetSubtitle()
{
    return TranslateKey("lgLabel_Export_Competitor_General_Page_Special");
}

// --- Create page -------------------------------------------------------------------------------

CExportCompetitorCreatePage::CExportCompetitorCreatePage(CExportCompetitor& job, const CZTLListCtrl* list,
                                                         QWidget* parent)
    : CZTLWizardPageCallback(kTemplateId, parent), m_job(job), m_pList(list)
{
}

// Presets the choice anew at each activation, so one made before leaving the page is not kept.
void CExportCompetitorCreatePage::Activate(bool active)
{
    if (!active)
        return;
    const int selected = m_pList != nullptr ? m_pList->GetSelectedCount() : 0;
    // Two or more selected rows preset the selected choice, a single one does not: 0 rows give
    // "all" with "selected" disabled, 1 gives "all" with "selected" enabled, 3 give "selected".
    GetDlgItem<QRadioButton>(selected >= 2 ? kSelectedId : kAllId)->setChecked(true);
    GetDlgItem<QRadioButton>(kSelectedId)->setEnabled(selected > 0);
    GetDlgItem<CUTF8Static>(kSelectedTextId)->setEnabled(selected > 0);
    // For another owner the database choice is hidden, and as no code here checks it, Validate
    // then reads it as false.
    const bool database = m_job.m_owner == CExportCompetitor::kDatabaseOwner;
    GetDlgItem<QRadioButton>(kDatabaseId)->setVisible(database);
    GetDlgItem<CUTF8Static>(kDatabaseTextId)->setVisible(database);
    // Beside a choice for the whole database, "all" would be ambiguous, so the first choice is
    // relabelled as the visible competitors. It still exports the list's rows.
    if (database) {
        GetDlgItem<QRadioButton>(kAllId)->setText(
            QString::fromStdString(TranslateKey("lgButton_Export_Visible_Competitors")));
        GetDlgItem<CUTF8Static>(kAllTextId)
            ->setText(QString::fromStdString(TranslateKey("lgLabel_Export_Visible_Competitors")));
    }
}

bool CExportCompetitorCreatePage::Validate()
{
    // Emptied first because Next can run again after a failed write or after Back; the keys would
    // otherwise pile up twice.
    m_job.m_rowKeys.clear();
    m_job.m_selectedKeys.clear();
    if (m_pList != nullptr)
        for (int row = 0; row < m_pList->GetItemCount(); ++row) {
            const int key = m_pList->GetRowKey(row);
            // A negative key must not reach the cast: -1 would become 4294967295 and pass as a
            // competitor's key.
            if (key < 0)
                continue;
            m_job.m_rowKeys.push_back(static_cast<uint32_t>(key));
            // The selected keys are a subset of the row keys, in the same list order. Without a
            // list both stay empty.
            if (m_pList->GetItemState(row, LVIS_SELECTED) != 0)
                m_job.m_selectedKeys.push_back(static_cast<uint32_t>(key));
        }
    // Two flags carry the three choices: all rows is (true, false), the database (false, true) and
    // the selected rows (false, false), which is why kSelectedId is not read.
    const Expected<void> written = m_job.WriteCompetitorFile(GetDlgItem<QRadioButton>(kAllId)->isChecked(),
                                                             GetDlgItem<QRadioButton>(kDatabaseId)->isChecked());
    if (!written) {
        platform::ShowMessageBox(
            this, TranslateKey("lgMsgGeneral_Unable_to_export_competitors") + "\n" + written.error().text,
            TranslateKey("lgTitle_Unable_to_Export"), MB_OK | MB_ICONINFORMATION);
        // The file name and choices stay as they are, so the user can press Next again or go back
        // for another file.
        return false;
    }
    return true;
}

std::string CExportCompetitorCreatePage::GetTitle() { return TranslateKey("lgLabel_Export_Competitor_Create_Page"); }

std::string CExportCompetitorCreatePage::GetSubtitle()
{
    return TranslateKey("lgLabel_Export_Competitor_Create_Page_Special");
}

// --- Finish page -------------------------------------------------------------------------------

CExportCompetitorFinishPage::CExportCompetitorFinishPage(CExportCompetitor& job, QWidget* parent)
    : CZTLWizardPageCallback(kTemplateId, parent), m_job(job)
{
}

// Clears the box at each activation, so opening the file has to be asked for every time.
void CExportCompetitorFinishPage::Activate(bool active)
{
    if (active)
        GetDlgItem<QCheckBox>(kOpenId)->setChecked(false);
}

bool CExportCompetitorFinishPage::Validate()
{
    // A failed opening is only reported. The file is already written and this page allows neither
    // Back nor Cancel, so returning false would hold the user here.
    if (GetDlgItem<QCheckBox>(kOpenId)->isChecked() && !platform::OpenInBrowser("file://" + m_job.m_fileName))
        Inform(this, "lgMsgGeneral_Unable_to_open_exported_file", "lgTitle_Open_Export_File_Error");
    return true;
}

std::string CExportCompetitorFinishPage::GetTitle() { return TranslateKey("lgLabel_Export_Competitor_Finish_Page"); }

std::string CExportCompetitorFinishPage::GetSubtitle()
{
    return TranslateKey("lgLabel_Export_Competitor_Finish_Page_Special");
}

// --- The wizard --------------------------------------------------------------------------------

CExportCompetitorDialog::CExportCompetitorDialog(CRMComm* comm, uint32_t ownerId, const CZTLListCtrl* list)
    : CZTLWizardDialog(nullptr), m_pList(list)
{
    // CreatePages reads both to find the owner's competitors, so they are set before the pages
    // exist.
    m_job.m_pComm = comm;
    m_job.m_owner = ownerId;
}

CExportCompetitorDialog::~CExportCompetitorDialog() = default;

void CExportCompetitorDialog::CreatePages()
{
    if (auto* picture = GetDlgItem<QLabel>(ID_PICTURE))
        picture->setPixmap(QPixmap::fromImage(LoadResourceImage(EResourceKind::kPng, kHeaderPicture)));
    SetWindowTextUTF8(TranslateKey("lgTitle_Export_Competitor_Wizard").c_str());
    if (CRMComm* comm = m_job.m_pComm) {
        const uint32_t owner = m_job.m_owner;
        // The event bit is tested before the run bit, and an owner with neither gives null. The
        // cast gives both branches one pointer type, as an event and a run are different classes.
        CCompetitorsSubject* subject = (owner & CRMComm::kEventBit) != 0
                                           ? static_cast<CCompetitorsSubject*>(comm->GetEvent(owner))
                                       : (owner & CRMComm::kRunBit) != 0 ? comm->GetRun(owner)
                                                                         : nullptr;
        // Null also covers an owner that the lookup did not find; the wizard then runs without
        // holding its competitors.
        if (subject != nullptr)
            m_owned.AttachSubject(subject);
    }
    // Each page is created before it is added, and all three get the same job. The order of the
    // AddPage calls is the order of the steps.
    m_general = new CExportCompetitorGeneralPage(m_job, this);
    m_general->Create();
    AddPage(m_general);
    m_create = new CExportCompetitorCreatePage(m_job, m_pList, this);
    m_create->Create();
    AddPage(m_create);
    m_finish = new CExportCompetitorFinishPage(m_job, this);
    m_finish->Create();
    AddPage(m_finish);
}

void RegisterCompetitorExportDialog()
{
    RegisterDialogFactory(EDialogKind::kExportCompetitor, [](CDialogLib& library, const SDialogRequest& request) {
        SDialogResult result;
        // The wizard lives on the stack for one modal run, so the list has to outlive only
        // DoModal. The static_cast checks nothing: the requester must pass a CZTLListCtrl or null.
        CExportCompetitorDialog wizard(library.GetRMComm(), request.id,
                                       static_cast<const CZTLListCtrl*>(request.object));
        result.code = wizard.DoModal();
        return result;
    });
}

}  // namespace ravelo
