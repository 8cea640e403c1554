#pragma once
// The template designer window: it shows one workspace's current screen as a printout on grey,
// zoomed, and lets the user edit the header and footer objects with the mouse while printout
// editing is on (selection, rubber band, moving inside the bands, handle resizes, creation
// tools, the object clipboard, the popup menu and its commands); it also runs the screen show.
// It owns the text layout engine every object uses and the printer scale.
//
// Its notices to the parent are queued events (CDesignerNotice): 0x401 the tool went back to
// select, 0x402 the screens changed, 0x403 the unsaved-changes flag.
//
// Threads: the window thread only.

#include <memory>
#include <string>
#include <vector>

#include <QEvent>
#include <QMenu>
#include <QPoint>
#include <QRect>
#include <QTimer>
#include <QWidget>

#include "Libraries/Printing/DrawObject.h"
#include "Libraries/Printing/ResultScreen.h"
#include "Libraries/Printing/TLTextLayout.h"

namespace ravelo {

class CBaseModule;
class CDC;
class CRMComm;
class CTable;
class CWFComm;
class CWorkspace;

// A notice of the designer window to its parent, posted (never sent).
class CDesignerNotice : public QEvent {
public:
    static QEvent::Type EventType();
    CDesignerNotice(int message, int parameter) : QEvent(EventType()), m_message(message), m_parameter(parameter) {}
    int GetMessage() const { return m_message; }
    int GetParameter() const { return m_parameter; }

private:
    int m_message;
    int m_parameter;
};

class CMainWnd : public QWidget {
public:
    // Page origin of the layout units.
    static constexpr int kPageLeft = 100;
    static constexpr int kPageTop = 20;
    static constexpr int kScrollRange = 1400;
    static constexpr double kMinimumZoom = 0.5;
    static constexpr double kMaximumZoom = 2.0;
    static constexpr int kRubberBandLimit = 500;
    static constexpr unsigned kBackground = 0x505050;
    // Notices to the parent.
    static constexpr int kToolReset = 0x401;
    static constexpr int kScreensChanged = 0x402;
    static constexpr int kModifiedChanged = 0x403;
    // Tools.
    static constexpr int kToolSelect = 0;
    static constexpr int kToolLine = 2;
    static constexpr int kToolText = 3;
    static constexpr int kToolPicture = 5;
    // Commands.
    static constexpr int kCmdDeleteSelected = 33000;
    static constexpr int kCmdDelete = 57632;
    static constexpr int kCmdCopy = 57634;
    static constexpr int kCmdCut = 33009;
    static constexpr int kCmdEditCut = 57635;
    static constexpr int kCmdPaste = 33010;
    static constexpr int kCmdEditPaste = 57637;
    static constexpr int kCmdCopyAsChild = 33001;
    static constexpr int kCmdBringToFront = 33002;
    static constexpr int kCmdSendToBack = 33003;
    static constexpr int kCmdToWorkspace = 33004;
    static constexpr int kCmdToScreen = 33005;
    static constexpr int kCmdProperties = 33006;
    static constexpr int kCmdDeselect = 33007;
    static constexpr int kCmdEditInPlace = 33008;
    static constexpr int kCmdSave = 33012;
    static constexpr int kCmdSaveAs = 33013;
    static constexpr int kCmdClearTemplate = 17518;
    static constexpr int kCmdStartShow = 17514;
    static constexpr int kCmdStartShowToo = 17519;
    static constexpr int kCmdStopShow = 17516;

    // A window of its own objects only (CreateWorkspace makes the workspace later).
    explicit CMainWnd(CRMComm* rmComm, QWidget* parent = nullptr);
    // The designer of the print preview: the workspace is made at once.
    CMainWnd(CBaseModule* mainModule, CWFComm* fileClient, CRMComm* rmComm, QWidget* parent);
    ~CMainWnd() override;

    CTLTextLayout& GetTextLayout() { return m_textLayout; }
    CRMComm* GetRMComm() const { return m_rmComm; }
    double GetZoom() const { return m_zoom; }
    // Within 0.5 to 2; the scroll ranges follow.
    void SetZoom(double zoom);
    // The translation of "lgLabel_Resultviewer".
    std::string GetTitle() const;
    bool IsPrintoutEditing() const { return m_printoutEditing != 0; }
    void SetPrintoutEditing(bool editing) { m_printoutEditing = editing ? 1 : 0; }
    QPoint GetScrollPosition() const { return m_scroll; }
    // Clamped to the scroll ranges.
    void SetScrollPosition(QPoint scroll);
    // Both 0 to 1400; the page of each the window's width, respectively height, times the zoom.
    void UpdateScrollRanges();
    QSize GetScrollPage() const { return m_scrollPage; }
    // A window point in layout units.
    QPoint ToLayout(QPoint windowPoint) const;

    // Device pixels per layout unit: the printable width and height of the context over the
    // page's width and height in layout units.
    void ComputePrinterScale(int printableWidth, int printableHeight, QSize pageSize);
    double GetPrinterScaleX() const { return m_printerScaleX; }
    double GetPrinterScaleY() const { return m_printerScaleY; }
    // The rectangle less the page origin, times the printer scale, truncated.
    QRect ToPrinterRect(const QRect& rect) const;

