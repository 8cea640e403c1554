/*
 * Runs the merge wizard: a request to the dialog library builds a CMergeDialog on the stack, hands
 * it the ids and mode, and shows it modally. CreatePages loads the one merge definition first,
 * then adds either the quick page alone or the four pages of the full form. The pages hold
 * references to that definition, so what one page writes the next one finds. Data goes to the
 * server side only through the definition's Commit, called from the Validate of the quick page or
 * of the finish page. The tree helpers and small text helpers have external linkage, so other
 * wizard pages can share them.
 */
#include "Libraries/Wizards/MergeDialog.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QRadioButton>
#include <QTreeWidgetItemIterator>

#include "Libraries/Wizards/ExportCompetitorDialog.h"
#include "Libraries/Wizards/ExportDialog.h"
#include "Libraries/Wizards/ExportLaptimesDialog.h"
#include "Libraries/Wizards/ExportPointsDialog.h"
#include "Libraries/Wizards/ExportRunDialog.h"
#include "Libraries/Wizards/ImportCompetitorDialog.h"
#include "Libraries/Wizards/ImportHVTBDialog.h"
#include "Libraries/Wizards/MergeGeneralPage.h"
#include "Libraries/Wizards/MergeSelectItemPage.h"
#include "Libraries/Wizards/PassingImportDialog.h"
#include "Libraries/Wizards/StartingGridDialog.h"
#include "Libraries/Wizards/StartingGridWizardDialog.h"
#include "Libraries/Wizards/WizardsLanguageTexts.h"
#include "console/controls/ControlsLanguageTexts.h"
#include "console/resources/Resources.h"
#include "console/shell/DialogLib.h"
#include "console/widgets/RMTreeCtrl.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BaseMerge.h"
#include "framework/data/BaseRun.h"
#include "framework/kernel/LanguageTable.h"
#include "framework/views/RMComm.h"
#include "platform/MessageBox.h"

