/*
 * Lets the operator gather the runs and merges to be combined and give them filters by position,
 * points, class or qualification. The left side browses an event's tree; the right side lists the
 * definition's items in the same order, so a list row doubles as an item index. Changes go
 * straight into the shared definition as they are made. m_current points at the item whose filter
 * is on show: SelectCurrentItem picks it, ShowFilter loads the controls from it and ApplyFilter
 * writes them back to it, or to all items while the "same filter" box is ticked. m_busy is set
 * while controls are loaded, so that their change signals are not taken for input.
 */
#include "Libraries/Wizards/MergeSelectItemPage.h"

#include <QAbstractItemView>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <set>
#include <vector>

#include "Libraries/Wizards/MergeDialog.h"
#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/UTF8Controls.h"
#include "console/widgets/ClassImages.h"
#include "console/widgets/RMTreeCtrl.h"
#include "framework/data/BaseCompetitor.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BaseMerge.h"
#include "framework/data/BaseRun.h"
#include "framework/data/Merge.h"
#include "framework/kernel/LanguageTable.h"
#include "framework/views/RMComm.h"

namespace ravelo {

namespace {

// Pause before the class tree looks again for competitors that have not arrived.
constexpr int kRetryMs = 1000;
// Short delay that moves work behind the event being handled at the moment.
constexpr int kSettleMs = 10;

// A filter choice: the filter value travels as item data, so the combo's order is free to change.
struct SFilterEntry {
    const char* key;
    int32_t filter;
};
constexpr SFilterEntry kFilters[] = {{"lgCombo_Filter_None", CMergeSelectedItem::kFilterAll},
                                     {"lgCombo_Filter_Position", CMergeSelectedItem::kFilterPosition},
                                     {"lgCombo_Filter_Class", CMergeSelectedItem::kFilterClass},
                                     {"lgCombo_Filter_Points", CMergeSelectedItem::kFilterPoints},
                                     {"lgCombo_Filter_Qualified", CMergeSelectedItem::kFilterQualified}};

// The event picker: a date too long for the box ends in "…" rather than being cut, the full
// entry is the tip, and the drop-down list is as wide as its longest entry.
class CEventPicker : public QComboBox {
public:
    using QComboBox::QComboBox;

protected:
    // Paints the box as usual but with a shortened text. The change is made to the style option
    // alone, so the item keeps its full text for the tip and the list.
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter painter(this);
        QStyleOptionComboBox option;
        initStyleOption(&option);
        // The room for text is asked from the style, because the arrow and the frame differ
        // between platforms.
        const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
        option.currentText = fontMetrics().elidedText(option.currentText, Qt::ElideRight, field.width());
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        painter.drawControl(QStyle::CE_ComboBoxLabel, option);
    }
    // Widens the list before it opens. In a box 300 pixels wide with a longest entry of 400, the
    // list gets at least 400 + 2 * 16 = 432 pixels; it is never narrower than the box.
    void showPopup() override
    {
        int widest = width();
        for (int i = 0; i < count(); ++i)
            widest = std::max(widest, fontMetrics().horizontalAdvance(itemText(i)) + 2 * kPopupPadding);
        view()->setMinimumWidth(widest);
        QComboBox::showPopup();
    }
    // Sets the tip just before the base class shows it, so it matches the current entry. Trimming
    // removes the indent that event entries carry.
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::ToolTip)
            setToolTip(currentText().trimmed());
        return QComboBox::event(e);
    }

private:
    static constexpr int kPopupPadding = 16;
};

// Makes an edit for a filter bound: at most three digits, thus 0 to 999, or empty. The edit owns
// its validator.
QLineEdit* BoundEdit(CZTLDialog& d, int id)
{
    auto* edit = DialogControl<QLineEdit>(d, id);
    edit->setMaxLength(3);
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit));
    return edit;
}

