// The designer side of a table: the buttons and lists around the column under the pointer, their
// commands, the handle resize with its automatic columns and rows, the drags of column borders and
// of the title, header and row lines, and the editing of the columns in the table's list control.

#include <algorithm>
#include <cstdlib>

#include <QColorDialog>
#include <QFontDialog>
#include <QWidget>

#include "Libraries/Printing/HeaderAdjustDialog.h"
#include "Libraries/Printing/InfoDialog.h"
#include "Libraries/Printing/MainWnd.h"
#include "Libraries/Printing/Table.h"
#include "Libraries/Printing/UTF8EditListCtrl.h"
#include "Libraries/Printing/Workspace.h"
#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/FontConversion.h"
#include "framework/views/TTView.h"
#include "platform/MessageBox.h"

namespace ravelo {

namespace {

// Narrower first columns push their controls right, so that they stay on the table.
constexpr int kControlsWidth = 33;

// mouseGrabber() returns null while no widget holds the grab, so a call outside a drag does
// nothing.
void ReleaseMouse()
{
    if (QWidget* grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
}

}  // namespace

// The ids passed here tie each control to its handlers: GetButtonPosition places a button by its
// command id and ExecuteCommand runs it, while GetListRect and OnListSelect take the list id.
void CTable::CreateControls()
{
    AddButton(kDeleteBitmap, kDeletePressedBitmap, kDeleteCommand, TranslateKey("lgHint_Delete"));
    AddButton(17716, 17715, kInsertColumnCommand, TranslateKey("lgHint_Insert_a_Column"));
    AddButton(kDeleteBitmap, kDeletePressedBitmap, kDeleteColumnCommand, TranslateKey("lgHint_Delete_Column"));
    AddButton(17719, 17718, kMoveLeftCommand, TranslateKey("lgHint_Move_column_to_Left"));
    AddButton(17722, 17721, kMoveRightCommand, TranslateKey("lgHint_Move_column_to_Right"));
    AddButton(17726, 17724, kColumnPropertiesCommand, TranslateKey("lgCombo_Change_ColumnProps"));
    AddList(17728, 17730, kColourList, TranslateKey("lgCombo_Change_Font"));
    // The order is a contract: the entry's index goes unchanged to ChooseColour, whose start array
    // and column fields follow the same sequence. Index 1, for example, must stay the header
    // background.
    for (const char* key : {"lgCombo_Header_FG", "lgCombo_Header_BG", "lgCombo_Data_FG", "lgCombo_Data_BG",
                            "lgLabel_Gridlines", "lgLabel_TextBorder", "lgHeader_Title"})
        AddListItem(kColourList, TranslateKey(key));
    AddList(17732, 17731, kFontList, TranslateKey("lgCombo_Change_Combo"));
    // ChooseFont reads these as 0 for the header, 1 for the data and 2 for the title, so a new
    // entry belongs at the end.
    for (const char* key : {"lgCombo_Header", "lgCombo_Data", "lgCombo_Title"})
        AddListItem(kFontList, TranslateKey(key));
    SetListColours(RGB(255, 255, 255), RGB(0, 0, 0), m_controlFont, kColourList);
    SetListColours(RGB(255, 255, 255), RGB(0, 0, 0), m_controlFont, kFontList);
}

void CTable::ListTakesLookOf(const CTableColumn& column)
{
    SetListColours(column.headerBackColour, column.headerTextColour, column.headerFont, kColumnList);
}

// Clears the list before filling it, so a second call doesn't double the entries. They must follow
// the view's column order, because OnListSelect hands the chosen index back to GetColumn.
void CTable::FillColumnList()
{
    if (m_view == nullptr)
        return;
    ClearList(kColumnList);
    if (!m_columns.empty())
        ListTakesLookOf(*m_columns.front());
    for (int index = 0; index < m_view->GetColumnCount(); ++index)
        if (const CTTColumn* column = m_view->GetColumn(index))
            AddListItem(kColumnList, column->GetCaption());
}

// Returns the index of the column under the last stored pointer position, or -1, and writes its
// left offset from m_x only on a hit. The comparisons are strict, so the outer edges of the table
// belong to no column.
int CTable::ColumnAtPointer(int* offset) const
{
    if (!(m_mouseY > m_y && m_mouseY < m_y + m_height))
        return -1;
    int s = 0;
    for (size_t i = 0; i < m_columns.size(); ++i) {
        const int width = m_columns[i]->width;
        if (m_mouseX > m_x + s && m_mouseX < m_x + s + width) {
            if (offset != nullptr)
                *offset = s;
            return static_cast<int>(i);
        }
        // Neighbours share one unit of border, hence the minus one. With m_x 10 and widths 100 and
        // 80, the first column is hit from 11 to 109 and the second, at offset 99, from 110 to
        // 188.
        s += width - 1;
    }
    return -1;
}

// Gives the column's left offset from m_x, its width, and the top of the control area just below
// the title. The column index must be valid.
void CTable::ControlPlace(int column, int offset, int& s, int& w, int& g) const
{
    s = offset;
    w = m_columns[static_cast<size_t>(column)]->width;
    // A first column 20 wide gets s = 13, so s + w is 33. GetButtonPosition then puts its right
    // button at m_x + 16 and the left one at m_x, which keeps both from crossing the table's left
    // edge.
    if (column == 0 && w < kControlsWidth)
        s += kControlsWidth - w;
    g = m_y + m_titleHeight + m_headerLineWidth;
}

// Stores the pointer first, because ColumnAtPointer and through it GetButtonPosition and
// GetListRect work from m_mouseX and m_mouseY. The result is true when the pointer is over no
// column or over another one than m_selectedColumn.
bool CTable::HoverAt(QPoint point, unsigned)
{
    m_mouseX = point.x();
    m_mouseY = point.y();
    const int column = ColumnAtPointer();
    return column < 0 || column != m_selectedColumn;
}

// Placing a column button also selects the column under the pointer, and ExecuteCommand later acts
// on that m_selectedColumn. The point (0, 0) stands for a button without a place: no column under
// the pointer, a left move on the first column or a right move on the last.
QPoint CTable::GetButtonPosition(int commandId)
{
    // The table's own delete button depends on no column, so it is placed before the pointer is
    // looked at. Below a width of 17 it falls back to the left edge instead of starting left of
    // the table.
    if (commandId == kDeleteCommand)
        return m_width >= 17 ? QPoint(m_x + m_width - 16, m_y) : QPoint(m_x, m_y);
    int offset = 0;
    const int column = ColumnAtPointer(&offset);
    if (column < 0)
        return {0, 0};
    m_selectedColumn = column;
    int s = 0;
    int w = 0;
    int g = 0;
    ControlPlace(column, offset, s, w, g);
    // The left edge of the right-hand button; its partner sits 16 further left. For offset 99,
    // width 80 and m_x 10 this is 172.
    const int r = m_x + s + w - 17;
    switch (commandId) {
    case kInsertColumnCommand:
        return {r - 16, g};
    case kMoveLeftCommand:
        return column == 0 ? QPoint(0, 0) : QPoint(r - 16, g + 32);
    case kMoveRightCommand:
        return column + 1 == static_cast<int>(m_columns.size()) ? QPoint(0, 0) : QPoint(r, g + 32);
    case kColumnPropertiesCommand:
        return {r, g + 16};
    default:
        return {r, g};
    }
}

QRect CTable::GetListRect(int controlId)
{
    // Both lists of the table hang from its right edge. The colour list ends at right - 16, where
    // the table's delete button begins, and the font list lies another 16 units to the left.
    const int right = m_x + m_width;
    if (controlId == kColourList)
        return MakeRect(right - 96, m_y, right - 16, m_y + 240);
    if (controlId == kFontList)
        return MakeRect(right - 112, m_y, right - 32, m_y + 240);
    int offset = 0;
    const int column = ColumnAtPointer(&offset);
    if (column < 0)
        return {};
    // Must compare before m_selectedColumn is overwritten below; afterwards the change of column
    // could no longer be seen.
    if (column != m_selectedColumn)
        ListTakesLookOf(*m_columns[static_cast<size_t>(column)]);
    m_selectedColumn = column;
    int s = 0;
    int w = 0;
    int g = 0;
    ControlPlace(column, offset, s, w, g);
    // Starts one button row lower and ends at the x where GetButtonPosition puts the column
    // properties button, so the two stand side by side.
    if (controlId == kColumnList)
        return MakeRect(m_x + s - 1, g + 16, m_x + s + w - 17, g + 220);
    return MakeRect(m_x + s - 1, g, m_x + s + w, g + 220);
}

void CTable::OnListDropDown(int controlId)
{
    if (controlId != kColumnList || m_rmComm == nullptr || m_view == nullptr)
        return;
    if (m_selectedColumn >= 0 && static_cast<size_t>(m_selectedColumn) < m_columns.size())
        SelectListItem(kColumnList, m_columns[static_cast<size_t>(m_selectedColumn)]->caption);
}

// Choosing from the column list binds the selected table column to another view column; the other
// two lists change colours and fonts of the whole table.
void CTable::OnListSelect(int controlId, int index)
{
    if (m_rmComm == nullptr)
        return;
    // m_selectedColumn can outlive its column, since deleting a column or shrinking the table
    // shortens m_columns without resetting it. Hence the range check before it is used as an
    // index.
    const bool selectedValid = m_selectedColumn >= 0 && static_cast<size_t>(m_selectedColumn) < m_columns.size();
    if (controlId == kColumnList && m_view != nullptr) {
        const CTTColumn* viewColumn = m_view->GetColumn(index);
        if (!selectedValid || viewColumn == nullptr)
            return;
        CTableColumn& column = *m_columns[static_cast<size_t>(m_selectedColumn)];
        column.caption = viewColumn->GetCaption();
        column.displayAs = column.caption;
        // The key is what DrawCell looks up in the view, so from here on the column shows the data
        // of the chosen view column. The header text is replaced by that column's caption as well.
        column.key = viewColumn->GetKey();
        const int viewWidth = static_cast<int>(viewColumn->GetWidth());
        // Needs the old column width, so it comes before the assignment below. A column going from
        // 100 to 140 widens the table by 40.
        m_width += viewWidth - column.width;
        column.width = std::max(viewWidth, 10);
        column.headerAlign = column.dataAlign = CTableColumn::AlignmentFromView(viewColumn->GetAlignment());
        m_totalWidth = m_width;
        UpdateBounds();
        Invalidate();
        return;
    }
    if (controlId == kColourList && index == 7) {
        HideControls();
        const QColor chosen = QColorDialog::getColor(ToQColor(m_extraColour), m_window);
        if (chosen.isValid())
            m_extraColour = FromQColor(chosen);
        ShowControls();
        Invalidate();
        return;
    }
    // ChooseColour and ChooseFont read m_columns.front(), so an empty table must not get past this
    // point.
    if (m_columns.empty())
        return;
    // Reached only without a view, as the branch above returns in every other case. It merely
    // widens the table until its columns fit.
    if (controlId == kColumnList) {
        const int sum = TotalColumnWidth();
        if (m_width < sum) {
            m_width = sum;
            m_totalWidth = sum;
            UpdateBounds();
        }
    } else if (controlId == kColourList && index >= 0 && index <= 6) {
        ChooseColour(index);
    } else if (controlId == kFontList && index >= 0 && index <= 2) {
        ChooseFont(index);
    }
}

// Expects an index from 0 to 6 and at least one column. The dialog opens with the first column's
// colour, but the choice goes to all columns. The controls are hidden while the dialog runs and
// come back after a cancel too.
void CTable::ChooseColour(int index)
{
    HideControls();
    const CTableColumn& first = *m_columns.front();
    const COLORREF start[7] = {first.headerTextColour, first.headerBackColour, first.dataTextColour,
                               first.dataBackColour,   m_lineColour,           m_shadowColour,
                               m_titleColour};
    const QColor chosen = QColorDialog::getColor(ToQColor(start[index]), m_window);
    // A cancelled dialog returns an invalid colour, which leaves everything as it was.
    if (chosen.isValid()) {
        const COLORREF colour = FromQColor(chosen);
        if (index <= 3) {
            for (auto& column : m_columns) {
                COLORREF* fields[4] = {&column->headerTextColour, &column->headerBackColour, &column->dataTextColour,
                                       &column->dataBackColour};
                *fields[index] = colour;
                ListTakesLookOf(*column);
            }
        } else if (index == 4) {
            m_lineColour = colour;
        } else if (index == 5) {
            m_shadowColour = colour;
            // DrawShadowText paints nothing while m_textShadow is 0, so picking a shadow colour
            // also switches the shadow on.
            m_textShadow = 1;
        } else {
            m_titleColour = colour;
        }
    }
    ShowControls();
    Invalidate();
}

void CTable::ChooseFont(int index)
{
    HideControls();
    const LOGFONTW& start = index == 0   ? m_columns.front()->headerFont
                            : index == 1 ? m_columns.front()->dataFont
                                         : m_titleFont;
    bool accepted = false;
    const QFont picked = QFontDialog::getFont(&accepted, FontFromLogFont(start), m_window);
    // The flag has to decide, because a cancelled dialog still returns a font, namely the one it
    // started with.
    if (accepted) {
        const LOGFONTW font = LogFontFromFont(picked);
        if (index == 2)
            m_titleFont = font;
        for (auto& column : m_columns) {
            if (index == 0)
                column->headerFont = font;
            else if (index == 1)
                column->dataFont = font;
            ListTakesLookOf(*column);
        }
    }
    ShowControls();
    Invalidate();
}

// The second button, No, is the default, so a stray Enter deletes nothing. Any answer other than
// Yes counts as a refusal.
bool CTable::ConfirmDelete(const char* text, const char* caption)
{
    return platform::ShowMessageBox(m_window, TranslateKey(text), TranslateKey(caption),
                                    MB_YESNO | MB_ICONINFORMATION | MB_DEFBUTTON2) == IDYES;
}

// Runs the command on the column that GetButtonPosition or GetListRect selected last. Commands
// that change m_columns also have to keep m_columnCount in step with it.
void CTable::ExecuteCommand(int commandId)
{
    const bool selectedValid = m_selectedColumn >= 0 && static_cast<size_t>(m_selectedColumn) < m_columns.size();
    // With no selection, -1 becomes a huge number here, so this value may be used only after
    // selectedValid has been checked.
    const auto selected = static_cast<size_t>(m_selectedColumn);
    switch (commandId) {
    case kInsertColumnCommand: {
        auto column = std::make_unique<CTableColumn>();
        if (!m_columns.empty())
            column->CopyStyle(*m_columns.front());
        column->width = 100;
        // The new column goes right after the selected one, or to the end without a selection:
        // with column 0 selected it becomes column 1.
        const size_t at = selectedValid ? selected + 1 : m_columns.size();
        NameNewColumn(*column, at);
        m_columns.insert(m_columns.begin() + static_cast<std::ptrdiff_t>(at), std::move(column));
        ++m_columnCount;
        m_totalWidth += 100;
        // Free space is used up first. At a width of 500, a total going from 350 to 450 leaves the
        // table alone, while one going from 450 to 550 widens it to 600.
        if (m_width < m_totalWidth) {
            m_width += 100;
            UpdateBounds();
        }
        Invalidate();
        break;
    }
    case kDeleteColumnCommand:
        if (!selectedValid || !ConfirmDelete("lgLabel_Delete_Column", "lgTitle_Confirm_Column_Delete"))
            break;
        // A table keeps at least one column, so deleting the last one removes the table. The
        // controls are hidden while the object still exists, and the return keeps any member from
        // being touched afterwards.
        if (m_columns.size() == 1) {
            HideControls();
            RemoveFromDesigner();  // deletes this table
            return;
        }
        Invalidate();
        // Both widths are reduced before the erase, which destroys the column they are read from.
        m_totalWidth -= m_columns[selected]->width;
        m_width -= m_columns[selected]->width;
        m_columns.erase(m_columns.begin() + m_selectedColumn);
        --m_columnCount;
        UpdateBounds();
        break;
    case kDeleteCommand:
        if (!ConfirmDelete("lgLabel_Delete_Table", "lgTitle_Confirm_Table_Delete"))
            break;
        HideControls();
        RemoveFromDesigner();  // deletes this table
        return;
    case kMoveLeftCommand:
        if (!selectedValid || selected == 0)
            break;
        HideControls();
        // Moves keep the width of the first position.
        if (selected == 1)
            m_columns[1]->width = m_columns[0]->width;
        std::swap(m_columns[selected], m_columns[selected - 1]);
        ShowControls();
        ReleaseMouse();
        Invalidate();
        break;
    case kMoveRightCommand:
        if (!selectedValid || selected + 1 >= m_columns.size())
            break;
        HideControls();
        std::swap(m_columns[selected], m_columns[selected + 1]);
        // After the swap the former first column stands at index 1, so its width is read from
        // there. Widths of 50 and 80 both end up as 50, just as in a move to the left.
        if (selected == 0)
            m_columns[0]->width = m_columns[1]->width;
        ShowControls();
        ReleaseMouse();
        Invalidate();
        break;
    case kColumnPropertiesCommand:
        if (!selectedValid)
            break;
        HideControls();
        {
            // The dialog works on a raw pointer to the column, so the column must stay in
            // m_columns until DoModal returns. The inner block destroys the dialog before the
            // controls come back.
            CHeaderAdjustDialog dialog(m_rmComm, this, m_columns[selected].get(), m_window);
            dialog.DoModal();
        }
        ShowControls();
        Invalidate();
        break;
    default:
        ReleaseMouse();
        break;
    }
}

// Lets the base class apply the handle, then fits the content to the new rectangle: drops or adds
// columns, enforces the minimum size and cuts the height to whole rows. TrackMouse also calls it,
// with handle 0, after changing a column width or the row height.
void CTable::ResizeByHandle(QPoint point, CDC* dc, int handle)
{
    const int oldX = m_x;
    const int oldY = m_y;
    const int oldWidth = m_width;
    const int oldHeight = m_height;
    m_savedX = m_x;
    m_savedY = m_y;
    CDrawObject::ResizeByHandle(point, dc, handle);
    // For these handles the opposite edge must stay put, so a corrected size has to move m_x or
    // m_y too. Handle 4 is both left and top.
    const bool leftEdge = handle == 2 || handle == 3 || handle == 4;
    const bool topEdge = handle == 4 || handle == 5 || handle == 6;

    // Trailing columns that show no view column go first; a column with a key never does.
    auto minimumWidth = [this] { return m_borderWidth + m_totalWidth + 1; };
    // The minimum is worked out again on each pass, since dropping a column lowers m_totalWidth.
    // With border 2, total 300 and a new width of 250, losing a keyless column of 100 brings the
    // minimum from 303 to 203 and the loop ends.
    while (m_width < minimumWidth() && m_columns.size() > 1 && m_columns.back()->key.empty()) {
        m_totalWidth -= m_columns.back()->width;
        m_columns.pop_back();
        --m_columnCount;
    }
    // The columns that are left still don't fit, so the table is widened again. Dragging the left
    // edge of a table at 100 with width 300 down to a minimum of 200 sets m_x to 200, and the
    // right edge stays at 400.
    if (m_width < minimumWidth()) {
        m_width = minimumWidth();
        if (leftEdge)
            m_x = oldX + oldWidth - m_width;
    }
    const int minimumHeight = m_rowHeight + m_titleHeight + m_headerHeight + m_headerLineWidth + m_borderWidth;
    if (m_height < minimumHeight) {
        m_height = minimumHeight;
        if (topEdge)
            m_y = oldY + oldHeight - m_height;
    }
    // After the clamp above this is at least one row height, so m_rowsPerPage is at least 1
    // whenever rows have a height.
    const int body = m_height - m_titleHeight - m_headerHeight - m_headerLineWidth - m_borderWidth;
    m_rowsPerPage = m_rowHeight > 0 ? body / m_rowHeight : 0;
    // The total is recounted before the free width is measured. The number of new columns is fixed
    // before the first is added: 250 free units give two.
    m_totalWidth = TotalColumnWidth();
    // One new column per full 100 units of free width.
    for (int added = (m_width - m_totalWidth) / 100; added > 0; --added)
        AddColumn();
    if (m_rowHeight > 0) {
        // A body of 205 with rows of 20 holds ten rows and leaves 5, which come off the height.
        // When the top edge is dragged, m_y moves down by the same 5, so the bottom stays where it
        // was.
        const int extra = body % m_rowHeight;
        m_height -= extra;
        if (topEdge)
            m_y += extra;
    }
    m_savedX = m_x;
    m_savedY = m_y;
    UpdateBounds();
    SyncContinuations();
}

// Returns the cursor for the pointer and, with the button down, also carries out the drag.
// m_resizingColumn and the three dragging flags remember which line was grabbed, so one drag can't
// turn into another when the pointer passes a different line.
int CTable::TrackMouse(QPoint point, CDC* dc, bool buttonDown)
{
    const int px = point.x();
    const int py = point.y();
    if (px < m_x || px > m_x + m_width || py < m_y || py > m_y + m_height)
        return kArrowCursor;
    if (m_columns.empty())
        return kFourWayCursor;
    if (dc == nullptr)
        return kArrowCursor;
    m_savedX = m_x;
    m_savedY = m_y;
    m_mouseX = px;
    m_mouseY = py;

    int e = 0;
    for (size_t i = 0; i < m_columns.size(); ++i) {
        CTableColumn& column = *m_columns[i];
        // Running sum of the widths, each less the shared unit, so it marks the right border of
        // column i.
        e += column.width - 1;
        const int border = m_x + m_borderWidth + e;
        const bool near = std::abs(px - border) < 6 && py > m_y && py < m_y + m_height;
        const bool allowed = px + column.width - m_x - e >= 5 && !m_rowDragging && !m_headerDragging;
        const bool thisOne = m_resizingColumn == static_cast<int32_t>(i);
        // A drag starts within 5 units of a border if no other column is being resized. Once
        // started it goes on through thisOne, even when the pointer has run ahead of the border.
        if (buttonDown && allowed && ((near && m_resizingColumn == -1) || thisOne)) {
            // The width changes by the pointer's distance from the border. With m_x 10, border
            // width 2, column width 100 and e 99 the border is at 111, so a pointer at 131 gives
            // 120.
            const int width = px + column.width - m_borderWidth - m_x - e;
            if (width > 9) {
                const int tableWidth = m_width;
                m_width += width - column.width;
                column.width = width;
                m_resizingColumn = static_cast<int32_t>(i);
                // The point is the table's new right edge: at an old table width of 300 the
                // example gives 131 + 300 - 99 - 2 = 330, which is m_x + 320. ResizeByHandle may
                // drop trailing columns, so the column reference must not be used after this call.
                ResizeByHandle(QPoint(px + tableWidth - e - m_borderWidth, m_y + m_height), dc, 0);
            }
            return kWestEastCursor;
        }
        if (!buttonDown && near) {
            m_resizingColumn = -1;
            UpdateBounds();
            return kWestEastCursor;
        }
    }

    const int l = py - m_y;
    const bool nearTitle = std::abs(l - m_titleHeight) < 4;
    const bool nearHeader = std::abs(l - (m_titleHeight + m_headerHeight)) < 4;
    const bool nearRow = std::abs(l - (m_rowHeight + m_titleHeight + m_headerHeight + m_headerLineWidth)) < 4;
    if (!buttonDown) {
        if (nearHeader || nearRow || nearTitle)
            return kNorthSouthCursor;
        m_rowDragging = m_titleDragging = m_headerDragging = false;
        m_resizingColumn = -1;
        UpdateBounds();
        return kFourWayCursor;
    }
    if ((nearTitle || m_titleDragging) && !m_rowDragging && m_resizingColumn == -1 && !m_headerDragging) {
        if (py > m_y) {
            // The table grows with its title, so header and rows keep their size: dragging a title
            // of 20 to 30 turns a height of 200 into 210.
            m_height += l - m_titleHeight;
            m_titleHeight = l;
            // At least one row, the header and the borders stay below the title.
            const int below = m_rowHeight + m_headerHeight + m_headerLineWidth + m_borderWidth;
            if (m_height - l < below)
                m_titleHeight = m_height - below;
        }
        // Set even when nothing changed, so that the drag goes on after the pointer leaves the
        // narrow zone around the line.
        m_titleDragging = true;
        UpdateBounds();
        return kNorthSouthCursor;
    }
    // A column is still being resized although its loop above didn't take the pointer; this keeps
    // the header and row drags from starting meanwhile.
    if (m_resizingColumn != -1)
        return kNorthSouthCursor;
    if ((nearHeader || m_headerDragging) && !m_rowDragging && !m_titleDragging) {
        // Keeps the header at least 8 units high; above that limit the pointer is ignored and the
        // last height stays.
        if (py >= m_y + m_titleHeight + 8) {
            m_height += l - m_titleHeight - m_headerHeight;
            m_headerHeight = l - m_titleHeight;
        }
        m_headerDragging = true;
        UpdateBounds();
        return kNorthSouthCursor;
    }
    if (nearRow || m_rowDragging) {
        m_rowHeight = std::max(l - m_titleHeight - m_headerHeight - m_headerLineWidth, 8);
        m_rowDragging = true;
        // The height is rebuilt from the current number of rows, so the body divides into the same
        // count again: ten rows going from 20 to 25 ask for a body of 250.
        ResizeByHandle(QPoint(m_x + m_width, m_y + m_titleHeight + m_headerHeight + m_headerLineWidth + m_borderWidth +
                                                 m_rowHeight * m_rowsPerPage),
                       dc, 0);
        Invalidate();
        return kNorthSouthCursor;
    }
    return kFourWayCursor;
}

// Lays the live list control over the table and opens the table's view in it, with the table's
// columns and data font. Without a window or a list control nothing happens.
void CTable::BeginInPlaceEdit()
{
    if (m_window == nullptr || !m_listControl)
        return;
    m_window->SetModified(true);
    // The table's place is in layout coordinates, so the scroll position is taken off to get the
    // place in the window. Draw repeats this sum while editing lasts.
    const QPoint place = QPoint(m_x - 2, m_y + m_titleHeight) - m_window->GetScrollPosition();
    if (!m_columns.empty()) {
        CUTF8EditListCtrl& list = *m_listControl;
        list.CloseView();
        CParameters parameters =
            m_window->GetWorkspace() != nullptr ? m_window->GetWorkspace()->GetParameters() : m_viewParameters;
        list.OpenViewWithParameters(m_viewName, 0, &parameters, 0);
        list.SetListFont(m_columns.front()->dataFont);
        for (const auto& column : m_columns)
            if (!column->caption.empty())
                list.ShowViewColumn(column->key);
        list.ApplyTableColumns();
        list.setGeometry(QRect(place, QSize(m_width, m_height)));
    }
    m_listControl->show();
    m_listControl->raise();
    // Set before the modal dialog below, because Draw then positions the list control instead of
    // painting the table, also for repaints while the dialog is open.
    m_inPlaceEditing = true;
    m_window->update();
    CInfoDialog info(m_window);
    info.DoModal();
}

void CTable::EndInPlaceEdit()
{
    if (m_listControl)
        m_listControl->EndEditing();
}

}  // namespace ravelo
