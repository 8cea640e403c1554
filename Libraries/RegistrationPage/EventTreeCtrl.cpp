/*
 * Turns clicks, keys and drags on a tree of groups, runs and merges into changes to them. Context
 * menu, keys and double click end in OnCommand, which calls CDialogLib for the editors and deletes
 * runs itself. A drag passes from CanDrag, which notes the run or merge in m_dragged, through
 * OnDragOver, which marks the target, to OnDrop, which handles either that entity or the selected
 * rows of the competitor list given to Init. The menus and questions run the event loop, so
 * pointers to runs and merges obtained before one are fetched again after it.
 */
#include "Libraries/RegistrationPage/EventTreeCtrl.h"

#include <vector>

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>

#include "Libraries/RegistrationPage/CompetitorDrop.h"
#include "console/controls/ZTLListCtrl.h"
#include "console/controls/ZTLMenu.h"
#include "console/resources/Resources.h"
#include "console/shell/DialogLib.h"
#include "console/widgets/RMListCtrl.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BaseMerge.h"
#include "framework/data/BaseRun.h"
#include "framework/data/Event.h"
#include "framework/data/ModifyMerge.h"
#include "framework/data/ModifyRun.h"
#include "framework/data/Run.h"
#include "framework/kernel/Languages.h"
#include "framework/views/RMComm.h"
#include "platform/MessageBox.h"

