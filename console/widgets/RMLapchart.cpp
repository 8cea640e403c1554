/*
 * Shows a run's passings as small cells, in one column per lap for a race and in a single column
 * otherwise, and lets the user scroll, click and drag them. Notifications of the lap view create,
 * refresh, move and remove cells; Relayout then places cells within their columns and columns
 * along the scroll axis, and ScrollTo turns that into window positions. Painting and hit tests
 * read those visible rectangles, so a change of geometry has to pass through ScrollTo first. A
 * drop writes a new passing time to the lap view and moves no cell itself.
 */
#include "console/widgets/RMLapchart.h"

#include <algorithm>
#include <cstdio>

#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/DC.h"
#include "console/controls/UITheme.h"
#include "console/controls/UTF8Controls.h"
#include "console/controls/ZTLMemoryDC.h"
#include "console/resources/Resources.h"
#include "framework/data/BaseRun.h"
#include "framework/kernel/DebugPrint.h"
#include "framework/views/RMComm.h"

namespace ravelo {

namespace {

using Style = CRMLapchartStyle;

constexpr uint32_t kRunSingleCar = 0x80;
// The pitch of the tiles in the skin strip. TileOf returns 0 to 11, so a full strip is 12 * 40 =
// 480 pixels wide.
constexpr int kTileWidth = 40;
constexpr int kTileHeight = 18;

// The right and bottom of SChartRect lie just outside the rectangle, while this QRect constructor
// takes the last pixel inside: {0, 0, 40, 18} becomes a QRect 40 wide and 18 high.
QRect ToQRect(const SChartRect& r) { return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)); }

QFont ThemeFont(int points)
{
    // Without a theme a fallback family is used, so a style can be built before the theme exists.
    QFont font = g_pUITheme != nullptr ? g_pUITheme->m_pFontNormal : QFont("DejaVu Sans");
    font.setPointSize(points);
    return font;
}

// The border colour of the flag in force: the special flag first, then the flag type.
COLORREF BorderOf(const CRMLapViewRow& row)
{
    // The flag colour counts only for flag type 0; types 2 and 3 give black and grey whatever the
    // colour, and other values give white. The numbers are COLORREFs with red in the low byte:
    // 0x3232DE is red 222, green 50, blue 50.
    switch (row.GetFlagType()) {
    case 0:
        switch (row.GetFlagColour()) {
        case 0:
            return 0xC52780;
        case 1:
            return 0x27B154;
        case 2:
            return 0xFE7FF;
        case 3:
            return 0xC7E2;
        case 4:
            return 0x3232DE;
        default:
            return 0xFFFFFF;
        }
    case 2:
        return 0x000000;
    case 3:
        return 0x808080;
    default:
        return 0xFFFFFF;
    }
}

}  // namespace

// --- Style -----------------------------------------------------------------------------------

CRMLapchartStyle::CRMLapchartStyle()
    : m_fontA(ThemeFont(18)),
      m_fontB(ThemeFont(12)),
      m_fontC(ThemeFont(8)),
      m_fontE(ThemeFont(10)),
      m_crossPen(ToQColor(kCross), 2),
      m_metricsC(m_fontC)
{
    // The pixel size replaces the point size set by ThemeFont. The metrics were built from the
    // earlier size in the initialiser list, so they are taken again here; otherwise Paint would
    // shorten numbers by the widths of another font size.
    m_fontC.setPixelSize(16);
    m_metricsC = QFontMetrics(m_fontC);
}

