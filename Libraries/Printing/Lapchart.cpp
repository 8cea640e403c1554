/*
 * Draws a run's lap chart from a view of rows and cells and splits it into pages. OpenView
 * attaches the view, whose updates invalidate the chart; LayOut measures the names and the rows
 * that fit, PageCount derives the page grid from that, and DrawChart picks the laps and positions
 * of one page. These three share m_nameWidth, m_rowsPerPage and m_horizontalPages, so their
 * formulas must agree or pages repeat or drop laps. Coordinates are layout units until DeviceRect
 * converts them for a printer.
 */
#include "Libraries/Printing/Lapchart.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <tuple>

#include <QFontMetrics>

#include "Libraries/Printing/MainWnd.h"
#include "Libraries/Printing/PrintDatablock.h"
#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/DC.h"
#include "console/controls/FontConversion.h"
#include "framework/kernel/Parameters.h"
#include "framework/kernel/TTBuffer.h"
#include "framework/views/RMComm.h"
#include "framework/views/TTColumn.h"
#include "framework/views/TTView.h"
#include "framework/views/TTViewCell.h"
#include "framework/views/TTViewRow.h"

namespace ravelo {

namespace {

// A missing cell and a cell without text both give an empty string, so callers can build a
// std::string from the result without a null check.
const char* CellText(const CTTViewRow& row, int index)
{
    const CTTViewCell* cell = row.GetCell(index);
    return cell != nullptr && cell->GetText() != nullptr ? cell->GetText() : "";
}

}  // namespace

// The list is built anew on each call and points at the view's own rows, so it should not be kept
// across a view update. Rows of names, "0", "1", "2" give two laps; without a lap column every row
// after the names counts.
std::vector<const CTTViewRow*> CLapchart::LapRows() const
{
    std::vector<const CTTViewRow*> laps;
    if (m_view == nullptr)
        return laps;
    const std::vector<CTTViewRow*>& rows = m_view->GetOrderedRows();
    const int lapColumn = m_view->FindColumnIndex("lgHeader_Lap");
    // The start crossing (lap 0) is the order the names are listed in, not a lap driven: the
    // laps count from the first crossing after it.
    for (size_t r = 1; r < rows.size(); ++r)
        if (lapColumn < 0 || std::string_view(CellText(*rows[r], lapColumn)) != "0")
            laps.push_back(rows[r]);
    return laps;
}

CLapchart::CLapchart(CRMComm* rmComm, CMainWnd* window, uint32_t origin)
    : CDrawObject(rmComm, window, kLapChart, origin),
      m_regularFont(MakeFont(u"Arial", -9, FW_NORMAL)),
      m_boldFont(MakeFont(u"Arial", -9, FW_BOLD)),
      m_headerFont(MakeFont(u"Arial", -9, FW_BOLD))
{
    m_width = 200;
    m_height = 100;
}

void CLapchart::OnViewUpdate(int code, CTTView& view)
{
    Invalidate();
    if (m_window != nullptr)
        m_window->UpdateScreens();
    // The first two columns are the flag cell and the lap number, the rest positions: 22 columns
    // make 20 rows. A view with fewer than two columns gives 0 rather than a negative count.
    m_rowCount = std::max(0, view.GetColumnCount() - 2);
}

void CLapchart::OnViewDeleted(CTTView& view)
{
    // The view is going away, so the pointer is dropped without a DetachView; a later CloseView
    // then finds nothing to do.
    if (m_view == &view)
        m_view = nullptr;
    Invalidate();
}

bool CLapchart::Serialize(CTTBuffer& buffer, uint32_t version, bool storing)
{
    if (!CDrawObject::Serialize(buffer, version, storing))
        return false;
    if (storing) {
        // The order of these three fields is the stored format, and the read below must match it.
        // Reading restores the run id but opens no view.
        buffer.Write(m_reserved1).Write(m_reserved2).Write(m_runId);
        return !buffer.IsWriteFailed();
    }
    buffer.Read(m_reserved1).Read(m_reserved2).Read(m_runId);
    return !buffer.IsReadFailed();
}

QRect CLapchart::DeviceRect(CDC* dc, const QRect& rect) const
{
    return IsPrinting(dc) && m_window != nullptr ? m_window->ToPrinterRect(rect) : rect;
}

int CLapchart::NameWidth(const char* name) const
{
    return QFontMetrics(FontFromLogFont(m_regularFont)).horizontalAdvance(QString::fromUtf8(name));
}

void CLapchart::DrawText(CDC* dc, const QRect& box, const std::string& text, const LOGFONTW& font, uint8_t align)
{
    if (m_window == nullptr || text.empty())
        return;
    CTLTextLayout& layout = m_window->GetTextLayout();
    layout.SetHorzAlign(align);
    // lfHeight is negative for a character height, as with the -9 set in the constructor, so the
    // layout receives a size of 9.
    layout.SetFont(font, -font.lfHeight);
    layout.SetText(text.c_str());
    layout.Draw(dc, DeviceRect(dc, box), 1.0);
}

void CLapchart::DrawMessage(CDC* dc, const std::string& key)
{
    if (m_width < 60 || m_height < 20)
        return;
    // Black under white, one unit apart: readable on any background.
    const QString text = QString::fromStdString(TranslateKey(key));
    for (const auto& [dx, dy, colour] :
         {std::tuple{-24, -10, RGB(0, 0, 0)}, std::tuple{-25, -11, RGB(255, 255, 255)}}) {
        const QPoint at = DeviceRect(dc, QRect(m_x + m_width / 2 + dx, m_y + m_height / 2 + dy, 1, 1)).topLeft();
        dc->SetTextColor(colour);
        dc->TextOut(at.x(), at.y(), text);
    }
}

void CLapchart::Draw(CDC* dc, bool dragging, int page)
{
    if (dc == nullptr || dc->GetPainter() == nullptr)
        return;
    if (m_window != nullptr) {
        CTLTextLayout& layout = m_window->GetTextLayout();
        // The layout belongs to the window and is shared, so the flags and vertical alignment that
        // DrawText relies on are set again for each drawing.
        layout.SetLayoutFlags(CTLTextLayout::kHeightFree);
        layout.SetVertAlign(CTLTextLayout::kVCentre);
    }
    const QFont oldFont = dc->GetFont();
    const COLORREF oldColour = dc->SetTextColor(RGB(0, 0, 0));
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    dc->SelectFont(FontFromLogFont(m_regularFont));
    if (m_view == nullptr)
        DrawMessage(dc, "lgHeader_No_Run_Selected");
    else if (m_view->GetOrderedRows().empty())
        DrawMessage(dc, "lgLabel_Retrieving_Data");
    else if (m_width > 60 && m_height > 40)
        DrawChart(dc, std::max(page, 1));
    // The device gets its old mode, colour and font back before the base class draws over the
    // chart.
    dc->SetBkMode(oldMode);
    dc->SetTextColor(oldColour);
    dc->SelectFont(oldFont);
    CDrawObject::Draw(dc, dragging, page);
}

void CLapchart::DrawChart(CDC* dc, int page)
{
    const CTTViewRow& names = *m_view->GetOrderedRows().front();
    const std::vector<const CTTViewRow*> laps = LapRows();
    const int cw = ColumnWidth();
    const int rh = RowHeight();
    const int left = m_bounds.x();
    const int top = m_bounds.y();
    const int bottom = RectBottom(m_bounds);
    // The stored count is 0 before PageCount has run and also for a run without laps; 1 stands in,
    // as it divides below.
    const int hp = m_horizontalPages > 0 ? m_horizontalPages : 1;
    // A zero marks a layout still to be done, as after ResizeByHandle. Laying out can change the
    // page count, in which case the window has to refresh its screens.
    if (m_nameWidth == 0 || m_rowsPerPage == 0) {
        const int pages = PageCount();
        LayOut();
        if (m_window != nullptr && PageCount() != pages)
            m_window->UpdateScreens();
    }
    // Computed after the layout, which may widen the names. With edges 200 units apart, names 60
    // wide and columns of 20, this is (200 + 20 - 60) / 20 = 8, and 8 - 3 = 5 laps fit on a page.
    const int fit = (RectRight(m_bounds) + cw - m_nameWidth - left) / cw;
    const int firstLap = fit != 0 && fit != 3 ? ((page - 1) % hp) * (fit - 3) : 0;
    // Pages run across the laps first, then down the positions. With 3 pages across, page 5 is the
    // second strip of laps (4 % 3 = 1) and the second block of rows (4 / 3 = 1).
    m_firstRow = ((page - 1) / hp) * m_rowsPerPage;

    // The names column.
    const int x0 = left + 4;
    const int y0 = top + 5;
    DrawText(dc, MakeRect(x0, y0, x0 + m_nameWidth + cw + 10, y0 + rh), TranslateKey("lgLabel_Competitors"), m_boldFont,
             CTLTextLayout::kLeft);
    DrawText(dc, MakeRect(x0 + m_nameWidth + cw + 10, y0, x0 + m_nameWidth + 2 * cw + 60, y0 + rh),
             TranslateKey("lgLabel_Laps"), m_boldFont, CTLTextLayout::kLeft);
    int drawn = 0;
    // Cell 2 holds position 1, hence the offsets. With m_firstRow at 20, the first name drawn is
    // cell 22, position 21, two rows below the headings.
    for (int i = m_firstRow + 2; i < names.GetCellCount(); ++i) {
        const int y = y0 + (i - m_firstRow) * rh;
        if (y + rh >= bottom - 1)
            break;
        DrawText(dc, MakeRect(x0, y, x0 + 18, y + rh), std::to_string(i - 1), m_boldFont, CTLTextLayout::kRight);
        const std::string name = CellText(names, i);
        m_nameWidth = std::max(m_nameWidth, NameWidth(name.c_str()));
        DrawText(dc, MakeRect(x0 + 22, y, x0 + 22 + m_nameWidth, y + rh), name, m_regularFont, CTLTextLayout::kLeft);
        ++drawn;
    }
    // The last page down may draw fewer names; taking the larger value keeps it from shrinking the
    // page size for the others.
    m_rowsPerPage = std::max(m_rowsPerPage, drawn);

    // The lap columns: the lap number and flag row on top, the positions beside their names.
    const int lapLeft = left + 4 + m_nameWidth + cw + 4;
    const int lapsShown = std::max(fit - 3, 0);
    int column = 0;
    for (int r = firstLap; r < static_cast<int>(laps.size()) && column < lapsShown; ++r, ++column) {
        const CTTViewRow& lap = *laps[static_cast<size_t>(r)];
        const int x = lapLeft + column * cw;
        for (int j = 0; j < lap.GetCellCount(); ++j) {
            const CTTColumn* description = m_view->GetColumn(j);
            const std::string& key = description != nullptr ? description->GetKey() : std::string();
            // The first cell is the lap's flag cell, whichever name the server gives its column.
            const bool flags = key == "lgHeader_RMFlags" || j == 0;
            const bool position = key != "lgHeader_Lap" && !flags;
            // Positions of earlier pages are skipped, while the flag cell and lap number come
            // before them and repeat on every page down.
            if (position && j >= 2 && j < m_firstRow + 2)
                continue;
            // The flag cell moves to row 1, where the lap number in cell 1 also goes, so a flag's
            // yellow is painted first and the number over it. Positions shift up by m_firstRow:
            // with 20, cell 22 lands in row 2, beside its name.
            const int row = j == 0 ? 1 : position && j >= 2 ? j - m_firstRow : j;
            const QRect box(x, y0 + row * rh, cw, rh);
            if (RectBottom(box) >= bottom - 1)
                break;
            const CTTViewCell* cell = lap.GetCell(j);
            const std::string text = CellText(lap, j);
            const uint8_t marking = cell != nullptr ? cell->GetAttribute() : 0;
            if (key == "lgHeader_Lap") {
                dc->SetTextColor(RGB(0, 0, 0));
                DrawText(dc, box, text, m_headerFont, CTLTextLayout::kCentre);
            } else if (flags) {
                if (marking == kFlagPeriod)
                    dc->FillSolidRect(DeviceRect(dc, box), RGB(255, 255, 0));
            } else {
                if (marking == kSpecialPassing)
                    dc->FillSolidRect(DeviceRect(dc, box), RGB(200, 200, 255));
                dc->SetTextColor(marking == kGreyPassing ? RGB(128, 128, 128) : RGB(0, 0, 0));
                DrawText(dc, box, text, m_headerFont, CTLTextLayout::kCentre);
            }
            // A thin line tops each filled cell; it comes after the marking's fill, which would
            // otherwise cover it.
            if (j > 0 && !text.empty())
                dc->FillSolidRect(DeviceRect(dc, QRect(box.x(), box.y(), cw, 1)), RGB(0, 0, 0));
        }
    }
    dc->SetTextColor(RGB(0, 0, 0));
}

void CLapchart::LayOut()
{
    if (m_view == nullptr || m_view->GetOrderedRows().empty())
        return;
    const CTTViewRow& names = *m_view->GetOrderedRows().front();
    for (int i = 2; i < names.GetCellCount(); ++i)
        m_nameWidth = std::max(m_nameWidth, NameWidth(CellText(names, i)));
    // The rows the first page draws, as drawing stops them.
    const int rh = RowHeight();
    const int y0 = m_bounds.y() + 5;
    const int bottom = RectBottom(m_bounds);
    int fit = 0;
    // The same bottom test as in DrawChart, where name number fit ends at y0 + (fit + 3) * rh.
    // From top 0 to bottom 100 with rows of 13, five names fit: the fifth ends at 96, a sixth
    // would reach 109.
    while (fit < names.GetCellCount() - 2 && y0 + (fit + 3) * rh < bottom - 1)
        ++fit;
    m_rowsPerPage = fit;
}

void CLapchart::ResizeByHandle(QPoint point, CDC* dc, int handle)
{
    CDrawObject::ResizeByHandle(point, dc, handle);
    m_rowsPerPage = 0;
}

void CLapchart::ExecuteCommand(int commandId)
{
    if (commandId == kDeleteCommand)
        RemoveFromDesigner();
}

void CLapchart::CreateControls() { AddButton(kDeleteBitmap, kDeletePressedBitmap, kDeleteCommand, "Delete"); }

void CLapchart::RemoveFromDesigner()
{
    // The view is detached first, so it no longer refers to the chart when the window is told to
    // delete it.
    CloseView();
    if (m_window != nullptr)
        m_window->DeleteObject(this);
}

std::unique_ptr<CDrawObject> CLapchart::Clone() const
{
    auto clone = std::make_unique<CLapchart>(m_rmComm, m_window, kTemplateOrigin);
    CopyBaseTo(*clone);
    clone->SetOrigin(kTemplateOrigin);
    clone->m_reserved1 = m_reserved1;
    clone->m_reserved2 = m_reserved2;
    clone->m_runId = m_runId;
    // The clone opens a view of its own for the same run. A run id of -1 survives the cast to
    // unsigned and back, and OpenView then opens nothing.
    clone->OpenView(std::string(), CParameters("UniqueID", static_cast<uint32_t>(m_runId)));
    clone->UpdateBounds();
    return clone;
}

// Only the face and character set are taken over; the chart's own sizes and weights stay, so bold
// headings remain bold.
void CLapchart::SetBaseFont(const LOGFONTW& font)
{
    for (LOGFONTW* own : {&m_regularFont, &m_boldFont, &m_headerFont}) {
        own->lfFaceName = font.lfFaceName;
        own->lfCharSet = font.lfCharSet;
    }
}

int CLapchart::PageCount()
{
    if (m_view == nullptr || m_view->GetOrderedRows().empty())
        return 0;
    const int cw = ColumnWidth();
    const int avail = RectRight(m_bounds) - m_nameWidth - m_bounds.x() + cw;
    m_horizontalPages = 1;
    if (avail != 0) {
        // The counterpart of DrawChart's fit - 3. At 5 laps a page, 12 laps round up to (12 + 4) /
        // 5 = 3 pages across.
        const int perPage = avail / cw - 3;
        if (perPage > 0) {
            const auto laps = static_cast<unsigned>(LapRows().size());
            m_horizontalPages = static_cast<int32_t>((laps + static_cast<unsigned>(perPage) - 1) / perPage);
        }
    }
    int vertical = 1;
    if (m_rowsPerPage > 0) {
        // Rounded up as well: 45 positions at 20 a page need 3 pages down, and no positions still
        // count as one.
        vertical = static_cast<int>(std::ceil(static_cast<double>(m_rowCount) / m_rowsPerPage));
        if (vertical == 0)
            vertical = 1;
    }
    return m_horizontalPages * vertical;
}

// The old view is closed before the run id changes. Parameters without a "UniqueID" keep the
// present run, and -1 leaves the chart without a view.
void CLapchart::OpenView(const std::string& viewName, const CParameters& parameters)
{
    CloseView();
    uint32_t id = 0;
    if (parameters.GetUInt("UniqueID", id))
        m_runId = static_cast<int32_t>(id);
    if (m_runId == -1 || m_rmComm == nullptr)
        return;
    m_view = m_rmComm->GetView("lgView_Lapchart", true, parameters, 0);
    AttachView(m_view);
}

void CLapchart::CloseView()
{
    if (m_view == nullptr)
        return;
    DetachView(m_view);
    m_view = nullptr;
}

void CLapchart::SetRun(int32_t runId)
{
    // Passing -1 keeps the present run and reopens its view; with no run at all nothing happens.
    if (runId != -1)
        m_runId = runId;
    if (m_runId == -1)
        return;
    OpenView(std::string(), CParameters("UniqueID", static_cast<uint32_t>(m_runId)));
}

QPoint CLapchart::GetButtonPosition(int commandId)
{
    if (commandId != kDeleteCommand)
        return {0, 0};
    // The button sits 16 units in from the right edge, at m_x + 184 for a width of 200; a chart no
    // wider than the button puts it at the left edge.
    return m_width <= 16 ? QPoint(m_x, m_y) : QPoint(m_x + m_width - 16, m_y);
}

}  // namespace ravelo
