/*
 * Lets the user mark competitors of one run or merge and copies the marked ones into another run
 * of the same event. SetComms, SetSource and SetMarkedRows have to come before OnInitDialog, which
 * reads what they stored to fill the target box, seed the marks and open the list. Marks are kept
 * by row key in the list control, and the task bar, left clicks and the right-click menu change
 * them there. OK walks the rows in CopySelected, asks about competitors the target already has,
 * and commits the result through the command library.
 */
#include "Libraries/ResultPage/panes/CopyCompetitorsDialog.h"

#include <algorithm>
#include <tuple>

#include <QCheckBox>
#include <QCursor>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "Libraries/RegistrationPage/QuestionDialog.h"
#include "console/controls/UITheme.h"
#include "console/controls/UTF8ComboBoxEx.h"
#include "console/controls/ZTLMenu.h"
#include "console/controls/ZTLStatic.h"
#include "console/controls/ZTLTasksControl.h"
#include "console/resources/Resources.h"
#include "console/shell/DialogLib.h"
#include "console/widgets/LocalTimeText.h"
#include "framework/data/BaseCompetitor.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BaseMerge.h"
#include "framework/data/BaseRun.h"
#include "framework/data/ModifyCompetitor.h"
#include "framework/kernel/Languages.h"
#include "framework/views/RMComm.h"
#include "framework/views/TTView.h"
#include "framework/views/TTViewRow.h"
#include "platform/MessageBox.h"
#include "platform/UserClock.h"

namespace ravelo {

namespace {

// Bits 30 and 29 of an id tell a run from a merge. A target counts as a run only with bit 30 set
// and bit 31 clear, so 0xFFFFFFFF is refused although its bit 30 is set.
constexpr uint32_t kRunBit = 0x40000000;
constexpr uint32_t kMergeBit = 0x20000000;
// The order must match the tasks added in OnInitDialog, because MarkTask uses the index here as
// the task's position in the group. A new task needs an entry in both places and a larger loop
// bound in MarkTask.
constexpr int kTaskCommands[] = {CCopyCompetitorsDialog::kSelectAll, CCopyCompetitorsDialog::kDeselectAll,
                                 CCopyCompetitorsDialog::kSelectQualified, CCopyCompetitorsDialog::kSelectEven,
                                 CCopyCompetitorsDialog::kSelectOdd};

// Without a language table the key itself is shown, so texts can be built before languages are
// loaded.
std::string Text(const char* key) { return g_pLanguages != nullptr ? g_pLanguages->Translate(key) : key; }

void BuildTemplate(CZTLDialog& d)
{
    using D = CCopyCompetitorsDialog;
    d.setWindowTitle(QString::fromStdString(Text("lgTitle_Copy_Competitors")));
    auto* outer = new QVBoxLayout(&d);
    auto* band = new QGridLayout();
    auto* picture = DialogControl<CZTLStatic>(d, D::kPictureId);
    picture->setFixedSize(52, 45);
    band->addWidget(picture, 0, 0, 2, 1);
    band->addWidget(DialogControl<CZTLStatic>(d, D::kTitleId, "lgLabel_Copy_Competitors"), 0, 1);
    band->addWidget(DialogControl<CZTLStatic>(d, D::kSubtitleId, "lgLabel_Copy_Competitors_Special"), 1, 1);
    band->setColumnStretch(1, 1);
    outer->addLayout(band);
    auto* body = new QHBoxLayout();
    // Built directly rather than through DialogControl, so its id is set by hand as the object
    // name; OnInitDialog fetches it by kTasksId like the other controls.
    auto* tasks = new CZTLTasksControl();
    tasks->setParent(&d);
    tasks->setObjectName(QString::number(D::kTasksId));
    tasks->setFixedWidth(170);
    body->addWidget(tasks);
    auto* right = new QVBoxLayout();
    right->addWidget(DialogControl<CZTLStatic>(d, D::kListLabelId, "lgLabel_Select_Competitors_to_Copy"));
    auto* list = DialogControl<CCopyCompetitorList>(d, D::kListId);
    list->setMinimumSize(400, 280);
    right->addWidget(list, 1);
    right->addWidget(DialogControl<CZTLStatic>(d, D::kTargetLabelId, "lgLabel_Select_a_Group_or_Run_to_Copy_to"));
    right->addWidget(DialogControl<CUTF8ComboBoxEx>(d, D::kTargetId));
    body->addLayout(right, 1);
    outer->addLayout(body, 1);
    auto* foot = new QHBoxLayout();
    foot->addWidget(DialogControl<QCheckBox>(d, D::kResetTxId, "lgButton_ResetTxDuringCopy"));
    foot->addStretch(1);
    foot->addLayout(DialogOkCancel(d));
    outer->addLayout(foot);
}

// The comma expression runs the registration during static initialisation and yields true; the
// constructor then needs only kTemplateId to name the template.
const bool kRegistered = (RegisterDialogTemplate(CCopyCompetitorsDialog::kTemplateId, BuildTemplate), true);

// The list's clicks go to the dialog.
class CRowEvents : public QObject {
public:
    // The dialog is the QObject parent and so deletes the filter, which keeps m_dialog valid for
    // as long as the filter exists.
    CRowEvents(CCopyCompetitorsDialog& dialog) : QObject(&dialog), m_dialog(dialog) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Qt reports a double click as release, double-click, release. That makes three toggles of
        // the row, so its mark ends flipped, just as after a single click.
        if (event->type() != QEvent::MouseButtonRelease && event->type() != QEvent::MouseButtonDblClick)
            return false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        CCopyCompetitorList& list = *m_dialog.GetList();
        if (mouse->button() == Qt::LeftButton)
            m_dialog.OnRowClicked(list.HitTest(mouse->position().toPoint()));
        else if (mouse->button() == Qt::RightButton && event->type() == QEvent::MouseButtonRelease)
            m_dialog.OnRowRightClicked();
        // The event is passed on, so the list still does its own selection handling, which the
        // right-click menu depends on.
        return false;
    }

private:
    CCopyCompetitorsDialog& m_dialog;
};

}  // namespace

