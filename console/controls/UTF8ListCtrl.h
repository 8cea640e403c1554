#pragma once
// The report-style list control under the console's lists: rows of cell texts drawn by the
// control itself below a QHeaderView (movable sections, sort arrows, the column key as the header
// item's data), with the selected, focused and drop-highlighted states, hit tests, an empty text,
// info tips for cut texts, virtual rows (the texts are asked for at drawing time) and custom-drawn
// cell colours. It keeps the list view's vocabulary: item = row, sub-item = column index, the
// column order array maps display positions to column indices. UTF-8 forms of the text
// operations. GUI thread only.

#include <cstdint>
#include <string>
#include <vector>

#include <QAbstractScrollArea>
#include <QFont>
#include <QHeaderView>
#include <QString>

#include "console/controls/Colors.h"

class QLineEdit;
class QStandardItemModel;

namespace ravelo {

class CImageList;

// Item masks and states.
constexpr unsigned LVIF_TEXT = 0x1;
constexpr unsigned LVIF_IMAGE = 0x2;
constexpr unsigned LVIF_PARAM = 0x4;
constexpr unsigned LVIF_STATE = 0x8;
constexpr unsigned LVIS_FOCUSED = 0x1;
constexpr unsigned LVIS_SELECTED = 0x2;
constexpr unsigned LVIS_DROPHILITED = 0x8;
// Column formats (alignment).
constexpr int LVCFMT_LEFT = 0;
constexpr int LVCFMT_RIGHT = 1;
constexpr int LVCFMT_CENTER = 2;
// Automatic column widths.
constexpr int LVSCW_AUTOSIZE = -1;
constexpr int LVSCW_AUTOSIZE_USEHEADER = -2;
// Extended styles.
constexpr unsigned LVS_EX_CHECKBOXES = 0x4;
constexpr unsigned LVS_EX_HEADERDRAGDROP = 0x10;
constexpr unsigned LVS_EX_FULLROWSELECT = 0x20;
constexpr unsigned LVS_EX_ONECLICKACTIVATE = 0x40;
constexpr unsigned LVS_EX_INFOTIP = 0x400;
constexpr unsigned LVS_EX_UNDERLINEHOT = 0x800;
constexpr unsigned LVS_EX_DOUBLEBUFFER = 0x10000;
// Image lists: the small pictures in front of the first column's texts.
constexpr int LVSIL_SMALL = 1;
// Custom draw stages and results.
constexpr unsigned CDDS_PREPAINT = 0x1;
constexpr unsigned CDDS_ITEM = 0x10000;
constexpr unsigned CDDS_ITEMPREPAINT = CDDS_ITEM | CDDS_PREPAINT;
constexpr unsigned CDDS_SUBITEM = 0x20000;
constexpr int CDRF_DODEFAULT = 0x0;
// The handler set the cell's font (NMLVCUSTOMDRAW::font).
constexpr int CDRF_NEWFONT = 0x2;
constexpr int CDRF_NOTIFYITEMDRAW = 0x20;
constexpr int CDRF_NOTIFYSUBITEMDRAW = 0x20;

// The item record of the display-information request: the list sets mask, iItem and iSubItem,
// the owner of the data fills pszText and iImage. Sub-item 0 shows its iImage whenever the list
// has a small image list; another sub-item only when the owner adds LVIF_IMAGE to the mask.
struct LVITEMW {
    unsigned mask = 0;
    int iItem = 0;
    int iSubItem = 0;
    unsigned state = 0;
    unsigned stateMask = 0;
    QString pszText;
    int iImage = -1;
    intptr_t lParam = 0;
};

// One custom-draw request: the stage, the row (dwItemSpec), the column index and the colours the
// handler may change; a cell's font too, answered with CDRF_NEWFONT (the font must outlive the
// request).
struct NMLVCUSTOMDRAW {
    unsigned dwDrawStage = 0;
    intptr_t dwItemSpec = 0;
    int iSubItem = 0;
    COLORREF clrText = 0;
    COLORREF clrTextBk = 0;
    const QFont* font = nullptr;
};

class CUTF8ListCtrl : public QAbstractScrollArea {
public:
    explicit CUTF8ListCtrl(QWidget* parent = nullptr);
    ~CUTF8ListCtrl() override;