// Lays out the page as a grid: source tree on the left, the two move buttons in the middle, the
// selected items with their filter controls on the right.
void BuildSelect(CZTLDialog& d)
{
    auto* grid = new QGridLayout(&d);
    grid->addWidget(DialogControl<CUTF8Static>(d, 16179, "lgLabel_Select_Runs_Merges"), 0, 0);
    grid->addWidget(DialogControl<CUTF8Static>(d, 16181, "lgLabel_Selected_Runs_Merges"), 0, 2);
    // The picker takes the buttons' column too: its entries carry long dates.
    grid->addWidget(DialogControl<CEventPicker>(d, CMergeSelectItemPage::kEventId), 1, 0, 1, 2);
    auto* tree = DialogControl<CRMTreeCtrl>(d, CMergeSelectItemPage::kTreeId);
    tree->setHeaderHidden(true);
    // Spans rows 2 to 4, so the tree runs down beside the item list, the filter row and the
    // filter's details.
    grid->addWidget(tree, 2, 0, 3, 1);
    auto* buttons = new QVBoxLayout();
    buttons->addStretch();
    buttons->addWidget(DialogControl<CUTF8Button>(d, CMergeSelectItemPage::kAddId, "lgButton_Add_Selected_Item"));
    buttons->addWidget(DialogControl<CUTF8Button>(d, CMergeSelectItemPage::kRemoveId, "lgButton_Remove_Selected_Item"));
    buttons->addStretch();
    grid->addLayout(buttons, 2, 1);
    auto* list = DialogControl<QTreeWidget>(d, CMergeSelectItemPage::kListId);
    list->setRootIsDecorated(false);
    list->setColumnCount(2);
    grid->addWidget(list, 1, 2, 2, 2);
    grid->addWidget(DialogControl<QComboBox>(d, CMergeSelectItemPage::kFilterId), 3, 2);
    grid->addWidget(DialogControl<QCheckBox>(d, CMergeSelectItemPage::kSameId, "lgButton_Same_Filter"), 3, 3);
    // The bounds and the class tree share one grid area; ShowFilter makes visible whichever the
    // filter needs, or neither.
    auto* bounds = new QHBoxLayout();
    bounds->addWidget(DialogControl<CUTF8Static>(d, CMergeSelectItemPage::kMinLabelId));
    bounds->addWidget(BoundEdit(d, CMergeSelectItemPage::kMinId));
    bounds->addWidget(DialogControl<CUTF8Static>(d, CMergeSelectItemPage::kMaxLabelId));
    bounds->addWidget(BoundEdit(d, CMergeSelectItemPage::kMaxId));
    auto* classes = new QVBoxLayout();
    classes->addLayout(bounds);
    classes->addWidget(
        DialogControl<CUTF8Static>(d, CMergeSelectItemPage::kClassLabelId, "lgLabel_Select_Class_to_include"));
    auto* classTree = DialogControl<QTreeWidget>(d, CMergeSelectItemPage::kClassTreeId);
    classTree->setHeaderHidden(true);
    classTree->setRootIsDecorated(false);
    classes->addWidget(classTree, 1);
    grid->addLayout(classes, 4, 2, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);
}

// Registers the builder during static initialisation, so it is in place when the constructor
// passes the template id.
const bool kRegistered = (RegisterDialogTemplate(CMergeSelectItemPage::kTemplateId, BuildSelect), true);

// Text key for the list's filter column. An unknown filter value reads as "none", just as
// ShowFilter falls back to the first combo entry.
const char* FilterLabel(int32_t filter)
{
    switch (filter) {
    case CMergeSelectedItem::kFilterPoints:
        return "lgLabel_Points";
    case CMergeSelectedItem::kFilterPosition:
        return "lgLabel_Position";
    case CMergeSelectedItem::kFilterClass:
        return "lgLabel_Class";
    case CMergeSelectedItem::kFilterQualified:
        return "lgLabel_Qualified";
    default:
        return "lgLabel_None";
    }
}

}  // namespace

CMergeSelectItemPage::CMergeSelectItemPage(CRMComm* comm, CMergeDefinition& definition, QWidget* parent)
    : CZTLWizardPageCallback(kTemplateId, parent), m_pRMComm(comm), m_definition(definition)
{
    (void)kRegistered;
}