// A key without an entry counts as unmarked, and any nonzero value counts as marked, so a row's
// group value can be stored as its mark directly.
bool CCopyCompetitorList::IsMarked(uint32_t key) const
{
    const auto found = m_marks.find(key);
    return found != m_marks.end() && found->second != 0;
}

// The view row's group serves as the qualified value; an item without a row gives 0, which reads
// as not qualified.
int CCopyCompetitorList::QualifiedAt(int item) const
{
    const CTTViewRow* row = RowAt(item);
    return row != nullptr ? static_cast<int>(row->GetGroup()) : 0;
}

int CCopyCompetitorList::GetDispInfo(LVITEMW* item) const
{
    CRMListCtrl::GetDispInfo(item);
    // Set after the base call so that it replaces whatever image that chose. Image 1 is the marked
    // state and appears in the first column only; && binds before ?:, so other columns get 0.
    item->iImage = item->iSubItem == 0 && IsMarked(static_cast<uint32_t>(GetRowKey(item->iItem))) ? 1 : 0;
    return 1;
}

int CCopyCompetitorList::OnCustomDrawSubItem(NMLVCUSTOMDRAW* draw) const
{
    draw->clrTextBk = 0xFFFFFF;
    // Black text for a qualified value of exactly 1, grey for the rest. The colour follows the
    // view's data and not the mark, so a grey row can still be marked and copied.
    draw->clrText = QualifiedAt(static_cast<int>(draw->dwItemSpec)) == 1 ? 0 : 0x808080;
    return 1;
}

void CCopyCompetitorList::OnViewOpened(CTTView& view)
{
    CRMListCtrl::OnViewOpened(view);
    // A view other than the one now open leaves the sort order alone.
    if (&view == GetOpenView())
        SortByViewColumn("lgHeader_Pos");
}

CCopyCompetitorsDialog::CCopyCompetitorsDialog(QWidget* parent) : CZTLDialog(kTemplateId, parent) {}

