/*
 * Builds and runs the competitor import wizard, whose pages work on one CImportCompetitor held by
 * the dialog. The source page stores the chosen source in m_source, and the file page and the
 * group or run page skip themselves unless that value is theirs. Reading a file finishes inside
 * Validate, while a group, a run or the N6 list arrives later, so those Validate calls return
 * false and the page stays until the data is in. The format and create pages follow, and the
 * result page shows the target's competitors with the two counts left in the import object. The
 * dialog templates register themselves at start-up; the dialog factory is registered by a call to
 * the last function.
 */
#include "Libraries/Wizards/ImportCompetitorDialog.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "Libraries/Wizards/ImportCompetitorFormatPage.h"
#include "Libraries/Wizards/WizardMessages.h"
#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/FileDialog.h"
#include "console/controls/UTF8Controls.h"
#include "console/resources/Resources.h"
#include "console/shell/DialogLib.h"
#include "console/widgets/RMEventComboBox.h"
#include "console/widgets/RMTreeCtrl.h"
#include "framework/data/BaseEvent.h"
#include "framework/kernel/Parameters.h"
#include "framework/views/RMComm.h"
#include "platform/MessageBox.h"

namespace ravelo {

namespace {

constexpr unsigned kHeaderPicture = 14563;

// Each choice is a radio button followed by its explanation. The buttons take the page's control
// ids because OnInitDialog and Validate find them by id; the explanations get -1, as nothing looks
// them up.
void BuildGeneral(CZTLDialog& d)
{
    using P = CImportCompetitorGeneralPage;
    auto* column = new QVBoxLayout(&d);
    const struct {
        int id;
        const char* key;
        const char* details;
    } choices[] = {
        {P::kDatabaseId, "lgLabel_Copy_From_Database", "lgLabel_Copy_From_Database_Details"},
        {P::kGroupRunId, "lgLabel_Copy_From_Group_Run", "lgLabel_Copy_From_Group_Run_Details"},
        {P::kFileId, "lgLabel_Import_From_File", "lgLabel_Import_From_File_Details2"},
        {P::kUnicodeId, "lgLabel_Import_From_Unicode_File", "lgLabel_Import_From_Unicode_Details"},
        {P::kN6Id, "lgLabel_Import_From_N6Server", "lgLabel_Import_From_N6Server_Details"},
    };
    for (const auto& c : choices) {
        column->addWidget(DialogControl<QRadioButton>(d, c.id, c.key));
        auto* details = DialogControl<CUTF8Static>(d, -1, c.details);
        details->setWordWrap(true);
        // The left margin of 24 sets the explanation in under its button, and the 6 below it
        // separates it from the next choice.
        details->setContentsMargins(24, 0, 0, 6);
        column->addWidget(details);
    }
    column->addStretch(1);
}

void BuildFile(CZTLDialog& d)
{
    auto* column = new QVBoxLayout(&d);
    column->addWidget(DialogControl<CUTF8Static>(d, -1, "lgLabel_Select_File_To_Import:"));
    auto* row = new QHBoxLayout();
    auto* path = DialogControl<QLineEdit>(d, CImportCompetitorFilePage::kPathId);
    // Disabled for typing: the user can fill the path only through the browse button, and SetPath
    // writes it from code.
    path->setEnabled(false);
    path->setMinimumWidth(360);
    row->addWidget(path, 1);
    row->addWidget(DialogControl<QPushButton>(d, CImportCompetitorFilePage::kBrowseId, "lgButton_Browse"));
    column->addLayout(row);
    column->addStretch(1);
}

void BuildGroupRun(CZTLDialog& d)
{
    auto* column = new QVBoxLayout(&d);
    column->addWidget(DialogControl<CRMEventComboBox>(d, CImportCompetitorGroupRunPage::kEventId));
    auto* tree = DialogControl<CRMTreeCtrl>(d, CImportCompetitorGroupRunPage::kTreeId);
    tree->setHeaderHidden(true);
    tree->setMinimumHeight(220);
    column->addWidget(tree, 1);
}

void BuildFinish(CZTLDialog& d)
{
    auto* column = new QVBoxLayout(&d);
    // The text set here is a placeholder until the result page's Activate writes the two counts
    // into it.
    auto* added = DialogControl<CUTF8Static>(d, CImportCompetitorFinishPage::kAddedId, "lgLabel_Added_Competitors");
    // palette() gives a read-only reference, so a copy is changed and set back; only the text
    // colour differs from the inherited palette.
    QPalette palette = added->palette();
    palette.setColor(QPalette::WindowText, QColor(0x17, 0x91, 0xD9));
    added->setPalette(palette);
    column->addWidget(added);
    column->addWidget(DialogControl<CUTF8Static>(d, -1, "lgLabel_Competitors:"));
    auto* list = DialogControl<CImportCompetitorListCtrl>(d, CImportCompetitorFinishPage::kListId);
    list->setMinimumSize(520, 200);
    column->addWidget(list, 1);
}

// The comma expression runs the four registrations in turn while static objects are initialized
// and ends in true, which is the value the constant takes. The source page's constructor mentions
// the constant so that it counts as used.
const bool kRegistered = (RegisterDialogTemplate(CImportCompetitorGeneralPage::kTemplateId, BuildGeneral),
                          RegisterDialogTemplate(CImportCompetitorFilePage::kTemplateId, BuildFile),
                          RegisterDialogTemplate(CImportCompetitorGroupRunPage::kTemplateId, BuildGroupRun),
                          RegisterDialogTemplate(CImportCompetitorFinishPage::kTemplateId, BuildFinish), true);

// The two file sources have the codes 0 and 4 with other sources between them, so they are
// compared one by one and not as a range.
bool IsFileSource(uint8_t source)
{
    return source == CImportCompetitor::kSourceAnsiFile || source == CImportCompetitor::kSourceUnicodeFile;
}

// The text with its first two "%d" replaced by the numbers.
std::string WithNumbers(std::string text, int first, int second)
{
    // Each pass searches from the start, which works because the digits just inserted hold no
    // "%d". With 3 and 5, "%d added, %d changed" becomes "3 added, %d changed" and then "3 added,
    // 5 changed". A text with a single placeholder gets only the first number, and one with none
    // comes back as it was.
    for (const int value : {first, second}) {
        const size_t at = text.find("%d");
        if (at == std::string::npos)
            break;
        text.replace(at, 2, std::to_string(value));
    }
    return text;
}

}  // namespace

// --- Source page -------------------------------------------------------------------------------

CImportCompetitorGeneralPage::CImportCompetitorGeneralPage(CImportCompetitor& import, QWidget* parent)
    : CZTLWizardPageCallback(kTemplateId, parent), m_import(import)
{
    (void)kRegistered;
}

bool CImportCompetitorGeneralPage::OnInitDialog()
{
    CZTLWizardPageCallback::OnInitDialog();
    // When the target is the competitor database, copying from the database or from a group or run
    // is ruled out and the ANSI file is preselected. For other targets the database is preselected
    // and all five choices stay open.
    if (m_import.m_targetOwner == CImportCompetitor::kDatabaseOwner) {
        GetDlgItem<QRadioButton>(kDatabaseId)->setEnabled(false);
        GetDlgItem<QRadioButton>(kGroupRunId)->setEnabled(false);
        GetDlgItem<QRadioButton>(kFileId)->setChecked(true);
    } else {
        GetDlgItem<QRadioButton>(kDatabaseId)->setChecked(true);
    }
    return true;
}

// m_source starts as kSourceAnsiFile, so when this page is passed over for a database target, the
// file page is the one that follows.
bool CImportCompetitorGeneralPage::IsSkipped() { return m_import.m_targetOwner == CImportCompetitor::kDatabaseOwner; }

// Cleared on entering and on leaving, so that a 1 written by an earlier N6 answer does not carry
// over to the next visit.
void CImportCompetitorGeneralPage::Activate(bool) { m_ready = 0; }

// For a file, a group or a run only the source is recorded, and a later page does the loading. The
// database load is started here, without a notification. The N6 choice returns the request's
// result, which is always false, so the page is not left by this call.
bool CImportCompetitorGeneralPage::Validate()
{
    if (GetDlgItem<QRadioButton>(kGroupRunId)->isChecked()) {
        m_import.m_source = CImportCompetitor::kSourceGroupRun;
    } else if (GetDlgItem<QRadioButton>(kFileId)->isChecked()) {
        m_import.m_source = CImportCompetitor::kSourceAnsiFile;
    } else if (GetDlgItem<QRadioButton>(kUnicodeId)->isChecked()) {
        m_import.m_source = CImportCompetitor::kSourceUnicodeFile;
    } else if (GetDlgItem<QRadioButton>(kDatabaseId)->isChecked()) {
        m_import.m_source = CImportCompetitor::kSourceDatabase;
        m_import.LoadFromDatabase(nullptr);
    } else if (GetDlgItem<QRadioButton>(kN6Id)->isChecked()) {
        m_import.m_source = CImportCompetitor::kSourceN6Server;
        // Rows from an earlier choice go before the request, so that they cannot be taken for the
        // server's list while its answer is awaited.
        m_import.ClearRows();
        // Set before the request, so that the flag is in place whenever the answer comes. It
        // points into this page.
        m_import.m_pReadyFlag = &m_ready;
        return m_import.RequestFromN6Server();
    } else {
        return false;
    }
    return true;
}

std::string CImportCompetitorGeneralPage::GetTitle() { return TranslateKey("lgLabel_Import_Competitor_General_Page"); }

std::string CImportCompetitorGeneralPage::GetSubtitle()
{
    return TranslateKey(m_import.m_targetOwner == CImportCompetitor::kDatabaseOwner
                            ? "lgLabel_Import_Competitor_General_Page_Database"
                            : "lgLabel_Import_Competitor_General_Page_Group_Run");
}

// --- File page ---------------------------------------------------------------------------------

CImportCompetitorFilePage::CImportCompetitorFilePage(CImportCompetitor& import, QWidget* parent)
    : CZTLWizardPageCallback(kTemplateId, parent), m_import(import)
{
}

bool CImportCompetitorFilePage::OnInitDialog()
{
    CZTLWizardPageCallback::OnInitDialog();
    // Kept for SetPath, OnBrowse and Validate, which use it unchecked; this method must therefore
    // have run before them.
    m_path = GetDlgItem<QLineEdit>(kPathId);
    QObject::connect(GetDlgItem<QPushButton>(kBrowseId), &QPushButton::clicked, this, [this] { OnBrowse(); });
    return true;
}

bool CImportCompetitorFilePage::IsSkipped() { return !IsFileSource(m_import.m_source); }

void CImportCompetitorFilePage::SetPath(const std::string& path) { m_path->setText(QString::fromStdString(path)); }

void CImportCompetitorFilePage::OnBrowse()
{
    // The filter is a pair of shown text and patterns parted by a bar and closed by two. The
    // patterns appear twice because the first part is only what the user reads.
    const std::string filter = TranslateKey("lgLabel_Competitor_Files") + " (*.txt;*.csv)|*.txt;*.csv||";
    CFileDialog dialog(true, m_path->text().toStdString(), OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_EXPLORER, filter,
                       this);
    dialog.m_strTitle = TranslateKey("lgTitle_Import_Competitors");
    if (dialog.DoModal() == IDOK)
        SetPath(dialog.GetPathName());
}

bool CImportCompetitorFilePage::Validate()
{
    const std::string path = m_path->text().toStdString();
    if (path.empty()) {
        Inform(this, "lgMsgGeneral_Please_Select_File", "lgTitle_Select_File");
        return false;
    }
    // CreatePages made the dialog the owner of the message boxes; from here on they belong to this
    // page, so that a reading error appears over it.
    m_import.m_pMessageOwner = this;
    return m_import.ReadCompetitorFile(path);
}

std::string CImportCompetitorFilePage::GetTitle() { return TranslateKey("lgLabel_Import_Competitor_File"); }

std::string CImportCompetitorFilePage::GetSubtitle() { return TranslateKey("lgLabel_Import_Competitor_File_Special"); }

// --- Group or run page -------------------------------------------------------------------------

CImportCompetitorGroupRunPage::CImportCompetitorGroupRunPage(CImportCompetitor& import, CRMComm* comm,
                                                             unsigned imageStrip, QWidget* parent)
    : CZTLWizardPageCallback(kTemplateId, parent), m_import(import), m_pComm(comm), m_imageStrip(imageStrip)
{
}

bool CImportCompetitorGroupRunPage::OnInitDialog()
{
    CZTLWizardPageCallback::OnInitDialog();
    auto* tree = GetDlgItem<CRMTreeCtrl>(kTreeId);
    tree->SetData(m_pComm);
    tree->LoadImages(m_imageStrip);
    tree->Setup(false, false, 0, false);
    tree->SetOptions(false, true);
    auto* events = GetDlgItem<CRMEventComboBox>(kEventId);
    events->Init(m_pComm);
    // Qt sends activated only for a choice made by the user. A selection set from code must call
    // OnEventChosen itself, as Activate does.
    QObject::connect(events, &QComboBox::activated, this, [this] { OnEventChosen(); });
    return true;
}

void CImportCompetitorGroupRunPage::OnEventChosen()
{
    auto* events = GetDlgItem<CRMEventComboBox>(kEventId);
    const int index = events->GetCurSel();
    // Without a selection there is no item data to read, and the tree stays as it is.
    if (index < 0)
        return;
    GetDlgItem<CRMTreeCtrl>(kTreeId)->RebuildWithSelection(static_cast<uint32_t>(events->GetItemData(index)), true);
}

bool CImportCompetitorGroupRunPage::IsSkipped() { return m_import.m_source != CImportCompetitor::kSourceGroupRun; }

void CImportCompetitorGroupRunPage::Activate(bool active)
{
    if (!active || m_pComm == nullptr)
        return;
    GetDlgItem<CRMTreeCtrl>(kTreeId)->Subscribe(false);
    auto* events = GetDlgItem<CRMEventComboBox>(kEventId);
    // Preselects the third entry when nothing is chosen yet: a list of three takes index 2, a list
    // of two stays without a selection. On later visits the index is no longer negative, so the
    // user's choice is kept.
    if (events->GetCurSel() < 0 && events->GetCount() > 2) {
        events->SetCurSel(2);
        OnEventChosen();
    }
}

bool CImportCompetitorGroupRunPage::Validate()
{
    auto* tree = GetDlgItem<CRMTreeCtrl>(kTreeId);
    // A selected run wins; only without one is the tree's selected owner taken. If both give
    // kNone, the user is asked to select and nothing is loaded.
    uint32_t owner = tree->GetSelectedRunId();
    if (owner == CRMTreeCtrl::kNone)
        owner = tree->GetSelectedOwner();
    if (owner == CRMTreeCtrl::kNone) {
        Inform(this, "lgMsgGeneral_Please_Select_Group_Run", "lgTitle_Please_Select_Group_Run");
        return false;
    }
    // Drops an arrival left from an earlier choice, which would otherwise move the wizard on
    // before this owner's competitors are in.
    m_arrived = false;
    m_import.SetOwnerSource(owner, [this] {
        // Comes from the client's notification: the wizard moves on from its own loop.
        QMetaObject::invokeMethod(
            this, [this] { m_arrived = true; }, Qt::QueuedConnection);
    });
    // False on success too. The notification queues a call that sets m_arrived, and AutoAdvance
    // then reports it. This holds as well for a list the client already has, since the queued call
    // runs only after this method has returned.
    return false;
}

// Reports an arrival once and clears it, so that a user who comes back to this page is not sent
// forward again by the old one.
bool CImportCompetitorGroupRunPage::AutoAdvance()
{
    if (!m_arrived)
        return false;
    m_arrived = false;
    return true;
}

std::string CImportCompetitorGroupRunPage::GetTitle() { return TranslateKey("lgLabel_Import_Group_Run"); }

std::string CImportCompetitorGroupRunPage::GetSubtitle() { return TranslateKey("lgLabel_Import_Group_Run_Special"); }

// --- Result page -------------------------------------------------------------------------------

CImportCompetitorFinishPage::CImportCompetitorFinishPage(CImportCompetitor& import, CRMComm* comm, QWidget* parent)
    : CZTLWizardPageCallback(kTemplateId, parent), m_import(import), m_pComm(comm)
{
}

CImportCompetitorFinishPage::~CImportCompetitorFinishPage()
{
    // Done here because the list, a child widget, is destroyed only later, in the base class's
    // destructor. The test covers a page that has no list control.
    if (CImportCompetitorListCtrl* list = List())
        list->CloseView();
}

CImportCompetitorListCtrl* CImportCompetitorFinishPage::List() const
{
    return GetDlgItem<CImportCompetitorListCtrl>(kListId);
}

bool CImportCompetitorFinishPage::OnInitDialog()
{
    CZTLWizardPageCallback::OnInitDialog();
    CImportCompetitorListCtrl* list = List();
    list->SetComm(nullptr, m_pComm);
    for (const char* key :
         {"lgHeader_Pos", "lgHeader_No", "lgHeader_Name", "lgHeader_Class", "lgHeader_Car_Transponders"})
        list->ShowViewColumn(key);
    return true;
}

// The view is opened anew on each entry, limited to the target owner. The id goes in as decimal
// text: kDatabaseOwner, 0x80000000, becomes "2147483648".
void CImportCompetitorFinishPage::Activate(bool active)
{
    if (!active)
        return;
    CParameters parameters;
    parameters.SetString("UniqueID", std::to_string(m_import.m_targetOwner));
    List()->OpenViewWithParameters("lgView_Competitors", 0, &parameters, 0);
    List()->SortByViewColumn("lgHeader_No");
    // The created count fills the first placeholder and the changed count the second, so every
    // translation of this text must keep that order.
    GetDlgItem<CUTF8Static>(kAddedId)->setText(QString::fromStdString(WithNumbers(
        TranslateKey("lgLabel_Competitors_Added_Modified"), m_import.m_createdCount, m_import.m_updatedCount)));
}

std::string CImportCompetitorFinishPage::GetTitle() { return TranslateKey("lgLabel_Import_Competitor_Finish_Page"); }

std::string CImportCompetitorFinishPage::GetSubtitle()
{
    return TranslateKey("lgLabel_Import_Competitor_Finish_Page_Special");
}

// --- The wizard --------------------------------------------------------------------------------

CImportCompetitorDialog::CImportCompetitorDialog(CBaseModule* module, CWFComm* fileComm, CRMComm* comm,
                                                 CDMComm* decoderComm, uint32_t ownerId, unsigned imageStrip)
    : CZTLWizardDialog(nullptr),
      m_pModule(module),
      m_pFileComm(fileComm),
      m_pComm(comm),
      m_pDMComm(decoderComm),
      m_imageStrip(imageStrip)
{
    // Set before any page exists, because the source page reads the target in OnInitDialog,
    // IsSkipped and GetSubtitle.
    m_import.m_targetOwner = ownerId;
}

// m_import is a member and is destroyed before the base class deletes the child pages. Page
// destructors must therefore not use their reference to it. In return, the ready flag pointer and
// the notification it holds, which refer to pages, do not outlive those pages.
CImportCompetitorDialog::~CImportCompetitorDialog() = default;

// The import object gets its clients before the pages that work on it are made.
void CImportCompetitorDialog::CreatePages()
{
    if (auto* picture = GetDlgItem<QLabel>(ID_PICTURE))
        picture->setPixmap(QPixmap::fromImage(LoadResourceImage(EResourceKind::kPng, kHeaderPicture)));
    m_import.SetContext(m_pComm, m_pDMComm);
    m_import.m_pMessageOwner = this;
    SetWindowTextUTF8(TranslateKey("lgTitle_Import_Competitor_Wizard").c_str());
    m_general = new CImportCompetitorGeneralPage(m_import, this);
    m_file = new CImportCompetitorFilePage(m_import, this);
    m_groupRun = new CImportCompetitorGroupRunPage(m_import, m_pComm, m_imageStrip, this);
    m_format = new CImportCompetitorFormatPage(m_pModule, m_pFileComm, m_pComm, m_import, this);
    m_create = new CImportCompetitorCreatePage(m_pComm, m_import, this);
    m_finish = new CImportCompetitorFinishPage(m_import, m_pComm, this);
    // The order of this list is the order of the steps: the source must be chosen before the next
    // two pages can tell whether they are skipped, the rows must be in before the format page, and
    // the creation must precede the page that shows its counts.
    for (CZTLWizardPageCallback* page :
         std::initializer_list<CZTLWizardPageCallback*>{m_general, m_file, m_groupRun, m_format, m_create, m_finish}) {
        page->Create();
        AddPage(page);
    }
}

// Has to be called before a dialog of this kind is requested. The wizard lives on the stack for
// one modal run, and only its closing code is passed back. request.id becomes the target owner,
// and request.wizardPicture is used as the image strip of the group and run tree, while the header
// picture comes from kHeaderPicture.
void RegisterCompetitorImportDialog()
{
    RegisterDialogFactory(EDialogKind::kImportCompetitor, [](CDialogLib& library, const SDialogRequest& request) {
        SDialogResult result;
        CImportCompetitorDialog wizard(library.GetModule(), library.GetWFComm(), library.GetRMComm(),
                                       library.GetDMComm(), request.id, request.wizardPicture);
        result.code = wizard.DoModal();
        return result;
    });
}

}  // namespace ravelo
