#pragma once
// The owner-drawn list box: its entries are objects that draw and measure themselves. The box owns
// them, keeps them in ascending order of their 64-bit sort keys, finds them by id and paints each
// entry through an off-screen surface. GUI thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QAbstractScrollArea>

namespace ravelo {

class CDC;

class CZTLListBoxItem {
public:
    CZTLListBoxItem() = default;
    virtual ~CZTLListBoxItem() = default;
    CZTLListBoxItem(const CZTLListBoxItem&) = delete;
    CZTLListBoxItem& operator=(const CZTLListBoxItem&) = delete;

    // reserved is always 0; isLast is true for the box's last entry.
    virtual void Draw(CDC* dc, int left, int top, int right, int bottom, bool selected, int reserved, bool isLast) = 0;
    virtual int GetId() = 0;
    virtual int64_t GetSortKey() = 0;
    virtual int GetHeight() = 0;

    // The theme's bold font in the selected or window text colour, then the normal font again.
    void DrawBoldText(CDC* dc, int x, int y, const std::string& text);

    // Set by the box right before each drawing.
    int m_bSelected = 0;
};

class CZTLListBox : public QAbstractScrollArea {
public:
    explicit CZTLListBox(QWidget* parent = nullptr);
    ~CZTLListBox() override;

    // Takes the item, sorts by key and repaints.
    void AddItem(CZTLListBoxItem* item);
    // Deletes an item of the box; others are left alone.
    void RemoveItem(CZTLListBoxItem* item);
    virtual void RemoveAllItems();
    CZTLListBoxItem* FindItemById(int id) const;
    int FindItemIndexById(int id) const;
    // -1 when nothing is selected.
    int GetSelectedItemId() const;
    void SelectItemById(int id);
    void SortItems();

    int GetCount() const { return static_cast<int>(m_items.size()); }
    CZTLListBoxItem* GetItem(int index) const;
    int GetCurSel() const { return m_curSel; }
    // -1 clears the selection.
    void SetCurSel(int index);
    // The entry at or nearest to the point (viewport coordinates); -1 in an empty box.
    int ItemFromPoint(const QPoint& point) const;
    // The entry's rectangle in viewport coordinates.
    QRect GetItemRect(int index) const;
    void SetRedraw(bool redraw);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    // Hooks of the derived boxes: a right button released at the point (viewport coordinates), a
    // double click on an entry, a change of the selection.
    virtual void OnRButtonUp(const QPoint&) {}
    virtual void OnDblClk(int /*index*/) {}
    virtual void OnSelChange() {}

private:
    void UpdateScrollRange();

    std::vector<std::unique_ptr<CZTLListBoxItem>> m_items;
    int m_curSel = -1;
    bool m_redraw = true;
};

}  // namespace ravelo
