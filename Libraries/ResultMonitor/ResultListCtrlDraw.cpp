// How the table paints itself: background, header band, rows of the view with the paging
// offset, the colour chain of every cell, status pictures and information rows.

#include "Libraries/ResultMonitor/ResultListCtrl.h"

#include "Libraries/ResultMonitor/ResultTheme.h"
#include "console/controls/ControlsLanguageTexts.h"
#include "framework/kernel/Languages.h"
#include "framework/views/TTView.h"

namespace ravelo {

namespace {

// Later values win when they are not empty.
void Override(std::string& target, const std::string& value)
{
    if (!value.empty())
        target = value;
}

}  // namespace

// DrawHeader takes the rectangle by reference and cuts its top, so DrawRows must run after it with
// the same copy; the caller's rectangle stays whole.
void CResultListCtrl::Draw(CDC* dc, const QRect& rect)
{
    if (!HasContent()) {
        DrawPlaceholder(rect, dc);
        return;
    }
    m_pTheme->FillBackground(dc, rect, m_bgColor);
    QRect rows = rect;
    DrawHeader(dc, rows);
    DrawRows(dc, rows);
}

void CResultListCtrl::DrawHeader(CDC* dc, QRect& rect)
{
    if (m_nHideHeader != 0)
        return;
    const int left = rect.x();
    // The edge is x plus width because QRect::right() lies one pixel further left.
    const int right = rect.x() + rect.width();
    const int width = right - left;
    int x = left;
    int used = 0;
    // One pass more than there are columns: the extra one is a filler that paints the band on to
    // the right edge. In a width of 300, columns of 100 and 120 leave a filler of 80; columns of
    // 100, 120 and 150 cut the third to 80 and no filler is drawn.
    for (size_t i = 0; i <= m_columns.size() && used < width; ++i) {
        const bool filler = i == m_columns.size();
        int w = filler ? right - x : m_columns[i]->m_nWidth;
        if (used + w >= width)
            w = width - used;
        std::string textColor;
        std::string bgColor;
        if (!filler)
            GetHeaderColors(static_cast<int>(i), textColor, bgColor);
        const std::string text = filler ? std::string() : GetHeaderText(*m_columns[i]);
        const unsigned flags = filler ? 0 : m_columns[i]->m_nAlignment;
        m_pTheme->DrawText(dc, QRect(x, rect.y(), w, m_nRowHeight), m_headerFont, textColor, bgColor, flags, text);
        x += w;
        used += w;
    }
    rect.setTop(rect.y() + m_nHeaderHeight);
}

CTTViewRow* CResultListCtrl::RowAt(int row)
{
    // GetPageOffset can reset the page index and asks the view for its row count, so it runs
    // before the pointer is tested and the rows are taken.
    const int offset = GetPageOffset();
    if (m_pView == nullptr)
        return nullptr;
    const auto& rows = m_pView->GetOrderedRows();
    // Summed in 64 bits so that large start rows cannot overflow; an index outside the view gives
    // null, which the drawing treats as a blank row.
    const int64_t index = int64_t{m_nStartRow} + offset + row;
    return index >= 0 && index < static_cast<int64_t>(rows.size()) ? rows[static_cast<size_t>(index)] : nullptr;
}

void CResultListCtrl::DrawRows(CDC* dc, const QRect& rect)
{
    const int h = m_nRowHeight;
    if (h <= 0)
        return;
    const int left = rect.x();
    const int right = rect.x() + rect.width();
    const int top0 = rect.y();
    const int bottom = rect.y() + rect.height();
    const int width = right - left;
    const bool fromBottom = m_nStartAtBottom != 0;
    // From the bottom, row 0 takes the lowest place of a grid counted from the top edge. With top0
    // 30, bottom 330 and h 40 the remainder is 20, so row 0 starts at 270, row 6 at 30, and 20
    // pixels stay free below.
    int top = fromBottom ? bottom - ((bottom - top0) % h) - h : top0;
    // Only rows that fit whole are drawn, in either direction. Places past the last data row are
    // drawn too, with empty text, so the stripes reach the end of the page.
    for (int i = 0; fromBottom ? top >= top0 : top + h <= bottom; ++i, top += fromBottom ? -h : h) {
        int x = left;
        int used = 0;
        for (size_t j = 0; j < m_columns.size() && used < width; ++j) {
            // Looked up per cell: drawing the cell before may have let the view go, rows and all.
            const CTTViewRow* row = RowAt(i);
            const CResultColumn& column = *m_columns[j];
            int w = column.m_nWidth;
            if (used + w >= width)
                w = width - used;
            const QRect cell(x, top, w, h);
            std::string textColor;
            std::string bgColor;
            GetCellColors(i, static_cast<int>(j), textColor, bgColor);
            // A row without an id is an information row: its text runs once across the full width
            // in place of cells, and the break skips the other columns. Without a group it draws
            // nothing.
            if (row != nullptr && row->GetId() == CTTViewRow::kNoId) {
                if (row->GetGroup() != CTTViewRow::kNoGroup && m_pView != nullptr)
                    m_pTheme->DrawText(dc, QRect(left, top, width, h), m_font, textColor, m_bgColor, 0,
                                       m_pView->GetInfoText(static_cast<int32_t>(row->GetGroup())));
                break;
            }
            if (column.m_column == "lgHeader_Marker") {
                m_pTheme->FillBackground(dc, cell, bgColor);
                const CTTViewCell* value = GetCell(i, static_cast<int>(j));
                if (value != nullptr && h > 10) {
                    const int code = value->GetInt();
                    // The picture is keyed by a byte, so a value outside 0 to 255 is dropped here;
                    // the cast would otherwise wrap it onto another code.
                    if (code >= 0 && code <= 255)
                        if (CZTLPng* picture = m_pTheme->GetStatusPicture(static_cast<uint8_t>(code), h > 40))
                            picture->Draw(dc, x + 2, top + 1);
                }
            } else {
                m_pTheme->DrawText(dc, cell, m_font, textColor, bgColor, column.m_nAlignment,
                                   GetCellText(i, static_cast<int>(j)));
            }
            x += w;
            used += w;
        }
    }
}

// Gives the first row of the current page, and sets the page index back to 0 when that page lies
// past the data. Height 430, header 30 and row height 40 make 10 rows a page; page index 3 starts
// at row 30, so a view of 25 rows falls back to page 0.
int CResultListCtrl::GetPageOffset()
{
    if (m_nPaging == 0 || m_pView == nullptr || m_nRowHeight == 0)
        return 0;
    const int perPage = (GetHeight() - m_nHeaderHeight) / m_nRowHeight;
    const int64_t offset = int64_t{perPage} * m_nPageIndex;
    if (offset + m_nStartRow >= m_pView->GetRowCount() || offset < 0) {
        m_nPageIndex = 0;
        return 0;
    }
    return static_cast<int>(offset);
}

// The row counts from the top of the current page, not of the view; RowAt adds the start row and
// paging offset.
CTTViewCell* CResultListCtrl::GetCell(int row, int column)
{
    if (column < 0 || column >= static_cast<int>(m_columns.size()))
        return nullptr;
    const CTTViewRow* viewRow = RowAt(row);
    if (viewRow == nullptr || m_pView == nullptr)
        return nullptr;
    return m_pView->GetCell(*viewRow, m_columns[static_cast<size_t>(column)]->m_column);
}

std::string CResultListCtrl::GetCellText(int row, int column)
{
    // The language keys the server writes into cells translated, as in the console's lists.
    const CTTViewCell* cell = GetCell(row, column);
    return cell != nullptr ? TranslateKeysInText(cell->GetText()) : std::string();
}

// Builds each colour from weak to strong: list, column, the list's odd or even colour, the
// column's odd or even colour. A column background of blue with a list odd background of grey
// gives grey on row 1, and blue on row 2 if no even colour is set.
void CResultListCtrl::GetCellColors(int row, int column, std::string& textColor, std::string& bgColor)
{
    const CResultColumn* own = column >= 0 && column < static_cast<int>(m_columns.size())
                                   ? m_columns[static_cast<size_t>(column)].get()
                                   : nullptr;
    // Stands in for a column out of range, so the chain below needs no null checks.
    const CResultColumn none;
    const CResultColumn& c = own != nullptr ? *own : none;
    bgColor = !c.m_bgColor.empty() ? c.m_bgColor : m_bgColor;
    textColor = m_color;
    Override(textColor, c.m_color);
    // Parity follows the place on the page, so the stripes stay still while the data pages or
    // scrolls.
    const bool odd = (row % 2) != 0;
    Override(bgColor, odd ? m_oddBgColor : m_evenBgColor);
    Override(bgColor, odd ? c.m_oddBgColor : c.m_evenBgColor);
    Override(textColor, odd ? m_oddColor : m_evenColor);
    Override(textColor, odd ? c.m_oddColor : c.m_evenColor);
    const CTTViewCell* cell = GetCell(row, column);
    // The cell's attribute has the last word on the text colour; a missing cell counts as
    // attribute 0.
    textColor = m_pTheme->GetSpecialColor(cell != nullptr ? cell->GetAttribute() : 0, textColor);
}

std::string CResultListCtrl::GetHeaderText(const CResultColumn& column) const
{
    // A name is a language key and wins over the plain caption; before the languages are loaded
    // the key itself is shown.
    if (!column.m_name.empty())
        return g_pLanguages != nullptr ? g_pLanguages->Translate(column.m_name) : column.m_name;
    return column.m_caption;
}

std::string CResultListCtrl::GetColumnHeaderText(int column) const
{
    if (column < 0 || column >= static_cast<int>(m_columns.size()))
        return std::string();
    return GetHeaderText(*m_columns[static_cast<size_t>(column)]);
}

// The index is not checked, so callers must pass an existing column; DrawHeader skips the call for
// its filler.
void CResultListCtrl::GetHeaderColors(int column, std::string& textColor, std::string& bgColor) const
{
    const CResultColumn& c = *m_columns[static_cast<size_t>(column)];
    bgColor = !c.m_headerBgColor.empty() ? c.m_headerBgColor : m_headerBgColor;
    textColor = !c.m_headerColor.empty() ? c.m_headerColor : m_headerColor;
}

}  // namespace ravelo