    // The six UTF-8 operations.
    virtual bool SetItemText(int item, int subItem, const QString& text);
    virtual bool SetItemTextUTF8(int item, int subItem, const char* text);
    // The new row's index (index clamped to the count), or -1 in virtual mode.
    virtual int InsertItem(int index, const QString& text, int image);
    virtual int InsertItemUTF8(int index, const char* text, int image);
    // format: LVCFMT_*; width -1: the default width. The new column's index, or -1.
    virtual int InsertColumnUTF8(int column, const char* heading, int format, int width, int subItem);
    virtual int MessageBoxUTF8(const char* text, const char* caption, uint32_t type);

    // Rows.
    int GetItemCount() const;
    // Virtual mode (the owner-data style): the rows hold no texts, the list asks for them.
    void SetOwnerData(bool ownerData);
    bool IsOwnerData() const { return m_ownerData; }
    // Virtual mode: the number of rows; the states of rows beyond it go. Without invalidateAll
    // only the rows that came or went are repainted; the caller redraws the rows it changed.
    void SetItemCount(int count, bool invalidateAll = true);
    bool DeleteItem(int item);
    void DeleteAllItems();
    // The cell text; in virtual mode through the display-information request.
    QString GetItemText(int item, int subItem) const;
    std::string GetItemTextUTF8(int item, int subItem) const;
    // The cell's picture index in the small image list; -1 when it shows none.
    int GetItemImage(int item, int subItem) const;
    bool SetItemImage(int item, int image);
    unsigned GetItemState(int item, unsigned mask) const;
    bool SetItemState(int item, unsigned state, unsigned mask);
    intptr_t GetItemData(int item) const;
    bool SetItemData(int item, intptr_t data);
    int GetSelectedCount() const;
    // The first selected row after `after` (-1: from the top); -1 when none.
    int GetNextSelectedItem(int after) const;
    // The row under a point of the viewport, -1 when none.
    int HitTest(const QPoint& viewportPoint) const;
    // The row's rectangle in viewport coordinates (its bounds; the icon part is its left end).
    QRect GetItemRect(int item) const;
    QRect GetIconRect(int item) const;
    void RedrawItems(int first, int last);
    void UpdateWindow();
    void SetRedraw(bool redraw);
    void EnsureVisible(int item);
    // The first row that shows, and how many whole rows the viewport holds.
    int GetTopIndex() const;
    int GetCountPerPage() const;
    int GetRowHeight() const { return m_rowHeight; }

    // Columns.
    QHeaderView* GetHeaderCtrl() const { return m_header; }
    int GetColumnCount() const;
    bool DeleteColumn(int column);
    int GetColumnWidth(int column) const;
    bool SetColumnWidth(int column, int width);
    int GetColumnFormat(int column) const;
    // LVCFMT_*: the header's and the cells' alignment.
    bool SetColumnFormat(int column, int format);
    QString GetColumnHeading(int column) const;
    // The header item's data (lParam).
    intptr_t GetHeaderItemParam(int column) const;
    void SetHeaderItemParam(int column, intptr_t param);
    // Display position → column index.
    std::vector<int> GetColumnOrderArray() const;
    // Ignored unless it is a permutation of the column indices.
    bool SetColumnOrderArray(const std::vector<int>& order);
    // The header's sort state: the arrow on one column (-1: none), repainted; the list itself is
    // not re-sorted.
    void SetSortState(int column, bool ascending);
    // The column whose arrow shows, -1 when none; and its direction when asked.
    int GetSortState(bool* ascending = nullptr) const;

    // The small image list (LVSIL_SMALL; not owned, null: none); the previous one.
    const CImageList* SetImageList(const CImageList* imageList, int kind);
    const CImageList* GetImageList(int kind) const;
    // The rows' background; the window colour until set.
    COLORREF GetBkColor() const { return m_bkColor; }
    bool SetBkColor(COLORREF color);

    unsigned GetExtendedStyle() const { return m_extendedStyle; }
    void SetExtendedStyle(unsigned style);
    // The list without its column header (the no-header style): the rows start at the top.
    void SetHeaderShown(bool shown);

