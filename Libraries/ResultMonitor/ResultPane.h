#pragma once
// One page of a result sequence: a background and the controls drawn over it in list order
// (the last on top, hit first). The pane is no window: its sequence window paints it and routes
// commands to it. It reads and writes itself as the "pane" element and makes controls from
// their element names.
//
// The sequence window, the theme and the result-manager client are borrowed. Thread: the GUI
// thread.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QEvent>
#include <QImage>
#include <QPoint>
#include <QRect>

#include "Libraries/ResultMonitor/ResultBackground.h"

namespace ravelo {

class CZTLMenu;

// A command for the sequence window (its menu item or key), posted by the pane.
class CPaneCommandEvent : public QEvent {
public:
    explicit CPaneCommandEvent(unsigned command) : QEvent(Type()), m_nCommand(command) {}
    static QEvent::Type Type()
    {
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }
    unsigned m_nCommand;
};

class CResultPane {
public:
    // The mouse messages a sequence window routes to its current pane.
    enum EMouse { kMouseMove, kLeftDown, kLeftUp, kLeftDoubleClick, kRightDown, kRightUp };
    // The commands the pane's menus and mouse post to the sequence window.
    enum ECommand : unsigned {
        kSendBackCommand = 1026,
        kBringToFrontCommand = 1027,
        kNewCommand = 1028,
        kCutCommand = 1029,
        kCopyCommand = 1030,
        kPasteCommand = 1031,
        kDeleteCommand = 1032,
        kPropertiesCommand = 1033,
        kBackgroundCommand = 1034,
        kExitFullScreenCommand = 1035,
    };

    using Factory = std::function<std::unique_ptr<CResultControl>(CResultTheme*, CRMComm*, QObject*)>;
    static constexpr COLORREF kGridDotColor = RGB(100, 100, 100);

    CResultPane(CResultTheme* theme, CRMComm* comm, QObject* window);
    virtual ~CResultPane();
    CResultPane(const CResultPane&) = delete;
    CResultPane& operator=(const CResultPane&) = delete;

    // Null for a name no factory makes. The control takes the pane's mode, size and ids.
    std::unique_ptr<CResultControl> CreateControl(const std::string& name);
    // The designer's new control by kind code (1 line ... 7 weatherdata): kept at its own size
    // with its corner 200 pixels left of and above the pane centre, selected, its properties
    // opened. Null for codes outside the table.
    CResultControl* AddControl(int kind);

    // The "pane" element; children before "background" are not read.
    void Serialize(CXmlDocument& document, bool load);
    void ReadChildren(CXmlDocument& document);

    // Black, the background, in design mode the grid dots, then the controls in the clip.
    void Paint(CDC* dc, const QRect& clip);
    void DrawControls(CDC* dc, const QRect& rect);
    CResultControl* ControlAt(int x, int y) const;
    QPoint SnapToGrid(QPoint point) const;

    void Activate(bool active);
    void Tick();
    // The pane's picture for the designer's pane list: background and controls over black.
    void UpdateThumbnail();
    const QImage& GetThumbnail() const { return m_thumbnail; }
    void SetMode(uint8_t mode);
    void SetSize(int32_t width, int32_t height);
    void SetTheme(CResultTheme* theme);
    void SetRunId(int32_t id);
    void SetMergeId(int32_t id);
    void SetGridStep(int32_t step) { m_nGridStep = step; }

    // x and y in pane coordinates. Afterwards GetCursor is the cursor the window shows.
    void HandleMouse(EMouse message, int x, int y);
    Qt::CursorShape GetCursor() const { return m_cursor; }
    // The menu of the last right click; null before one.
    CZTLMenu* GetContextMenu() const { return m_pContextMenu.get(); }
    QPoint GetMenuPoint() const { return m_menuPoint; }
    bool IsDragging() const { return m_nDragMode != 0; }

    // The selected control as its element's text on the clipboard (nothing without a selection).
    void CopySelected();
    // The clipboard's controls added at the menu point; the last one, when it was made, selected.
    void Paste();

    // The edit commands on the selected control (nothing without one).
    void SendBack();
    void BringToFront();
    void DeleteSelected();
    // The arrow keys: one grid step, keeping the size.
    void MoveSelected(int dx, int dy);
    void Select(CResultControl* control);

    const std::vector<std::unique_ptr<CResultControl>>& GetControls() const { return m_controls; }
    CResultControl* GetSelected() const { return m_pSelected; }
    CResultBackground& GetBackground() const { return *m_pBackground; }
    uint8_t GetMode() const { return m_nMode; }

    std::string m_name;
    int32_t m_nWidth = 0;
    int32_t m_nHeight = 0;
    int32_t m_nGridStep = 5;
    int32_t m_nIndex = 0;
    int32_t m_nTimeout = 0;
    int32_t m_bEnabled = 1;

private:
    void Prepare(CResultControl& control) const;
    void SelectAt(const QPoint& point);
    void DragMove(QPoint point);
    void ShowContextMenu(const QPoint& point);
    void Post(unsigned command) const;
    void PopUp(std::unique_ptr<CZTLMenu> menu);
    void Repaint() const;
    std::unique_ptr<CResultControl> Take(CResultControl* control);

    QObject* m_pWindow;
    CResultTheme* m_pTheme;
    CRMComm* m_pComm;
    uint8_t m_nMode = 0;
    int32_t m_nRunId = -1;
    int32_t m_nMergeId = -1;
    std::map<std::string, Factory> m_factories;
    std::unique_ptr<CResultBackground> m_pBackground;
    std::vector<std::unique_ptr<CResultControl>> m_controls;
    CResultControl* m_pSelected = nullptr;
    QImage m_thumbnail;
    Qt::CursorShape m_cursor = Qt::ArrowCursor;
    std::unique_ptr<CZTLMenu> m_pContextMenu;
    QPoint m_menuPoint;
    QPoint m_buttonDown;
    QPoint m_dragOffset;
    int m_nDragMode = 0;  // the hit code that started the drag; 0 without one
};

}  // namespace ravelo
