#pragma once
// The lap chart of a run: every row of the run's lap view as a small cell with the competitor's
// number, in one column per lap of the leader in crossing order (races), or in one wrapping
// column (practice and qualifying; turned by 90 degrees for single-car qualifying). Colours and
// marks show the flag in force and the row's state. The layout follows the lap view
// incrementally, from the first changed cell of each changed column, and follows the end while
// the operator is there. Manual passings and flags drag onto another cell, which moves them to
// just before or after it through the lap view's commit.
//
// Thread: the GUI thread only; the lap view notifies there, and the drag runs its loop there.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPen>
#include <QPointer>
#include <QStaticText>

#include "console/controls/Colors.h"
#include "console/controls/ImageList.h"
#include "console/widgets/RMBaseChart.h"
#include "framework/views/RMLapView.h"

class QDrag;
class QMimeData;

namespace ravelo {

class CBaseRun;
class CDC;
class CRMLapchart;
class CRMLapchartColumn;

class CRMLapchartCallback {
public:
    virtual ~CRMLapchartCallback() = default;
    virtual void OnCellClicked(CRMLapViewRow* /*row*/) {}
    virtual void OnCellRightClicked(CRMLapViewRow* /*row*/) {}
};

// Metrics, colours, fonts, the cross pen and the icon list of one chart.
class CRMLapchartStyle {
public:
    static constexpr int H = 35;   // header height, horizontal layout
    static constexpr int W = 120;  // header width, vertical layout
    static constexpr int M = 0;    // margin
    static constexpr int S = 4;    // spacing
    static constexpr int CW = 44;
    static constexpr int CH = 22;
    static constexpr int B = 2;  // border width
    static constexpr COLORREF kCellFill = 0xE6E6E6;
    static constexpr COLORREF kHoverBorder = 0xFF9933;
    static constexpr COLORREF kDropMarker = 0x4040FF;
    static constexpr COLORREF kColumnBackground = 0xFFFFFF;
    static constexpr COLORREF kHeaderText = 0xFFFFFF;
    static constexpr COLORREF kSingleCarHeaderText = 0x808080;
    static constexpr COLORREF kCountText = 0xB4B4B4;
    static constexpr COLORREF kGradientStart = 0x000000;
    static constexpr COLORREF kGradientEnd = 0x000000;
    static constexpr COLORREF kCross = 0x3232DE;

    CRMLapchartStyle();
    // The icons of the bitmap (16 x 16, magenta transparent); none when it is missing.
    void Init(unsigned iconBitmap);

    QFont m_fontA;  // lap number
    QFont m_fontB;  // single-car header
    QFont m_fontC;  // cell text
    QFont m_fontE;  // count
    QPen m_crossPen;
    QFontMetrics m_metricsC;
    CImageList m_icons;
    std::vector<QImage> m_iconImages;
};

class CRMLapchartCell {
public:
    enum EFlag : uint32_t {
        kLeadLap = 0x1,
        kNewBlock = 0x2,
        kDeleted = 0x20,
        kInvalid = 0x40,
        kHovered = 0x80,
        kPressed = 0x100,
        kNumbered = 0x200,
        kBlockSeparator = 0x400,
        kPhotocellTime = 0x800,
        kCorrected = 0x2000,
    };

    explicit CRMLapchartCell(CRMLapViewRow* row) : m_row(row) {}

    // Takes the row's values; true when its lap or time moved.
    bool Update(bool oneColumn);
    void Paint(CDC& dc, const CRMLapchartStyle& style, const QImage* skin) const;
    // The skin tile of a fill colour.
    static int TileOf(COLORREF fill);

    CRMLapViewRow* m_row;
    uint32_t m_flags = 0;
    int64_t m_time = 0;
    uint16_t m_lap = 0;
    int m_icon = -1;
    CRMLapchartColumn* m_column = nullptr;
    SChartRect m_layout;   // relative to the column's top-left corner
    SChartRect m_visible;  // client coordinates
    COLORREF m_border = 0;
    COLORREF m_fill = 0;
    COLORREF m_text = 0;
    int m_dropMarker = 0;  // 1 upper half, 2 lower half

private:
    // The shown number, laid out once.
    mutable QString m_number;
    mutable int m_numberWidth = -1;
    mutable QStaticText m_shown;
};

class CRMLapchartColumn {
public:
    CRMLapchartColumn(int lap, bool vertical) : m_lap(lap), m_vertical(vertical) {}

    // Inserts in time order (equal times: by row id); the layout restarts there.
    void Add(std::unique_ptr<CRMLapchartCell> cell);
    std::unique_ptr<CRMLapchartCell> Remove(CRMLapchartCell* cell);
    // Places the cells from the first changed one (all when full).
    void LayoutCells(bool full);
    // The visible rectangles of the cells from the column's visible corner.
    void PlaceVisible(size_t from = 0);