namespace ravelo {

namespace {

// The three tests exclude one another: the event bit outranks the run bit, and both outrank the
// merge bit. An id with the event and the run bit is thus an event. Groups count as events here,
// and kNone is ruled out by value before its bits are looked at.
bool IsEvent(uint32_t id) { return id != CRMTreeCtrl::kNone && (id & CRMComm::kEventBit) != 0; }
bool IsRun(uint32_t id) { return (id & CRMComm::kEventBit) == 0 && (id & CRMComm::kRunBit) != 0; }
bool IsMerge(uint32_t id)
{
    return (id & (CRMComm::kEventBit | CRMComm::kRunBit)) == 0 && (id & CRMComm::kMergeBit) != 0;
}

// Loaded at the first call and kept from then on. The menu entries are given a pointer to this
// image, so it must not be a local copy.
const QImage& MenuStrip()
{
    static const QImage strip = LoadResourceImage(EResourceKind::kBitmap, CEventTreeCtrl::kMenuBitmap);
    return strip;
}

}  // namespace

CEventTreeCtrl::CEventTreeCtrl(QWidget* parent) : CRMTreeCtrl(parent)
{
    SetDropEnabled(true);
    SetDragEnabled(true);
}

CEventTreeCtrl::~CEventTreeCtrl() = default;

// The list is compared with the source of each drag and read when its rows are dropped, so it has
// to stay alive as long as drags can arrive. Mode 1 adds the two merge entries to the context
// menu.
void CEventTreeCtrl::Init(CRMListCtrl* competitorList, int mode)
{
    m_pCompetitorList = competitorList;
    m_nMode = mode;
}

// Empty when the client does not have the event.
std::string CEventTreeCtrl::GroupName(uint32_t eventId)
{
    const CBaseEvent* event = GetComm()->GetEvent(eventId);
    return event != nullptr ? event->GetName() : std::string();
}

// Fills the menu for the current item and returns false when there is nothing to offer: no current
// event, a deleted one, or one that is itself a group, having a parent.
bool CEventTreeCtrl::BuildContextMenu(CZTLMenu& menu)
{
    const CBaseEvent* current = GetCurrentEvent() != kNone ? GetComm()->GetEvent(GetCurrentEvent()) : nullptr;
    if (current == nullptr || current->IsDeleted() || current->m_parentId != CBaseEvent::kNone)
        return false;
    const QImage* strip = &MenuStrip();
    const uint32_t selected = GetItemData(currentItem());
    const unsigned anySelected = currentItem() != nullptr ? MF_STRING : MF_GRAYED;
    menu.AppendImageItem(anySelected, kNewRun, g_pLanguages->Translate("lgMenu_New_Run").c_str(), strip, 22);
    if (m_nMode == 1) {
        menu.AppendImageItem(MF_STRING, kNewMergeQuick, g_pLanguages->Translate("lgMenu_New_Merge_Quick").c_str(),
                             strip, 21);
        menu.AppendImageItem(MF_STRING, kNewMerge, g_pLanguages->Translate("lgMenu_New_Merge").c_str(), strip, 21);
    }
    menu.AppendImageItem(MF_STRING, kNewGroup, g_pLanguages->Translate("lgMenu_New_Group").c_str(), strip, 20);
    // Without an item there is nothing to modify or delete, so the menu ends after the entries for
    // new things.
    if (currentItem() == nullptr)
        return true;
    // Adds the pair of modify and delete entries that runs, merges and groups share. The name goes
    // into both texts.
    const auto append = [&](unsigned modify, unsigned remove, const char* modifyKey, const char* removeKey,
                            const std::string& name, unsigned removeFlags) {
        menu.AppendItem(MF_SEPARATOR, 0, nullptr);
        menu.AppendImageItem(MF_STRING, modify, g_pLanguages->TranslateWithText(modifyKey, name).c_str(), strip, 1);
        // Takes the last entry as default, which is the modify entry just added; after the delete
        // entry is appended the same index would make deleting the default.
        menu.GetMenu()->setDefaultAction(menu.GetItem(menu.GetMenuItemCount() - 1)->m_action);
        menu.AppendImageItem(removeFlags, remove, g_pLanguages->TranslateWithText(removeKey, name).c_str(), strip, 2);
    };
    if (IsRun(selected)) {
        const CBaseRun* run = GetComm()->GetRun(selected);
        // A running run cannot be deleted. The gray entry shows it, and DeleteRun tests it again
        // because the Delete key gets there without the menu.
        const bool running = run != nullptr && (run->m_flags & CBaseRun::kFlagActive) != 0;
        append(kModifyRun, kDeleteRun, "lgMenu_Modify_Run", "lgMenu_Delete_Run",
               run != nullptr ? run->m_name : g_pLanguages->Translate("lgLabel_Run"), running ? MF_GRAYED : MF_STRING);
    } else if (IsMerge(selected)) {
        const CBaseMerge* merge = GetComm()->GetMerge(selected);
        append(kModifyMerge, kDeleteMerge, "lgMenu_Modify_Merge", "lgMenu_Delete_Merge",
               merge != nullptr ? merge->m_name : g_pLanguages->Translate("lgLabel_Merge"), MF_STRING);
    } else if (IsEvent(selected)) {
        const CBaseEvent* group = GetComm()->GetEvent(selected);
        append(kModifyGroup, kDeleteGroup, "lgMenu_Modify_Group", "lgMenu_Delete_Group",
               group != nullptr ? group->GetName() : g_pLanguages->Translate("lgLabel_Group"), MF_STRING);
    }
    return true;
}

void CEventTreeCtrl::contextMenuEvent(QContextMenuEvent* event)
{
    QTreeWidgetItem* item = itemAt(event->pos());
    CZTLMenu menu;
    // BuildContextMenu works on the current item, so the item under the pointer has to be selected
    // first. A click on empty space keeps the current one.
    if (item != nullptr)
        SelectItem(item);
    if (!BuildContextMenu(menu)) {
        CRMTreeCtrl::contextMenuEvent(event);
        return;
    }
    if (const unsigned command = CDialogLib::PopupMenuHandler()(menu); command != 0)
        OnCommand(command);
}

void CEventTreeCtrl::keyPressEvent(QKeyEvent* event)
{
    // While a label is being edited, Enter and Delete belong to the editor and go to the base
    // class.
    if (state() != QAbstractItemView::EditingState) {
        const bool shift = (event->modifiers() & Qt::ShiftModifier) != 0;
        if (event->key() == Qt::Key_Delete) {
            OnCommand(kDeleteKey);
            return;
        }
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
            (event->key() == Qt::Key_Insert && shift)) {
            // Shift+Insert does the same as Enter. OnCommand works out from the selected item what
            // is to be modified.
            OnCommand(kEnterKey);
            return;
        }
    }
    CRMTreeCtrl::keyPressEvent(event);
}

void CEventTreeCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    const uint32_t selected = GetItemData(currentItem());
    // Runs and merges open their editor, provided that the click hit the current item. A group or
    // empty space is left to the base class.
    if (currentItem() != nullptr && currentItem() == itemAt(event->position().toPoint()) &&
        (IsRun(selected) || IsMerge(selected))) {
        OnCommand(IsRun(selected) ? kModifyRun : kModifyMerge);
        return;
    }
    CRMTreeCtrl::mouseDoubleClickEvent(event);
}