// Ends the observation begun in OnTargetChanged. The cast reads the run object, so m_target must
// be null or still point to a living run here.
CCopyCompetitorsDialog::~CCopyCompetitorsDialog()
{
    if (auto* subject = dynamic_cast<CCompetitorsSubject*>(m_target))
        DetachSubject(subject);
}

void CCopyCompetitorsDialog::SetComms(CBaseModule* mainModule, CRMComm* comm)
{
    m_main = mainModule;
    m_comm = comm;
}

// Only stores the values. FillTargets reads the event id and OpenList the rest, both from
// OnInitDialog, so a later call does not refresh an open dialog.
void CCopyCompetitorsDialog::SetSource(uint32_t eventId, uint32_t sourceId, const std::string& viewName,
                                       const std::string& sortColumn)
{
    m_eventId = eventId;
    m_sourceId = sourceId;
    m_viewName = viewName;
    m_sortColumn = sortColumn;
}

void CCopyCompetitorsDialog::SetMarkedRows(const std::vector<uint32_t>& keys) { m_marked = keys; }

bool CCopyCompetitorsDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    GetDlgItem<CZTLStatic>(kPictureId)->SetPng(kHeaderPng);
    if (g_pUITheme != nullptr) {
        for (int id : {kTitleId, kListLabelId, kTargetLabelId})
            GetDlgItem<CZTLStatic>(id)->SetFont(&g_pUITheme->m_pFontBold);
    }
    m_list = GetDlgItem<CCopyCompetitorList>(kListId);
    m_targets = GetDlgItem<CUTF8ComboBoxEx>(kTargetId);
    m_tasks = GetDlgItem<CZTLTasksControl>(kTasksId);
    m_resetTx = GetDlgItem<QCheckBox>(kResetTxId);
    m_list->SetComm(nullptr, m_comm);
    const COLORREF magenta = RGB(255, 0, 255);
    if (m_checkImages.Create(LoadResourceImage(EResourceKind::kBitmap, kCheckImages), 16, magenta))
        m_list->SetImageList(&m_checkImages, LVSIL_SMALL);
    // Marks belong to keys and not to row positions, so they can be set before the view is opened
    // and stay with their competitors when the list is sorted.
    for (uint32_t key : m_marked)
        m_list->SetMark(key, 1);
    m_taskImages.Create(LoadResourceImage(EResourceKind::kBitmap, kTaskImages), 16, magenta);
    m_tasks->SetImageList(&m_taskImages);
    m_tasks->setEnabled(true);
    m_tasks->AddGroup({"lgLabel_Copy_Tasks",
                       {{"lgButton_SelectAll", kSelectAll, 0, true},
                        {"lgButton_DeselectAll", kDeselectAll, 0, true},
                        {"lgButton_SelectQualified", kSelectQualified, 0, true},
                        {"lgButton_SelectEven", kSelectEven, 0, true},
                        {"lgButton_SelectOdd", kSelectOdd, 0, true}}});
    m_tasks->OnCommand = [this](int command) { OnCommand(command); };
    m_targetImages.Create(LoadResourceImage(EResourceKind::kBitmap, kTargetImages), 16, magenta);
    m_targets->SetImageList(&m_targetImages);
    connect(m_targets, qOverload<int>(&QComboBox::activated), this, [this] { OnTargetChanged(); });
    // Mouse events of a scrolling Qt view arrive at its viewport, so the filter goes there; the
    // positions it passes to HitTest are viewport coordinates.
    m_list->viewport()->installEventFilter(new CRowEvents(*this));
    FillTargets();
    OpenList();
    return true;
}

void CCopyCompetitorsDialog::done(int result)
{
    // m_list is null until OnInitDialog has run, so a dialog finished before that has no view to
    // close.
    if (m_list != nullptr)
        m_list->CloseView();
    CZTLDialog::done(result);
}

