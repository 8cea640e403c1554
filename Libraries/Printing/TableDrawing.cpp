// How a table paints itself: title band, header band with its "^" header lines, data rows from
// the view, markings of special cells, grid lines, border and the background picture. All
// coordinates are layout units; on paper every rectangle goes through ToPrinterRect.

#include <QPainter>

#include "Libraries/Printing/MainWnd.h"
#include "Libraries/Printing/Table.h"
#include "Libraries/Printing/UTF8EditListCtrl.h"
#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/DC.h"
#include "console/controls/FontConversion.h"
#include "framework/kernel/TimeTexts.h"
#include "framework/views/TTView.h"

namespace ravelo {

namespace {

// Each part is at most 255, so only pure white reaches the sum of 765. Callers treat white as no
// fill, which leaves the background picture visible.
bool IsWhite(COLORREF colour) { return GetRValue(colour) + GetGValue(colour) + GetBValue(colour) == 765; }

// Splits at each "^" and returns at least one line, so the caller can take size() - 1 as the last
// index. "a^b" gives two lines, "a^" gives "a" and an empty one, and an empty text gives one empty
// line.
std::vector<std::string> HeaderLines(const std::string& text)
{
    std::vector<std::string> lines(1);
    for (char c : text) {
        if (c == '^')
            lines.emplace_back();
        else
            lines.back() += c;
    }
    return lines;
}

}  // namespace

QRect CTable::DeviceRect(CDC* dc, const QRect& rect) const
{
    return IsPrinting(dc) && m_window != nullptr ? m_window->ToPrinterRect(rect) : rect;
}

// Rectangles without area are skipped before the conversion to paper, so callers may pass ones
// that have collapsed.
void CTable::FillRect(CDC* dc, const QRect& rect, COLORREF colour) const
{
    if (rect.width() > 0 && rect.height() > 0)
        dc->FillSolidRect(DeviceRect(dc, rect), colour);
}

void CTable::DrawPicture(CDC* dc)
{
    if (m_pictureFile.empty() || !m_picture.IsValid() || dc->GetPainter() == nullptr)
        return;
    // Columns overlap by one unit, so the picture is narrower than the plain sum: widths 100, 80
    // and 60 total 240, and 240 - 3 + 1 = 238 is where the last column ends.
    const QRect target(m_x, m_y, m_totalWidth - m_columnCount + 1, m_height);
    if (target.width() > 0 && target.height() > 0)
        dc->GetPainter()->drawImage(DeviceRect(dc, target), m_picture.GetImage());
}

// Paints the text one unit right and down in the shadow colour. It uses the font already set in
// the shared layout and replaces the layout's text, so callers run it before the real text and
// then call SetText again.
void CTable::DrawShadowText(CDC* dc, const QRect& rect, const std::string& text, unsigned)
{
    if (m_textShadow == 0 || m_window == nullptr || text.empty())
        return;
    const COLORREF old = dc->SetTextColor(m_shadowColour);
    CTLTextLayout& layout = m_window->GetTextLayout();
    layout.SetText(text.c_str());
    layout.Draw(dc, DeviceRect(dc, rect.translated(1, 1)), 1.0);
    dc->SetTextColor(old);
}

// Paints from back to front: picture, title, then column by column the header, grid lines and
// cells, and at last the frame and the base class's part for a selected table. The layout object
// belongs to the window and is shared, so flags and fonts are set here before use.
void CTable::Draw(CDC* dc, bool dragging, int page)
{
    // A table bound to a view from outside (the report engine's) draws without a result manager.
    if ((m_rmComm == nullptr && ShownView() == nullptr) || dc == nullptr || dc->GetPainter() == nullptr ||
        m_window == nullptr)
        return;
    // While editing, the list control stands in for the table. Each paint moves it along with the
    // scroll position, and nothing else is drawn.
    if (m_inPlaceEditing && m_listControl) {
        const QPoint scroll = m_window->GetScrollPosition();
        m_listControl->setGeometry(m_x - 2 - scroll.x(), m_y + m_titleHeight - scroll.y(), m_width, m_height);
        m_listControl->update();
        return;
    }
    CTLTextLayout& layout = m_window->GetTextLayout();
    layout.SetLayoutFlags(CTLTextLayout::kHeightFree);
    layout.SetVertAlign(CTLTextLayout::kVCentre);
    DrawPicture(dc);
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    const int X = m_x;
    const int Y = m_y;
    const int W = m_width;
    const int H = m_height;
    const int TH = m_titleHeight;
    const int HH = m_headerHeight;
    const int RH = m_rowHeight;
    const int R = m_rowsPerPage;
    const int B = m_borderWidth;
    const int HB = m_headerLineWidth;
    const int VL = m_vLineWidth;
    const int HL = m_hLineWidth;
    const int UL = m_underlineWidth;

    const QRect titleBand = MakeRect(X, Y, X + W, Y + TH);
    // The placeholder is stored in m_title itself, so it stays the table's title after this paint.
    if (m_title.empty())
        m_title = TranslateKey("lgHeader_No_Current_Run");
    if (TH > 10) {
        // Through the layout engine, so that the title has its size on paper as on screen.
        layout.SetHorzAlign(CTLTextLayout::kCentre);
        if (layout.SetFont(m_titleFont, -m_titleFont.lfHeight)) {
            DrawShadowText(dc, titleBand, m_title, 0x25);
            dc->SetTextColor(m_titleColour);
            layout.SetText(m_title.c_str());
            layout.Draw(dc, DeviceRect(dc, titleBand), 1.0);
        }
    }

    int cx = B;
    for (size_t index = 0; index < m_columns.size(); ++index) {
        CTableColumn& c = *m_columns[index];
        const bool first = index == 0;
        // The angle is stored in the column's own font, in tenths of a degree, so 900 is a quarter
        // turn. Only 0 and 900 are switched; a font with another angle keeps it.
        if (m_verticalHeaders != 0 && c.headerFont.lfEscapement == 0) {
            c.headerFont.lfEscapement = 900;
            c.headerFont.lfOrientation = 900;
            c.headerVAlign = 8;
        } else if (m_verticalHeaders == 0 && c.headerFont.lfEscapement == 900) {
            c.headerFont.lfEscapement = 0;
            c.headerFont.lfOrientation = 0;
            c.headerVAlign = 4;
        }
        // A selected table that is dragged with m_drawWhileDragging at 0 skips headers and cells,
        // but cx still advances, so the column lines and the frame show its shape.
        const bool linesOnly = m_drawWhileDragging == 0 && dragging && m_selected;
        if (!linesOnly) {
            if (!IsWhite(c.headerBackColour) && HH != 0) {
                // The first column also fills the strip between the table's left edge and its own
                // start, which no other column covers.
                if (first)
                    FillRect(dc, MakeRect(X, Y + TH + HB, X + B + HB + 1, Y + TH + HH + 1), c.headerBackColour);
                FillRect(dc, MakeRect(X + cx, Y + TH + HB, X + cx + c.width - 1, Y + TH + HH + 1), c.headerBackColour);
            }
            const std::vector<std::string> lines = HeaderLines(c.displayAs);
            const int m = static_cast<int>(lines.size()) - 1;
            const int h = c.headerFont.lfHeight;
            for (int k = 0; k <= m && HH > 5; ++k) {
                const int left = first ? X + cx + HB / 2 + (HB / 2 - B) + 2 : X + cx + HB / 2 + 2;
                // Each header line gets its own box. The font height h is normally negative, so -k
                // * h moves down: with h = -12 and two lines, the first box ends 12 units higher
                // and the second starts 12 units lower than a single line's box would.
                QRect box = MakeRect(left, Y + HB + TH - k * h - 2, X + cx + c.width - HB / 2 - 2,
                                     Y + TH + HH + 2 + (m - k) * h);
                std::string line = lines[static_cast<size_t>(k)];
                // An empty line is skipped but still counted in k, so "a^^b" leaves a gap between
                // its lines.
                if (line.empty() || h == 0)
                    continue;
                // The extra space gives the slanted last letter room on the right.
                if (c.headerFont.lfItalic != 0)
                    line += ' ';
                if (!layout.SetFont(c.headerFont, -h))
                    continue;
                layout.SetHorzAlign(static_cast<uint8_t>(c.headerAlign));
                DrawShadowText(dc, box, line, static_cast<unsigned>(c.headerVAlign | c.headerAlign | 0x20));
                dc->SetTextColor(c.headerTextColour);
                if (m_verticalHeaders != 0) {
                    // The text is measured with an unrotated copy of the font, and the box's right
                    // edge is then shifted by that length.
                    LOGFONTW upright = c.headerFont;
                    upright.lfEscapement = upright.lfOrientation = 0;
                    dc->SelectFont(FontFromLogFont(upright));
                    box.setRight(RectRight(box) - 20 + dc->GetTextExtent(QString::fromUtf8(line.c_str())).width() - 1);
                }
                layout.SetText(line.c_str());
                layout.Draw(dc, DeviceRect(dc, box), 1.0);
            }
            // Starts at 1 because these lines lie between rows; the outer edges belong to the
            // frame.
            for (int r = 1; r < R && HL > 0; ++r)
                FillRect(dc,
                         MakeRect(X + cx, Y + TH + HH + HB + r * RH - HL / 2, X + cx + c.width - 1,
                                  Y + TH + HH + HB + r * RH + HL / 2 + 1),
                         m_lineColour);
            // The font is set once for the whole column. DrawCell counts on finding it in the
            // layout when it paints a shadow.
            if (c.dataFont.lfHeight != 0 && layout.SetFont(c.dataFont, -c.dataFont.lfHeight)) {
                dc->SetTextColor(c.dataTextColour);
                for (int r = 0; r < R; ++r) {
                    const int top = Y + TH + HH + HB + 1 + r * RH;
                    DrawCell(
                        dc,
                        MakeRect(X + cx + VL / 2 + 3, top + HL / 2, X + cx + c.width - VL / 2 - 4, top + RH - HL / 2),
                        c, r, page, c.dataTextColour, c.dataBackColour, static_cast<unsigned>(c.dataAlign | 0x24),
                        dragging);
                }
            }
        }
        // The next column starts on this one's last unit, the same overlap that ColumnAtPointer
        // and DrawPicture reckon with.
        cx += c.width - 1;
        if (index + 1 < m_columns.size()) {
            if (m_headerSeparators != 0 && HB >= 1)
                FillRect(dc, MakeRect(X + cx - HB / 2 - 1, Y + TH + 1, X + cx + HB / 2, Y + TH + HH + 1), m_lineColour);
            if (VL != 0)
                FillRect(dc, MakeRect(X + cx - VL / 2 - 1, Y + TH + HH + HB, X + cx + VL / 2, Y + H), m_lineColour);
        }
    }
    if (UL > 0)
        FillRect(dc, MakeRect(X, Y + TH + HH + HB - UL, X + cx, Y + TH + HH + HB), m_lineColour);
    // The frame is four filled strips, not an outline, so its thickness is scaled on paper like
    // every other rectangle. It starts below the title and ends at cx, the end of the last column,
    // not at the table's width.
    if (m_columnCount != 0 && B > 0) {
        const QRect frame = MakeRect(X, Y + TH + 1, X + cx, Y + H);
        FillRect(dc, MakeRect(frame.x(), frame.y(), frame.x() + B, RectBottom(frame)), m_lineColour);
        FillRect(dc, MakeRect(RectRight(frame) - B, frame.y(), RectRight(frame), RectBottom(frame)), m_lineColour);
        FillRect(dc, MakeRect(frame.x(), frame.y(), RectRight(frame), frame.y() + B), m_lineColour);
        FillRect(dc, MakeRect(frame.x(), RectBottom(frame) - B, RectRight(frame), RectBottom(frame)), m_lineColour);
    }
    dc->SetBkMode(oldMode);
    if (m_selected)
        CDrawObject::Draw(dc, dragging, page);
}

// Finds the view cell for row r of the page, paints its marking and background, then its text.
// Each early return leaves the cell as the background shows it.
void CTable::DrawCell(CDC* dc, QRect q, const CTableColumn& c, int r, int page, COLORREF textColour,
                      COLORREF backColour, unsigned format, bool)
{
    const CTTView* view = ShownView();
    if (view == nullptr || m_window == nullptr)
        return;
    int columnIndex = -1;
    // A column normally names its view column by key, which still finds it when the view's order
    // changes. Without a key the stored index is used, with -1 for none.
    if (c.key.empty()) {
        if (c.legacyIndex == -1 || c.legacyIndex >= view->GetColumnCount())
            return;
        columnIndex = c.legacyIndex;
    } else {
        columnIndex = view->FindColumnIndex(c.key);
        if (columnIndex == -1)
            return;
    }
    // Rows past the end of the view stay blank, as on a last page that isn't full.
    const int i = RowForCell(r, page);
    if (i < 0 || i >= static_cast<int>(view->GetOrderedRows().size()))
        return;
    const CTTViewRow* row = view->GetOrderedRows()[static_cast<size_t>(i)];
    const CTTViewCell* cell = row != nullptr ? row->GetCell(columnIndex) : nullptr;
    if (cell == nullptr)
        return;
    std::string text = cell->GetText();
    const CTTColumn* viewColumn = view->GetColumn(columnIndex);
    // This column's text is built from the cell's number with FormatTime instead of taking the
    // cell's own text.
    if (viewColumn != nullptr && viewColumn->GetKey() == "lgHeader_BestTOD") {
        char buffer[64];
        text = FormatTime(buffer, sizeof buffer, cell->GetInt64(), true, 0, false);
    }
    // The right limit for cells that run across the whole table, namely attribute 12 and the info
    // rows.
    const int tableRight = m_x - 4 + TotalColumnWidth();
    CTLTextLayout& layout = m_window->GetTextLayout();
    const uint8_t attribute = cell->GetAttribute();
    bool highlighted = false;
    bool inverse = false;
    if (m_markSpecialFields != 0) {
        // Draw inset the cell by 3 units on each side, so the marking is widened by the same
        // amount to reach the grid lines again.
        QRect marked = MakeRect(q.x() - 3, q.y(), RectRight(q) + 3, RectBottom(q) - 1);
        bool highlight = false;
        if (attribute == 3 || attribute == 4) {
            marked = MakeRect(marked.x(), marked.y() + 1, RectRight(marked), RectBottom(q));
            highlight = view->GetName() != "lgView_Results";
        } else if (attribute == 12) {
            q.setRight(tableRight - 1);
            marked = MakeRect(q.x(), q.y(), RectRight(q), RectBottom(q) + 1);
            highlight = true;
        } else if (attribute == 21) {
            highlight = true;
        } else if (attribute == 19) {
            FillRect(dc, MakeRect(q.x() - 3, q.y(), RectRight(q) + 3, q.y() + 1), RGB(0, 0, 0));
        }
        if (highlight) {
            highlighted = true;
            // A heavier weight alone would hardly show on a font that is already bold, so such a
            // cell is inverted: filled with the text colour and written in the background colour.
            // Other fonts only get weight 900 below.
            if (c.dataFont.lfWeight >= FW_BOLD) {
                FillRect(dc, MakeRect(marked.x(), marked.y() - 1, RectRight(marked), RectBottom(marked)), textColour);
                textColour = backColour;
                inverse = true;
            }
        }
    } else if (attribute == 12) {
        q.setRight(tableRight - 1);
    }
    // An inverted cell has its fill already, and this one would paint over it.
    if (!IsWhite(backColour) && !inverse)
        FillRect(dc, q.adjusted(-3, 0, 3, 0), backColour);
    q.adjust(2, 0, -2, 0);
    bool infoCell = false;
    // Rows without an id carry an info text, whose key is kept in the row's group. It shows in
    // view column 0 and spans the table, while the other columns stay empty. An odd key, such as
    // 5, also asks for the black fill below.
    if (row->GetId() == CTTViewRow::kNoId) {
        const auto infoKey = static_cast<int32_t>(row->GetGroup());
        if (columnIndex == 0 && infoKey != -1) {
            text = view->GetInfoText(infoKey);
            q.setRight(tableRight - 1);
            infoCell = infoKey % 2 != 0;
        } else {
            text.clear();
        }
    }
    DrawShadowText(dc, q, text, format);
    dc->SetTextColor(textColour);
    if (infoCell)
        FillRect(dc, MakeRect(q.x(), q.y(), RectRight(q), RectBottom(q) + 1), RGB(0, 0, 0));
    layout.SetHorzAlign(row->GetId() == CTTViewRow::kNoId ? CTLTextLayout::kLeft : static_cast<uint8_t>(c.dataAlign));
    // Comes after the fills, so a cell without text still gets its background and marking.
    if (text.empty())
        return;
    // Works on a copy, because the heavier weight belongs to this cell and not to the column.
    LOGFONTW font = c.dataFont;
    if (highlighted)
        font.lfWeight = 900;
    layout.SetFont(font, -c.dataFont.lfHeight);
    if (font.lfItalic != 0)
        text += ' ';
    layout.SetVertAlign(CTLTextLayout::kVCentre);
    layout.SetText(text.c_str());
    layout.Draw(dc, DeviceRect(dc, q), 1.0);
    // Puts the column's normal font back into the shared layout. The next cell paints its shadow
    // before it sets a font, so its shadow would otherwise come out in weight 900.
    if (highlighted)
        layout.SetFont(c.dataFont, -c.dataFont.lfHeight);
}

}  // namespace ravelo