    std::vector<std::unique_ptr<CRMLapchartCell>> m_cells;
    size_t m_firstChanged = 0;
    int m_lap;
    int m_count = 0;
    SChartRect m_layout;
    SChartRect m_visible;
    bool m_vertical;
    bool m_reposition = false;
    bool m_changed = false;

private:
    void SortByTimeAndId();
};

class CRMLapchart : public CRMBaseChart, public CRMLapViewObserver {
public:
    static constexpr const char* kClassName = "Lapchart";
    static constexpr int kControlId = 12000;
    static constexpr const char* kDragFormat = "Drag_Drop_Flag";
    enum EMode : unsigned { kVertical = 0x1, kOneColumn = 0x2, kSingleCarHeader = 0x4 };
    // Runs a started drag to its end; tests deliver its events themselves.
    using DragRunner = std::function<void(QDrag&)>;

    explicit CRMLapchart(QWidget* parent = nullptr);
    ~CRMLapchart() override;

    void SetComm(CRMComm* comm) override { m_comm = comm; }
    void Init(unsigned iconBitmap, int tileBitmap, CRMLapchartCallback* callback);
    void SetCursors(unsigned a, unsigned b, unsigned c, unsigned d, unsigned e, unsigned f);
    void SetRun(uint32_t runId) override;
    void ClearRun() override;
    void Refresh() override;

    void OnLapViewLoaded(CRMLapView& view) override;
    void OnRowsAdded(CRMLapView& view, const std::vector<CRMLapViewRow*>& rows) override;
    void OnRowsChanged(CRMLapView& view, const std::vector<CRMLapViewRow*>& rows) override;
    void OnRowsRemoved(CRMLapView& view, const std::vector<CRMLapViewRow*>& rows) override;
    void OnLapViewCleared(CRMLapView& view) override;

    void Relayout(bool full, bool follow);
    void ScrollTo(int offset);
    void OnScrollCommand(int code, int thumb);
    CRMLapchartCell* HitTest(int x, int y) const;
    // The drop target's steps at a client point: over (true: a move would be taken, the cell's
    // marker set) and drop (true: the move was committed).
    bool DragOver(const QPoint& point, const QMimeData* data);
    bool Drop(const QPoint& point, const QMimeData* data);

    // State for the host and tests.
    unsigned GetMode() const { return m_mode; }
    const std::string& GetLabel() const { return m_label; }
    int GetColumnCount() const { return static_cast<int>(m_columns.size()); }
    const CRMLapchartColumn* GetColumn(int index) const { return m_columns[static_cast<size_t>(index)].get(); }
    const CRMLapchartCell* FindCell(uint32_t rowKey) const;
    int GetCellCount() const { return static_cast<int>(m_cellsByKey.size()); }
    int GetOffset() const { return m_vertical() ? m_offsetY : m_offsetX; }
    int GetExtent() const { return m_extent; }
    int GetFirstVisible() const { return m_firstVisible; }
    int GetLastVisible() const { return m_lastVisible; }
    int ClientLength() const;
    // The observed lap view; null when none or when it went away.
    CRMLapView* GetLapView() const { return LapView(); }
    void SetDragRunner(DragRunner runner) { m_dragRunner = std::move(runner); }
    bool IsDropRegistered() const { return m_dropRegistered; }

protected:
    void OnScroll(Qt::Orientation orientation, int code, int thumb) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool m_vertical() const { return (m_mode & kVertical) != 0; }
    CRMLapView* LapView() const;
    void SetRunLabel(const CBaseRun* run);
    CRMLapchartColumn* GetColumnFor(uint16_t lap, bool reposition);
    void AddRow(CRMLapViewRow* row, bool reposition);
    void RemoveCell(CRMLapchartCell* cell);
    void DeleteTrailingEmptyColumns();
    void Reposition(size_t from);
    void UpdateScrollRange();
    void ResetColumnRect(CRMLapchartColumn& column, bool fresh) const;
    void Clear();
    void SetHovered(CRMLapchartCell* cell);
    void StartDrag(CRMLapchartCell* cell);
    // The drag this chart started, with its own data: a drop of anything else is refused.
    bool IsOwnDrag(const QMimeData* data) const;
    void ClearDropMarker();
    void RepaintCell(const CRMLapchartCell* cell);

    CRMComm* m_comm = nullptr;
    uint32_t m_runId = 0;
    bool m_hasRun = false;
    CRMLapView* m_lapView = nullptr;
    unsigned m_mode = 0;
    std::vector<std::unique_ptr<CRMLapchartColumn>> m_columns;
    std::unordered_map<uint32_t, CRMLapchartCell*> m_cellsByKey;
    CRMLapchartStyle m_style;
    std::unique_ptr<QImage> m_skin;
    int m_clientWidth = 0;
    int m_clientHeight = 0;
    int m_offsetX = 0;
    int m_offsetY = 0;
    int m_extent = 0;
    int m_firstVisible = -1;
    int m_lastVisible = -1;
    std::string m_label;
    CRMLapchartCallback* m_callback = nullptr;
    bool m_panning = false;
    QPoint m_last;
    CRMLapchartCell* m_hovered = nullptr;
    CRMLapchartCell* m_dropCell = nullptr;
    uint32_t m_draggedRowId = 0;
    // The data of the drag under way from this chart; null otherwise.
    const QMimeData* m_dragData = nullptr;
    bool m_dropRegistered = false;
    QCursor m_cursors[6];
    DragRunner m_dragRunner;
    int m_layoutDepth = 0;
};

}  // namespace ravelo