// Lists the undeleted runs whose group lies directly under the event, with each group's own row
// above its runs. Runs are collected and sorted first because a group row is inserted whenever the
// group changes from one candidate to the next.
void CCopyCompetitorsDialog::FillTargets()
{
    m_targets->clear();
    if (m_comm == nullptr)
        return;
    const char* format = platform::UserUsesTwelveHourClock() ? "%I:%M %p" : "%H:%M";
    std::vector<std::tuple<std::string, uint32_t, std::string, uint32_t, CBaseRun*, CBaseEvent*>> candidates;
    for (CBaseRun* run = m_comm->GetFirstRun(); run != nullptr; run = m_comm->GetNextRun()) {
        CBaseEvent* group = m_comm->GetEvent(run->m_eventId);
        if (group == nullptr || group->m_parentId != m_eventId || (run->m_flags & CBaseRun::kFlagDeleted) != 0)
            continue;
        candidates.emplace_back(group->GetName(), run->m_dateTime, run->GetName(), run->m_id, run, group);
    }
    // Sorts by group name, start time, run name and then id. The id settles ties so the order is
    // repeatable; the pointers are left out because their order would be arbitrary.
    std::sort(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) {
        return std::tie(std::get<0>(a), std::get<1>(a), std::get<2>(a), std::get<3>(a)) <
               std::tie(std::get<0>(b), std::get<1>(b), std::get<2>(b), std::get<3>(b));
    });
    const CBaseEvent* previous = nullptr;
    for (const auto& candidate : candidates) {
        CBaseRun* run = std::get<4>(candidate);
        CBaseEvent* group = std::get<5>(candidate);
        if (group != previous) {
            m_targets->InsertItemUTF8(m_targets->count(), group->GetName().c_str(), 2, 2, 0, group->m_id);
            previous = group;
        }
        // The run's state picks 4, 5 or 6, with active winning over having results, and the type
        // shifts it by a block of three. An active race gets 5 + 6 = 11, a qualifying run with
        // results 6 + 3 = 9.
        int image = (run->m_flags & CBaseRun::kFlagActive) != 0       ? 5
                    : (run->m_flags & CBaseRun::kFlagHasResults) != 0 ? 6
                                                                      : 4;
        if (run->m_type == CBaseRun::kTypeQualifying)
            image += 3;
        else if (run->m_type == CBaseRun::kTypeRace)
            image += 6;
        const std::string text = "[" + FormatLocalTime(format, run->m_dateTime) + "] " + run->GetName();
        m_targets->InsertItemUTF8(m_targets->count(), text.c_str(), image, image, 3, run->m_id);
    }
    // Starts with no target, so OK does nothing until the user picks a run. Setting the index from
    // code does not emit activated, so OnTargetChanged is not called here.
    m_targets->setCurrentIndex(-1);
}

int CCopyCompetitorsDialog::FindTarget(uint32_t id) const
{
    for (int i = 0; i < m_targets->count(); ++i)
        if (static_cast<uint32_t>(m_targets->GetItemData(i)) == id)
            return i;
    return -1;
}

void CCopyCompetitorsDialog::OpenList()
{
    CParameters parameters;
    // The view is restricted to the source by its id, whether that is a run or a merge.
    parameters.SetUInt("UniqueID", m_sourceId);
    m_list->OpenViewWithParameters(m_viewName, 0, &parameters, 0);
    for (const char* key : {"lgHeader_Pos", "lgHeader_No", "lgHeader_Name", "lgHeader_Class", "lgHeader_Qualified"})
        m_list->ShowViewColumn(key);
    if (!m_sortColumn.empty())
        m_list->SortByViewColumn(m_sortColumn);
}

// Shows image 1 on the task whose command was last applied and image 0 on the others. A value that
// matches no task clears them all.
void CCopyCompetitorsDialog::MarkTask(int command)
{
    for (int task = 0; task < 5; ++task)
        m_tasks->SetTaskImage(0, task, kTaskCommands[task] == command ? 1 : 0, false);
}