// Fills the fixed parts, hides the filter details and connects the controls. The item list itself
// is filled in Activate.
bool CMergeSelectItemPage::OnInitDialog()
{
    CZTLWizardPageCallback::OnInitDialog();
    auto* tree = GetDlgItem<CRMTreeCtrl>(kTreeId);
    SetupMergeSourceTree(tree, m_pRMComm, m_imageStrip, m_definition.m_eventId);
    auto* list = GetDlgItem<QTreeWidget>(kListId);
    list->setHeaderLabels({MergeEntryText("lgLabel_Name"), MergeEntryText("lgLabel_Filter")});
    // The name takes what the filter column leaves.
    list->header()->setStretchLastSection(false);
    list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    list->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    LoadClassImages(m_classImages);
    GetDlgItem<QTreeWidget>(kClassTreeId)->setIconSize(m_classImages.GetImageSize());
    auto* filter = GetDlgItem<QComboBox>(kFilterId);
    for (const SFilterEntry& entry : kFilters)
        filter->addItem(MergeEntryText(entry.key), entry.filter);
    filter->setCurrentIndex(0);
    // Stays disabled until SelectCurrentItem finds an item or the shared filter is on.
    filter->setEnabled(false);
    for (const int id : {kMinLabelId, kMinId, kMaxLabelId, kMaxId, kClassLabelId, kClassTreeId})
        GetDlgItem<QWidget>(id)->hide();
    FillEventPicker();

    // The year lines in the picker carry -1 as data and choose nothing; another entry rebuilds the
    // tree around its event.
    QObject::connect(GetDlgItem<QComboBox>(kEventId), &QComboBox::activated, this, [this, tree](int index) {
        const int event = GetDlgItem<QComboBox>(kEventId)->itemData(index).toInt();
        if (event != -1)
            tree->RebuildWithSelection(static_cast<uint32_t>(event), true);
    });
    QObject::connect(GetDlgItem<QPushButton>(kAddId), &QPushButton::clicked, this, [this] { OnAddItem(); });
    QObject::connect(tree, &QTreeWidget::itemDoubleClicked, this, [this] { OnAddItem(); });
    QObject::connect(GetDlgItem<QPushButton>(kRemoveId), &QPushButton::clicked, this, [this] { OnRemoveItem(); });
    QObject::connect(list, &QTreeWidget::itemDoubleClicked, this, [this] { OnRemoveItem(); });
    QObject::connect(list, &QTreeWidget::itemSelectionChanged, this, [this] {
        // Cleared first because SelectCurrentItem keeps the old pointer when it finds no row;
        // without this an item that has been deselected would still receive edits.
        m_current = nullptr;
        SelectCurrentItem();
    });
    // A new filter type is stored first and alone, because the boxes still show the previous
    // type's values. ShowFilter then loads the item's own values, with m_busy set so that filling
    // the boxes does not write them back.
    QObject::connect(filter, &QComboBox::activated, this, [this] {
        ApplyFilter(true);
        m_busy = true;
        ShowFilter();
        m_busy = false;
    });
    // textChanged also fires when ShowFilter fills the boxes; ApplyFilter ignores that while
    // m_busy is set.
    for (const int id : {kMinId, kMaxId})
        QObject::connect(GetDlgItem<QLineEdit>(id), &QLineEdit::textChanged, this, [this] { ApplyFilter(false); });
    // The tree's new tick states are read once the click has been handled.
    QObject::connect(GetDlgItem<QTreeWidget>(kClassTreeId), &QTreeWidget::itemChanged, this,
                     [this] { QTimer::singleShot(kSettleMs, this, [this] { ApplyFilter(false); }); });
    // Ticking the box spreads the filter on show to all items: with the second item selected and
    // set to positions 1 to 10, the others get positions 1 to 10 too. SelectCurrentItem has to run
    // first, so that the controls hold the values to be copied.
    QObject::connect(GetDlgItem<QCheckBox>(kSameId), &QCheckBox::clicked, this, [this] {
        SelectCurrentItem();
        ApplyFilter(false);
    });

    // A new merge starts with one filter for all. setChecked does not emit clicked, so the
    // handler's two steps are run here; ApplyFilter also stores the flag, which Activate reads
    // back into the box.
    if (m_definition.m_mergeId == CMergeDefinition::kNoId) {
        GetDlgItem<QCheckBox>(kSameId)->setChecked(true);
        SelectCurrentItem();
        ApplyFilter(false);
    }
    return true;
}

// Refreshes the list and the box each time the page is entered. With a shared filter the first
// item can be shown without a selection; otherwise the controls wait for the operator to select a
// row.
void CMergeSelectItemPage::Activate(bool active)
{
    if (!active)
        return;
    FillList();
    GetDlgItem<QCheckBox>(kSameId)->setChecked(m_definition.m_sameForAll != 0);
    if (m_definition.m_sameForAll != 0)
        SelectCurrentItem();
}