namespace ravelo {

namespace {

constexpr unsigned kHeaderPicture = 16141;

// The four ready-made merge types in combo order: type, method, whether the highest comes first
// (-1: the definition's own direction).
struct SEasyType {
    const char* key;
    int32_t type;
    int32_t method;
    int32_t descending;
};
// Two places rely on the row order: the quick page uses the combo's index directly as the index
// here, and preselects row m_type - 1. The first three rows must therefore stay in the order of
// the type values 1, 2, 3.
constexpr SEasyType kEasyTypes[] = {
    {"lgCombo_MergeBestLaptime", CMergeDefinition::kTypeBestLap, CMergeDefinition::kMethodMin, -1},
    {"lgCombo_MergeLap", CMergeDefinition::kTypeLaps, CMergeDefinition::kMethodSum, -1},
    {"lgCombo_MergeMostPoints", CMergeDefinition::kTypePoints, CMergeDefinition::kMethodSum, 1},
    {"lgCombo_MergeLessPoints", CMergeDefinition::kTypePoints, CMergeDefinition::kMethodSum, -1},
};

// Captions get the id -1 because nothing looks them up; the edit, combo and tree carry the ids by
// which the page fetches them with GetDlgItem.
void BuildEasy(CZTLDialog& d)
{
    auto* column = new QVBoxLayout(&d);
    auto* row = new QHBoxLayout();
    row->addWidget(DialogControl<CUTF8Static>(d, -1, "lgLabel_Name"));
    row->addWidget(DialogControl<QLineEdit>(d, CMergeEasyPage::kNameId), 1);
    row->addWidget(DialogControl<CUTF8Static>(d, -1, "lgLabel_Merge_Type"));
    row->addWidget(DialogControl<QComboBox>(d, CMergeEasyPage::kTypeId), 1);
    column->addLayout(row);
    auto* tree = DialogControl<CRMTreeCtrl>(d, CMergeEasyPage::kTreeId);
    tree->setHeaderHidden(true);
    tree->SetCheckBoxes(true);
    column->addWidget(tree, 1);
}

void BuildFinish(CZTLDialog& d)
{
    auto* column = new QVBoxLayout(&d);
    column->addWidget(DialogControl<QCheckBox>(d, CMergeFinishPage::kCalculateId, "lgButton_Calculate_Merged_Result"));
    column->addSpacing(12);
    // Both radio buttons end up with the same parent widget, so Qt keeps them mutually exclusive
    // without a button group.
    column->addWidget(DialogControl<QRadioButton>(d, CMergeFinishPage::kStartNewId, "lgButton_Start_New_Merge_Wizard"));
    auto* special = DialogControl<CUTF8Static>(d, -1, "lgButton_Start_New_Merge_Wizard_Special");
    special->setWordWrap(true);
    special->setContentsMargins(24, 0, 0, 0);
    column->addWidget(special);
    column->addWidget(DialogControl<QRadioButton>(d, CMergeFinishPage::kFinishedId, "lgButton_Finished_Merge_Wizard"));
    column->addStretch();
}

// The comma operator runs both registrations while the program's statics are initialised; the
// constant only gives them an initialiser to stand in.
const bool kRegistered = (RegisterDialogTemplate(CMergeEasyPage::kTemplateId, BuildEasy),
                          RegisterDialogTemplate(CMergeFinishPage::kTemplateId, BuildFinish), true);

// An id with the event bit is refused even when it also carries a run or merge bit, so event
// groups never count as sources.
bool IsSource(const QTreeWidgetItem* item)
{
    return (CRMTreeCtrl::GetItemData(item) & (CRMComm::kRunBit | CRMComm::kMergeBit)) != 0 &&
           (CRMTreeCtrl::GetItemData(item) & CRMComm::kEventBit) == 0;
}

// Every ticked run and merge of the tree, in tree order: the event's own ones stand at the top
// level, beside its groups.
std::vector<uint32_t> TickedSources(CRMTreeCtrl& tree)
{
    std::vector<uint32_t> ids;
    // A ticked event contributes nothing itself; its runs are listed through their own ticks,
    // which OnItemClicked sets along with the event's.
    for (QTreeWidgetItemIterator it(&tree); *it != nullptr; ++it)
        if ((*it)->checkState(0) == Qt::Checked && IsSource(*it) && !tree.IsClassGroup(*it))
            ids.push_back(CRMTreeCtrl::GetItemData(*it));
    return ids;
}

}  // namespace

// --- The quick page ---------------------------------------------------------------------------

CMergeEasyPage::CMergeEasyPage(CRMComm* comm, CMergeDefinition& definition, QWidget* parent)
    : CZTLWizardPageCallback(kTemplateId, parent), m_pRMComm(comm), m_definition(definition)
{
    (void)kRegistered;
}

bool CMergeEasyPage::OnInitDialog()
{
    CZTLWizardPageCallback::OnInitDialog();
    auto* types = GetDlgItem<QComboBox>(kTypeId);
    for (const SEasyType& type : kEasyTypes)
        types->addItem(MergeEntryText(type.key));
    // Type values start at 1 and combo rows at 0: kTypeLaps, which is 2, selects row 1.
    types->setCurrentIndex(m_definition.m_type - 1);
    auto* name = GetDlgItem<QLineEdit>(kNameId);
    name->setText(QString::fromStdString(m_definition.m_name));
    name->selectAll();
    auto* tree = GetDlgItem<CRMTreeCtrl>(kTreeId);
    QObject::connect(tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { OnItemClicked(item); });
    SetupMergeSourceTree(tree, m_pRMComm, m_imageStrip, m_definition.m_eventId);
    // A click anywhere on an item toggles it once, the box included: the page does it, not the box;
    // so also for the items that come while the page is open.
    const auto ownClicks = [tree] {
        // Taking the flag away stops Qt from toggling the box itself; otherwise a click on the box
        // would be toggled by Qt and again by OnItemClicked, ending where it began. Items already
        // handled fail the test and are left alone. setCheckState still works without the flag.
        for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it)
            if (((*it)->flags() & Qt::ItemIsUserCheckable) != 0)
                (*it)->setFlags((*it)->flags() & ~Qt::ItemIsUserCheckable);
    };
    ownClicks();
    // With the page as context object, Qt drops the connection when the page is destroyed. The
    // signal comes after the rows are in, so the walk reaches the new items.
    QObject::connect(tree->model(), &QAbstractItemModel::rowsInserted, this, ownClicks);
    return true;
}

