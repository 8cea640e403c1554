/*
 * Keeps a tree widget in step with the event data held by a client object, and sends renamed
 * labels back to it. Both a full Build and the single-entity Update calls go through the same Add
 * methods, which work out a parent and label and, for runs and merges, leave the placing to
 * PlaceItem. The map m_items ties an entity id to its item; class groups are left out of it on
 * purpose, and several methods recognise them by that. The client must be set with SetData before
 * Subscribe. Ids chosen before their items exist wait in members until an Add method meets them.
 */
#include "console/widgets/RMTreeCtrl.h"

#include <vector>

#include <QIcon>
#include <QLineEdit>
#include <QPixmap>
#include <QStyledItemDelegate>

#include "console/controls/UTF8Controls.h"
#include "console/resources/Resources.h"
#include "console/widgets/LocalTimeText.h"
#include "console/widgets/RMRunComboBox.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BaseMerge.h"
#include "framework/data/BaseRun.h"
#include "framework/data/BaseTrack.h"
#include "framework/data/Data.h"
#include "framework/data/ModifyEvent.h"
#include "framework/data/ModifyMerge.h"
#include "framework/data/ModifyRun.h"
#include "framework/kernel/Parameters.h"
#include "framework/views/RMComm.h"
#include "framework/views/TTView.h"
#include "framework/views/TTViewCell.h"

namespace ravelo {

namespace {

constexpr int kDataRole = Qt::UserRole;
// The picture index is stored beside the icon because a QIcon cannot tell which strip index it was
// made from.
constexpr int kImageRole = Qt::UserRole + 1;

// The three tests form a priority chain: the event bit wins over the run bit, and the run bit over
// the merge bit. An id with none of them is treated as a track.
bool IsEventId(uint32_t id) { return (id & CRMComm::kEventBit) != 0; }
bool IsRunId(uint32_t id) { return !IsEventId(id) && (id & CRMComm::kRunBit) != 0; }
bool IsMergeId(uint32_t id) { return !IsEventId(id) && !IsRunId(id) && (id & CRMComm::kMergeBit) != 0; }

// Kinds in the order siblings of different kinds take.
int KindRank(uint32_t id) { return IsEventId(id) ? 1 : IsRunId(id) ? 2 : IsMergeId(id) ? 3 : 0; }

// Both 0 and 0xFFFFFFFF stand for no start time, and such a run is labelled without a time prefix.
bool HasStartTime(const CBaseRun& run) { return run.GetDateTime() != 0 && run.GetDateTime() != 0xFFFFFFFF; }

// Siblings sort by the tree's rules rather than by their texts.
class CTreeItem : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    // Needs an item that is already in a tree, because the result of treeWidget() is used
    // unchecked. NewItem adds its item to a parent before any sort runs.
    bool operator<(const QTreeWidgetItem& other) const override
    {
        const auto* tree = static_cast<const CRMTreeCtrl*>(treeWidget());
        return tree->LessThan(CRMTreeCtrl::GetItemData(this), CRMTreeCtrl::GetItemData(&other));
    }
};

}  // namespace

// Redraw off and the rebuilding flag set for one change of the data.
class CRMTreeCtrl::CBusy {
public:
    // The old flag is saved in the initialiser list, before the body sets it. Guards can nest, as
    // when Update with action 0 calls Rebuild: the inner guard then restores true, and the flag
    // stays set until the outer one ends.
    explicit CBusy(CRMTreeCtrl& tree) : m_tree(tree), m_bWasRebuilding(tree.m_bRebuilding)
    {
        m_tree.m_bRebuilding = true;
        m_tree.setUpdatesEnabled(false);
    }
    ~CBusy()
    {
        m_tree.setUpdatesEnabled(true);
        m_tree.m_bRebuilding = m_bWasRebuilding;
    }
    CBusy(const CBusy&) = delete;
    CBusy& operator=(const CBusy&) = delete;

private:
    CRMTreeCtrl& m_tree;
    bool m_bWasRebuilding;
};

