#pragma once
// The table object of a print template (type code 1): a result view printed as a title band,
// a header band with one cell per column and a fixed number of data rows. The table opens its
// view by name and parameters through the result-manager client and observes it; its columns
// find their view columns by translation key. A longer view continues on further pages (the
// same table shows the next block on each page) and in continuation tables: generated copies
// beside it on the same page, each showing the block after the previous one.
//
// Threads: the window thread only, like the views it observes.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Libraries/Printing/DibPicture.h"
#include "Libraries/Printing/DrawObject.h"
#include "framework/kernel/Parameters.h"

namespace ravelo {

class CBaseModule;
class CUTF8EditListCtrl;

class CTableColumn {
public:
    CTableColumn();

    // Colours, vertical header format, width and both fonts.
    void CopyStyle(const CTableColumn& from);
    // A view column's alignment (0 left, 1 right, 2 centre) as the table's (0 left, 1 centre, 2 right).
    static int32_t AlignmentFromView(int viewAlignment);

    bool Serialize(CTTBuffer& buffer, uint32_t version, bool storing);

    std::string key;
    int32_t legacyIndex = -1;
    std::string caption;
    std::string displayAs;
    int32_t width = 100;
    int32_t headerAlign = 0;
    int32_t headerVAlign = 4;
    int32_t dataAlign = 0;
    int32_t dataVAlign = 4;
    LOGFONTW headerFont;
    LOGFONTW dataFont;
    COLORREF headerTextColour = 0;
    COLORREF dataTextColour = 0;
    COLORREF headerBackColour = 0xAFAFAF;
    COLORREF dataBackColour = 0xFFFFFF;
};

class CTable : public CDrawObject {
public:
    // The designer's controls of the column under the pointer.
    static constexpr int kInsertColumnCommand = 10001;
    static constexpr int kDeleteColumnCommand = 10002;
    static constexpr int kColumnList = 10005;
    static constexpr int kColourList = 10006;
    static constexpr int kFontList = 10007;
    static constexpr int kMoveLeftCommand = 10009;
    static constexpr int kMoveRightCommand = 10010;
    static constexpr int kColumnPropertiesCommand = 10024;
    // The cursors TrackMouse asks for (the standard cursor ids).
    static constexpr int kArrowCursor = 32512;
    static constexpr int kWestEastCursor = 32644;
    static constexpr int kNorthSouthCursor = 32645;
    static constexpr int kFourWayCursor = 32646;

    CTable(CBaseModule* mainModule, CRMComm* rmComm, CMainWnd* window, int32_t typeCode, uint32_t origin);
    ~CTable() override;

    // View notifications.
    void OnViewOpened(CTTView& view) override;
    void OnViewUpdate(int code, CTTView& view) override;
    void OnViewDeleted(CTTView& view) override;

    bool Serialize(CTTBuffer& buffer, uint32_t version, bool storing) override;
    void Draw(CDC* dc, bool dragging, int page) override;
    void RemoveFromDesigner() override;
    std::unique_ptr<CDrawObject> Clone() const override;

    // The designer side: the controls around the column under the pointer, their commands, the
    // handle resize with its automatic columns and rows, and the drags of column borders and band
    // lines.
    bool HoverAt(QPoint point, unsigned flags) override;
    void ResizeByHandle(QPoint point, CDC* dc, int handle) override;
    void ExecuteCommand(int commandId) override;
    void OnListDropDown(int controlId) override;
    void OnListSelect(int controlId, int index) override;
    void CreateControls() override;
    QPoint GetButtonPosition(int commandId) override;
    QRect GetListRect(int controlId) override;
    // The pointer over the selected table in the designer; the cursor it asks for.
    int TrackMouse(QPoint point, CDC* dc, bool buttonDown);
    // The table's columns arranged in its list control laid over it, and taken back.
    void BeginInPlaceEdit();
    void EndInPlaceEdit();
    bool IsInPlaceEditing() const { return m_inPlaceEditing; }
    void SetInPlaceEditing(bool editing) { m_inPlaceEditing = editing; }
    CUTF8EditListCtrl* GetListControl() const { return m_listControl.get(); }
    int32_t GetResizingColumn() const { return m_resizingColumn; }
    bool IsDraggingLine() const { return m_rowDragging || m_titleDragging || m_headerDragging; }
    void SetBaseFont(const LOGFONTW& font) override;
    int PageCount() override { return PagesNeeded(); }
    // A continuation stays generated when its master is gone (never saved, shows nothing).
    bool IsGenerated() const override { return m_continuationIndex != -1; }
    bool IsOrphan() const { return m_continuationIndex != -1 && m_master == nullptr; }
    void OpenView(const std::string& viewName, const CParameters& parameters) override;
    void CloseView() override;
    virtual void DrawCell(CDC* dc, QRect cell, const CTableColumn& column, int row, int page, COLORREF textColour,
                          COLORREF backColour, unsigned format, bool dragging);
    virtual void DrawShadowText(CDC* dc, const QRect& rect, const std::string& text, unsigned format);

    // A column styled like the first, 100 wide, named from the view; the table grows to hold it.
    void AddColumn();
    // The first column of a table placed on a page, for the run unless runId is -1.
    void AddFirstColumn(int32_t runId);
    // The new column's key from the standard columns of the qualifying and race views, then its
    // caption, width and alignments from the view's column of that key.
    void NameNewColumn(CTableColumn& column, size_t columnsBefore);