// Only the pair of carriage return and line feed becomes a blank; a lone line feed stays in the
// text.
QString MergeEntryText(const char* key)
{
    QString text = QString::fromStdString(TranslateKey(key));
    text.replace("\r\n", " ");
    return text;
}

// Reading stops at the first character that is no digit: "12 abc" gives 12, while "-3" and an
// empty text give 0.
int LeadingInt(const QString& text)
{
    int value = 0;
    for (const QChar c : text) {
        if (!c.isDigit())
            break;
        value = value * 10 + c.digitValue();
    }
    return value;
}

// Climbs the parent links until an event has none. With event 7 under 3 and 3 under 1, it returns
// 1. Without a comm the given id comes back unchanged.
uint32_t TopMergeEvent(CRMComm* comm, uint32_t event)
{
    if (comm == nullptr)
        return event;
    for (CBaseEvent* e = comm->GetEvent(event); e != nullptr && e->m_parentId != CBaseEvent::kNone;
         e = comm->GetEvent(e->m_parentId))
        event = e->m_parentId;
    return event;
}

void PrepareSourceTree(CRMTreeCtrl* tree, CRMComm* comm, unsigned imageStrip, bool showMerges)
{
    tree->SetData(comm);
    tree->LoadImages(imageStrip);
    tree->Setup(false, false, 0, false);
    tree->SetOptions(showMerges, true);
    // The tree follows the data while the page is open: runs and merges others add or change.
    if (comm != nullptr)
        tree->Subscribe(false);
}

void SetupMergeSourceTree(CRMTreeCtrl* tree, CRMComm* comm, unsigned imageStrip, uint32_t event)
{
    PrepareSourceTree(tree, comm, imageStrip, true);
    if (comm == nullptr)
        return;
    // The rebuild has to come first, since the event can only be selected once the tree holds the
    // subtree it belongs to.
    tree->RebuildWithSelection(TopMergeEvent(comm, event), true);
    tree->SelectView(event);
}

// Only direct children are touched, and child groups keep their state. Clicking an unticked event
// with two runs and one merge ticks the event and both runs and unticks the merge; clicking it
// again unticks the runs, and the merge stays unticked. A partly ticked item counts as not ticked
// and becomes ticked.
void CMergeEasyPage::OnItemClicked(QTreeWidgetItem* item)
{
    if (item == nullptr)
        return;
    const Qt::CheckState state = item->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked;
    item->setCheckState(0, state);
    for (int i = 0; i < item->childCount(); ++i) {
        QTreeWidgetItem* child = item->child(i);
        const uint32_t id = CRMTreeCtrl::GetItemData(child);
        if (!IsSource(child))
            continue;
        child->setCheckState(0, (id & CRMComm::kRunBit) != 0 ? state : Qt::Unchecked);
    }
}

void CMergeEasyPage::Activate(bool active)
{
    if (!active)
        return;
    auto* name = GetDlgItem<QLineEdit>(kNameId);
    name->setFocus();
    name->selectAll();
}

