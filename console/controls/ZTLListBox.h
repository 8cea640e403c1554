#pragma once
// List and combo boxes whose entries are objects that measure and draw themselves. The Qt control
// only holds one empty placeholder entry per object; the control owns the objects, keeps them
// sorted by their 64-bit key (not stable: equal keys may swap) and finds them by id. Each entry
// is drawn off-screen and copied in one piece. GUI thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "console/controls/DC.h"
#include "console/controls/UTF8Controls.h"

class QAbstractItemDelegate;

namespace ravelo {

class CZTLListBoxItem {
public:
    virtual ~CZTLListBoxItem() = default;
    // reserved is always 0; isLast is true for the control's last item.
    virtual void Draw(CDC* dc, int left, int top, int right, int bottom, bool selected, int reserved, bool isLast) = 0;
    virtual int GetId() = 0;
    virtual int64_t GetSortKey() = 0;
    virtual int GetHeight() = 0;

    // The theme's bold font in the highlight-text or window-text colour; the normal font after.
    void DrawBoldText(CDC* dc, int x, int y, const std::string& text);

    int m_bSelected = 0;  // the selected state of the drawing in progress
};

using CZTLComboBoxItem = CZTLListBoxItem;

// The items of one control in display order, and the sorting and look-ups both controls share.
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

class CZTLListBox : public CUTF8ListBox {
public:
    explicit CZTLListBox(QWidget* parent = nullptr);
    ~CZTLListBox() override;

    // Takes ownership; the items are sorted again and repainted.
    void AddItem(CZTLListBoxItem* item);
    // Deletes the item when it is one of these, and the first placeholder entry.
    void RemoveItem(CZTLListBoxItem* item);
    virtual void RemoveAllItems();
    CZTLListBoxItem* FindItemById(int id) const;
    int FindItemIndexById(int id) const { return m_items.IndexOf(id); }
    // -1 without a selection or when it lies beyond the items.
    int GetSelectedItemId() const;
    // With several items of the id, the last ends selected; no item with it: nothing.
    void SelectItemById(int id);
    // No repaint.
    void SortItems() { m_items.Sort(); }
    int GetItemCount() const { return m_items.GetCount(); }
    CZTLListBoxItem* GetItem(int index) const { return m_items.At(index); }

protected:
    CZTLItemStore m_items;

private:
    std::unique_ptr<QAbstractItemDelegate> m_delegate;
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