void CRMLapchartStyle::Init(unsigned iconBitmap)
{
    m_icons.Create(LoadResourceImage(EResourceKind::kBitmap, iconBitmap), 16, 0xFF00FF);
    // Cut once, in the painting format: cells come by the thousand.
    m_iconImages.clear();
    for (int i = 0; i < m_icons.GetImageCount(); ++i)
        m_iconImages.push_back(m_icons.GetImage(i).convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

// --- Cell ------------------------------------------------------------------------------------

bool CRMLapchartCell::Update(bool oneColumn)
{
    const CRMLapViewRow& row = *m_row;
    const uint32_t kind = row.GetKind();
    // Compared before the two fields are overwritten below. The result tells OnRowsChanged that
    // the cell has to leave its place, because the lap selects the column and the time the
    // position in it.
    const bool moved = m_lap != row.m_lead || m_time != row.m_passingTime;
    // Hover and press belong to the chart and the new-block flag to the column, so these three
    // survive; the other flags are derived again from the row.
    m_flags &= kHovered | kPressed | kNewBlock;
    // Paint marks the cells that lack this flag. A transponder row with lap count 4 in lead lap 6
    // lacks it and gets the black mark; in one-column mode, and for kinds other than transponder
    // and manual, the flag is set without comparing laps.
    if (oneColumn || (kind != CRMLapViewRow::kKindTransponder && kind != CRMLapViewRow::kKindManual) ||
        row.m_lapCount == row.m_lead)
        m_flags |= kLeadLap;
    m_time = row.m_passingTime;
    m_lap = row.m_lead;
    if ((row.m_flags & 0x1u) != 0)
        m_flags |= kDeleted;
    const bool invalid = (row.m_flags & 0x2u) != 0;
    if (invalid)
        m_flags |= kInvalid;
    m_border = BorderOf(row);
    m_fill = kind == CRMLapViewRow::kKindFlag ? m_border : Style::kCellFill;
    m_text = row.HasNoRegistration() ? 0xA0EA9 : 0x000000;
    const bool pit = (row.m_flags & CRMLapViewRow::kFlagPit) != 0;
    // From here to bit 0x100 a later test overwrites an earlier one, so the order is the priority.
    // A row that is both pit and invalid keeps the pit fill 0xD99117 but takes the text colour
    // 0x3232DE; bit 0x100 then replaces both.
    if ((row.m_flags & 0x80000000u) != 0)
        m_fill = 0x3C3CDE;
    if ((row.m_flags & 0x40000000u) != 0) {
        m_fill = 0xFE6FF;
        m_text = 0x000000;
    }
    if (pit) {
        m_fill = 0xD99117;
        m_text = 0xFFFFFF;
    }
    if (invalid) {
        m_fill = pit ? 0xD99117 : 0xC0C0C0;
        m_text = 0x3232DE;
    }
    if ((row.m_flags & 0x100u) != 0) {
        m_fill = 0x3C3CDE;
        m_text = 0xFFFFFF;
    }
    // The small photocell mark is the last choice of this chain, so a row that gets an icon here
    // does not get the mark as well.
    if (kind == CRMLapViewRow::kKindPhotocell1 || kind == CRMLapViewRow::kKindPhotocell2)
        m_icon = 2;
    else if (kind == CRMLapViewRow::kKindManual)
        m_icon = 1;
    else if (row.m_photocellTime != SRMLapRowFields::kNoTime)
        m_flags |= kPhotocellTime;
    if (row.m_marker != 0)
        m_flags |= kCorrected;
    // Flag rows show no number and are left out of the column's count. One with colour 0 and type
    // 0 asks for a new block instead, which CRMLapchartColumn::Add grants only below other cells.
    if (kind != CRMLapViewRow::kKindFlag)
        m_flags |= kNumbered;
    else if (row.GetFlagColour() == 0 && row.GetFlagType() == 0)
        m_flags |= kBlockSeparator;
    return moved;
}

// Gives the index of the tile that stands for a fill colour; Paint multiplies it by the tile
// width, so 0xD99117 is cut from x = 40. Colours not listed share tile 0, hence a new fill in
// Update or BorderOf needs its own case and tile to be told apart in a skinned chart.
int CRMLapchartCell::TileOf(COLORREF fill)
{
    switch (fill) {
    case 0x000000:
        return 10;
    case 0xC7E2:
        return 9;
    case 0xFE6FF:
        return 2;
    case 0xFE7FF:
        return 4;
    case 0x1FA6E0:
        return 6;
    case 0x27B154:
        return 8;
    case 0x3232DE:
        return 7;
    case 0x3C3CDE:
        return 3;
    case 0x808080:
        return 11;
    case 0xC52780:
        return 5;
    case 0xD99117:
        return 1;
    default:
        return 0;
    }
}

void CRMLapchartCell::Paint(CDC& dc, const CRMLapchartStyle& style, const QImage* skin) const
{
    SChartRect r = m_visible;
    const COLORREF border = (m_flags & kHovered) != 0 ? Style::kHoverBorder : m_border;
    // B nested frames in the border colour: the inside is covered by the tile or the fill below,
    // so one fill of the whole cell gives the same pixels.
    dc.FillSolidRect(ToQRect(r), border);
    r = {r.left + Style::B, r.top + Style::B, r.right - Style::B, r.bottom - Style::B};
    if (skin != nullptr) {
        dc.GetPainter()->drawImage(m_visible.left + 2, m_visible.top + 2, *skin, TileOf(m_fill) * kTileWidth, 0,
                                   kTileWidth, kTileHeight);
        r = {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    } else {
        // The pressed look swaps the light and dark edges. Only this unskinned branch shows it; a
        // skinned cell looks the same pressed or not.
        const bool pressed = (m_flags & kPressed) != 0;
        dc.Draw3dRect(ToQRect(r), pressed ? 0x000000 : 0xFFFFFF, pressed ? 0xFFFFFF : 0x000000);
        r = {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
        dc.FillSolidRect(ToQRect(r), m_fill);
    }
    // An icon index of -1 means no icon. The upper bound covers an icon bitmap that gave fewer
    // images than the indexes used by Update: the cell is then painted without its icon.
    if (m_icon >= 0 && m_icon < static_cast<int>(style.m_iconImages.size()))
        dc.GetPainter()->drawImage(m_visible.left + Style::B, m_visible.top + Style::B + 1,
                                   style.m_iconImages[static_cast<size_t>(m_icon)]);
    // Three marks of 4 by 4 pixels share this position across: photocell time at the top,
    // correction below it, and at the bottom a lap count that differs from the lead.
    const int markX = m_visible.right - 10;
    if ((m_flags & kPhotocellTime) != 0)
        dc.FillSolidRect(QRect(markX, m_visible.top + 5, 4, 4), 0xFE7FF);
    if ((m_flags & kCorrected) != 0)
        dc.FillSolidRect(QRect(markX, m_visible.top + 10, 4, 4), 0x3232DE);
    if ((m_flags & kLeadLap) == 0)
        dc.FillSolidRect(QRect(markX, m_visible.bottom - 8, 4, 4), 0x000000);
    // Marker 1 covers the upper half and means a drop before this cell, 2 covers the lower half
    // and means a drop after it; DragOver sets the value and Drop reads it.
    if (m_dropMarker != 0) {
        const int middle = m_visible.top + m_visible.Height() / 2;
        const SChartRect half = m_dropMarker == 1
                                    ? SChartRect{m_visible.left + 2, m_visible.top + 1, m_visible.right - 2, middle}
                                    : SChartRect{m_visible.left + 2, middle, m_visible.right - 2, m_visible.bottom - 1};
        dc.FillSolidRect(ToQRect(half), Style::kDropMarker);
    }
    if ((m_flags & kNumbered) != 0) {
        // The column selected font C; the text's layout is kept with the cell, as cells come by
        // the thousand and their numbers rarely change.
        SChartRect text = m_visible;
        // With an icon the number is centred in the space to the right of it.
        if (m_icon != -1)
            text.left += 10;
        const QRect box = ToQRect(text);
        const QString number = Utf8ToQString(m_row->GetCompetitorNumber());
        // The kept layout is renewed when the number or the available width changes, for instance
        // when an icon takes 10 pixels. The font is not part of the test: changing font C after
        // cells were painted would also require dropping their kept texts.
        if (number != m_number || box.width() != m_numberWidth) {
            m_number = number;
            m_numberWidth = box.width();
            m_shown.setText(style.m_metricsC.horizontalAdvance(number) > box.width()
                                ? style.m_metricsC.elidedText(number, Qt::ElideRight, box.width())
                                : number);
            m_shown.prepare(QTransform(), style.m_fontC);
        }
        QPainter* painter = dc.GetPainter();
        painter->setPen(ToQColor(m_text));
        const QSizeF size = m_shown.size();
        // drawStaticText takes the top left corner of the text and does no alignment, so the
        // centring is computed from the laid-out size.
        painter->drawStaticText(
            QPointF(box.left() + (box.width() - size.width()) / 2.0, box.top() + (box.height() - size.height()) / 2.0),
            m_shown);
    }
    // Drawn last so that the cross lies over fill, icon and number. Saving and restoring the
    // painter keeps the wide pen from reaching what is painted next.
    if ((m_flags & kDeleted) != 0) {
        QPainter* painter = dc.GetPainter();
        const int cx = m_visible.left + m_visible.Width() / 2;
        const int cy = m_visible.top + m_visible.Height() / 2;
        painter->save();
        painter->setPen(style.m_crossPen);
        painter->drawLine(cx - 6, cy - 6, cx + 6, cy + 6);
        painter->drawLine(cx + 6, cy - 6, cx - 6, cy + 6);
        painter->restore();
    }
}

// --- Column ----------------------------------------------------------------------------------

void CRMLapchartColumn::Add(std::unique_ptr<CRMLapchartCell> cell)
{
    m_changed = true;
    cell->m_column = this;
    // A separator in an empty column opens no block, as there is nothing above to part it from.
    if ((cell->m_flags & CRMLapchartCell::kBlockSeparator) != 0 && !m_cells.empty())
        cell->m_flags |= CRMLapchartCell::kNewBlock;
    else
        cell->m_flags &= ~CRMLapchartCell::kNewBlock;
    if ((cell->m_flags & CRMLapchartCell::kNumbered) != 0)
        ++m_count;
    // The scan runs from the end, so a cell with the latest time is placed after one comparison.
    // With times 100, 200, 300 and a new 250 it stops at 200 and inserts at index 2; a time
    // earlier than all others ends at 0.
    size_t at = 0;
    bool tie = false;
    for (size_t i = m_cells.size(); i-- > 0;) {
        if (m_cells[i]->m_time <= cell->m_time) {
            tie = m_cells[i]->m_time == cell->m_time;
            at = i + 1;
            break;
        }
    }
    m_cells.insert(m_cells.begin() + static_cast<std::ptrdiff_t>(at), std::move(cell));
    // A cell of equal time was only put behind its equals; the sort then orders them by row key.
    // That can move cells ahead of the insertion point, so the layout has to start again from the
    // first cell.
    if (tie) {
        SortByTimeAndId();
        at = 0;
    }
    // Several cells can be added before one layout, so the lowest index is kept.
    m_firstChanged = std::min(m_firstChanged, at);
}

void CRMLapchartColumn::SortByTimeAndId()
{
    // The key as second criterion gives equal times one fixed order, whatever order the rows
    // arrived in.
    std::sort(m_cells.begin(), m_cells.end(), [](const auto& a, const auto& b) {
        if (a->m_time != b->m_time)
            return a->m_time < b->m_time;
        return a->m_row->m_key < b->m_row->m_key;
    });
}

// Takes the cell out and passes its ownership to the caller. OnRowsChanged puts the same object
// into another column, which keeps the pointers in m_cellsByKey and m_hovered valid; a caller that
// ignores the result destroys the cell. Null if the cell is not in this column.
std::unique_ptr<CRMLapchartCell> CRMLapchartColumn::Remove(CRMLapchartCell* cell)
{
    const auto found =
        std::find_if(m_cells.begin(), m_cells.end(), [cell](const auto& each) { return each.get() == cell; });
    if (found == m_cells.end())
        return nullptr;
    std::unique_ptr<CRMLapchartCell> owned = std::move(*found);
    m_cells.erase(found);
    // LayoutCells only lets a column grow along the scroll axis. Setting it back to one line of
    // cells here is what allows it to shrink, and since this also moves the column to the start,
    // m_reposition must be set below.
    if (m_vertical) {
        m_layout.top = Style::S;
        m_layout.bottom = Style::M + Style::CH + 2 * Style::S;
    } else {
        m_layout.left = Style::M;
        m_layout.right = Style::M + Style::CW + 2 * Style::S;
    }
    if ((owned->m_flags & CRMLapchartCell::kNumbered) != 0)
        --m_count;
    m_changed = true;
    m_reposition = true;
    m_firstChanged = 0;
    owned->m_column = nullptr;
    return owned;
}

// Flows the cells through the column, relative to its corner. A horizontal chart fills downwards
// and wraps to the right, a vertical one fills to the right and wraps downwards; a cell with
// kNewBlock wraps in any case. The walk begins at the first cell even in a partial layout, because
// each position follows from the one before, but rectangles are written only from the first
// changed cell on.
void CRMLapchartColumn::LayoutCells(bool full)
{
    using S = Style;
    const size_t start = full ? 0 : m_firstChanged;
    int x = m_vertical ? S::S + S::W : S::S;
    int y = m_vertical ? S::S : S::H + S::S;
    const SChartRect before = m_layout;
    for (size_t i = 0; i < m_cells.size(); ++i) {
        CRMLapchartCell& cell = *m_cells[i];
        if (i > 0) {
            const bool newBlock = (cell.m_flags & CRMLapchartCell::kNewBlock) != 0;
            if (m_vertical) {
                // x is still the left edge of the previous cell, so x + 2 * CW is the right edge
                // this cell would get on the same line.
                if (!newBlock && x + 2 * S::CW + S::S <= m_layout.right) {
                    x += S::CW;
                } else {
                    y += S::S + S::CH;
                    x = S::S + S::W;
                    if (i >= start)
                        m_layout.bottom = std::max(m_layout.bottom, m_layout.top + y + S::S + S::CH);
                }
            } else if (!newBlock && y + 2 * S::CH + S::S < m_layout.Height()) {
                y += S::CH;
            } else {
                x += S::S + S::CW;
                y = S::S + S::H;
                if (i >= start)
                    m_layout.right = std::max(m_layout.right, m_layout.left + x + S::S + S::CW);
            }
        }
        if (i < start)
            continue;
        cell.m_layout = {x, y, x + S::CW, y + S::CH};
        // In a partial layout the column's window position normally still holds, so new cells can
        // be placed at once. If the column moves after all, Relayout calls ScrollTo, which places
        // them again; a full layout leaves it entirely to that call.
        if (!full)
            cell.m_visible = cell.m_layout.Moved(m_visible.left, m_visible.top);
    }
    // An index equal to the size means that nothing is waiting; the next Add lowers it.
    m_firstChanged = m_cells.size();
    // A column with a new outline shifts the ones behind it, and this flag is how Relayout learns
    // of that.
    if (!(before == m_layout))
        m_reposition = true;
}

// The column's own m_visible has to be current, since the cells are offset from its corner.
void CRMLapchartColumn::PlaceVisible(size_t from)
{
    for (size_t i = from; i < m_cells.size(); ++i)
        m_cells[i]->m_visible = m_cells[i]->m_layout.Moved(m_visible.left, m_visible.top);
}

// --- Chart -----------------------------------------------------------------------------------

CRMLapchart::CRMLapchart(QWidget* parent) : CRMBaseChart(parent)
{
    setObjectName(kClassName);
    setWindowTitle(kClassName);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    m_dropRegistered = true;
    // exec blocks until the drag ends. It is held as a function so that another runner can take
    // its place.
    m_dragRunner = [](QDrag& drag) { drag.exec(Qt::MoveAction); };
    for (int i = 0; i < 6; ++i)
        m_cursors[i] = QCursor(Qt::ArrowCursor);
}

CRMLapchart::~CRMLapchart()
{
    Clear();
    if (CRMLapView* view = LapView())
        DetachLapView(view);
}

// The stored pointer may dangle once the view is gone, so use of the view goes through this check
// and has to accept null.
CRMLapView* CRMLapchart::LapView() const
{
    // A lap view that goes away tells nobody; it only leaves the observer's list.
    return m_lapView != nullptr && IsAttachedTo(m_lapView) ? m_lapView : nullptr;
}

void CRMLapchart::Init(unsigned iconBitmap, int tileBitmap, CRMLapchartCallback* callback)
{
    m_style.Init(iconBitmap);
    m_callback = callback;
    // -1 leaves the skin unchanged. A tile bitmap that cannot be loaded resets it to null, and
    // Paint draws bevelled cells instead.
    if (tileBitmap != -1) {
        QImage tiles = LoadResourceImage(EResourceKind::kBitmap, static_cast<unsigned>(tileBitmap));
        m_skin = tiles.isNull() ? nullptr
                                : std::make_unique<QImage>(tiles.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }
}

// The parameters do not go into the slots in order: b, a, d, c, e, f fill 0 to 5. Slots 0 and 1
// are the idle cursors of a horizontal and a vertical chart, 2 and 3 their panning cursors, 4 is
// shown over a cell and 5 while one is pressed.
void CRMLapchart::SetCursors(unsigned a, unsigned b, unsigned c, unsigned d, unsigned e, unsigned f)
{
    m_cursors[0] = CursorOf(b);
    m_cursors[1] = CursorOf(a);
    m_cursors[2] = CursorOf(d);
    m_cursors[3] = CursorOf(c);
    m_cursors[4] = CursorOf(e);
    m_cursors[5] = CursorOf(f);
}

void CRMLapchart::SetRunLabel(const CBaseRun* run)
{
    // The mode is built anew from the run; a missing run counts as one column. Existing columns
    // keep the direction they were created with, so cells of another mode must be cleared before a
    // new layout, as Refresh does.
    m_mode = 0;
    if (run == nullptr || run->GetType() != CBaseRun::kTypeRace)
        m_mode |= kOneColumn;
    const bool singleCar = run != nullptr && (run->GetFlags() & kRunSingleCar) != 0;
    if (singleCar)
        m_mode |= kVertical | kSingleCarHeader;
    // A race leaves the label empty, since its columns show lap numbers. The single-car test has
    // to come before the plain qualifying one, which matches the same run type.
    char label[128] = "";
    if (run != nullptr && run->GetType() == CBaseRun::kTypePractice)
        std::snprintf(label, sizeof label, " - %s -", TranslateKey("lgLabel_Practice").c_str());
    else if (run != nullptr && run->GetType() == CBaseRun::kTypeQualifying && singleCar)
        std::snprintf(label, sizeof label, "%s", TranslateKey("lgLabel_Single_Car_Qualifying").c_str());
    else if (run != nullptr && run->GetType() == CBaseRun::kTypeQualifying)
        std::snprintf(label, sizeof label, " - %s -", TranslateKey("lgLabel_Qualify").c_str());
    m_label = label;
}

void CRMLapchart::SetRun(uint32_t runId)
{
    CBaseRun* run = m_comm != nullptr ? m_comm->GetRun(runId) : nullptr;
    m_hasRun = run != nullptr;
    m_runId = runId;
    // An unknown run is only recorded as missing; taking away the cells of a former run is left to
    // ClearRun.
    if (run == nullptr)
        return;
    // The mode comes before the attachment, because columns are created according to it.
    SetRunLabel(run);
    m_lapView = m_comm->GetLapView(runId);
    AttachLapView(m_lapView);
}

void CRMLapchart::ClearRun()
{
    // Detaching needs m_lapView, so the pointer is reset only afterwards.
    if (CRMLapView* view = LapView())
        DetachLapView(view);
    m_lapView = nullptr;
    Clear();
    ShowBar(Qt::Horizontal, false);
    ShowBar(Qt::Vertical, false);
    viewport()->update();
    m_hasRun = false;
}

void CRMLapchart::Refresh()
{
    if (!m_hasRun || m_comm == nullptr)
        return;
    const CBaseRun* run = m_comm->GetRun(m_runId);
    if (run == nullptr)
        return;
    const bool race = run->GetType() == CBaseRun::kTypeRace;
    const bool singleCar = (run->GetFlags() & kRunSingleCar) != 0;
    // A race already shown in lap columns with the same single-car state needs nothing. A run that
    // is not a race is rebuilt at each call, which also renews its label.
    if (race && ((m_mode & kOneColumn) == 0) && singleCar == ((m_mode & kSingleCarHeader) != 0))
        return;
    Clear();
    SetRunLabel(run);
    if (CRMLapView* view = LapView())
        OnLapViewLoaded(*view);
}

int CRMLapchart::ClientLength() const { return m_vertical() ? m_clientHeight : m_clientWidth; }

void CRMLapchart::ResetColumnRect(CRMLapchartColumn& column, bool fresh) const
{
    using S = Style;
    // A fresh column has room for one line of cells. For a full layout a horizontal chart again
    // starts at one line, but a vertical one at the client height; LayoutCells extends either when
    // wrapped cells reach past it. Across the scroll axis the size follows the client.
    if (m_vertical())
        column.m_layout = fresh ? SChartRect{S::M, S::S, m_clientWidth - S::M, S::M + S::CH + 2 * S::S}
                                : SChartRect{S::M, S::M, m_clientWidth + S::M - 2 * S::S, m_clientHeight};
    else
        column.m_layout = fresh ? SChartRect{S::M, S::M, S::M + S::CW + 2 * S::S, m_clientHeight - S::M}
                                : SChartRect{S::M, S::M, S::M + S::CW + 2 * S::S, m_clientHeight};
}

CRMLapchartColumn* CRMLapchart::GetColumnFor(uint16_t lap, bool reposition)
{
    // The index of a column is its lap number, so laps without a passing get empty columns: asking
    // for lap 5 when columns 0 to 2 exist creates 3, 4 and 5.
    const size_t index = (m_mode & kOneColumn) != 0 ? 0 : lap;
    const size_t first = m_columns.size();
    while (m_columns.size() <= index) {
        auto column = std::make_unique<CRMLapchartColumn>(static_cast<int>(m_columns.size()), m_vertical());
        ResetColumnRect(*column, true);
        m_columns.push_back(std::move(column));
    }
    // New columns and asked-for ones are placed by the next layout.
    if (m_columns.size() > first)
        m_columns[first]->m_reposition = true;
    if (reposition)
        m_columns[index]->m_reposition = true;
    return m_columns[index].get();
}

void CRMLapchart::AddRow(CRMLapViewRow* row, bool reposition)
{
    auto cell = std::make_unique<CRMLapchartCell>(row);
    // Update has to run before the cell is handed over: it sets the lap that selects the column
    // and the time and flags that Add reads.
    cell->Update((m_mode & kOneColumn) != 0);
    m_cellsByKey[row->m_key] = cell.get();
    // The lap is read before the pointer is moved from, as C++17 evaluates the object expression
    // ahead of the arguments. The column owns the cell; the map keeps a plain pointer.
    GetColumnFor(cell->m_lap, reposition)->Add(std::move(cell));
}

void CRMLapchart::RemoveCell(CRMLapchartCell* cell)
{
    // The chart's own pointers go first, since the cell is destroyed when the result of Remove is
    // discarded below. The row must still exist, as its key is read through the cell.
    if (cell == m_hovered)
        m_hovered = nullptr;
    if (cell == m_dropCell)
        m_dropCell = nullptr;
    m_cellsByKey.erase(cell->m_row->m_key);
    if (cell->m_column != nullptr)
        cell->m_column->Remove(cell);
}

void CRMLapchart::DeleteTrailingEmptyColumns()
{
    // Only the end may be trimmed: removing an empty column in the middle would break the match
    // between index and lap.
    while (!m_columns.empty() && m_columns.back()->m_cells.empty())
        m_columns.pop_back();
}

const CRMLapchartCell* CRMLapchart::FindCell(uint32_t rowKey) const
{
    const auto found = m_cellsByKey.find(rowKey);
    return found != m_cellsByKey.end() ? found->second : nullptr;
}

void CRMLapchart::Reposition(size_t from)
{
    int edge = Style::M;
    // Columns before the given index stay in place and the next one follows the last of them: if
    // column 1 ends at 150, column 2 starts at 150 + M.
    if (from > 0 && from <= m_columns.size())
        edge = (m_vertical() ? m_columns[from - 1]->m_layout.bottom : m_columns[from - 1]->m_layout.right) + Style::M;
    for (size_t i = from; i < m_columns.size(); ++i) {
        SChartRect& r = m_columns[i]->m_layout;
        if (m_vertical()) {
            r = r.Moved(0, edge - r.top);
            edge = r.bottom + Style::M;
        } else {
            r = r.Moved(edge - r.left, 0);
            edge = r.right + Style::M;
        }
    }
}

void CRMLapchart::UpdateScrollRange()
{
    m_extent = m_columns.empty()
                   ? 0
                   : Style::M + (m_vertical() ? m_columns.back()->m_layout.bottom : m_columns.back()->m_layout.right);
    const Qt::Orientation axis = m_vertical() ? Qt::Vertical : Qt::Horizontal;
    const Qt::Orientation other = m_vertical() ? Qt::Horizontal : Qt::Vertical;
    const int length = ClientLength();
    if (length < m_extent) {
        // The page is the visible share of the content: a length of 500 in an extent of 2000 gives
        // a quarter of kScrollRange, and never less than 1.
        const int page = std::max(1, static_cast<int>(static_cast<double>(length) / m_extent * kScrollRange));
        ShowBar(axis, true, page);
        ShowBar(other, false);
    } else {
        ShowBar(axis, false);
    }
}

void CRMLapchart::Relayout(bool full, bool follow)
{
    ++m_layoutDepth;
    const int offset = GetOffset();
    // Read before the layout changes the extent, so that a chart standing at its end follows new
    // rows. With extent 2000 and length 500, offset 1491 counts as the end (1500 < 1501) and 1490
    // does not. The follow argument has an effect only in a full layout.
    const bool atEnd = m_extent - ClientLength() < offset + 10 || (full && follow);
    int firstChanged = -1;
    for (size_t i = 0; i < m_columns.size(); ++i) {
        CRMLapchartColumn& column = *m_columns[i];
        if (full) {
            ResetColumnRect(column, false);
            column.m_reposition = false;
            column.LayoutCells(true);
        } else if (column.m_changed) {
            column.LayoutCells(false);
        }
        // The first column that changed its outline is enough, because Reposition moves all
        // columns behind it in one pass.
        if (firstChanged < 0 && (column.m_reposition || (full && i == 0)))
            firstChanged = static_cast<int>(i);
        column.m_reposition = false;
        column.m_changed = false;
    }
    bool changed = false;
    if (firstChanged >= 0) {
        Reposition(static_cast<size_t>(firstChanged));
        UpdateScrollRange();
        changed = true;
    }
    // Both calls renew the window positions after columns moved; the second keeps the offset but
    // lets ScrollTo limit it if the content became shorter.
    if (atEnd)
        ScrollTo(m_extent - ClientLength());
    else if (changed)
        ScrollTo(GetOffset());
    --m_layoutDepth;
    if (atEnd || changed)
        viewport()->update();
}

void CRMLapchart::ScrollTo(int offset)
{
    const int length = ClientLength();
    // The end is limited first and zero last, so short content stays at the start: extent 300 and
    // length 500 give -200, which becomes 0.
    if (m_extent < offset + length)
        offset = m_extent - length;
    offset = std::max(0, offset);
    (m_vertical() ? m_offsetY : m_offsetX) = offset;
    // The visible columns form a half-open range: m_lastVisible is one past the last, and -1 in
    // both means none. Columns outside keep old cell positions, so painting and hit tests must
    // stay within the range.
    m_firstVisible = -1;
    m_lastVisible = -1;
    for (size_t i = 0; i < m_columns.size(); ++i) {
        CRMLapchartColumn& column = *m_columns[i];
        column.m_visible = m_vertical() ? column.m_layout.Moved(0, -offset) : column.m_layout.Moved(-offset, 0);
        const int nearEdge = m_vertical() ? column.m_visible.top : column.m_visible.left;
        const int farEdge = m_vertical() ? column.m_visible.bottom : column.m_visible.right;
        if (farEdge >= 0 && nearEdge <= length) {
            column.PlaceVisible();
            if (m_firstVisible < 0)
                m_firstVisible = static_cast<int>(i);
            m_lastVisible = static_cast<int>(i) + 1;
        }
    }
    if (m_columns.empty() && offset >= m_extent)
        return;
    // An empty chart has extent 0, which must not reach the division.
    if (m_extent > 0) {
        QScrollBar* bar = Bar(m_vertical() ? Qt::Vertical : Qt::Horizontal);
        // Setting the bar from here must not send a value change back as a new scroll command.
        const QSignalBlocker block(bar);
        bar->setValue(static_cast<int>(static_cast<double>(offset) / m_extent * kScrollRange));
    }
}

void CRMLapchart::OnScrollCommand(int code, int thumb)
{
    QScrollBar* bar = Bar(m_vertical() ? Qt::Vertical : Qt::Horizontal);
    const int position = ScrollPosition(code, bar->value(), bar->pageStep(), thumb);
    // The bar position is a share of the whole extent: half of kScrollRange in an extent of 2000
    // scrolls to 1000.
    ScrollTo(static_cast<int>(static_cast<double>(position) / kScrollRange * m_extent));
    {
        const QSignalBlocker block(bar);
        // ScrollTo set the bar to a value rounded through the pixel offset; the requested position
        // is put back.
        bar->setValue(position);
    }
    viewport()->update();
}

void CRMLapchart::OnScroll(Qt::Orientation, int code, int thumb) { OnScrollCommand(code, thumb); }

void CRMLapchart::Clear()
{
    // Cells die with their columns, so the map and the hover and drop pointers are emptied along
    // with them. Mode, label and lap view stay, which lets the caller refill the chart at once.
    m_cellsByKey.clear();
    m_columns.clear();
    m_firstVisible = -1;
    m_lastVisible = -1;
    m_offsetX = 0;
    m_offsetY = 0;
    m_extent = 0;
    m_hovered = nullptr;
    m_dropCell = nullptr;
    m_panning = false;
}

// --- Lap view --------------------------------------------------------------------------------

void CRMLapchart::OnLapViewLoaded(CRMLapView& view)
{
    // Starts from nothing, so a repeated load or a call from Refresh adds no cell twice.
    OnLapViewCleared(view);
    for (CRMLapViewRow* row : view.GetOrderedRows())
        AddRow(row, false);
    // Full and follow together end the scroll position at the last column.
    Relayout(true, true);
    viewport()->update();
}

void CRMLapchart::OnRowsAdded(CRMLapView&, const std::vector<CRMLapViewRow*>& rows)
{
    // A row that already has a cell is skipped; a second cell would leave the first one in its
    // column with no entry in the map.
    for (CRMLapViewRow* row : rows)
        if (m_cellsByKey.count(row->m_key) == 0)
            AddRow(row, true);
    Relayout(false, true);
    viewport()->update();
}

void CRMLapchart::OnRowsChanged(CRMLapView&, const std::vector<CRMLapViewRow*>& rows)
{
    for (CRMLapViewRow* row : rows) {
        const auto found = m_cellsByKey.find(row->m_key);
        if (found == m_cellsByKey.end())
            continue;
        CRMLapchartCell* cell = found->second;
        // The row pointer is renewed before Update reads through it.
        cell->m_row = row;
        // With lap and time unchanged the cell stays where it is, and the repaint at the end shows
        // its new colours.
        if (!cell->Update((m_mode & kOneColumn) != 0))
            continue;
        const bool hovered = cell == m_hovered;
        CRMLapchartColumn* column = cell->m_column;
        // The cell leaves its column and joins another, or the same one at a new position, as the
        // same object.
        std::unique_ptr<CRMLapchartCell> owned = column != nullptr ? column->Remove(cell) : nullptr;
        if (owned == nullptr)
            continue;
        GetColumnFor(owned->m_lap, false)->Add(std::move(owned));
        if (!hovered && cell == m_hovered)
            m_hovered = nullptr;
    }
    // Trimmed after all rows, since a column emptied by one row may be filled by the next.
    DeleteTrailingEmptyColumns();
    Relayout(false, true);
    viewport()->update();
}

void CRMLapchart::OnRowsRemoved(CRMLapView&, const std::vector<CRMLapViewRow*>& rows)
{
    for (CRMLapViewRow* row : rows) {
        const auto found = m_cellsByKey.find(row->m_key);
        if (found != m_cellsByKey.end())
            RemoveCell(found->second);
    }
    DeleteTrailingEmptyColumns();
    Relayout(false, false);
    viewport()->update();
}

void CRMLapchart::OnLapViewCleared(CRMLapView&)
{
    Clear();
    ShowBar(Qt::Horizontal, false);
    ShowBar(Qt::Vertical, false);
    viewport()->update();
}

// --- Painting --------------------------------------------------------------------------------

void CRMLapchart::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    CUTF8DC target(&painter);
    const QRect clip = event->rect();
    CZTLMemoryDC dc(&target, clip);
    // QRect's right and bottom are the last pixels inside, so 1 is added for the exclusive edges
    // of SChartRect.
    const SChartRect clipBox{clip.left(), clip.top(), clip.right() + 1, clip.bottom() + 1};
    dc.FillSolidRect(clip, GetSysColor(COLOR_BTNFACE));
    if (m_firstVisible < 0)
        return;
    for (int i = m_firstVisible; i < m_lastVisible; ++i) {
        const CRMLapchartColumn& column = *m_columns[static_cast<size_t>(i)];
        const SChartRect v = column.m_visible;
        if (!v.Intersects(clipBox))
            continue;
        dc.Draw3dRect(ToQRect(v), 0xFFFFFF, 0x000000);
        const SChartRect inner{v.left + 1, v.top + 1, v.right - 1, v.bottom - 1};
        dc.FillSolidRect(ToQRect(inner), Style::kColumnBackground);
        // The header is a strip of width W on the left of a vertical column, or of height H along
        // the top of a horizontal one; LayoutCells keeps the same space free of cells.
        const SChartRect header = m_vertical()
                                      ? SChartRect{inner.left - 1, inner.top, inner.left - 1 + Style::W, inner.bottom}
                                      : SChartRect{inner.left, inner.top - 1, inner.right, inner.top + Style::H + 1};
        dc.FillSolidRect(ToQRect(header), Style::kGradientStart);
        DrawGradient(&dc, header.left, header.top, header.right, header.bottom, Style::kGradientStart,
                     Style::kGradientEnd, !m_vertical());
        dc.SetBkMode(TRANSPARENT);
        SChartRect text = header.Moved(0, -3);
        const QString title = (m_mode & kOneColumn) != 0 ? Utf8ToQString(m_label) : QString::number(column.m_lap);
        if ((m_mode & kSingleCarHeader) != 0) {
            text.left += 5;
            text.top += 5;
            dc.SelectFont(m_style.m_fontB);
            dc.SetTextColor(Style::kSingleCarHeaderText);
            QRect box = ToQRect(text);
            dc.DrawText(title, box, DT_WORDBREAK | DT_NOPREFIX);
        } else {
            text.top += 2;
            dc.SelectFont(m_style.m_fontA);
            dc.SetTextColor(Style::kHeaderText);
            QRect box = ToQRect(text);
            dc.DrawText(title, box, DT_SINGLELINE | DT_NOPREFIX | ((m_mode & kOneColumn) != 0 ? DT_LEFT : DT_CENTER));
        }
        dc.SelectFont(m_style.m_fontE);
        dc.SetTextColor(Style::kCountText);
        QRect countBox = ToQRect(header);
        dc.DrawText(QString::number(column.m_count), countBox, DT_RIGHT | DT_BOTTOM | DT_SINGLELINE);
        // Selected after the header texts, because cells draw their numbers with the painter's
        // current font and prepared them for font C.
        dc.SelectFont(m_style.m_fontC);
        for (const auto& cell : column.m_cells)
            if (cell->m_visible.Intersects(clipBox))
                cell->Paint(dc, m_style, m_skin.get());
    }
}

void CRMLapchart::RepaintCell(const CRMLapchartCell* cell)
{
    if (cell != nullptr)
        viewport()->update(ToQRect(cell->m_visible));
}

// --- Size, mouse and wheel -------------------------------------------------------------------

void CRMLapchart::resizeEvent(QResizeEvent* event)
{
    CRMBaseChart::resizeEvent(event);
    const QSize size = viewport()->size();
    // Only the size across the scroll axis decides how many cells fit on a line. A change along it
    // needs a new scroll range but no new cell positions.
    const bool acrossChanged = m_vertical() ? size.width() != m_clientWidth : size.height() != m_clientHeight;
    m_clientWidth = size.width();
    m_clientHeight = size.height();
    // Showing or hiding a bar inside a layout resizes the client again: the running layout
    // finishes with the size it started with, and the range follows the new one.
    if (!acrossChanged || m_layoutDepth > 0)
        UpdateScrollRange();
    else
        Relayout(true, false);
    // Limits the offset to the new size and sets the visible range again.
    ScrollTo(GetOffset());
}

CRMLapchartCell* CRMLapchart::HitTest(int x, int y) const
{
    if (m_firstVisible < 0)
        return nullptr;
    for (int i = m_firstVisible; i < m_lastVisible; ++i) {
        const CRMLapchartColumn& column = *m_columns[static_cast<size_t>(i)];
        if (!column.m_visible.Contains(x, y))
            continue;
        for (const auto& cell : column.m_cells)
            if (cell->m_visible.Contains(x, y))
                return cell.get();
        // Columns do not overlap, so a point in a column's header or free space ends the search.
        return nullptr;
    }
    return nullptr;
}

void CRMLapchart::SetHovered(CRMLapchartCell* cell)
{
    // Staying on the same cell returns early, which keeps its pressed mark; moving to another cell
    // clears the mark on both.
    if (cell == m_hovered)
        return;
    if (m_hovered != nullptr) {
        m_hovered->m_flags &= ~(CRMLapchartCell::kHovered | CRMLapchartCell::kPressed);
        RepaintCell(m_hovered);
    }
    m_hovered = cell;
    if (cell != nullptr) {
        cell->m_flags |= CRMLapchartCell::kHovered;
        cell->m_flags &= ~CRMLapchartCell::kPressed;
        RepaintCell(cell);
    }
}

void CRMLapchart::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (m_panning) {
        // The content follows the pointer: moving it from 200 to 190 raises the offset by 10. The
        // last point is renewed at each event, so every step counts once.
        if (m_vertical())
            ScrollTo(m_offsetY + (m_last.y() - p.y()));
        else
            ScrollTo(m_offsetX + (m_last.x() - p.x()));
        m_last = p;
        viewport()->update();
        return;
    }
    CRMLapchartCell* cell = HitTest(p.x(), p.y());
    SetHovered(cell);
    viewport()->setCursor(cell != nullptr ? m_cursors[4] : m_cursors[m_vertical() ? 1 : 0]);
}

void CRMLapchart::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint p = event->position().toPoint();
    CRMLapchartCell* cell = HitTest(p.x(), p.y());
    // A press can arrive without a move before it, so the cell under it is hovered first. A press
    // on no cell starts panning instead.
    if (cell == nullptr || cell != m_hovered) {
        if (cell != nullptr)
            SetHovered(cell);
        else {
            viewport()->setCursor(m_cursors[m_vertical() ? 3 : 2]);
            m_panning = true;
            m_last = p;
            return;
        }
    }
    cell->m_flags |= CRMLapchartCell::kHovered | CRMLapchartCell::kPressed;
    RepaintCell(cell);
    viewport()->setCursor(m_cursors[5]);
    const CRMLapViewRow& row = *cell->m_row;
    const uint32_t kind = row.GetKind();
    // Of the rows that can be dragged, a flag of colour 1 whose m_timeA and m_timeB differ is held
    // back.
    const bool movedGreen = kind == CRMLapViewRow::kKindFlag && row.GetFlagColour() == 1 && row.m_timeA != row.m_timeB;
    // This stays the last step: the drag blocks here, and row changes delivered meanwhile may
    // destroy the cell.
    if ((kind == CRMLapViewRow::kKindManual || kind == CRMLapViewRow::kKindFlag) && !movedGreen)
        StartDrag(cell);
}

void CRMLapchart::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    CRMLapchartCell* cell = HitTest(p.x(), p.y());
    const bool overHovered = cell != nullptr && cell == m_hovered;
    if (event->button() == Qt::LeftButton) {
        if (overHovered) {
            // The cell is settled before the callback and not touched after it, as the callback
            // may change the rows.
            cell->m_flags &= ~CRMLapchartCell::kPressed;
            RepaintCell(cell);
            viewport()->setCursor(m_cursors[4]);
            if (m_callback != nullptr)
                m_callback->OnCellClicked(cell->m_row);
        } else {
            viewport()->setCursor(m_cursors[m_vertical() ? 1 : 0]);
            m_panning = false;
        }
    } else if (event->button() == Qt::RightButton && overHovered) {
        cell->m_flags &= ~CRMLapchartCell::kPressed;
        RepaintCell(cell);
        viewport()->setCursor(m_cursors[0]);
        if (m_callback != nullptr)
            m_callback->OnCellRightClicked(cell->m_row);
    }
}

void CRMLapchart::wheelEvent(QWheelEvent* event)
{
    ScrollTo(GetOffset() + event->angleDelta().y());
    viewport()->update();
}

// --- Drag and drop ---------------------------------------------------------------------------

void CRMLapchart::StartDrag(CRMLapchartCell* cell)
{
    m_dropCell = cell;
    m_draggedRowId = cell->m_row->m_key;
    auto* data = new QMimeData;
    const uint32_t id = m_draggedRowId;
    // The data carries the row key, but a drop tests only that the format is present; the row to
    // move is taken from m_draggedRowId.
    data->setData(kDragFormat, QByteArray(reinterpret_cast<const char*>(&id), sizeof id));
    QDrag drag(this);
    drag.setMimeData(data);  // the drag owns it
    // Set only while the drag runs, so that IsOwnDrag can tell this drag from others.
    m_dragData = data;
    m_dragRunner(drag);
    m_dragData = nullptr;
    // The drag ends without a release on the chart: the pressed cell is let go here.
    if (m_hovered != nullptr) {
        m_hovered->m_flags &= ~CRMLapchartCell::kPressed;
        RepaintCell(m_hovered);
    }
}

bool CRMLapchart::IsOwnDrag(const QMimeData* data) const
{
    // The pointer comparison ties the offered data to the running drag; with none running
    // m_dragData is null and the answer is false.
    return data != nullptr && m_dragData != nullptr && data == m_dragData && data->hasFormat(kDragFormat);
}

void CRMLapchart::ClearDropMarker()
{
    if (m_dropCell != nullptr && m_dropCell->m_dropMarker != 0) {
        m_dropCell->m_dropMarker = 0;
        RepaintCell(m_dropCell);
    }
}

void CRMLapchart::dragEnterEvent(QDragEnterEvent* event)
{
    // The format alone decides here, so that move events follow; DragOver then decides for the
    // position and the source.
    if (event->mimeData()->hasFormat(kDragFormat)) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void CRMLapchart::dragMoveEvent(QDragMoveEvent* event)
{
    if (DragOver(event->position().toPoint(), event->mimeData())) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

bool CRMLapchart::DragOver(const QPoint& p, const QMimeData* data)
{
    CRMLapchartCell* cell = data != nullptr && data->hasFormat(kDragFormat) ? HitTest(p.x(), p.y()) : nullptr;
    if (cell == nullptr || cell->m_row->m_key == m_draggedRowId || !IsOwnDrag(data)) {
        ClearDropMarker();
        return false;
    }
    // The old marker is cleared while m_dropCell still points to its cell; afterwards nothing
    // would lead back to it.
    if (cell != m_dropCell) {
        ClearDropMarker();
        m_dropCell = cell;
    }
    // For a cell of height 20 with its top at 100, y = 109 gives 1 (before) and y = 110 gives 2
    // (after).
    const int marker = p.y() - cell->m_visible.top < cell->m_visible.Height() / 2 ? 1 : 2;
    if (cell->m_dropMarker != marker) {
        cell->m_dropMarker = marker;
        RepaintCell(cell);
    }
    return true;
}

void CRMLapchart::dragLeaveEvent(QDragLeaveEvent*) { ClearDropMarker(); }

void CRMLapchart::dropEvent(QDropEvent* event)
{
    if (Drop(event->position().toPoint(), event->mimeData())) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

bool CRMLapchart::Drop(const QPoint& p, const QMimeData* data)
{
    CRMLapchartCell* cell = HitTest(p.x(), p.y());
    // Read before ClearDropMarker sets it to 0. A marker of 0 means that no accepted DragOver
    // preceded the drop here, and the drop is refused.
    const int marker = cell != nullptr ? cell->m_dropMarker : 0;
    ClearDropMarker();
    // Only this chart's own drag moves a row, and only the row recorded when it started: a block
    // offered by another chart or program names no row here.
    CRMLapView* view = LapView();
    if (!IsOwnDrag(data) || cell == nullptr || marker == 0 || cell->m_row->m_key == m_draggedRowId || view == nullptr)
        return false;
    // The row may have left the view while the drag ran, so it is looked up again by key.
    const CRMLapViewRow* dragged = view->FindRow(m_draggedRowId);
    if (dragged == nullptr)
        return false;
    CRMModifyLapViewRow* copy = view->ModifyRow(*dragged);
    // The row lands 1000 units beside its target: for a target at 5000000 the upper half gives
    // 4999000 and the lower half 5001000. Cells closer to the target than that remain between the
    // two.
    copy->m_passingTime = cell->m_row->m_passingTime + (marker == 1 ? -1000 : 1000);
    view->Commit(0, 0);
    return true;
}

}  // namespace ravelo