// The in-place editor: the tree decides whether an edit starts and what the edit commits; the
// typed text never becomes the label, the data's notification brings the new one.
class CRMTreeCtrl::CLabelEditor : public QStyledItemDelegate {
public:
    // The tree is also the QObject parent, so it deletes the delegate; setItemDelegate takes no
    // ownership.
    explicit CLabelEditor(CRMTreeCtrl& tree) : QStyledItemDelegate(&tree), m_tree(tree) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        QTreeWidgetItem* item = m_tree.itemFromIndex(index);
        QString text;
        // A true result has already marked the edit as open, so from here an editor must be
        // returned. Returning null tells the view not to edit.
        if (item == nullptr || !m_tree.OnBeginLabelEdit(item, text))
            return nullptr;
        auto* edit = new QLineEdit(parent);
        edit->setObjectName("labelEdit");
        edit->setMaxLength(kMaxLabelLength);
        edit->setText(text);
        return edit;
    }
    // Left empty because the default would load the item's label over the text createEditor has
    // set, and for a run that label can carry a time prefix.
    void setEditorData(QWidget*, const QModelIndex&) const override {}
    // Nothing is written to the model here; the typed text goes to OnEndLabelEdit, which turns it
    // into a change of the data.
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        const QString text = static_cast<QLineEdit*>(editor)->text();
        m_tree.OnEndLabelEdit(m_tree.itemFromIndex(index), &text);
    }
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override
    {
        // This runs after a commit as well as after a cancel. A commit has already cleared the
        // flag in OnEndLabelEdit, so a flag still set means the edit was cancelled, which the null
        // text reports.
        if (m_tree.m_bEditOpen)
            m_tree.OnEndLabelEdit(m_tree.itemFromIndex(index), nullptr);
        QStyledItemDelegate::destroyEditor(editor, index);
    }

private:
    CRMTreeCtrl& m_tree;
};

