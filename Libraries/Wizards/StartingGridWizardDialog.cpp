/*
 * Lays out the three wizard pages, wires them to a single creator owned by the dialog and
 * registers the wizard with the dialog library. The pages never talk to each other: they write
 * their choices into that creator and read back what an earlier page left there. The target
 * therefore has to be settled on the general page before the options page builds its trees, and
 * method and sources before the finish page starts the creation. CreatePages reads the comms, the
 * image strip, the target and the preset flag, so the caller sets them before the dialog runs.
 * Control layouts are registered per template id and filled later by each page's OnInitDialog.
 */
#include "Libraries/Wizards/StartingGridWizardDialog.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QTimer>

#include "Libraries/Wizards/MergeDialog.h"
#include "Libraries/Wizards/WizardsLanguageTexts.h"
#include "console/controls/ControlsLanguageTexts.h"
#include "console/resources/Resources.h"
#include "console/shell/DialogLib.h"
#include "console/widgets/RMListCtrl.h"
#include "console/widgets/RMTreeCtrl.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BaseRun.h"
#include "framework/kernel/LanguageTable.h"
#include "framework/views/RMComm.h"
#include "platform/MessageBox.h"

namespace ravelo {

namespace {

constexpr unsigned kHeaderPicture = 16141;
using Creator = CStartingGridCreator;

// The methods in combo order, each with its value as item data.
struct SMethod {
    const char* key;
    uint8_t value;
};
// The value travels as item data and Method() reads it back, so entries can be reordered without
// changing what the creator receives. The first entry is the default, because the options page
// selects index 0.
constexpr SMethod kMethods[] = {
    {"lgCombo_StartingOnResult", Creator::kOnResult}, {"lgCombo_StartingEvenOdd", Creator::kEvenOdd},
    {"lgCombo_StartingManual", Creator::kManual},     {"lgCombo_StartingRandom", Creator::kRandom},
    {"lgCombo_StartingInverse", Creator::kInverse},   {"lgCombo_Starting2ndBest", Creator::k2ndBest},
};

CRMTreeCtrl* EventTree(CZTLDialog& d, int id)
{
    auto* tree = DialogControl<CRMTreeCtrl>(d, id);
    tree->setHeaderHidden(true);
    return tree;
}

void BuildGeneral(CZTLDialog& d)
{
    auto* column = new QVBoxLayout(&d);
    column->addWidget(EventTree(d, CStartingGridGeneralPage::kTreeId), 1);
    column->addWidget(DialogControl<QCheckBox>(d, CStartingGridGeneralPage::kOnlyInRunId));
    auto* note =
        DialogControl<CUTF8Static>(d, CStartingGridGeneralPage::kNoteId, "lgLabel_Only_Use_Competitors_in_Run_Note");
    note->setWordWrap(true);
    // The left margin of 24 sets the note in from the edge, under the check box it belongs to.
    note->setContentsMargins(24, 0, 0, 0);
    column->addWidget(note);
}

void BuildOptions(CZTLDialog& d)
{
    auto* column = new QVBoxLayout(&d);
    auto* row = new QHBoxLayout();
    row->addWidget(DialogControl<CUTF8Static>(d, CStartingGridOptionsPage::kMethodLabelId));
    row->addWidget(DialogControl<QComboBox>(d, CStartingGridOptionsPage::kMethodId), 1);
    column->addLayout(row);
    auto* boxes = new QHBoxLayout();
    boxes->addWidget(DialogControl<QCheckBox>(d, CStartingGridOptionsPage::kByClassId, "lgButton_Sort_By_Class"));
    boxes->addWidget(DialogControl<QCheckBox>(d, CStartingGridOptionsPage::kQualifiedId, "lgButton_Qualified_Only"));
    boxes->addStretch();
    column->addLayout(boxes);
    // One grid for both trees: a hidden tree's column gives its room to the other.
    auto* trees = new QGridLayout();
    int at = 0;
    // Each pair fills one grid column, label in row 0 and tree in row 1: the source pair lands in
    // column 0, the second pair in column 1.
    for (const auto& [label, tree] :
         {std::pair{CStartingGridOptionsPage::kSourceLabelId, CStartingGridOptionsPage::kSourceTreeId},
          std::pair{CStartingGridOptionsPage::kSecondLabelId, CStartingGridOptionsPage::kSecondTreeId}}) {
        trees->addWidget(DialogControl<CUTF8Static>(d, label), 0, at);
        trees->addWidget(EventTree(d, tree), 1, at);
        ++at;
    }
    // Spare height goes to the row of trees; the label row keeps its natural height.
    trees->setRowStretch(1, 1);
    column->addLayout(trees, 1);
}

void BuildFinish(CZTLDialog& d)
{
    auto* column = new QVBoxLayout(&d);
    column->addWidget(DialogControl<CUTF8Static>(d, CStartingGridFinishPage::kResultsLabelId, "lgLabel_Results:"));
    column->addWidget(DialogControl<CRMListCtrl>(d, CStartingGridFinishPage::kListId), 1);
    // Created without a text key; CanGoNext of the finish page writes the failure text here and
    // hides the hint below it.
    column->addWidget(DialogControl<CUTF8Static>(d, CStartingGridFinishPage::kStateId));
    column->addWidget(
        DialogControl<CUTF8Static>(d, CStartingGridFinishPage::kHintId, "lgLabel_Click_Finish_to_Create_Grid"));
}

// The comma operator runs the three registrations for their effect and leaves true as the value,
// all during static initialization. The general page's constructor names the constant so that it
// counts as used.
const bool kRegistered = (RegisterDialogTemplate(CStartingGridGeneralPage::kTemplateId, BuildGeneral),
                          RegisterDialogTemplate(CStartingGridOptionsPage::kTemplateId, BuildOptions),
                          RegisterDialogTemplate(CStartingGridFinishPage::kTemplateId, BuildFinish), true);

// A run that has ended still counts as started through its results flag, although it is no longer
// active. The general page uses this both to enable the competitor box and to force its value.
bool Started(const CBaseRun& run) { return run.IsActive() || (run.GetFlags() & CBaseRun::kFlagHasResults) != 0; }

// The parent event of the run's event (the event itself when it has none).
uint32_t ParentOfRunEvent(CRMComm* comm, uint32_t owner)
{
    // The owner may be a run id or a merge id; runs are tried first. With neither, the event id
    // stays kNone.
    uint32_t event = CBaseEvent::kNone;
    if (CBaseRun* run = comm->GetRun(owner))
        event = run->m_eventId;
    else if (CBaseMerge* merge = comm->GetMerge(owner))
        event = merge->m_eventId;
    CBaseEvent* e = comm->GetEvent(event);
    if (e == nullptr)
        return CBaseEvent::kNone;
    // Climbs one level only. For a run in event 7 whose parent is event 3 the result is 3, even if
    // event 3 has a parent of its own; a run directly in event 3 without a parent also gives 3.
    return e->m_parentId != CBaseEvent::kNone ? e->m_parentId : e->m_id;
}

}  // namespace

// --- The general page ---------------------------------------------------------------------

CStartingGridGeneralPage::CStartingGridGeneralPage(CRMComm* comm, CStartingGridCreator& creator, QWidget* parent)
    : CZTLWizardPageCallback(kTemplateId, parent), m_pRMComm(comm), m_creator(creator)
{
    (void)kRegistered;
}

// Opens the tree at the event around the target, or without any target at the event around the
// source, so that the user starts near the run the wizard was called for.
bool CStartingGridGeneralPage::OnInitDialog()
{
    CZTLWizardPageCallback::OnInitDialog();
    auto* tree = GetDlgItem<CRMTreeCtrl>(kTreeId);
    PrepareSourceTree(tree, m_pRMComm, m_imageStrip, false);
    const uint32_t target = m_creator.GetTarget();
    const uint32_t event = ParentOfRunEvent(m_pRMComm, target != Creator::kNone ? target : m_creator.GetSource());
    if (event != CBaseEvent::kNone) {
        tree->RebuildWithSelection(event, true);
        tree->SelectView(target);
    } else {
        tree->Rebuild();
    }
    // Connected only after the tree is built and preselected, so that those steps cannot overwrite
    // the target the caller set. From here on the target follows the selection at once, not just
    // on Next.
    QObject::connect(tree, &QTreeWidget::itemSelectionChanged, this, [this] {
        m_creator.SetTarget(GetDlgItem<CRMTreeCtrl>(kTreeId)->GetSelectedRunId());
        Refresh();
    });
    return true;
}

// Brings the box and its note in line with the selected run. Both are hidden while the selection
// yields no run, and both are shown but disabled for a run that has no competitors and has not
// started, since there is nothing to restrict the grid to.
void CStartingGridGeneralPage::Refresh()
{
    CBaseRun* run = m_pRMComm->GetRun(GetDlgItem<CRMTreeCtrl>(kTreeId)->GetSelectedRunId());
    auto* box = GetDlgItem<QCheckBox>(kOnlyInRunId);
    auto* note = GetDlgItem<QWidget>(kNoteId);
    box->setVisible(run != nullptr);
    note->setVisible(run != nullptr);
    if (run == nullptr)
        return;
    const bool enabled = m_pRMComm->GetCompetitorCount(run->m_id) > 0 || Started(*run);
    box->setEnabled(enabled);
    note->setEnabled(enabled);
    // The translated text carries a %s for the run's name: "Only from %s" with a run called "Heat
    // 2" becomes "Only from Heat 2".
    box->setText(QString::fromStdString(TranslateKey("lgButton_Only_Use_Competitors_in_Run"))
                     .replace("%s", QString::fromStdString(run->GetName())));
}

// The preselection in OnInitDialog happens before the signal is connected and so triggers no
// refresh; this call gives the box and note their first correct state.
void CStartingGridGeneralPage::Activate(bool active)
{
    if (active)
        Refresh();
}

bool CStartingGridGeneralPage::Validate()
{
    // Stored before the run is checked, so the flag changes even when the page then refuses. That
    // does no harm, as the next attempt writes it again.
    m_creator.m_onlyUseCompetitorsInRun = GetDlgItem<QCheckBox>(kOnlyInRunId)->isChecked() ? 1 : 0;
    CBaseRun* run = m_pRMComm->GetRun(GetDlgItem<CRMTreeCtrl>(kTreeId)->GetSelectedRunId());
    if (run == nullptr) {
        platform::ShowMessageBox(this, TranslateKey("lgMsgGeneral_Please_Select_Run_Without_Results"),
                                 TranslateKey("lgTitle_Select_a_Run"), MB_OK | MB_ICONWARNING);
        return false;
    }
    // A started run overrides the box: the flag becomes 1 even if the box was left unchecked. On
    // the options page this also keeps the qualified-only box disabled.
    if (Started(*run))
        m_creator.m_onlyUseCompetitorsInRun = 1;
    m_creator.SetTarget(run->m_id);
    return true;
}

std::string CStartingGridGeneralPage::GetTitle() { return TranslateKey("lgLabel_Starting_Grid_General_Page"); }
std::string CStartingGridGeneralPage::GetSubtitle()
{
    return TranslateKey("lgLabel_Starting_Grid_General_Page_Special");
}

// --- The options page -----------------------------------------------------------------------

CStartingGridOptionsPage::CStartingGridOptionsPage(CRMComm* comm, CStartingGridCreator& creator, QWidget* parent)
    : CZTLWizardPageCallback(kTemplateId, parent), m_pRMComm(comm), m_creator(creator)
{
}

// Fills the controls once but leaves the trees unbuilt, because their content depends on the
// target and the method; OnUpdateTimer does that after each activation.
bool CStartingGridOptionsPage::OnInitDialog()
{
    CZTLWizardPageCallback::OnInitDialog();
    auto* methods = GetDlgItem<QComboBox>(kMethodId);
    for (const SMethod& method : kMethods)
        methods->addItem(MergeEntryText(method.key), method.value);
    methods->setCurrentIndex(0);
    GetDlgItem<CUTF8Static>(kMethodLabelId)->setText(MergeEntryText("lgLabel_Select_the_Starting_Grid_Method"));
    PrepareSourceTree(GetDlgItem<CRMTreeCtrl>(kSourceTreeId), m_pRMComm, m_imageStrip, false);
    PrepareSourceTree(GetDlgItem<CRMTreeCtrl>(kSecondTreeId), m_pRMComm, m_imageStrip, true);
    m_timer = new QTimer(this);
    // Starting a running QTimer restarts it, so several method changes less than 100 ms apart lead
    // to a single rebuild of the trees.
    m_timer->setSingleShot(true);
    m_timer->setInterval(100);
    QObject::connect(m_timer, &QTimer::timeout, this, [this] { OnUpdateTimer(); });
    // QComboBox::activated fires for the user's choices only, not for setCurrentIndex above; the
    // first layout comes from Activate.
    QObject::connect(methods, &QComboBox::activated, this, [this] { m_timer->start(); });
    return true;
}

void CStartingGridOptionsPage::Activate(bool active)
{
    // Needed on every activation, not just the first: the user may have gone back and picked
    // another target, which changes the event shown and whether a source is asked for at all.
    if (active)
        m_timer->start();
}

uint8_t CStartingGridOptionsPage::Method() const
{
    const QComboBox* methods = GetDlgItem<QComboBox>(kMethodId);
    // 0xFF stands for no selection and makes CanGoNext return false. Otherwise the item data
    // counts, not the index.
    return methods->currentIndex() < 0 ? 0xFF : static_cast<uint8_t>(methods->currentData().toInt());
}

uint32_t CStartingGridOptionsPage::TopEvent() const { return ParentOfRunEvent(m_pRMComm, m_creator.GetTarget()); }

// Even-odd needs two trees and returns early; every other method uses the first tree or none. Both
// paths set visibility themselves, because the previous method may have left the controls shown or
// hidden.
void CStartingGridOptionsPage::OnUpdateTimer()
{
    const uint8_t method = Method();
    GetDlgItem<QWidget>(kByClassId)->setEnabled(method != Creator::kEvenOdd && method != Creator::kInverse);
    // Qualified-only is offered just for the three methods listed, and not when the grid is
    // already limited to the target's own competitors.
    GetDlgItem<QWidget>(kQualifiedId)
        ->setEnabled((method == Creator::kOnResult || method == Creator::kEvenOdd || method == Creator::k2ndBest) &&
                     m_creator.m_onlyUseCompetitorsInRun == 0);
    auto* first = GetDlgItem<CRMTreeCtrl>(kSourceTreeId);
    auto* second = GetDlgItem<CRMTreeCtrl>(kSecondTreeId);
    auto* firstLabel = GetDlgItem<CUTF8Static>(kSourceLabelId);
    auto* secondLabel = GetDlgItem<CUTF8Static>(kSecondLabelId);
    const uint32_t event = TopEvent();
    if (method == Creator::kEvenOdd) {
        firstLabel->setText(QString::fromStdString(TranslateKey("lgLabel_Select_Odd_Run") + ":"));
        secondLabel->setText(QString::fromStdString(TranslateKey("lgLabel_Select_Even_Run") + ":"));
        first->SetOptions(false, true);
        first->RebuildWithSelection(event, true);
        // The rebuild is followed by selecting what the creator holds, so a source chosen earlier
        // reappears when the user returns to this page.
        first->SelectView(m_creator.GetSource());
        second->RebuildWithSelection(event, true);
        second->expandAll();
        second->SelectView(m_creator.GetSecondSource());
        first->expandAll();
        // The casts give the braced list one common element type; a range-for over pointers of
        // different classes would not compile.
        for (QWidget* w : {static_cast<QWidget*>(first), static_cast<QWidget*>(second),
                           static_cast<QWidget*>(firstLabel), static_cast<QWidget*>(secondLabel)})
            w->show();
        return;
    }
    const bool group = method == Creator::kRandom || method == Creator::kManual;
    // Random and manual need only a group of competitors. If the target already has some, they are
    // the group and the source tree is hidden, which Validate later reads as "no source".
    const bool own = group && m_pRMComm->GetCompetitorCount(m_creator.GetTarget()) > 0;
    first->setVisible(!own);
    firstLabel->setVisible(!own);
    first->SetOptions(method == Creator::kOnResult || method == Creator::k2ndBest, true);
    first->RebuildWithSelection(event, true);
    first->expandAll();
    firstLabel->setText(
        QString::fromStdString(TranslateKey(group ? "lgLabel_Select_Source_Run_Group" : "lgLabel_Select_Source_Run")));
    // A source already in the creator wins. Otherwise the first qualifying run that is not deleted
    // and shares the target's event is suggested. This only selects it in the tree; the creator
    // gets it in Validate.
    if (m_creator.GetSource() != Creator::kNone) {
        first->SelectView(m_creator.GetSource());
    } else if (CBaseRun* target = m_pRMComm->GetRun(m_creator.GetTarget())) {
        // GetNextRun takes no argument, so the position of this walk is kept in the comm. Starting
        // another run walk inside the loop could disturb it.
        for (CBaseRun* run = m_pRMComm->GetFirstRun(); run != nullptr; run = m_pRMComm->GetNextRun())
            if (run->m_eventId == target->m_eventId && run->GetType() == CBaseRun::kTypeQualifying &&
                !run->IsDeleted()) {
                first->SelectView(run->m_id);
                break;
            }
    }
    second->hide();
    secondLabel->hide();
}

// More than a query: each successful call copies method and boxes into the creator. The visibility
// test keeps a page that is not on screen from overwriting those values, for instance with the
// combo's default method.
bool CStartingGridOptionsPage::CanGoNext()
{
    if (!isVisible() || Method() == 0xFF)
        return false;
    m_creator.m_method = Method();
    m_creator.m_byClass = GetDlgItem<QCheckBox>(kByClassId)->isChecked() ? 1 : 0;
    m_creator.m_qualifiedOnly = GetDlgItem<QCheckBox>(kQualifiedId)->isChecked() ? 1 : 0;
    return true;
}

// Always returns false, so that a check can show its message and leave Validate in one statement.
bool CStartingGridOptionsPage::Refuse(const char* title, const char* text)
{
    platform::ShowMessageBox(this, TranslateKey(text), TranslateKey(title), MB_OK | MB_ICONINFORMATION);
    return false;
}

bool CStartingGridOptionsPage::Validate()
{
    // Called for its side effect, the result is not needed: it stores the latest state of method
    // and boxes before the sources are checked.
    CanGoNext();
    const auto* first = GetDlgItem<CRMTreeCtrl>(kSourceTreeId);
    const auto* second = GetDlgItem<CRMTreeCtrl>(kSecondTreeId);
    const uint32_t target = m_creator.GetTarget();
    const char* finished = "lgMsgGeneral_Select_Finished_Run";
    switch (Method()) {
    case Creator::kOnResult:
        // A run is looked for first, then a merge. With neither selected the page refuses without
        // a message.
        if (const uint32_t run = first->GetSelectedRunId(); run != Creator::kNone) {
            if (m_pRMComm->GetRun(run) == nullptr)
                return Refuse("lgTitle_Select_Finished_Run", finished);
            m_creator.SetSource(run);
        } else if (const uint32_t merge = first->GetSelectedMergeId(); merge != Creator::kNone) {
            m_creator.SetSource(merge);
        } else {
            return false;
        }
        return true;
    case Creator::kEvenOdd: {
        // Takes a merge as it is, while a run must exist, differ from the target and, where asked,
        // have results. The output is written only on success. With target 12, selecting run 12 is
        // refused in either tree.
        const auto pick = [&](const CRMTreeCtrl* tree, bool mustBeFinished, uint32_t& chosen) {
            if (const uint32_t merge = tree->GetSelectedMergeId(); merge != Creator::kNone) {
                chosen = merge;
                return true;
            }
            const uint32_t id = tree->GetSelectedRunId();
            CBaseRun* run = m_pRMComm->GetRun(id);
            if (id == Creator::kNone || id == target || run == nullptr ||
                (mustBeFinished && (run->GetFlags() & CBaseRun::kFlagHasResults) == 0))
                return false;
            chosen = id;
            return true;
        };
        uint32_t odd = Creator::kNone;
        uint32_t even = Creator::kNone;
        // Only the even tree demands results; the odd run may still be without them. Both picks
        // must succeed before either source is stored, so a refusal leaves the creator's earlier
        // sources unchanged.
        if (!pick(first, false, odd) || !pick(second, true, even))
            return Refuse("lgTitle_Select_Finished_Run", finished);
        m_creator.SetSource(odd);
        m_creator.SetSecondSource(even);
        return true;
    }
    case Creator::kRandom:
    case Creator::kManual: {
        // A hidden tree means OnUpdateTimer found competitors in the target itself. The source is
        // cleared so that one left from another method is not used.
        if (!first->isVisible()) {
            m_creator.SetSource(Creator::kNone);
            return true;
        }
        uint32_t source = first->GetSelectedRunId();
        // Without a selected run, the selected owner serves as the group.
        if (source == Creator::kNone)
            source = first->GetSelectedOwner();
        if (source == Creator::kNone)
            return Refuse("lgTitle_Please_Select_Group_Run", "lgMsgGeneral_Please_Select_Group_Run");
        m_creator.SetSource(source);
        return true;
    }
    // Accepts a run only; unlike the on-result case, a selected merge is refused with the message.
    case Creator::k2ndBest: {
        const uint32_t run = first->GetSelectedRunId();
        if (run == Creator::kNone)
            return Refuse("lgTitle_Select_a_Run", "lgMsgGeneral_Please_Select_Run");
        if (m_pRMComm->GetRun(run) == nullptr)
            return Refuse("lgTitle_Select_Finished_Run", finished);
        m_creator.SetSource(run);
        return true;
    }
    // Of the methods in the combo only kInverse gets here. It needs a selected run.
    default: {
        const uint32_t run = first->GetSelectedRunId();
        if (run == Creator::kNone)
            return Refuse("lgTitle_Select_a_Run", "lgMsgGeneral_Please_Select_Run");
        m_creator.SetSource(run);
        return true;
    }
    }
}

std::string CStartingGridOptionsPage::GetTitle() { return TranslateKey("lgLabel_Starting_Grid_Options_Page"); }
std::string CStartingGridOptionsPage::GetSubtitle()
{
    return TranslateKey("lgLabel_Starting_Grid_Options_Page_Special");
}

// --- The finish page --------------------------------------------------------------------------

CStartingGridFinishPage::CStartingGridFinishPage(CRMComm* comm, CDMComm* dmComm, CStartingGridCreator& creator,
                                                 QWidget* parent)
    : CZTLWizardPageCallback(kTemplateId, parent), m_pRMComm(comm), m_pDMComm(dmComm), m_creator(creator)
{
}

bool CStartingGridFinishPage::OnInitDialog()
{
    CZTLWizardPageCallback::OnInitDialog();
    auto* list = GetDlgItem<CRMListCtrl>(kListId);
    list->SetComm(m_pDMComm, m_pRMComm);
    for (const char* key : {"lgHeader_Pos", "lgHeader_No", "lgHeader_Name", "lgHeader_Class", "lgHeader_Start_Pos"})
        list->ShowViewColumn(key);
    list->SortByViewColumn("lgHeader_Pos");
    return true;
}

void CStartingGridFinishPage::Activate(bool active)
{
    if (!active)
        return;
    // The creation starts as soon as the page is shown, without a further click. CanGoBack is
    // false on this page, so the user cannot step back and change the choices under a running
    // creation.
    m_creator.Create();
    CParameters parameters;
    // The view is given the target's id as decimal text, so the list shows the run whose grid is
    // being made.
    parameters.SetString("UniqueID", std::to_string(m_creator.GetTarget()));
    GetDlgItem<CRMListCtrl>(kListId)->OpenViewWithParameters("lgView_Results", 0, &parameters, 0);
}

bool CStartingGridFinishPage::CanGoNext()
{
    // CheckTimeout stands first so that it runs on every poll; with the operands swapped it would
    // no longer be called once the failure is shown. The flag makes the text change happen once.
    if (m_creator.CheckTimeout() && !m_failureShown) {
        m_failureShown = true;
        GetDlgItem<CUTF8Static>(kStateId)->setText(
            QString::fromStdString(TranslateKey("lgLabel_Starting_Grid_Not_Created")));
        GetDlgItem<QWidget>(kHintId)->hide();
    }
    // Stays false after a failure, so Cancel is then the way out.
    return m_creator.IsDone();
}

std::string CStartingGridFinishPage::GetTitle() { return TranslateKey("lgLabel_Starting_Grid_Finish"); }
std::string CStartingGridFinishPage::GetSubtitle() { return TranslateKey("lgLabel_Starting_Grid_Finish_Special"); }

// --- The wizard -----------------------------------------------------------------------------------

CStartingGridWizardDialog::CStartingGridWizardDialog(QWidget* parent) : CZTLWizardDialog(parent) {}

// Sets what the options page would otherwise store. The preset flag makes CreatePages leave out
// both choice pages, so the target must come from SetRun.
void CStartingGridWizardDialog::PresetSource(uint32_t source)
{
    m_creator.m_method = Creator::kOnResult;
    m_creator.SetSource(source);
    m_creator.m_preset = 1;
}

void CStartingGridWizardDialog::CreatePages()
{
    m_creator.Init(m_pRMComm);
    std::string title = TranslateKey("lgTitle_Starting_Grid_Wizard");
    // An event "Cup" and a run "Race 1" add " - Cup - Race 1" to the title; a run without an event
    // leaves the middle part empty.
    if (CBaseRun* run = m_pRMComm->GetRun(m_creator.GetTarget()))
        title +=
            " - " + (run->GetEvent() != nullptr ? run->GetEvent()->GetName() : std::string()) + " - " + run->GetName();
    else
        title += " ";
    SetWindowTextUTF8(title.c_str());
    if (auto* picture = GetDlgItem<QLabel>(ID_PICTURE))
        picture->setPixmap(QPixmap::fromImage(LoadResourceImage(EResourceKind::kPng, kHeaderPicture)));
    // The page gets its wizard before it is created and is created before it is added. Image
    // strips are set before this call, because OnInitDialog of the first two pages reads them to
    // prepare the trees.
    const auto add = [this](CZTLWizardPageCallback* page) {
        page->SetWizard(this);
        page->Create();
        AddPage(page);
    };
    if (m_creator.m_preset == 0) {
        auto* general = new CStartingGridGeneralPage(m_pRMComm, m_creator, this);
        general->SetImageStrip(m_imageStrip);
        add(general);
        auto* options = new CStartingGridOptionsPage(m_pRMComm, m_creator, this);
        options->SetImageStrip(m_imageStrip);
        add(options);
    }
    add(new CStartingGridFinishPage(m_pRMComm, m_pDMComm, m_creator, this));
}

void RegisterStartingGridDialogs()
{
    // The function-local static registers the texts once, however often this function is called.
    static const bool texts = RegisterLanguageTable(WizardsLanguageTable());
    (void)texts;
    RegisterDialogFactory(EDialogKind::kStartingGridWizard, [](CDialogLib& library, const SDialogRequest& request) {
        SDialogResult result;
        // Each request gets its own wizard and thus a fresh creator, so no choice carries over
        // from one call to the next.
        CStartingGridWizardDialog wizard;
        wizard.SetComms(library.GetDMComm(), library.GetRMComm());
        wizard.SetImageStrip(request.wizardPicture);
        wizard.SetRun(request.id);
        // The creation from a result names its source; the wizard alone has none.
        if (request.value != 0)
            wizard.PresetSource(static_cast<uint32_t>(request.value));
        result.code = wizard.DoModal();
        // Read back from the creator, since the user may have picked a run other than the
        // requested one. It is filled in whatever the result code is, so callers tell the outcome
        // by the code.
        result.chosenId = wizard.GetRun();
        return result;
    });
}

}  // namespace ravelo