void CCopyCompetitorsDialog::OnCommand(int command)
{
    if (command < kSelectAll || command > kSelectOdd)
        return;
    // Each row with a key gets a new value, so a task replaces the earlier marks instead of adding
    // to them.
    for (int item = 0; item < m_list->GetItemCount(); ++item) {
        const int key = m_list->GetRowKey(item);
        if (key == -1)
            continue;
        int mark = 0;
        switch (command) {
        case kSelectAll:
            mark = 1;
            break;
        case kSelectQualified:
            mark = m_list->QualifiedAt(item);
            break;
        case kSelectEven:
            // Items count from 0 but even and odd are meant as seen, counting from 1: of items 0
            // to 3, even marks 1 and 3, the second and fourth rows. The result depends on the
            // current sort order.
            mark = item % 2;
            break;
        case kSelectOdd:
            mark = 1 - item % 2;
            break;
        default:
            break;
        }
        m_list->SetMark(static_cast<uint32_t>(key), mark);
    }
    m_list->viewport()->update();
    MarkTask(command);
}

void CCopyCompetitorsDialog::OnRowClicked(int item)
{
    const int key = item >= 0 ? m_list->GetRowKey(item) : -1;
    if (key == -1)
        return;
    m_list->SetMark(static_cast<uint32_t>(key), m_list->IsMarked(static_cast<uint32_t>(key)) ? 0 : 1);
    m_list->viewport()->update();
    // A mark changed by hand no longer matches a whole task, so the task highlight is cleared.
    MarkTask(0);
}

void CCopyCompetitorsDialog::OnRowRightClicked()
{
    CZTLMenu menu;
    menu.AppendItem(MF_STRING, kMenuSelect, Text("lgMenu_Select").c_str());
    menu.AppendItem(MF_STRING, kMenuDeselect, Text("lgMenu_Deselect").c_str());
    const unsigned command = CDialogLib::PopupMenuHandler()(menu);
    // Anything but the two commands, such as a dismissed menu, leaves the marks as they are.
    if (command != kMenuSelect && command != kMenuDeselect)
        return;
    // Works on the list's selected rows, which are separate from the marks, so several rows can be
    // marked or unmarked at once.
    for (int item = m_list->GetNextSelectedItem(-1); item >= 0; item = m_list->GetNextSelectedItem(item))
        m_list->SetMark(static_cast<uint32_t>(m_list->GetRowKey(item)), command == kMenuSelect ? 1 : 0);
    m_list->viewport()->repaint();
}

void CCopyCompetitorsDialog::OnTargetChanged()
{
    const int index = m_targets->GetCurSel();
    const auto id = index >= 0 ? static_cast<uint32_t>(m_targets->GetItemData(index)) : 0u;
    // Group rows share the box with the runs, and their ids lack the run bit. Picking one returns
    // here and leaves the earlier run observed.
    if ((id & kRunBit) == 0 || (id & 0x80000000u) != 0 || m_comm == nullptr)
        return;
    // The old run is released before m_target is overwritten, since the pointer is the only record
    // of what is attached. Picking the same run again just detaches and reattaches it.
    if (auto* previous = dynamic_cast<CCompetitorsSubject*>(m_target))
        DetachSubject(previous);
    m_target = m_comm->GetRun(id);
    if (auto* subject = dynamic_cast<CCompetitorsSubject*>(m_target))
        AttachSubject(subject);
}

// Closes only when CopySelected returns true. With no target or a group row picked, nothing is
// committed and the dialog stays open for another choice.
void CCopyCompetitorsDialog::OnOK()
{
    if (CopySelected())
        EndDialog(IDCANCEL);
}

// Resolves a row key against the source: a merge looks among its own rows, a run asks for the
// competitor. It uses m_comm unchecked, so callers must have tested it. Null means the competitor
// is no longer there.
const CBaseCompetitor* CCopyCompetitorsDialog::Source(uint32_t key) const
{
    if ((m_sourceId & kMergeBit) != 0) {
        const CBaseMerge* merge = m_comm->GetMerge(m_sourceId);
        return merge != nullptr ? merge->FindRow(key) : nullptr;
    }
    return m_comm->GetCompetitor(m_sourceId, key);
}