// The root events, newest first, under a header line for each year.
void CMergeSelectItemPage::FillEventPicker()
{
    auto* picker = GetDlgItem<QComboBox>(kEventId);
    picker->clear();
    if (m_pRMComm == nullptr)
        return;
    // The root event to preselect, found from the event the merge belongs to.
    const uint32_t top = TopMergeEvent(m_pRMComm, m_definition.m_eventId);
    std::vector<CBaseEvent*> roots;
    for (CBaseEvent* e = m_pRMComm->GetFirstEvent(); e != nullptr; e = m_pRMComm->GetNextEvent())
        if (e->m_parentId == CBaseEvent::kNone && !e->IsDeleted() && e->m_id != 0x80000000)
            roots.push_back(e);
    // Events that start at the same moment are ordered by name.
    std::stable_sort(roots.begin(), roots.end(), [](const CBaseEvent* a, const CBaseEvent* b) {
        return a->m_startDate != b->m_startDate ? a->m_startDate > b->m_startDate : a->m_name < b->m_name;
    });
    // No event has this year, so the first one opens a year line of its own.
    int year = -1;
    int selected = -1;
    const QLocale locale;
    for (const CBaseEvent* e : roots) {
        // The date is taken in local time, so an event close to New Year is listed under the local
        // year.
        const QDate date = QDateTime::fromSecsSinceEpoch(e->m_startDate).date();
        if (date.year() != year) {
            year = date.year();
            picker->addItem(QString::number(year), -1);
        }
        picker->addItem(
            QString("   %1, %2").arg(QString::fromStdString(e->m_name), locale.toString(date, QLocale::LongFormat)),
            static_cast<int>(e->m_id));
        // Remembers the position just added; year lines count as entries, so it differs from the
        // index in roots.
        if (e->m_id == top)
            selected = picker->count() - 1;
    }
    // Still -1 when the top event is not among the roots, which leaves the picker without a
    // selection.
    picker->setCurrentIndex(selected);
}

// Rebuilds the rows from the definition, one per item and in the same order, because other methods
// use the row as an item index. Signals are blocked, so m_current and the filter controls do not
// follow; callers that need this select a row afterwards.
void CMergeSelectItemPage::FillList()
{
    auto* list = GetDlgItem<QTreeWidget>(kListId);
    const QSignalBlocker quiet(list);
    // Read before clear() loses it, so that the same row can be selected again at the end.
    const int row = list->currentIndex().row();
    list->clear();
    for (int i = 0; i < m_definition.GetItemCount(); ++i) {
        const CMergeSelectedItem* item = m_definition.GetItemAt(i);
        QString name;
        if (m_pRMComm != nullptr) {
            uint32_t event = CMergeDefinition::kNoId;
            // An item id may belong to a run or a merge; runs are tried first. If neither is found
            // the row stays, with an empty name, to keep rows and items in step.
            if (CBaseRun* run = m_pRMComm->GetRun(item->m_id)) {
                name = QString::fromStdString(run->GetName());
                event = run->m_eventId;
            } else if (CBaseMerge* merge = m_pRMComm->GetMerge(item->m_id)) {
                name = QString::fromStdString(merge->GetName());
                event = merge->m_eventId;
            }
            if (!name.isEmpty()) {
                CBaseEvent* owner = m_pRMComm->GetEvent(event);
                name += " - " + (owner != nullptr ? QString::fromStdString(owner->GetName()) : QString());
            }
        }
        auto* row = new QTreeWidgetItem(list, {name, MergeEntryText(FilterLabel(item->m_filter))});
        // The run's or merge's picture as the tree shows it.
        if (const QTreeWidgetItem* shown = GetDlgItem<CRMTreeCtrl>(kTreeId)->FindItem(item->m_id))
            row->setIcon(0, shown->icon(0));
    }
    // After a removal the old row may no longer exist, and then nothing is selected.
    if (row >= 0 && row < list->topLevelItemCount())
        list->setCurrentItem(list->topLevelItem(row));
}

