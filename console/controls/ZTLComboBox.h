#pragma once
// The combo box whose entries are objects that measure and draw themselves, like the list box's:
// the Qt control only holds one empty placeholder entry per object; the box owns the objects,
// keeps them sorted by their 64-bit key (not stable: equal keys may swap) and finds them by id.
// Each entry is drawn off-screen and copied in one piece. GUI thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "console/controls/DC.h"
#include "console/controls/UTF8Controls.h"
#include "console/controls/ZTLListBox.h"

class QAbstractItemDelegate;

namespace ravelo {

using CZTLComboBoxItem = CZTLListBoxItem;

// The items of a combo box in display order.
class CZTLItemStore {
public:
    int GetCount() const { return static_cast<int>(m_items.size()); }
    // Null beyond the items.
    CZTLListBoxItem* At(int index) const;
    void Append(std::unique_ptr<CZTLListBoxItem> item) { m_items.push_back(std::move(item)); }
    // False when the item is none of these.
    bool Remove(CZTLListBoxItem* item);
    void Clear() { m_items.clear(); }
    void Sort();
    // The first with this id; -1 when none.
    int IndexOf(int id) const;
    // Draws entry index into rect through a memory DC: nothing for an index beyond the items.
    void DrawEntry(QPainter* painter, const QRect& rect, int index, bool selected) const;

private:
    std::vector<std::unique_ptr<CZTLListBoxItem>> m_items;
};

class CZTLComboBox : public CUTF8ComboBox {
public:
    explicit CZTLComboBox(QWidget* parent = nullptr);
    ~CZTLComboBox() override;

    void AddItem(CZTLComboBoxItem* item);
    virtual void RemoveAllItems();
    int GetSelectedItemId() const;
    void SelectItemById(int id);
    int GetItemCount() const { return m_items.GetCount(); }
    CZTLComboBoxItem* GetItem(int index) const { return m_items.At(index); }

protected:
    void paintEvent(QPaintEvent* event) override;

    CZTLItemStore m_items;

private:
    std::unique_ptr<QAbstractItemDelegate> m_delegate;
};

}  // namespace ravelo