bool CCopyCompetitorsDialog::CopySelected()
{
    const int index = m_targets->GetCurSel();
    const auto target = index >= 0 ? static_cast<uint32_t>(m_targets->GetItemData(index)) : 0u;
    if (index < 0 || (target & kRunBit) == 0 || (target & 0x80000000u) != 0 || m_comm == nullptr)
        return false;
    // A yes to all is remembered for the rest of this pass, so later competitors already in the
    // target are updated without a question.
    enum class EMode { kAsk, kYesToAll, kNoToAll } mode = EMode::kAsk;
    const bool resetTx = m_resetTx->isChecked();
    for (int item = 0; item < m_list->GetItemCount(); ++item) {
        const int key = m_list->GetRowKey(item);
        if (key == -1 || !m_list->IsMarked(static_cast<uint32_t>(key)))
            continue;
        const CBaseCompetitor* source = Source(static_cast<uint32_t>(key));
        if (source == nullptr)
            continue;
        // Registration decides whether the target already has the competitor; a match leads to an
        // update of that entry, no match to a new one.
        const CBaseCompetitor* existing = m_comm->FindCompetitorByRegistration(target, source->m_registration);
        if (existing != nullptr) {
            if (mode == EMode::kNoToAll) {
                m_comm->Commit(0, 0);
                return false;
            }
            if (mode == EMode::kAsk) {
                CQuestionDialog question(this);
                question.SetTexts(Text("lgLabel_Car") + " [" + source->m_number + " " + source->m_name + "] " +
                                      Text("lgMsgGeneral_AlreadyInThisRunUpdate"),
                                  Text("lgMsgError_Add_Comp_This_Run"));
                question.DoModal();
                const int answer = question.GetAnswer();
                // Cancel ends the pass but does not undo it: copies prepared for earlier rows are
                // still committed, and true closes the dialog.
                if (answer == IDCANCEL) {
                    m_comm->Commit(0, 0);
                    return true;
                }
                if (answer == CQuestionDialog::kAnswerNoToAll)
                    mode = EMode::kNoToAll;
                if (answer == IDNO || answer == CQuestionDialog::kAnswerNoToAll)
                    continue;
                if (answer == CQuestionDialog::kAnswerYesToAll)
                    mode = EMode::kYesToAll;
                // The question let the link go meanwhile, and the competitors with it.
                source = Source(static_cast<uint32_t>(key));
                existing =
                    source != nullptr ? m_comm->FindCompetitorByRegistration(target, source->m_registration) : nullptr;
                // The user agreed to update an entry that has since gone, or whose source has. The
                // pass stops there, keeping the earlier copies, rather than adding the competitor
                // as new.
                if (existing == nullptr) {
                    m_comm->Commit(0, 0);
                    return true;
                }
            }
        }
        const CBaseCompetitor* holder = m_comm->FindCompetitorByTransponder(target, source->GetTransponder(0));
        // A transponder may stay with the same registration but not be shared with another. If
        // registration 7 in the target holds it and the source is 9, the row is skipped with a
        // message; if the holder is 9 too, the copy goes on. Ticking the reset box waives the
        // check.
        if (holder != nullptr && holder->m_registration != source->m_registration && !resetTx) {
            platform::ShowMessageBox(this,
                                     Text("lgLabel_Transponder") + " [" + holder->m_number + " " + holder->m_name +
                                         "] " + Text("lgMsgGeneral_AlreadyInThisRun"),
                                     Text("lgMsgError_Add_Comp_This_Run"), MB_OK | MB_ICONINFORMATION);
            continue;
        }
        // existing is null for a competitor new to the target, which selects a new entry over a
        // modification.
        CModifyCompetitor* copy =
            existing != nullptr ? m_comm->ModifyCompetitor(target, existing->m_id) : m_comm->NewCompetitor(target);
        if (copy != nullptr)
            copy->CopyFrom(*source, !resetTx);
    }
    m_comm->Commit(0, 0);
    return true;
}

}  // namespace ravelo