// Adds what is selected in the tree: a run, else a merge, else the runs of the selected event. New
// items go under the shared filter if there is one, and the last row is selected in the end.
void CMergeSelectItemPage::OnAddItem()
{
    const auto* tree = GetDlgItem<CRMTreeCtrl>(kTreeId);
    if (m_pRMComm == nullptr)
        return;
    // Marks where the new items begin, for the copy of the shared filter below.
    const int before = m_definition.GetItemCount();
    if (const uint32_t run = tree->GetSelectedRunId(); run != CRMTreeCtrl::kNone) {
        m_definition.AddItem(run);
    } else if (const uint32_t merge = tree->GetSelectedMergeId(); merge != CRMTreeCtrl::kNone) {
        m_definition.AddItem(merge);
    } else if (const uint32_t event = tree->GetSelectedOwner(); event != CRMTreeCtrl::kNone) {
        // Takes the runs that belong directly to this event; runs of events below it and merges
        // are not added.
        for (CBaseRun* r = m_pRMComm->GetFirstRun(); r != nullptr; r = m_pRMComm->GetNextRun())
            if (r->m_eventId == event && !r->IsDeleted())
                m_definition.AddItem(r->m_id);
    } else {
        return;
    }
    // Under one filter for all, what comes in takes the filter the others carry: the calculation
    // reads each item's own filter only.
    if (GetDlgItem<QCheckBox>(kSameId)->isChecked() && before > 0) {
        // The first item stands for the shared filter. With two items present and an event of
        // three runs added, items 2, 3 and 4 take over the filter of item 0. When the list was
        // empty there is nothing to copy.
        const CMergeSelectedItem& shared = *m_definition.GetItemAt(0);
        for (int i = before; i < m_definition.GetItemCount(); ++i) {
            CMergeSelectedItem& added = *m_definition.GetItemAt(i);
            added.m_filter = shared.m_filter;
            added.m_min = shared.m_min;
            added.m_max = shared.m_max;
            added.m_field = shared.m_field;
            added.m_values = shared.m_values;
        }
    }
    // All items count again after an addition; the requirement page offers this number and lets
    // the operator lower it.
    m_definition.SetBestX(m_definition.GetItemCount());
    FillList();
    auto* list = GetDlgItem<QTreeWidget>(kListId);
    if (list->topLevelItemCount() > 0)
        list->scrollToItem(list->topLevelItem(list->topLevelItemCount() - 1));
    // Selecting the row after the click or double-click is finished keeps that event from changing
    // the selection again. This selection does emit its signal, so the new item's filter is
    // loaded. The list is checked once more, as it may have been emptied meanwhile, and the timer
    // is dropped if the page is destroyed.
    QTimer::singleShot(kSettleMs, this, [list] {
        if (list->topLevelItemCount() > 0)
            list->setCurrentItem(list->topLevelItem(list->topLevelItemCount() - 1));
    });
}

// Removes the item of the current row and moves the selection to the first one left.
void CMergeSelectItemPage::OnRemoveItem()
{
    auto* list = GetDlgItem<QTreeWidget>(kListId);
    const int row = list->currentItem() != nullptr ? list->indexOfTopLevelItem(list->currentItem()) : -1;
    if (row < 0 || row >= m_definition.GetItemCount())
        return;
    CMergeSelectedItem* item = m_definition.GetItemAt(row);
    // The pointer must go before the item does, or the next ApplyFilter would write through it.
    if (item == m_current)
        m_current = nullptr;
    m_definition.RemoveItem(item->m_id);
    {
        // Without a current row FillList restores none, so selecting the first row below is a real
        // change and emits the signal that loads its filter. The blocker keeps this step from
        // reaching SelectCurrentItem while list and definition differ.
        const QSignalBlocker quiet(list);
        list->setCurrentItem(nullptr);
    }
    FillList();
    if (list->topLevelItemCount() > 0)
        list->setCurrentItem(list->topLevelItem(0));
}

// Decides which item the filter controls show and loads them. When no row is selected the first
// item stands in under a shared filter; otherwise m_current stays as the caller left it.
void CMergeSelectItemPage::SelectCurrentItem()
{
    m_busy = true;
    auto* list = GetDlgItem<QTreeWidget>(kListId);
    const bool same = GetDlgItem<QCheckBox>(kSameId)->isChecked();
    // A row can be current without being selected, for instance after it was deselected with Ctrl;
    // that counts as no row.
    const int row = list->currentItem() != nullptr && list->currentItem()->isSelected()
                        ? list->indexOfTopLevelItem(list->currentItem())
                        : -1;
    if (row >= 0 && row < m_definition.GetItemCount())
        m_current = m_definition.GetItemAt(row);
    else if (same && m_definition.GetItemCount() > 0)
        m_current = m_definition.GetItemAt(0);
    // With a shared filter the combo is usable even before there is an item.
    GetDlgItem<QWidget>(kFilterId)->setEnabled(m_current != nullptr || same);
    ShowFilter();
    m_busy = false;
}