// Runs a command on the current item. Each case checks its own id, so a command that does not fit
// the selection does nothing, and neither does one that needs the dialogs when there are none.
void CEventTreeCtrl::OnCommand(unsigned command)
{
    CDialogLib* dialogs = CDialogLib::Instance();
    const uint32_t selected = currentItem() != nullptr ? GetItemData(currentItem()) : kNone;
    // The owner for new runs and merges, which can differ from the selected item: with a run
    // selected, the selected id is the run's own.
    const uint32_t owner = GetSelectedOwner();
    switch (command) {
    case kNewGroup:
        if (GetCurrentEvent() != kNone && dialogs != nullptr)
            dialogs->NewGroup(GetCurrentEvent());
        break;
    case kModifyGroup:
        if (IsEvent(selected) && dialogs != nullptr)
            dialogs->EditGroup(selected);
        break;
    case kDeleteGroup:
        if (IsEvent(selected) && dialogs != nullptr)
            dialogs->DeleteEventOrGroup(selected);
        break;
    case kNewRun:
        if (owner != kNone && dialogs != nullptr)
            dialogs->NewRunInEvent(owner);
        break;
    case kModifyRun:
        if (GetSelectedRunId() != kNone && dialogs != nullptr)
            dialogs->EditRun(GetSelectedRunId());
        break;
    case kNewMergeQuick:
    case kNewMerge:
        // Both commands open the same dialog call; the last argument is 1 for the quick form and 0
        // for the other.
        if (owner != kNone && dialogs != nullptr)
            dialogs->NewMerge(static_cast<int>(owner), command == kNewMergeQuick ? 1 : 0);
        break;
    case kModifyMerge:
        if (GetSelectedMergeId() != kNone && dialogs != nullptr)
            dialogs->EditMerge(GetSelectedMergeId());
        break;
    case kDeleteRun:
        // Needs no dialog library: DeleteRun asks the question itself and ignores kNone.
        DeleteRun(GetSelectedRunId());
        break;
    case kDeleteMerge:
        if (GetSelectedMergeId() != kNone && dialogs != nullptr)
            dialogs->DeleteMerge(GetSelectedMergeId());
        break;
    case kDeleteKey:
        if (IsLabelEditOpen())
            break;
        // The key is turned into the delete command of the selected kind and sent through
        // OnCommand again, so key and menu share the same checks.
        if (IsRun(selected))
            OnCommand(kDeleteRun);
        else if (IsMerge(selected))
            OnCommand(kDeleteMerge);
        else if (IsEvent(selected))
            OnCommand(kDeleteGroup);
        break;
    case kEnterKey:
        if (IsRun(selected))
            OnCommand(kModifyRun);
        else if (IsMerge(selected))
            OnCommand(kModifyMerge);
        else if (IsEvent(selected))
            OnCommand(kModifyGroup);
        break;
    default:
        break;
    }
    // Menus and dialogs may have taken the focus; it comes back here so that the keys go on
    // working in the tree.
    setFocus();
}