// Needs a name, a chosen type and at least one ticked source. Validate leans on this too: the test
// for a negative index is what allows it to index kEasyTypes.
bool CMergeEasyPage::CanGoNext()
{
    if (GetDlgItem<QLineEdit>(kNameId)->text().isEmpty() || GetDlgItem<QComboBox>(kTypeId)->currentIndex() < 0)
        return false;
    return !TickedSources(*GetDlgItem<CRMTreeCtrl>(kTreeId)).empty();
}

bool CMergeEasyPage::Validate()
{
    if (!CanGoNext())
        return false;
    m_definition.SetName(GetDlgItem<QLineEdit>(kNameId)->text().toStdString());
    // The page has no control for this key, so a fixed value replaces the definition's default,
    // kNoDuplicate.
    m_definition.SetDuplicate(5);
    const SEasyType& type = kEasyTypes[GetDlgItem<QComboBox>(kTypeId)->currentIndex()];
    m_definition.SetType(type.type);
    m_definition.SetMethod(type.method);
    // The most-points row sets 1; the other rows carry -1 and leave m_descending as it is, which
    // is 0 unless something has changed it.
    if (type.descending >= 0)
        m_definition.SetDescending(type.descending);
    // The returned item is not adjusted, so a newly made one keeps its default filter, kFilterAll.
    for (const uint32_t id : TickedSources(*GetDlgItem<CRMTreeCtrl>(kTreeId)))
        m_definition.AddItem(id);
    // The quick form has no finish page to ask on, so calculation is always requested and live is
    // passed as 0.
    m_definition.Commit(1, 0);
    return true;
}

std::string CMergeEasyPage::GetTitle() { return TranslateKey("lgLabel_Select_Merge_Type"); }
std::string CMergeEasyPage::GetSubtitle() { return TranslateKey("lgLabel_Select_Merge_Type_Special"); }

// --- The finish page --------------------------------------------------------------------------

CMergeFinishPage::CMergeFinishPage(CRMComm* comm, CMergeDefinition& definition, QWidget* parent)
    : CZTLWizardPageCallback(kTemplateId, parent), m_pRMComm(comm), m_definition(definition)
{
}

bool CMergeFinishPage::OnInitDialog()
{
    CZTLWizardPageCallback::OnInitDialog();
    // The radio buttons borrow the font of the wizard's title; without a wizard or a title control
    // they keep their own.
    if (m_pWizard != nullptr)
        if (QWidget* title = m_pWizard->GetDlgItem(CZTLWizardDialog::ID_TITLE))
            for (const int id : {kStartNewId, kFinishedId})
                GetDlgItem<QWidget>(id)->setFont(title->font());
    // Finishing is the default, so another wizard follows only when the user picks it.
    GetDlgItem<QRadioButton>(kFinishedId)->setChecked(true);
    return true;
}

// Calculating is offered ticked only when every source that still exists has its result.
void CMergeFinishPage::Activate(bool active)
{
    if (!active)
        return;
    // Starts true so that sources the client no longer knows cannot clear it: two runs with
    // results and one unknown id still give a ticked box, while one known run without results
    // unticks it. The box is set anew at each activation, so a tick made by hand is lost on
    // leaving the page and returning.
    bool calculated = true;
    for (int i = 0; i < m_definition.GetItemCount() && m_pRMComm != nullptr; ++i) {
        const uint32_t id = m_definition.GetItemAt(i)->m_id;
        if (CBaseRun* run = m_pRMComm->GetRun(id))
            calculated = calculated && (run->GetFlags() & CBaseRun::kFlagHasResults) != 0;
        else if (CBaseMerge* merge = m_pRMComm->GetMerge(id))
            calculated = calculated && (merge->m_flags & CMergeDefinition::kFlagCalculated) != 0;
    }
    GetDlgItem<QCheckBox>(kCalculateId)->setChecked(calculated);
}