    // The workspace the window shows, made once; until then the window shows its own objects.
    CWorkspace* CreateWorkspace(CBaseModule* mainModule, CWFComm* fileClient);
    CWorkspace* GetWorkspace() const { return m_workspace.get(); }
    bool IsModified() const { return m_modified != 0; }
    // Stores the flag and tells the parent (0x403).
    void SetModified(bool modified);
    // For a table a continuation of it (none for a continuation) at the head of the workspace's
    // objects, at the point; other objects are not placed this way yet.
    CDrawObject* AddChildAt(CDrawObject* object, QPoint point);
    // Screens added or removed for what the objects need now.
    void UpdateScreens();
    // The table whose columns are being edited in its list control; none: null.
    CTable* GetInPlaceEditTable() const { return m_inPlaceTable; }
    void SetInPlaceEditTable(CTable* table) { m_inPlaceTable = table; }
    // A table that can be edited in place: the selection cleared, its controls hidden, its list
    // laid over it.
    void StartInPlaceEdit(CTable* table);
    // The edits of the list taken back into its table.
    void EndInPlaceEdit();

    // The objects shown: added ones are owned; DeleteObject takes one out and deletes it.
    CDrawObject* AddObject(std::unique_ptr<CDrawObject> object);
    void DeleteObject(CDrawObject* object);
    const std::vector<std::unique_ptr<CDrawObject>>& GetObjects() const { return m_objects; }
    const SSelectionFrameBitmaps& GetFrameBitmaps() const { return m_frameBitmaps; }
    // Only header and footer objects that can be edited there are taken.
    void Select(CDrawObject* object);
    void ClearSelection();
    const std::vector<CDrawObject*>& GetSelection() const { return m_selection; }
    const std::vector<std::unique_ptr<CDrawObject>>& GetClipboard() const { return m_clipboard; }
    void InvalidateObject(const CDrawObject& object);
    const QRect& GetRubberBand() const { return m_rubberBand; }
    void SetRubberBand(const QRect& band);

    int GetTool() const { return m_tool; }
    void SetTool(int tool) { m_tool = tool; }
    bool IsEditingAllowed() const { return m_editingAllowed != 0; }
    bool IsShowRunning() const { return m_showRunning; }
    QTimer& GetShowTimer() { return m_showTimer; }

    // Timer 200 redraws the one selected object while editing; timer 201 redraws the window area
    // it was set for.
    static constexpr int kSelectionRedrawTimer = 200;
    static constexpr int kAreaRedrawTimer = 201;
    void SetTimer(int id, int milliseconds, const QRect& area = QRect());
    void KillTimer(int id);
    void OnTimer(int id);

    // The window's commands (menu, accelerators, the preview's buttons).
    void OnCommand(int commandId);
    // The popup menu for the selection as it is now; its actions carry the command in data().
    std::unique_ptr<QMenu> BuildContextMenu();
    // False, with the warning shown, when no screen is enabled.
    bool StartShow();
    void StopShow();

    // On grey: the current screen of the workspace, else the window's own objects; the rubber
    // band framed with a hatch. A printing context gets the screen only.
    virtual void Draw(CDC* dc);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Notify(int message, int parameter);
    void LeftButtonDown(QPoint point);
    void MouseMove(QPoint point, bool buttonDown);
    void LeftButtonUp(QPoint point);
    // The object a creation tool makes on the screen at the point; null when the tool has none.
    CDrawObject* MakeObjectOnScreen(CResultScreen& screen, QPoint point);
    void DragSelection(CResultScreen& screen, QPoint point);
    // The band nearer to the point by its vertical position: header or footer.
    const QRect& NearerBand(const CResultScreen& screen, int y) const;
    void Paste();
    void CopyAsChild();
    void Properties();
    void MoveSelectionToWorkspace(bool toWorkspace);
    void DeleteSelected();
    void UpdateCursor(int handle);
    std::unique_ptr<CDrawObject> TakeOut(CDrawObject* object);

    CResultScreen* CurrentScreen() const;

    CRMComm* m_rmComm;
    CTLTextLayout m_textLayout;
    double m_zoom = 1.0;
    int m_printoutEditing = 0;
    double m_printerScaleX = 1.0;
    double m_printerScaleY = 1.0;
    QPoint m_scroll;
    SSelectionFrameBitmaps m_frameBitmaps;
    std::vector<std::unique_ptr<CDrawObject>> m_objects;
    std::vector<CDrawObject*> m_selection;
    int m_modified = 0;
    std::unique_ptr<CWorkspace> m_workspace;
    std::vector<std::unique_ptr<CDrawObject>> m_clipboard;
    int m_tool = kToolSelect;
    int m_editingAllowed = 1;
    int m_draggingObjects = 0;
    bool m_buttonDown = false;
    QPoint m_anchor;
    QPoint m_lastPoint;
    QPoint m_lastWindowPoint{-1, -1};
    QRect m_rubberBand;
    QSize m_scrollPage;
    bool m_showRunning = false;
    // Timer 1 of the screen show; what it advances is the preview's.
    QTimer m_showTimer;
    QTimer m_selectionRedrawTimer;
    QTimer m_areaRedrawTimer;
    QRect m_redrawArea;
    CBaseModule* m_mainModule = nullptr;
    CTable* m_inPlaceTable = nullptr;  // an object of the workspace, not owned
};

}  // namespace ravelo
