#pragma once
// The report list every console list derives from: column definitions keyed by 32-bit keys,
// shown and hidden at run time (header menu, column chooser), the visible columns with their
// order and widths in the profile (section "listctrl"), sorting with the header's arrow and a
// re-sort that keeps the selection by row key, virtual rows, cell colours, drag and drop of rows
// between lists of any window of the console, and the exports (CSV, text, HTML, XML) and the
// print-out. GUI thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QPointer>

#include "console/controls/ImageList.h"
#include "console/controls/UTF8ListCtrl.h"
#include "framework/kernel/ObjectMap.h"

namespace ravelo {

class CZTLMenu;

// One column definition; owned by the list's map.
class CZTLHeaderColumn {
public:
    virtual ~CZTLHeaderColumn() = default;

    unsigned long m_nKey = 0;
    int m_nWidth = 0;
    std::string m_strCaption;       // translated by the caller
    std::string m_strInternalName;  // the profile's name of the column; no "|"
    std::string m_strCategory;      // the group of the column chooser
    int m_bDefaultVisible = 0;
    int m_nFormat = LVCFMT_LEFT;
};

class CZTLListCtrl : public CUTF8ListCtrl {
public:
    // The header menu's commands.
    static constexpr unsigned kSizeToFitCommand = 30000;
    static constexpr unsigned kMoreColumnsCommand = 30001;
    static constexpr unsigned kFirstColumnCommand = 30003;
    // The list styles every list adds to its own.
    static constexpr unsigned kExtendedStyles =
        LVS_EX_DOUBLEBUFFER | LVS_EX_INFOTIP | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP;
    // The drag image's band width and hot spot.
    static constexpr int kDragImageWidth = 200;

    explicit CZTLListCtrl(QWidget* parent = nullptr);
    ~CZTLListCtrl() override;

    // The overridable operations, in their slot order.
    virtual void LoadColumnSettings(std::string listName);
    virtual int OnDragOver(QWidget* source, int x, int y);
    virtual void OnDragLeave(QWidget* source, int x, int y);
    virtual void OnDrop(QWidget* source);
    virtual void ApplySort();
    virtual int OnBeginDrag(int item);
    virtual void CreateDragImage();
    virtual unsigned long GetColumnParam(int index) const;
    virtual int GetDispInfo(LVITEMW* item) const;
    virtual int OnCustomDrawSubItem(NMLVCUSTOMDRAW* draw) const;
    virtual int GetRowKey(int row) const;
    virtual std::string GetGroupText(int row) const;
    virtual bool ItemContainsText(int row, std::string text) const;
    virtual void ShowColumnDialog();

    // Column definitions. Null (and no change) when the key is defined already.
    CZTLHeaderColumn* DefineColumn(unsigned long key, std::string caption, std::string internalName,
                                   std::string category, int format, int width, bool defaultVisible);
    void ShowColumn(unsigned long key);
    void HideColumn(unsigned long key);
    void HideAllColumns();
    void RemoveAllColumns();
    bool IsColumnShown(unsigned long key) const;
    int FindColumnIndex(unsigned long key) const;
    CZTLHeaderColumn* FindColumnByName(const std::string& internalName) const;
    const CObjectMap<unsigned long, CZTLHeaderColumn>& GetColumns() const { return m_columns; }

    // Persistence in the profile's section "listctrl".
    void LoadColumnOrderAndWidth(std::string listName);
    void SaveColumnSettings(std::string listName);
    void SaveColumnOrderAndWidth(std::string listName);

    // Sorting.
    void SetSortColumn(int key, bool ascending);
    int GetSortColumn(bool* ascending) const;
    void Resort();

    // Selection, search, context menu.
    void SelectAll(bool select);
    // A point with x = -1 (a keyboard's context menu) becomes a screen point on the first selected
    // row or the list's corner; any other point stays.
    void GetContextMenuPoint(QPoint& point) const;
    void ShowColumnMenu(const QPoint& screenPoint);