    // Drawn centred near the top while the list has no rows; empty = nothing.
    void SetEmptyMarkup(const QString& text);

    // Label editing: an edit over the row's first cell holding its text; null when the row does
    // not exist or NotifyBeginLabelEdit refuses. Enter ends the edit with the text and Escape
    // cancels it, both taken by the edit itself, so a dialog holding the list neither closes nor
    // presses its default button; the edit losing the focus, a scroll or the next edit ends it with
    // the text.
    QLineEdit* EditLabel(int item);
    QLineEdit* GetEditControl() const { return m_labelEdit; }
    // Ends an open edit as cancelled.
    void CancelEditLabel();

    // Paints rows [first, last] of every column in viewport coordinates; paintEvent paints the
    // rows that show through it.
    void PaintRows(QPainter& painter, int first, int last);

    // Room left of a cell's text.
    static constexpr int kTextPadding = 6;

protected:
    // The notifications of the platform list, for derived classes.
    // LVN_GETDISPINFOW (virtual mode): fill item; true when handled.
    virtual bool NotifyGetDispInfo(LVITEMW& item) const;
    // NM_CUSTOMDRAW at each stage; the result asks for the next stages.
    virtual int NotifyCustomDraw(NMLVCUSTOMDRAW& draw) const;
    virtual void NotifyColumnClick(int column);
    // LVN_BEGINDRAG: the left button went down on item and the mouse moved beyond the drag
    // distance; point in screen coordinates.
    virtual void NotifyBeginDrag(int item, const QPoint& screenPoint);
    // NM_RCLICK on the rows; then the parent's context menu.
    virtual void NotifyRClick();
    // LVN_ITEMCHANGED: a row's states changed (selection, focus, drop highlight), by the user or
    // through SetItemState; not for rows that are inserted or removed.
    virtual void NotifyItemChanged(int /*item*/, unsigned /*oldState*/, unsigned /*newState*/) {}
    // LVN_BEGINLABELEDIT: true refuses the edit (the edit control exists, to be limited or filled).
    virtual bool NotifyBeginLabelEdit(int item, QLineEdit& edit);
    // LVN_ENDLABELEDIT: text null when cancelled; true takes the text as the row's first cell
    // (outside virtual mode). The base takes every text.
    virtual bool NotifyEndLabelEdit(int item, const QString* text);
    // NM_RCLICK from the header; true when handled.
    virtual bool NotifyHeaderRClick(const QPoint& screenPoint);
    // The mouse messages the rows get (viewport coordinates); the base does the selection.
    virtual void OnMouseMove(const QPoint& point, Qt::MouseButtons buttons);
    virtual void OnLButtonUp(const QPoint& point);
    virtual void OnRButtonUp(const QPoint& point);

    bool viewportEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct SRow {
        std::vector<QString> texts;  // by column index
        intptr_t data = 0;
        int image = -1;
    };

    // The cell's text and picture (-1: none) in one request.
    void GetCell(int item, int subItem, QString& text, int& image) const;

    void EndEditLabel(bool accept);
    void UpdateScrollBars();
    void PlaceHeader();
    int FirstVisibleRow() const;
    void SetFocusRow(int item, bool clearSelection, bool select);
    // Every state write goes through here, so that each change is notified once.
    void ChangeState(int item, unsigned state);
    // Selects the rows between the two (both included) and deselects the others.
    void SelectRange(int first, int last);
    void ClearSelection();
    int AutoWidth(int column, bool useHeader) const;

    QStandardItemModel* m_headerModel;
    QHeaderView* m_header;
    std::vector<SRow> m_rows;
    std::vector<unsigned> m_states;    // every row, also in virtual mode
    QLineEdit* m_labelEdit = nullptr;  // the open label edit, a child of the viewport
    int m_labelItem = -1;
    bool m_ownerData = false;
    bool m_headerShown = true;
    unsigned m_extendedStyle = 0;
    int m_rowHeight = 19;
    int m_anchor = -1;
    int m_pressRow = -1;
    QPoint m_pressPoint;
    bool m_beginDragSent = false;
    QString m_emptyMarkup;
    const CImageList* m_smallImages = nullptr;  // not owned
    COLORREF m_bkColor;
};

}  // namespace ravelo
