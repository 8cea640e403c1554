#pragma once
// The list of the table's columns page: rows with a check box under group headings, two columns
// (the caption shown, the key kept in a column of no width), and never a horizontal scroll bar,
// however wide its columns are. It remembers the row under the mouse (the hot item), which a
// click on a row acts on.
//
// Thread: the GUI thread.

#include <vector>

#include <QString>
#include <QTreeWidget>

namespace ravelo {

class CListCtrlHiddenSB : public QTreeWidget {
public:
    explicit CListCtrlHiddenSB(QWidget* parent = nullptr);

    // Removes every row and every group.
    void DeleteAllItems();
    // A new group at the end with its heading; its id, counted from 0.
    int AddGroup(const QString& header);
    // A row at the end of the group (the last group when the id is none of them).
    QTreeWidgetItem* AddItem(int groupId, const QString& caption, const QString& key, bool checked);

    // Rows in list order, groups not counted.
    int GetItemCount() const;
    QTreeWidgetItem* GetItem(int index) const;
    int IndexOf(const QTreeWidgetItem* item) const;
    QString GetItemText(int index, int column) const;
    bool GetCheck(int index) const;
    void SetCheck(int index, bool checked);
    int GetGroupCount() const { return static_cast<int>(m_groups.size()); }
    QString GetGroupHeader(int groupId) const;
    // The group of a row; -1 when none.
    int GetItemGroup(int index) const;
    // The row under the mouse; null when none (or a heading).
    QTreeWidgetItem* GetHotItem() const { return m_hot; }

protected:
    bool viewportEvent(QEvent* event) override;

private:
    // The rows in list order and the groups by id: the tree's own lookups cast its model each time.
    std::vector<QTreeWidgetItem*> m_rows;
    std::vector<QTreeWidgetItem*> m_groups;
    QTreeWidgetItem* m_hot = nullptr;
};

}  // namespace ravelo