    // Exports: false when the file cannot be written (an earlier file stays whole).
    bool WriteCsv(std::string path);
    bool ExportText(std::string path);
    bool ExportXml(std::string path);
    bool ExportHtml(std::string footer, std::string path, std::string title, std::string headerBig,
                    std::string headerSmall);
    // Asks for the file; false when cancelled.
    bool Export(std::string fileName, std::string dialogTitle, std::string footer, std::string htmlTitle,
                std::string headerBig, std::string headerSmall);
    // Prints all rows or the selection; false when the print dialog is cancelled.
    bool Print();

    // The drag state, for derived lists and tests.
    bool IsDragging() const { return m_bDragging != 0; }
    int GetDropHighlight() const { return m_nDropHighlight; }
    const CImageList* GetDragImage() const { return m_pDragImage.get(); }
    void SetDragEnabled(bool enabled) { m_bDragEnabled = enabled ? 1 : 0; }
    void SetDropEnabled(bool enabled) { m_bDropEnabled = enabled ? 1 : 0; }

    // The list's column texts as the writers take them: the visible columns in display order.
    std::vector<int> GetVisibleColumns() const;

protected:
    // The notifications of the list itself.
    bool NotifyGetDispInfo(LVITEMW& item) const override;
    int NotifyCustomDraw(NMLVCUSTOMDRAW& draw) const override;
    void NotifyColumnClick(int column) override;
    void NotifyBeginDrag(int item, const QPoint& screenPoint) override;
    void NotifyRClick() override;
    bool NotifyHeaderRClick(const QPoint& screenPoint) override;
    void OnMouseMove(const QPoint& point, Qt::MouseButtons buttons) override;
    void OnLButtonUp(const QPoint& point) override;
    void OnRButtonUp(const QPoint& point) override;

    void OnColumnClick(int column);
    void OnLvnBeginDrag(int item, const QPoint& screenPoint);
    void OnNmRClick();
    int OnCustomDraw(NMLVCUSTOMDRAW& draw) const;
    void CancelDrag();
    void SizeColumnsToFit();
    // The row under a screen point, -1 when none.
    int HitTestScreen(int x, int y) const;
    void RemoveDropHighlight();

    int m_nSortColumn = -1;
    int m_bSortAscending = 0;
    int m_bDragEnabled = 0;
    int m_bDropEnabled = 0;
    int m_nDropHighlight = -1;
    std::unique_ptr<CImageList> m_pDragImage;
    std::string m_strDragText;
    int m_bDragging = 0;
    QPointer<QWidget> m_hLastDragTarget;
    std::string m_strEmptyText;
    CImageList m_imageList;
    CObjectMap<unsigned long, CZTLHeaderColumn> m_columns;  // owns the definitions

private:
    void ClearColumns();
    // The cell texts of the visible columns of one row, and the captions (row -1).
    std::vector<std::string> RowTexts(int row, const std::vector<int>& columns) const;
    // The CSV and text files: the header line, then each row, a group line before each new group.
    std::string SeparatedText(std::string (*field)(std::string), char separator,
                              std::string (*groupLine)(std::string)) const;
};

// The list or its viewport under a screen point, with the drag image left out; null when none.
CZTLListCtrl* FindListAt(const QPoint& screenPoint);
// The list or tree (CZTLTreeCtrl) under a screen point; null when none.
QWidget* FindDropTargetAt(const QPoint& screenPoint);
// A window of the program (not the drag image) lies under the point.
bool IsProgramWindowAt(const QPoint& screenPoint);
// The drag protocol's calls on a list or tree target; nothing for other widgets.
void DragOverTarget(QWidget* target, QWidget* source, const QPoint& screen);
void DragLeaveTarget(QWidget* target, QWidget* source, const QPoint& screen);
// The cursor of a drag under way, over the program's own; restored when the drag ends.
void SetDragCursor(Qt::CursorShape shape);
void RestoreCursor();

}  // namespace ravelo