// Loads the filter controls from m_current and shows those that its type needs. Filling them emits
// change signals, so callers set m_busy around the call.
void CMergeSelectItemPage::ShowFilter()
{
    auto* combo = GetDlgItem<QComboBox>(kFilterId);
    const int32_t filter = m_current != nullptr ? m_current->m_filter : CMergeSelectedItem::kFilterAll;
    // findData gives -1 for an unknown filter, and the max turns that into the first entry,
    // "none".
    combo->setCurrentIndex(std::max(0, combo->findData(filter)));
    const bool range = filter == CMergeSelectedItem::kFilterPoints || filter == CMergeSelectedItem::kFilterPosition;
    for (const int id : {kMinLabelId, kMinId, kMaxLabelId, kMaxId})
        GetDlgItem<QWidget>(id)->setVisible(range);
    if (range) {
        const bool points = filter == CMergeSelectedItem::kFilterPoints;
        SetControlText(GetDlgItem<QWidget>(kMinLabelId),
                       MergeEntryText(points ? "lgLabel_Min_Points" : "lgLabel_Min_Pos"));
        SetControlText(GetDlgItem<QWidget>(kMaxLabelId),
                       MergeEntryText(points ? "lgLabel_Max_Points" : "lgLabel_Max_Pos"));
        // m_current cannot be null here: without an item the filter is kFilterAll, which is no
        // range.
        GetDlgItem<QLineEdit>(kMinId)->setText(QString::number(m_current->m_min));
        GetDlgItem<QLineEdit>(kMaxId)->setText(QString::number(m_current->m_max));
    }
    const bool classes = filter == CMergeSelectedItem::kFilterClass;
    GetDlgItem<QWidget>(kClassLabelId)->setVisible(classes);
    GetDlgItem<QWidget>(kClassTreeId)->setVisible(classes);
    if (classes)
        FillClassTree();
}

// Lists the classes found in the event and in the items concerned, and ticks those that m_current
// includes. It calls itself again by timer while a source has no competitors yet.
void CMergeSelectItemPage::FillClassTree()
{
    if (m_pRMComm == nullptr)
        return;
    // A shared filter applies to all items, so the classes of all of them are offered; otherwise
    // those of the current item.
    std::vector<CMergeSelectedItem*> targets;
    if (GetDlgItem<QCheckBox>(kSameId)->isChecked())
        for (int i = 0; i < m_definition.GetItemCount(); ++i)
            targets.push_back(m_definition.GetItemAt(i));
    else if (m_current != nullptr)
        targets.push_back(m_current);
    // The set drops duplicates and puts the classes in alphabetical order.
    std::set<std::string> names;
    // Adds an owner's classes and returns how many competitors it has. Hidden ones and those
    // without a class count too, so a run whose competitors have arrived but carry no class is not
    // asked again.
    const auto collect = [this, &names](uint32_t owner) {
        int count = 0;
        for (CBaseCompetitor* c = m_pRMComm->GetFirstCompetitor(owner); c != nullptr;
             c = m_pRMComm->GetNextCompetitor(owner), ++count)
            if (!c->IsHidden() && !c->GetClass().empty())
                names.insert(c->GetClass());
        return count;
    };
    // The count is ignored: an event without competitors of its own is no reason to retry.
    collect(m_definition.m_eventId);
    // Held from here on: nobody else may be holding them, and then they would never arrive.
    bool retry = false;
    for (const CMergeSelectedItem* item : targets) {
        if (CBaseRun* run = m_pRMComm->GetRun(item->m_id)) {
            // The check keeps repeated calls, such as the retries, from attaching to the same run
            // twice.
            if (!CCompetitorsObserver::IsAttachedTo(run))
                CCompetitorsObserver::AttachSubject(run);
            // collect stands on the left so that it always runs; with retry first, the short
            // circuit would skip the classes of the runs after the first empty one.
            retry = collect(item->m_id) == 0 || retry;
        } else if (auto* merge = dynamic_cast<CMerge*>(m_pRMComm->GetMerge(item->m_id))) {
            if (!CMergeRowsObserver::IsAttachedTo(merge))
                CMergeRowsObserver::AttachSubject(merge);
            for (CBaseMergeRow* row = merge->GetFirstRow(); row != nullptr; row = merge->GetNextRow())
                if (!row->GetClass().empty())
                    names.insert(row->GetClass());
            retry = merge->GetRowCount() == 0 || retry;
        }
    }
    auto* tree = GetDlgItem<QTreeWidget>(kClassTreeId);
    // Setting a tick emits itemChanged, which would run ApplyFilter as if the operator had
    // clicked.
    const QSignalBlocker quiet(tree);
    tree->clear();
    for (const std::string& name : names) {
        auto* entry = new QTreeWidgetItem(tree, {QString::fromStdString(name)});
        entry->setIcon(0, ClassIcon(m_classImages, m_pRMComm->GetClassImage(name)));
        // The ticks show the current item's values even when the names come from several items.
        const bool ticked = m_current != nullptr && std::find(m_current->m_values.begin(), m_current->m_values.end(),
                                                              name) != m_current->m_values.end();
        entry->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
    }
    // A source's competitors may still be on their way.
    if (retry)
        QTimer::singleShot(kRetryMs, this, [this] {
            // The retries end once the tree is hidden, by another filter or by leaving the page.
            if (GetDlgItem<QWidget>(kClassTreeId)->isVisible())
                FillClassTree();
        });
}