// Marks the run as deleted after a question. A missing run and a running one are left alone
// without a message.
void CEventTreeCtrl::DeleteRun(uint32_t runId)
{
    const CBaseRun* run = runId != kNone ? GetComm()->GetRun(runId) : nullptr;
    if (run == nullptr || (run->m_flags & CBaseRun::kFlagActive) != 0)
        return;
    std::string text = g_pLanguages->TranslateWithText("lgMsgGeneral_Delete_Run", run->m_name);
    // The warning about results is added to the question when the run has some.
    if ((run->m_flags & CBaseRun::kFlagHasResults) != 0)
        text += "\r\n\r\n" + g_pLanguages->Translate("lgMsgWarning_This_Delete_the_Results");
    // No is the default button, and anything but a clear yes, closing the box included, keeps the
    // run.
    if (platform::ShowMessageBox(this, text, g_pLanguages->Translate("lgTitle_Confirm_Run_Delete"),
                                 MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES)
        return;
    // The question ran the loop: the run may be gone.
    run = GetComm()->GetRun(runId);
    if (run == nullptr)
        return;
    // The flag is added to the others, which stay as they are.
    GetComm()->ModifyRun(run)->m_flags |= CBaseRun::kFlagDeleted;
    GetComm()->Commit(0, 0);
}

// Decides whether the item may be dragged and prepares the drag. Runs and merges may; groups and
// class groups may not.
bool CEventTreeCtrl::CanDrag(QTreeWidgetItem* item)
{
    // Reset before any test, so that a refused drag leaves no earlier run or merge behind for
    // OnDrop to act on.
    m_strDragText.clear();
    m_dragged = kNone;
    const uint32_t id = GetItemData(item);
    if (item == nullptr || IsClassGroup(item))
        return false;
    if (IsRun(id)) {
        const CBaseRun* run = GetComm()->GetRun(id);
        if (run == nullptr)
            return false;
        // A run "Heat 1" in the group "Juniors" gives "Heat 1 -- Juniors"; a merge gives its name
        // alone.
        m_strDragText = run->m_name + " -- " + GroupName(run->m_eventId);
    } else if (IsMerge(id)) {
        const CBaseMerge* merge = GetComm()->GetMerge(id);
        if (merge == nullptr)
            return false;
        m_strDragText = merge->m_name;
    } else {
        return false;
    }
    // Set last, once the entity is known to exist.
    m_dragged = id;
    return true;
}

bool CEventTreeCtrl::OnDragOver(QWidget* source, int x, int y)
{
    // Rows from the competitor list follow the base class's rules for targets; what comes below is
    // for the tree's own runs and merges.
    if (source != nullptr && source == m_pCompetitorList)
        return CRMTreeCtrl::OnDragOver(source, x, y);
    if (source != this) {
        SetDragCursor(Qt::ForbiddenCursor);
        SetDropHighlight(nullptr);
        return false;
    }
    // The position comes in screen coordinates, while itemAt expects those of the viewport.
    QTreeWidgetItem* item = itemAt(viewport()->mapFromGlobal(QPoint(x, y)));
    const uint32_t id = GetItemData(item);
    // Runs and merges hold no others, so pointing at one means the item it lies under. Over "Heat
    // 1" in "Juniors", the target is "Juniors".
    if (item != nullptr && (IsRun(id) || IsMerge(id)))
        item = item->parent();
    // Moving about within the same target changes nothing, and false says so.
    if (item == GetDropHighlight())
        return false;
    SetDropHighlight(item);
    SetDragCursor(Qt::ArrowCursor);
    return true;
}

void CEventTreeCtrl::OnDrop(QWidget* source)
{
    QTreeWidgetItem* target = GetDropHighlight();
    const uint32_t targetId = GetItemData(target);
    // Taken over and cleared at once, so that the id serves a single drop even while the menu
    // below keeps the event loop running.
    const uint32_t dragged = m_dragged;
    m_dragged = kNone;
    if (target != nullptr && source == this && dragged != kNone)
        DropRunOrMerge(dragged, targetId);
    else if (target != nullptr && source != nullptr && source == m_pCompetitorList)
        DropCompetitors(targetId);
    // Cleared last: the target stays marked while the drop's menu is open.
    SetDropHighlight(nullptr);
}

// Asks whether to copy or move, then does it. Merges can be moved but not copied, so their menu
// has no copy entry.
void CEventTreeCtrl::DropRunOrMerge(uint32_t dragged, uint32_t target)
{
    // The marked item may be something other than a group; such a drop ends before the menu shows.
    if (!IsEvent(target) || GetComm()->GetEvent(target) == nullptr)
        return;
    const CBaseRun* run = IsRun(dragged) ? GetComm()->GetRun(dragged) : nullptr;
    const CBaseMerge* merge = IsMerge(dragged) ? GetComm()->GetMerge(dragged) : nullptr;
    if (run == nullptr && merge == nullptr)
        return;
    CZTLMenu menu;
    if (run != nullptr)
        menu.AppendItem(MF_STRING, kCopyHere, g_pLanguages->Translate("lgMenu_Copy_Here").c_str());
    menu.AppendItem(MF_STRING, kMoveHere, g_pLanguages->Translate("lgMenu_Move_Here").c_str());
    menu.AppendItem(MF_SEPARATOR, 0, nullptr);
    menu.AppendItem(MF_STRING, kCancelDrop, g_pLanguages->Translate("lgMenu_Cancel").c_str());
    const unsigned command = CDialogLib::PopupMenuHandler()(menu);
    // The menu ran the loop: read the entities again.
    run = IsRun(dragged) ? GetComm()->GetRun(dragged) : nullptr;
    merge = IsMerge(dragged) ? GetComm()->GetMerge(dragged) : nullptr;
    if (command == kMoveHere && run != nullptr) {
        GetComm()->ModifyRun(run)->m_eventId = target;
    } else if (command == kMoveHere && merge != nullptr) {
        GetComm()->ModifyMerge(merge)->m_eventId = target;
    } else if (command == kCopyHere && run != nullptr) {
        CModifyRun* copy = GetComm()->NewRun();
        // The settings come first, since the name and the event set below have to win over what
        // they bring along.
        copy->CopySettingsFrom(*run);
        // A copy within the same event gets the label in front of its name to tell the two apart;
        // in another event the name stays as it is.
        copy->m_name =
            run->m_eventId == target ? g_pLanguages->Translate("lgLabel_Copy_of") + " " + run->m_name : run->m_name;
        copy->m_eventId = target;
    } else {
        // Reached on cancel, or when the run or merge went away while the menu was open; nothing
        // has changed, so nothing is committed.
        return;
    }
    GetComm()->Commit(0, 0);
}

// Events and runs have competitors to observe. The result is null for a merge, for an id the
// client lacks, and for an event that is not a Cevent.
CCompetitorsSubject* CEventTreeCtrl::CompetitorsSubjectOf(uint32_t owner)
{
    if (IsEvent(owner))
        return dynamic_cast<Cevent*>(GetComm()->GetEvent(owner));
    return IsRun(owner) ? GetComm()->GetRun(owner) : nullptr;
}

// Copies or moves the competitor list's selected rows to the target. They are looked up under the
// tree's current item, so the list has to be showing that item's competitors. OnDrop makes sure
// that m_pCompetitorList is not null.
void CEventTreeCtrl::DropCompetitors(uint32_t target)
{
    const uint32_t source = GetItemData(currentItem());
    CCompetitorsSubject* subject = CompetitorsSubjectOf(target);
    // Has to come before AddObserver, as a return after it would leave the tree attached.
    if (subject == nullptr || currentItem() == nullptr)
        return;
    // Observed while the drop adds, so that the client keeps the target's competitors.
    subject->AddObserver(this);
    // Competitors cannot be moved out of a run that has results, as the gray entry shows; copying
    // stays possible.
    const CBaseRun* sourceRun = IsRun(source) ? GetComm()->GetRun(source) : nullptr;
    CZTLMenu menu;
    menu.AppendItem(MF_STRING, kCopyHere, g_pLanguages->Translate("lgMenu_Copy_Here").c_str());
    menu.AppendItem(
        sourceRun != nullptr && (sourceRun->m_flags & CBaseRun::kFlagHasResults) != 0 ? MF_GRAYED : MF_STRING,
        kMoveHere, g_pLanguages->Translate("lgMenu_Move_Here").c_str());
    menu.AppendItem(MF_SEPARATOR, 0, nullptr);
    menu.AppendItem(MF_STRING, kCancelDrop, g_pLanguages->Translate("lgMenu_Cancel").c_str());
    const unsigned command = CDialogLib::PopupMenuHandler()(menu);
    if (command == kCopyHere || command == kMoveHere) {
        CCompetitorDrop drop(*GetComm(), target, this);
        // The keys are collected before the first change, because adding and deleting can alter
        // the rows and the selection being walked.
        std::vector<uint32_t> keys;
        for (int row = m_pCompetitorList->GetNextSelectedItem(-1); row != -1;
             row = m_pCompetitorList->GetNextSelectedItem(row))
            keys.push_back(static_cast<uint32_t>(m_pCompetitorList->GetRowKey(row)));
        for (uint32_t key : keys) {
            const CBaseCompetitor* competitor = GetComm()->GetCompetitor(source, key);
            if (competitor == nullptr)
                continue;
            // One that was not added stays in the source even when moving. With three rows moved
            // and the second refused, the first and third leave the source.
            const bool added = drop.Add(*competitor) != nullptr;
            // Cancelling ends the loop but undoes nothing: what was added or deleted before it is
            // still committed below.
            if (drop.IsCancelled())
                break;
            if (added && command == kMoveHere)
                GetComm()->DeleteCompetitor(source, key);
        }
        GetComm()->Commit(0, 0);
        if (command == kMoveHere)
            m_pCompetitorList->SelectAll(false);
    }
    // The target is looked up again, as it may have gone during the menu or the drop, and the old
    // pointer would then be invalid.
    if (CCompetitorsSubject* still = CompetitorsSubjectOf(target))
        still->RemoveObserver(this);
}

}  // namespace ravelo
