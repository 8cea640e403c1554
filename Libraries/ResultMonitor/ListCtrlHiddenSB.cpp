/*
 * Keeps a two-level tree of headings and checkable rows, with flat vectors beside it that give
 * rows and groups plain indexes. AddGroup and AddItem must keep those vectors in step with the
 * tree, and DeleteAllItems empties both together. The tree owns the items; the vectors and the hot
 * pointer only refer to them. Mouse events update the hot row before the base class handles them.
 */
#include "Libraries/ResultMonitor/ListCtrlHiddenSB.h"

#include <algorithm>

#include <QHeaderView>
#include <QMouseEvent>

namespace ravelo {

CListCtrlHiddenSB::CListCtrlHiddenSB(QWidget* parent) : QTreeWidget(parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setColumnCount(2);
    setRootIsDecorated(false);
    // Stops the user from folding the groups; AddGroup still opens them from code.
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Without tracking, moves would arrive only while a button is held and the hot row would go
    // stale.
    setMouseTracking(true);
    // A stretched last section would widen the key column, which the page sets to zero width.
    header()->setStretchLastSection(false);
}

void CListCtrlHiddenSB::DeleteAllItems()
{
    // The pointers are dropped before clear() deletes the items, so nothing called meanwhile can
    // reach a deleted row.
    m_hot = nullptr;
    m_rows.clear();
    m_groups.clear();
    clear();
}

int CListCtrlHiddenSB::AddGroup(const QString& header)
{
    auto* group = new QTreeWidgetItem({header});
    // Enabled only: a heading can be neither selected nor ticked.
    group->setFlags(Qt::ItemIsEnabled);
    QFont bold = font();
    bold.setBold(true);
    group->setFont(0, bold);
    addTopLevelItem(group);
    // Spanning and expanding are view states, so they take effect only once the item is in the
    // tree.
    group->setFirstColumnSpanned(true);
    group->setExpanded(true);
    m_groups.push_back(group);
    return static_cast<int>(m_groups.size()) - 1;
}

QTreeWidgetItem* CListCtrlHiddenSB::AddItem(int groupId, const QString& caption, const QString& key, bool checked)
{
    // An unnamed group is made when there is none, so the fallback to the last group below always
    // has one to use.
    if (m_groups.empty())
        AddGroup(QString());
    const size_t g = groupId >= 0 && groupId < GetGroupCount() ? static_cast<size_t>(groupId) : m_groups.size() - 1;
    // Made whole before it joins the tree: each change of a row in the tree is a model notice.
    auto* item = new QTreeWidgetItem({caption, key});
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    item->setToolTip(0, caption);
    m_groups[g]->addChild(item);
    // Finds the row's place in list order by counting the rows up to and including its group. With
    // groups of 2 and 3 rows, a row added to group 0 makes its count 3 and goes in at index 2,
    // ahead of group 1's rows.
    size_t at = 0;
    for (size_t i = 0; i <= g; ++i)
        at += static_cast<size_t>(m_groups[i]->childCount());
    m_rows.insert(m_rows.begin() + static_cast<std::ptrdiff_t>(at - 1), item);
    return item;
}

int CListCtrlHiddenSB::GetItemCount() const { return static_cast<int>(m_rows.size()); }

// The bounds check the row getters and SetCheck share: a bad index gives null, which they turn
// into an empty text, false, -1 or no action.
QTreeWidgetItem* CListCtrlHiddenSB::GetItem(int index) const
{
    return index >= 0 && index < GetItemCount() ? m_rows[static_cast<size_t>(index)] : nullptr;
}

int CListCtrlHiddenSB::IndexOf(const QTreeWidgetItem* item) const
{
    const auto found = std::find(m_rows.begin(), m_rows.end(), item);
    return found != m_rows.end() ? static_cast<int>(found - m_rows.begin()) : -1;
}

QString CListCtrlHiddenSB::GetItemText(int index, int column) const
{
    const QTreeWidgetItem* item = GetItem(index);
    return item != nullptr ? item->text(column) : QString();
}

bool CListCtrlHiddenSB::GetCheck(int index) const
{
    const QTreeWidgetItem* item = GetItem(index);
    return item != nullptr && item->checkState(0) == Qt::Checked;
}

void CListCtrlHiddenSB::SetCheck(int index, bool checked)
{
    if (QTreeWidgetItem* item = GetItem(index))
        item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

QString CListCtrlHiddenSB::GetGroupHeader(int groupId) const
{
    return groupId >= 0 && groupId < GetGroupCount() ? m_groups[static_cast<size_t>(groupId)]->text(0) : QString();
}

int CListCtrlHiddenSB::GetItemGroup(int index) const
{
    const QTreeWidgetItem* item = GetItem(index);
    const auto found = item != nullptr ? std::find(m_groups.begin(), m_groups.end(), item->parent()) : m_groups.end();
    return found != m_groups.end() ? static_cast<int>(found - m_groups.begin()) : -1;
}

bool CListCtrlHiddenSB::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease: {
        QTreeWidgetItem* item = itemAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        // A top-level item is a heading, recognised by having no parent, and is never hot.
        m_hot = item != nullptr && item->parent() != nullptr ? item : nullptr;
        break;
    }
    case QEvent::Leave:
        m_hot = nullptr;
        break;
    default:
        break;
    }
    // Comes last because the base class emits pressed and clicked from here, and their handlers
    // read the hot row.
    return QTreeWidget::viewportEvent(event);
}

}  // namespace ravelo