// Writes the filter controls into the current item, or into all items under a shared filter, and
// refreshes the filter column. With typeOnly the bounds and classes of each item are left
// untouched.
void CMergeSelectItemPage::ApplyFilter(bool typeOnly)
{
    const bool same = GetDlgItem<QCheckBox>(kSameId)->isChecked();
    // Ignores signals that come from loading the controls, and edits that have no item to go to.
    if (m_busy || (m_current == nullptr && !same))
        return;
    m_definition.SetSameForAll(same ? 1 : 0);
    std::vector<CMergeSelectedItem*> targets;
    if (same)
        for (int i = 0; i < m_definition.GetItemCount(); ++i)
            targets.push_back(m_definition.GetItemAt(i));
    else
        targets.push_back(m_current);
    auto* combo = GetDlgItem<QComboBox>(kFilterId);
    const int32_t filter = combo->currentIndex() >= 0 ? combo->currentData().toInt() : 0;
    auto* classes = GetDlgItem<QTreeWidget>(kClassTreeId);
    for (CMergeSelectedItem* item : targets) {
        item->m_filter = filter;
        if (typeOnly)
            continue;
        // The bounds of other filter types are kept, so switching back to a range shows the
        // earlier numbers.
        if (filter == CMergeSelectedItem::kFilterPoints || filter == CMergeSelectedItem::kFilterPosition) {
            item->m_min = LeadingInt(GetDlgItem<QLineEdit>(kMinId)->text());
            item->m_max = LeadingInt(GetDlgItem<QLineEdit>(kMaxId)->text());
        } else if (filter == CMergeSelectedItem::kFilterClass) {
            item->m_field = "class";
            // The list is built anew from the ticks, so clearing a tick removes that class; with
            // none ticked it ends up empty.
            item->m_values.clear();
            for (int i = 0; i < classes->topLevelItemCount(); ++i)
                if (classes->topLevelItem(i)->checkState(0) == Qt::Checked)
                    item->m_values.push_back(classes->topLevelItem(i)->text(0).toStdString());
        }
    }
    // All rows are refreshed, since a shared filter changes more than the selected one. The loop
    // stops at the shorter side in case the list has not been refilled yet.
    auto* list = GetDlgItem<QTreeWidget>(kListId);
    for (int i = 0; i < list->topLevelItemCount() && i < m_definition.GetItemCount(); ++i)
        list->topLevelItem(i)->setText(1, MergeEntryText(FilterLabel(m_definition.GetItemAt(i)->m_filter)));
}

std::string CMergeSelectItemPage::GetTitle() { return TranslateKey("lgLabel_Select_Merge_Run"); }
std::string CMergeSelectItemPage::GetSubtitle() { return TranslateKey("lgLabel_Select_Merge_Run_Special"); }

}  // namespace ravelo