CRMTreeCtrl::CRMTreeCtrl(QWidget* parent) : CZTLTreeCtrl(parent)
{
    setItemDelegate(new CLabelEditor(*this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Selection changes caused by rebuilding or by data notifications are filtered out, so that
    // OnSelectionChanged does not react to items being deleted and remade.
    connect(this, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (!m_bRebuilding)
            OnSelectionChanged();
    });
}

CRMTreeCtrl::~CRMTreeCtrl()
{
    // Set first, so that deleting the class groups below does not report a selection change from a
    // tree being destroyed.
    m_bRebuilding = true;
    LeaveClassView();
}

// Items copy their pictures out of the strip when they are made, so load it before the tree is
// filled; a later strip needs a Rebuild to reach all items.
void CRMTreeCtrl::LoadImages(unsigned bitmapId)
{
    m_images.Create(LoadResourceImage(EResourceKind::kBitmap, bitmapId), 16, RGB(255, 0, 255));
    setIconSize(QSize(16, 16));
}

// Existing items are not touched. The editable flag is given to an item in NewItem, so call this
// before the tree is filled, or rebuild afterwards.
void CRMTreeCtrl::Setup(bool showTracks, bool labelEditing, int option, bool expandNewItems)
{
    m_bShowTracks = showTracks;
    m_bLabelEditing = labelEditing;
    m_nSetupOption = option;
    m_bExpandNewItems = expandNewItems;
    setEditTriggers(labelEditing ? QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed
                                 : QAbstractItemView::NoEditTriggers);
    // For a run named Heat at 14:05 the label reads "02:05 PM - Heat" with the first pattern and
    // "14:05 - Heat" with the second.
    m_timePrefix = UsesTwelveHourClock() ? "%I:%M %p - " : "%H:%M - ";
}

void CRMTreeCtrl::SetOptions(bool showMerges, bool showRuns)
{
    m_bShowMerges = showMerges;
    m_bShowRuns = showRuns;
}

void CRMTreeCtrl::Subscribe(bool allEvents)
{
    m_bAllEvents = allEvents;
    CData* data = m_pRMComm->GetData();
    // CData is four subjects at once, each with its own AddObserver, so the qualified name picks
    // the subject to register with.
    data->CTracksSubject::AddObserver(this);
    data->CEventsSubject::AddObserver(this);
    data->CRunsSubject::AddObserver(this);
    data->CMergesSubject::AddObserver(this);
    Rebuild();
}

// Items whose parent key equals rootEventId go to the top level, since the root has no item to
// hold them. A reveal still pending from an earlier SelectView is dropped.
void CRMTreeCtrl::RebuildWithSelection(uint32_t rootEventId, bool showEvents)
{
    m_bAllEvents = false;
    m_rootEvent = rootEventId;
    m_eventToReveal = kNone;
    m_bShowEvents = showEvents;
    Rebuild();
}

void CRMTreeCtrl::Rebuild() { Build(true); }

void CRMTreeCtrl::Clear() { Build(false); }

void CRMTreeCtrl::Build(bool add)
{
    CBusy busy(*this);
    // The map is emptied before the items are deleted, so that it never holds pointers to deleted
    // items.
    m_items.clear();
    clear();
    if (add && m_pRMComm != nullptr) {
        // Tracks, events, runs and merges are added in this order because each looks up its
        // parent's item, which must already exist.
        for (CBaseTrack* t = m_pRMComm->GetFirstTrack(); t != nullptr; t = m_pRMComm->GetNextTrack())
            if (!t->IsDeleted())
                AddTrack(*t);
        // Collected first: adding reads other events through the client's cursor.
        std::vector<CBaseEvent*> events;
        for (CBaseEvent* e = m_pRMComm->GetFirstEvent(); e != nullptr; e = m_pRMComm->GetNextEvent())
            events.push_back(e);
        // AddEvent skips a nested event whose parent has no item, unless that parent is the root
        // event, so parents have to come before their children in this list.
        for (CBaseEvent* e : events)
            AddEvent(*e);
        std::vector<CBaseRun*> runs;
        for (CBaseRun* r = m_pRMComm->GetFirstRun(); r != nullptr; r = m_pRMComm->GetNextRun())
            runs.push_back(r);
        for (CBaseRun* r : runs)
            AddRun(*r, false);
        std::vector<CBaseMerge*> merges;
        for (CBaseMerge* m = m_pRMComm->GetFirstMerge(); m != nullptr; m = m_pRMComm->GetNextMerge())
            merges.push_back(m);
        for (CBaseMerge* m : merges)
            AddMerge(*m, false);
        // The adds above pass notified as false and leave sorting out; one recursive pass here
        // orders the whole tree.
        SortChildren(invisibleRootItem());
        // The class groups of the open view come back with their node.
        if (m_pClassView != nullptr)
            OnViewUpdate(CTTView::kNotifyWholeRowSet, *m_pClassView);
    }
    viewport()->update();
}

// A null item gives kNone. As kNone has all its bits set it passes the event test, so it never
// counts as a run or merge.
uint32_t CRMTreeCtrl::GetItemData(const QTreeWidgetItem* item)
{
    return item != nullptr ? item->data(0, kDataRole).toUInt() : kNone;
}

void CRMTreeCtrl::SetItemData(QTreeWidgetItem* item, uint32_t data) { item->setData(0, kDataRole, data); }

int CRMTreeCtrl::GetItemImage(const QTreeWidgetItem* item) { return item->data(0, kImageRole).toInt(); }

// A group carries the id of the run or merge above it, while the map entry for that id points to
// the run's or merge's own item. For example, with run 0x40000005 mapped to item A, another item
// carrying 0x40000005 is a group.
bool CRMTreeCtrl::IsClassGroup(const QTreeWidgetItem* item) const
{
    const uint32_t data = GetItemData(item);
    if (!IsRunId(data) && !IsMergeId(data))
        return false;
    const auto found = m_items.find(data);
    return found == m_items.end() || found->second != item;
}

QTreeWidgetItem* CRMTreeCtrl::FindItem(uint32_t id) const
{
    const auto found = m_items.find(id);
    return found != m_items.end() ? found->second : nullptr;
}

uint32_t CRMTreeCtrl::GetSelectedRunId() const
{
    const uint32_t data = GetItemData(currentItem());
    return IsRunId(data) ? data : kNone;
}

uint32_t CRMTreeCtrl::GetSelectedMergeId() const
{
    const uint32_t data = GetItemData(currentItem());
    return IsMergeId(data) ? data : kNone;
}

uint32_t CRMTreeCtrl::GetSelectedOwner() const
{
    const uint32_t data = GetItemData(currentItem());
    if (currentItem() == nullptr || m_pRMComm == nullptr)
        return kNone;
    if (IsEventId(data))
        return data;
    if (IsRunId(data)) {
        const CBaseRun* run = m_pRMComm->GetRun(data);
        return run != nullptr ? run->m_eventId : kNone;
    }
    if (IsMergeId(data)) {
        const CBaseMerge* merge = m_pRMComm->GetMerge(data);
        return merge != nullptr ? merge->m_eventId : kNone;
    }
    return kNone;
}

// The label of a group is the bare class name, as OnViewUpdate sets it, so it can be returned as
// it stands.
std::string CRMTreeCtrl::GetSelectedClassName() const
{
    QTreeWidgetItem* item = currentItem();
    return item != nullptr && IsClassGroup(item) ? QStringToUtf8(item->text(0)) : std::string();
}

void CRMTreeCtrl::SelectItem(QTreeWidgetItem* item)
{
    setCurrentItem(item);
    if (item != nullptr)
        scrollToItem(item);
}

void CRMTreeCtrl::SelectView(uint32_t id)
{
    if (QTreeWidgetItem* item = FindItem(id)) {
        item->setExpanded(true);
        SelectItem(item);
    } else {
        // AddEvent selects the event when its item is made, and PlaceItem opens it when the first
        // run or merge is placed below.
        m_eventToReveal = id;
    }
}

void CRMTreeCtrl::SelectRun(uint32_t runId)
{
    // A class group also reports its run's id, so the second test is needed: with a group current,
    // the selection still moves up to the run itself.
    if (GetSelectedRunId() == runId && !IsClassGroup(currentItem()))
        return;
    if (QTreeWidgetItem* item = FindItem(runId)) {
        if (item->parent() != nullptr)
            item->parent()->setExpanded(true);
        SelectItem(item);
    } else {
        // AddRun takes this up once the run gets an item.
        m_runToSelect = runId;
    }
}

// Works as SelectRun does, with AddMerge taking up an id that has no item yet.
void CRMTreeCtrl::SelectMerge(uint32_t mergeId)
{
    if (GetSelectedMergeId() == mergeId && !IsClassGroup(currentItem()))
        return;
    if (QTreeWidgetItem* item = FindItem(mergeId)) {
        if (item->parent() != nullptr)
            item->parent()->setExpanded(true);
        SelectItem(item);
    } else {
        m_mergeToSelect = mergeId;
    }
}

void CRMTreeCtrl::DeleteItem(QTreeWidgetItem* item)
{
    if (item == nullptr)
        return;
    // Every entry of the subtree goes with it, so that no entry outlives its item.
    std::vector<QTreeWidgetItem*> pending{item};
    while (!pending.empty()) {
        QTreeWidgetItem* next = pending.back();
        pending.pop_back();
        const auto found = m_items.find(GetItemData(next));
        // The entry must point to this very item. A class group shares its run's or merge's id,
        // and erasing by id alone would drop the entry of an owner that is still shown.
        if (found != m_items.end() && found->second == next)
            m_items.erase(found);
        for (int i = 0; i < next->childCount(); ++i)
            pending.push_back(next->child(i));
    }
    // The destructor takes the item out of its parent and deletes its children, which is why their
    // entries had to be erased beforehand.
    delete item;
}

void CRMTreeCtrl::DeleteChildren(QTreeWidgetItem* item)
{
    if (item == nullptr)
        return;
    // Each deletion shifts the remaining children down, so the first one is taken until none is
    // left.
    while (item->childCount() > 0)
        DeleteItem(item->child(0));
}

// The item is filled in before it joins the tree, so no change signals are raised for it. It is
// not entered in m_items: callers do that for entities and leave it out for class groups.
QTreeWidgetItem* CRMTreeCtrl::NewItem(QTreeWidgetItem* parent, const std::string& text, int image, int selectedImage,
                                      uint32_t data)
{
    auto* item = new CTreeItem();
    item->setText(0, Utf8ToQString(text));
    SetItemData(item, data);
    SetItemImages(item, image, selectedImage);
    if (m_bLabelEditing)
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    if (m_bCheckBoxes) {
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
    }
    (parent != nullptr ? parent : invisibleRootItem())->addChild(item);
    return item;
}

void CRMTreeCtrl::SetItemImages(QTreeWidgetItem* item, int image, int selectedImage)
{
    item->setData(0, kImageRole, image);
    QIcon icon(QPixmap::fromImage(m_images.GetImage(image)));
    // Tracks and events pass the next picture in the strip for the selected state, such as 2 and 3
    // for an event; runs, merges and groups pass the same one twice.
    icon.addPixmap(QPixmap::fromImage(m_images.GetImage(selectedImage)), QIcon::Selected);
    item->setIcon(0, icon);
}

// Must stay a strict order for sorting: where names or times are equal, or an entity cannot be
// found, the ids decide.
bool CRMTreeCtrl::LessThan(uint32_t left, uint32_t right) const
{
    // Under one event this puts nested events first, then runs, then merges. Past this point both
    // ids are of the same kind, so testing the left one is enough.
    if (KindRank(left) != KindRank(right))
        return KindRank(left) < KindRank(right);
    const auto byName = [left, right](const std::string& a, const std::string& b) {
        // The comparison goes by bytes and is case-sensitive, so "Zulu" comes before "alpha".
        const int order = a.compare(b);
        return order != 0 ? order < 0 : left < right;
    };
    if (m_pRMComm == nullptr)
        return left < right;
    if (IsEventId(left)) {
        const CBaseEvent* a = m_pRMComm->GetEvent(left);
        const CBaseEvent* b = m_pRMComm->GetEvent(right);
        return a != nullptr && b != nullptr ? byName(a->m_name, b->m_name) : left < right;
    }
    if (IsRunId(left)) {
        const CBaseRun* a = m_pRMComm->GetRun(left);
        const CBaseRun* b = m_pRMComm->GetRun(right);
        if (a == nullptr || b == nullptr || a->GetDateTime() == b->GetDateTime())
            return left < right;
        return a->GetDateTime() < b->GetDateTime();
    }
    if (IsMergeId(left)) {
        const CBaseMerge* a = m_pRMComm->GetMerge(left);
        const CBaseMerge* b = m_pRMComm->GetMerge(right);
        return a != nullptr && b != nullptr ? byName(a->m_name, b->m_name) : left < right;
    }
    const CBaseTrack* a = m_pRMComm->GetTrack(left);
    const CBaseTrack* b = m_pRMComm->GetTrack(right);
    return a != nullptr && b != nullptr ? byName(a->m_name, b->m_name) : left < right;
}

void CRMTreeCtrl::SortChildren(QTreeWidgetItem* parent)
{
    if (parent == nullptr)
        return;
    parent->sortChildren(0, Qt::AscendingOrder);
    // Runs are not descended into, so class groups below them keep the order in which the view
    // delivered them.
    for (int i = 0; i < parent->childCount(); ++i)
        if (!IsRunId(GetItemData(parent->child(i))))
            SortChildren(parent->child(i));
}

void CRMTreeCtrl::AddTrack(const CBaseTrack& track)
{
    // The template of new tracks is not a track of the meeting.
    if (!m_bShowTracks || track.IsTemplate())
        return;
    // Additions and changes both come here; a track already shown just gets its new name.
    if (QTreeWidgetItem* item = FindItem(track.m_id)) {
        item->setText(0, Utf8ToQString(track.m_name));
        return;
    }
    m_items[track.m_id] = NewItem(nullptr, track.m_name, kTrackImage, kTrackImage + 1, track.m_id);
}

void CRMTreeCtrl::AddEvent(const CBaseEvent& event)
{
    if (!m_bShowEvents || event.IsDeleted())
        return;
    if (QTreeWidgetItem* item = FindItem(event.m_id)) {
        item->setText(0, Utf8ToQString(event.m_name));
        return;
    }
    QTreeWidgetItem* parent = nullptr;
    if (event.m_parentId != CBaseEvent::kNone) {
        parent = FindItem(event.m_parentId);
        // Without a parent item the event is shown in one case: a single event's subtree is
        // displayed and the parent is its root. The event then goes to the top level.
        if (parent == nullptr && (m_bAllEvents || event.m_parentId != m_rootEvent))
            return;
    } else if (m_bShowTracks) {
        parent = FindItem(event.m_trackId);
        if (parent == nullptr)
            return;
    } else if (!m_bAllEvents) {
        // An event without a parent lies outside a single event's subtree. When all events are
        // shown without tracks, it falls through with a null parent and becomes a top-level item.
        return;
    }
    QTreeWidgetItem* item = NewItem(parent, event.m_name, kEventImage, kEventImage + 1, event.m_id);
    if (event.m_parentId != CBaseEvent::kNone) {
        QFont bold = item->font(0);
        bold.setBold(true);
        item->setFont(0, bold);
    }
    m_items[event.m_id] = item;
    // The pending id is kept here, because PlaceItem still needs it to open this event when its
    // first run or merge arrives.
    if (event.m_id == m_eventToReveal) {
        SelectItem(item);
        if (parent != nullptr)
            parent->setExpanded(true);
    }
}

bool CRMTreeCtrl::PlaceItem(uint32_t id, uint32_t parentKey, const std::string& text, int image, bool notified)
{
    QTreeWidgetItem* parent = FindItem(parentKey);
    QTreeWidgetItem* existing = FindItem(id);
    // A missing parent is accepted only for the root event of a single-event tree, where the null
    // parent means the top level.
    if (parent == nullptr && (m_bAllEvents || parentKey != m_rootEvent)) {
        // Its parent is not shown (any more): nor is it.
        DeleteItem(existing);
        return false;
    }
    // parent() is null for a top-level item, so this also matches one that stays at the top.
    // Updating in place keeps its selection, its expansion and its class groups.
    if (existing != nullptr && existing->parent() == parent) {
        existing->setText(0, Utf8ToQString(text));
        SetItemImages(existing, image, image);
    } else {
        // The entity is new or has changed its parent, so the item is made afresh. From here on
        // existing may only be compared with null, as the item it pointed to is gone.
        DeleteItem(existing);
        QTreeWidgetItem* item = NewItem(parent, text, image, image, id);
        m_items[id] = item;
        // A rebuild opens nothing: only what the data adds later is new.
        if (existing != nullptr || (notified && m_bExpandNewItems)) {
            if (parent != nullptr)
                parent->setExpanded(true);
        }
        if (parentKey == m_eventToReveal) {
            if (parent != nullptr)
                parent->setExpanded(true);
            m_eventToReveal = kNone;
        }
    }
    // A changed name or time can change the place among siblings. During a rebuild this is
    // skipped, as Build sorts at the end.
    if (notified)
        SortChildren(parent != nullptr ? parent : invisibleRootItem());
    return true;
}

void CRMTreeCtrl::AddRun(const CBaseRun& run, bool notified)
{
    if (!m_bShowRuns || run.m_eventId == CBaseRun::kNoId || run.IsDeleted())
        return;
    CBaseEvent* event = m_pRMComm->GetEvent(run.m_eventId);
    if (event == nullptr)
        return;
    std::string text =
        HasStartTime(run) ? FormatLocalTime(m_timePrefix.c_str(), run.GetDateTime()) + run.m_name : run.m_name;
    uint32_t parentKey = run.m_eventId;
    // With events hidden, the label of a run in a nested event names that event: "14:05 - Heat 1"
    // of event "Juniors" becomes "14:05 - Heat 1 - Juniors". The run is then filed under the
    // event's direct parent or the topmost event.
    if (!m_bShowEvents) {
        if (event->m_parentId != CBaseEvent::kNone)
            text += " - " + event->m_name;
        if (m_bRunsUnderEventParent) {
            parentKey = event->m_parentId;
        } else {
            CBaseEvent* root = m_pRMComm->GetRootEvent(event);
            parentKey = root != nullptr ? root->m_id : kNone;
        }
    }
    // Read before PlaceItem, which may delete the item and make another. A selected class group
    // does not count, so that an update of the run leaves it selected.
    const bool wasSelected = GetSelectedRunId() == run.m_id && !IsClassGroup(currentItem());
    if (!PlaceItem(run.m_id, parentKey, text, CRMRunComboBox::RunImage(run), notified))
        return;
    if (run.m_id == m_runToSelect || wasSelected) {
        QTreeWidgetItem* item = FindItem(run.m_id);
        if (currentItem() != item)
            SelectItem(item);
        m_runToSelect = kNone;
    }
}

void CRMTreeCtrl::AddMerge(const CBaseMerge& merge, bool notified)
{
    if (!m_bShowMerges || merge.IsDeleted())
        return;
    // Unlike in AddRun, an unknown event does not stop the merge; its own event id then serves as
    // the parent key.
    CBaseEvent* event = m_pRMComm->GetEvent(merge.m_eventId);
    std::string text = merge.m_name;
    uint32_t parentKey = merge.m_eventId;
    if (!m_bShowEvents && event != nullptr && event->m_parentId != CBaseEvent::kNone) {
        text += " - " + event->m_name;
        parentKey = event->m_parentId;
    }
    const bool wasSelected = GetSelectedMergeId() == merge.m_id && !IsClassGroup(currentItem());
    if (!PlaceItem(merge.m_id, parentKey, text, CRMRunComboBox::MergeImage(merge), notified))
        return;
    if (merge.m_id == m_mergeToSelect || wasSelected) {
        QTreeWidgetItem* item = FindItem(merge.m_id);
        if (currentItem() != item)
            SelectItem(item);
        m_mergeToSelect = kNone;
    }
}

void CRMTreeCtrl::RemoveRunOrMerge(uint32_t id)
{
    QTreeWidgetItem* item = FindItem(id);
    if (item == nullptr)
        return;
    // Taken before the deletion, because Qt makes a neighbouring item current when the current one
    // goes. Setting null afterwards leaves nothing selected instead.
    const bool selected = currentItem() == item;
    // Has to come before the deletion: it finds the node through the map, removes its groups and
    // detaches from the view.
    if (id == m_classNode)
        LeaveClassView();
    DeleteItem(item);
    if (selected)
        setCurrentItem(nullptr);
}

void CRMTreeCtrl::RemoveEvent(uint32_t id)
{
    DeleteItem(FindItem(id));
    // Entries left that hang on the event without being below its item.
    std::vector<uint32_t> events;
    std::vector<uint32_t> runs;
    // The ids are collected first because the removals below erase from m_items, which must not
    // happen while it is being walked.
    for (const auto& [key, item] : m_items) {
        if (IsEventId(key)) {
            const CBaseEvent* event = m_pRMComm->GetEvent(key);
            if (event != nullptr && event->m_parentId == id)
                events.push_back(key);
        } else if (IsRunId(key)) {
            const CBaseRun* run = m_pRMComm->GetRun(key);
            if (run != nullptr && run->m_eventId == id)
                runs.push_back(key);
        }
    }
    for (uint32_t run : runs)
        RemoveRunOrMerge(run);
    // Recursion takes the nested events' own runs and children too. An id that has already gone is
    // harmless, since DeleteItem accepts null.
    for (uint32_t event : events)
        RemoveEvent(event);
}

void CRMTreeCtrl::RemoveTrack(uint32_t id)
{
    if (m_bShowTracks) {
        QTreeWidgetItem* item = FindItem(id);
        if (item == nullptr)
            return;
        DeleteItem(item);
    }
    // With tracks hidden, events do not hang below a track item, so they are found by their track
    // id.
    std::vector<uint32_t> events;
    for (const auto& [key, item] : m_items) {
        const CBaseEvent* event = IsEventId(key) ? m_pRMComm->GetEvent(key) : nullptr;
        if (event != nullptr && event->m_trackId == id)
            events.push_back(key);
    }
    for (uint32_t event : events)
        RemoveEvent(event);
}

// In all four Update overloads action 0 rebuilds the tree, 1 and 2 add or refresh one entity, and
// 3 removes it.
void CRMTreeCtrl::Update(int action, CBaseTrack* track, int, int)
{
    CBusy busy(*this);
    if (action == 0)
        Rebuild();
    else if ((action == 1 || action == 2) && track != nullptr) {
        AddTrack(*track);
        SortChildren(invisibleRootItem());
    } else if (action == 3 && track != nullptr)
        RemoveTrack(track->m_id);
}

void CRMTreeCtrl::Update(int action, CBaseEvent* event, int, int)
{
    CBusy busy(*this);
    if (action == 0) {
        Rebuild();
    } else if ((action == 1 || action == 2) && event != nullptr) {
        AddEvent(*event);
        // AddEvent may have declined to show the event, so the item is looked up again; then its
        // siblings are sorted, as a new name can move it.
        if (QTreeWidgetItem* item = FindItem(event->m_id))
            SortChildren(item->parent() != nullptr ? item->parent() : invisibleRootItem());
    } else if (action == 3 && event != nullptr) {
        RemoveEvent(event->m_id);
        if (event->m_id == m_rootEvent)
            viewport()->update();
    }
}

void CRMTreeCtrl::Update(int action, CBaseRun* run, int, int)
{
    CBusy busy(*this);
    if (action == 0)
        Rebuild();
    else if ((action == 1 || action == 2) && run != nullptr)
        AddRun(*run, true);
    else if (action == 3 && run != nullptr)
        RemoveRunOrMerge(run->m_id);
}

void CRMTreeCtrl::Update(int action, CBaseMerge* merge, int, int)
{
    CBusy busy(*this);
    if (action == 0)
        Rebuild();
    else if ((action == 1 || action == 2) && merge != nullptr)
        AddMerge(*merge, true);
    else if (action == 3 && merge != nullptr)
        RemoveRunOrMerge(merge->m_id);
}

void CRMTreeCtrl::LeaveClassView()
{
    if (m_pClassView == nullptr)
        return;
    // Must precede the resets below, since the groups are found through m_classNode.
    DeleteChildren(FindItem(m_classNode));
    CTTView* view = m_pClassView;
    // Both members are cleared before detaching, so a callback for this view during the detach no
    // longer matches and is ignored.
    m_pClassView = nullptr;
    m_classNode = kNone;
    DetachView(view);
}

void CRMTreeCtrl::ShowClassGroups(uint32_t id)
{
    // The groups are already shown, or there is no client to ask for the view.
    if (id == m_classNode || m_pRMComm == nullptr)
        return;
    LeaveClassView();
    // Node and sort column are set before attaching, so an update that arrives with the attachment
    // finds the node and ordered rows.
    m_classNode = id;
    CParameters parameters;
    parameters.SetUInt("UniqueID", id);
    m_pClassView = m_pRMComm->GetView("lgView_CompetitorClass", false, parameters, 0);
    m_pClassView->SetSortColumn("lgHeader_Class", true);
    AttachView(m_pClassView);
}

void CRMTreeCtrl::OnViewUpdate(int code, CTTView& view)
{
    if (&view != m_pClassView || code == CTTView::kNotifyRowsChanged)
        return;
    QTreeWidgetItem* node = FindItem(m_classNode);
    // A whole row set replaces the groups too, so a second one does not add them twice.
    DeleteChildren(node);
    // Groups are added from two rows up; with a single class they would divide nothing.
    if (node == nullptr || view.GetRowCount() < 2)
        return;
    for (const CTTViewRow* row : view.GetOrderedRows()) {
        const CTTViewCell* cell = view.GetCell(*row, "lgHeader_Class");
        const std::string name = cell != nullptr ? cell->GetText() : "";
        if (name.empty())
            continue;
        // Class pictures start at 19 in the strip, so class image 3 gives picture 22.
        const int image = kClassImage + m_pRMComm->GetClassImage(name);
        // These flags replace the ones NewItem gave, so a group can be selected but neither
        // renamed nor ticked by the user. The item is deliberately not entered in m_items.
        NewItem(node, name, image, image, m_classNode)->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    }
    viewport()->update();
}

void CRMTreeCtrl::OnViewDeleted(CTTView& view)
{
    if (&view != m_pClassView)
        return;
    // The groups go with their view. The pointer is simply dropped, without a detach, because the
    // view itself is being deleted.
    DeleteChildren(FindItem(m_classNode));
    m_pClassView = nullptr;
    m_classNode = kNone;
}

bool CRMTreeCtrl::OnBeginLabelEdit(QTreeWidgetItem* item, QString& text)
{
    if (!m_bLabelEditing || m_bEditOpen || IsClassGroup(item))
        return false;
    text = item->text(0);
    const uint32_t data = GetItemData(item);
    // A run's label can hold a start time and an event name, so the editor gets the stored name
    // instead: "Heat 1" rather than "14:05 - Heat 1".
    if (IsRunId(data))
        if (const CBaseRun* run = m_pRMComm->GetRun(data))
            text = Utf8ToQString(run->m_name);
    m_bEditOpen = true;
    return true;
}

void CRMTreeCtrl::OnEndLabelEdit(QTreeWidgetItem* item, const QString* text)
{
    // Cleared ahead of the early returns, so that a new edit can start whatever happens here, and
    // destroyEditor does not report a committed edit as cancelled.
    m_bEditOpen = false;
    if (text == nullptr || item == nullptr || m_pRMComm == nullptr)
        return;
    SelectItem(item);
    const uint32_t data = GetItemData(item);
    const std::string name = QStringToUtf8(*text);
    if (IsEventId(data)) {
        const CBaseEvent* event = m_pRMComm->GetEvent(data);
        if (event == nullptr)
            return;
        m_pRMComm->ModifyEvent(event)->m_name = name;
    } else if (IsRunId(data)) {
        const CBaseRun* run = m_pRMComm->GetRun(data);
        if (run == nullptr)
            return;
        m_pRMComm->ModifyRun(run)->SetName(name);
    } else if (IsMergeId(data)) {
        const CBaseMerge* merge = m_pRMComm->GetMerge(data);
        if (merge == nullptr)
            return;
        m_pRMComm->ModifyMerge(merge)->m_name = name;
    } else {
        // Tracks cannot be renamed here; returning now keeps Commit from being called without a
        // change.
        return;
    }
    // Sends the change made above. The label stays as it was until the data reports the change
    // through Update.
    m_pRMComm->Commit(0, 0);
}

}  // namespace ravelo