    // The view row shown in data row r on page p; -1 for an empty cell.
    int RowForCell(int r, int page) const;
    int PagesNeeded() const;
    int TotalColumnWidth() const;
    bool HasColumnView() const;
    // A continuation appended to this table's list; the caller places it and owns it.
    std::unique_ptr<CTable> CreateContinuation();
    void SyncContinuations();
    void Assign(const CTable& other);
    // The picture of pictureFolder + pictureFile in the data folder; beeps on a bad file,
    // also on a missing one when quietMissing is false.
    void LoadPicture(bool quietMissing);
    // Takes the continuation out of the list and renumbers the later ones.
    void ForgetContinuation(CTable* continuation);
    // The designer's view-column list: one item per view column, in the first column's look.
    void FillColumnList();

    // The view shown: this table's own or, for a continuation, its master's.
    CTTView* ShownView() const;
    CTTView* GetView() const { return m_view; }
    const std::vector<std::unique_ptr<CTableColumn>>& GetColumns() const { return m_columns; }
    std::vector<std::unique_ptr<CTableColumn>>& Columns() { return m_columns; }
    const std::vector<CTable*>& GetContinuations() const { return m_continuations; }
    CTable* GetMaster() const { return m_master; }
    int32_t GetContinuationIndex() const { return m_continuationIndex; }
    const CParameters& GetViewParameters() const { return m_viewParameters; }
    const std::string& GetSortKey() const { return m_sortKey; }
    int32_t GetPositionColumn() const { return m_positionColumn; }
    bool HasPicture() const { return m_picture.IsValid(); }
    bool IsExternalView() const { return m_externalView; }
    // Binds the table to a view from outside (observed when there is one); it is not re-sorted.
    void BindView(CTTView* view);

    // The stored fields.
    int32_t m_columnCount = 0;
    int32_t m_selectedColumn = -1;
    int32_t m_totalWidth = 14;
    int32_t m_rowHeight = 20;
    int32_t m_titleHeight = 50;
    int32_t m_headerHeight = 20;
    int32_t m_vLineWidth = 0;
    int32_t m_hLineWidth = 0;
    int32_t m_borderWidth = 0;
    int32_t m_headerLineWidth = 0;
    int32_t m_underlineWidth = 0;
    uint32_t m_headerSeparators = 1;
    uint32_t m_drawWhileDragging = 1;
    uint32_t m_verticalHeaders = 0;
    uint32_t m_autoCreatePages = 1;
    std::string m_pictureFile;
    COLORREF m_titleColour = 0;
    COLORREF m_shadowColour = 0;
    COLORREF m_lineColour = 0;
    std::string m_title;
    std::string m_runName;
    std::string m_pictureFolder;
    int32_t m_lapNumber = -1;
    int32_t m_rowsPerPage = 0;
    uint32_t m_textShadow = 0;
    LOGFONTW m_titleFont;
    LOGFONTW m_controlFont;
    std::string m_viewName;
    int32_t m_runId = 0;
    int32_t m_sectionId = -1;
    int32_t m_competitorId = -1;
    int32_t m_sortColumn = -1;
    int32_t m_startPosition = 0;
    uint32_t m_followActiveRun = 0;
    uint32_t m_reversedOrder = 0;
    uint32_t m_markSpecialFields = 0;
    uint32_t m_reservedWord = 0;
    COLORREF m_extraColour = 0xFFFF;
    int32_t m_sortMode = -1;

private:
    // The column under the last pointer position with its left offset; -1 when none.
    int ColumnAtPointer(int* offset = nullptr) const;
    // The left offset and width of the column for its controls (a narrow first column pushes
    // them right) and the header's top.
    void ControlPlace(int column, int offset, int& s, int& w, int& g) const;
    void ListTakesLookOf(const CTableColumn& column);
    void ChooseColour(int index);
    void ChooseFont(int index);
    bool ConfirmDelete(const char* text, const char* caption);
    void CopyColumnsFrom(const CTable& other);
    void DrawPicture(CDC* dc);
    void FillRect(CDC* dc, const QRect& rect, COLORREF colour) const;
    QRect DeviceRect(CDC* dc, const QRect& rect) const;

    CBaseModule* m_mainModule;
    std::vector<std::unique_ptr<CTableColumn>> m_columns;
    std::vector<CTable*> m_continuations;  // the workspace owns them
    CTable* m_master = nullptr;
    int32_t m_continuationIndex = -1;
    CParameters m_viewParameters;
    int32_t m_positionColumn = -1;
    std::string m_sortKey;
    bool m_externalView = false;
    CDibPicture m_picture;
    // Designer state, never stored.
    int m_mouseX = 0;
    int m_mouseY = 0;
    int m_savedX = 0;
    int m_savedY = 0;
    bool m_rowDragging = false;
    bool m_titleDragging = false;
    bool m_headerDragging = false;
    int32_t m_resizingColumn = -1;
    bool m_inPlaceEditing = false;
    std::unique_ptr<CUTF8EditListCtrl, SLaterDeleter> m_listControl;
};

}  // namespace ravelo