// Live is passed on as the definition holds it, since this page has no control for it. The choice
// of a new wizard is only noted in m_startNew; the dialog factory reads it after the wizard has
// closed.
bool CMergeFinishPage::Validate()
{
    m_definition.Commit(GetDlgItem<QCheckBox>(kCalculateId)->isChecked() ? 1 : 0, m_definition.m_live);
    m_definition.m_startNew = GetDlgItem<QRadioButton>(kStartNewId)->isChecked() ? 1 : 0;
    return true;
}

std::string CMergeFinishPage::GetTitle() { return TranslateKey("lgLabel_Finish_Merge"); }
std::string CMergeFinishPage::GetSubtitle()
{
    // An id of kNoId means the merge is new; any other id selects the text for changing an
    // existing one.
    return TranslateKey(m_definition.m_mergeId == CMergeDefinition::kNoId ? "lgLabel_Finish_Merge_Special"
                                                                          : "lgLabel_Finish_Merge_Special_Modify");
}

// --- The wizard -----------------------------------------------------------------------------------

CMergeDialog::CMergeDialog(QWidget* parent) : CZTLWizardDialog(parent) {}

void CMergeDialog::CreatePages()
{
    m_definition.SetComm(m_pRMComm);
    // Must precede the pages, because their controls are filled from the loaded definition, such
    // as its name and type.
    m_definition.Load(m_mergeId, m_eventId);
    SetWindowTextUTF8(TranslateKey("lgTitle_Merge_Wizard").c_str());
    if (auto* picture = GetDlgItem<QLabel>(ID_PICTURE))
        picture->setPixmap(QPixmap::fromImage(LoadResourceImage(EResourceKind::kPng, kHeaderPicture)));
    // The wizard pointer is set before Create so that a page's OnInitDialog can use it, as the
    // finish page does to find the title's font.
    const auto add = [this](CZTLWizardPageCallback* page) {
        page->SetWizard(this);
        page->Create();
        AddPage(page);
    };
    if (m_quickMode != 0) {
        auto* page = new CMergeEasyPage(m_pRMComm, m_definition, this);
        // Has to be set before the page is created, since OnInitDialog passes the strip to the
        // tree.
        page->SetImageStrip(m_imageStrip);
        add(page);
        return;
    }
    add(new CMergeGeneralPage(m_pRMComm, m_definition, this));
    auto* select = new CMergeSelectItemPage(m_pRMComm, m_definition, this);
    select->SetImageStrip(m_imageStrip);
    add(select);
    add(new CMergeRequirementPage(m_pRMComm, m_definition, this));
    add(new CMergeFinishPage(m_pRMComm, m_definition, this));
}

void RegisterWizardDialogs()
{
    RegisterStartingGridDialogs();
    RegisterStartingGridEditor();
    RegisterCompetitorExportDialog();
    RegisterCompetitorImportDialog();
    RegisterHVTBImportDialog();
    RegisterExportDialogs();
    RegisterExportPointsDialogs();
    RegisterRunFileDialogs();
    RegisterPassingImportDialogs();
    RegisterExportLaptimesDialogs();
    // Each request gets a fresh wizard, so no definition carries over from an earlier one. The
    // setters must run before DoModal, because CreatePages reads the ids, the mode and the picture
    // strip.
    RegisterDialogFactory(EDialogKind::kMerge, [](CDialogLib& library, const SDialogRequest& request) {
        SDialogResult result;
        CMergeDialog wizard;
        wizard.SetComm(library.GetRMComm());
        wizard.SetMergeId(request.id);
        wizard.SetEventId(static_cast<uint32_t>(request.value));
        wizard.SetQuickMode(request.mode);
        wizard.SetImageStrip(request.wizardPicture);
        wizard.GetDefinition().m_commitContext = static_cast<int>(request.id2);
        result.code = wizard.DoModal();
        // Another wizard is asked for only after OK with the start-new button chosen. The quick
        // page never sets m_startNew, so its OK alone does not ask for a further round.
        result.again = result.code == IDOK && wizard.GetDefinition().m_startNew != 0;
        return result;
    });
}

}  // namespace ravelo
