/*
 * Lets the columns of a CTable be arranged in a result list and carries the outcome back.
 * OnViewOpened gives the list the table's widths, alignments and sort key; ReadArrangement later
 * collects what the user made of them, and EndEditing rebuilds the table's column vector from it.
 * CloseEditing is the common exit and drops the arrangement when called directly. m_table and
 * m_window may be null, and the methods that use them test for it. Widths differ by one between
 * list and table, so the two conversions have to stay matched.
 */
#include "Libraries/Printing/UTF8EditListCtrl.h"

#include <algorithm>
#include <cmath>

#include <QCursor>
#include <QMenu>
#include <QMouseEvent>

#include "Libraries/Printing/HeaderAdjustDialog.h"
#include "Libraries/Printing/MainWnd.h"
#include "Libraries/Printing/RowHeightDialog.h"
#include "Libraries/Printing/Table.h"
#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/FontConversion.h"
#include "console/controls/ZTLColumnDialog.h"
#include "console/controls/ZTLMenu.h"
#include "framework/views/TTView.h"

namespace ravelo {

namespace {

// 120 % of a font's character height (a negative lfHeight), truncated.
int LineHeight(const LOGFONTW& font) { return static_cast<int>(std::trunc(font.lfHeight * -1.2)); }

// Takes the tallest header font: character heights of 13 and 20 give 15 and 24, so 24. The first
// column sets the value instead of being compared with 0, which keeps a negative line height from
// a positive lfHeight. No columns give 0.
int HeaderHeightOf(const CTable& table)
{
    int height = 0;
    bool first = true;
    for (const auto& column : table.GetColumns()) {
        height = first ? LineHeight(column->headerFont) : std::max(height, LineHeight(column->headerFont));
        first = false;
    }
    return height;
}

int ListFormat(int32_t tableAlign)
{
    switch (tableAlign) {
    case 1:
        return LVCFMT_CENTER;
    case 2:
        return LVCFMT_RIGHT;
    default:
        return LVCFMT_LEFT;
    }
}

// Rows per page, none while the row height is not positive.
int32_t RowsThatFit(int32_t height, int32_t rowHeight) { return rowHeight > 0 ? height / rowHeight : 0; }

}  // namespace

CUTF8EditListCtrl::CUTF8EditListCtrl(QWidget* parent) : CRMListCtrl(parent) {}

CUTF8EditListCtrl::~CUTF8EditListCtrl() = default;

void CUTF8EditListCtrl::AttachTable(CDMComm* dmComm, CRMComm* rmComm, CTable* table, CMainWnd* window)
{
    SetComm(dmComm, rmComm);
    m_table = table;
    m_window = window;
    const std::string hint = TranslateKey("lgHint_Right_Click_Acces_Menu");
    // The translated hint is cut to kHintLength characters, whatever the language.
    setToolTip(QString::fromStdString(hint).left(kHintLength));
    if (m_window != nullptr)
        m_window->SetInPlaceEditTable(nullptr);
}

void CUTF8EditListCtrl::ForgetTable()
{
    // The view is closed while the pointers are still set; after that they are null, so a later
    // CloseEditing leaves the table and the window alone.
    CloseView();
    m_table = nullptr;
    m_window = nullptr;
}

void CUTF8EditListCtrl::ApplyTableColumns()
{
    if (m_table == nullptr)
        return;
    const auto& columns = m_table->GetColumns();
    // Columns are paired by index and the loop stops at the shorter side, so a list with fewer
    // columns than the table is accepted.
    for (size_t i = 0; i < columns.size() && static_cast<int>(i) < GetColumnCount(); ++i) {
        SetColumnFormat(static_cast<int>(i), ListFormat(columns[i]->headerAlign));
        // One less than the table's width; ReadArrangement adds it again, so 100 becomes 99 here
        // and 100 on the way back.
        SetColumnWidth(static_cast<int>(i), columns[i]->width - 1);
    }
}

void CUTF8EditListCtrl::SetListFont(const LOGFONTW& font)
{
    m_listFont = font;
    setFont(FontFromLogFont(font));
}

void CUTF8EditListCtrl::UpdateRowMetrics(CTable& table)
{
    // Without columns there is no font to measure, so all three values become 0.
    if (table.GetColumns().empty()) {
        table.m_rowHeight = 0;
        table.m_headerHeight = 0;
        table.m_rowsPerPage = 0;
        return;
    }
    int rowHeight = 0;
    bool first = true;
    for (const auto& column : table.GetColumns()) {
        rowHeight = first ? LineHeight(column->dataFont) : std::max(rowHeight, LineHeight(column->dataFont));
        first = false;
    }
    table.m_rowHeight = rowHeight;
    table.m_headerHeight = HeaderHeightOf(table);
    // Uses the two heights just set. A table 500 high with a header of 24 and rows of 36 holds 476
    // / 36 = 13 rows.
    table.m_rowsPerPage = RowsThatFit(table.GetHeight() - table.m_headerHeight, table.m_rowHeight);
}

// widths and captions run parallel to order, one entry per list column. keys can be shorter,
// because a list column whose view column is missing or not shown adds none, and without an open
// view it stays empty.
CUTF8EditListCtrl::SArrangement CUTF8EditListCtrl::ReadArrangement() const
{
    SArrangement read;
    read.order = GetColumnOrderArray();
    const CTTView* view = GetOpenView();
    for (const int column : read.order) {
        read.widths.push_back(GetColumnWidth(column) + 1);
        read.captions.push_back(GetColumnHeading(column).left(1000).toStdString());
        if (view == nullptr)
            continue;
        // The list column carries the id of its view column, which is the link from a list
        // position to a key.
        const unsigned long id = GetColumnParam(column);
        for (int index = 0; index < view->GetColumnCount(); ++index) {
            const CTTColumn* viewColumn = view->GetColumn(index);
            if (viewColumn != nullptr && viewColumn->GetId() == id && IsViewColumnShown(viewColumn->GetKey())) {
                read.keys.push_back(viewColumn->GetKey());
                break;
            }
        }
    }
    return read;
}

// Has to read everything before CloseEditing, which closes the view that supplies the keys. With
// no table, no list columns or no table columns there is nothing to copy, and the editing just
// ends.
void CUTF8EditListCtrl::EndEditing()
{
    if (m_table == nullptr || GetColumnCount() == 0 || m_table->GetColumns().empty()) {
        CloseEditing();
        return;
    }
    SArrangement read = ReadArrangement();
    auto& columns = m_table->Columns();
    // No keys means the shown columns could not be determined, so the table keeps its columns as
    // they are.
    if (!read.keys.empty()) {
        // Added columns take the style of the first column as it was before the editing.
        CTableColumn firstStyle;
        // Copied by value because the loop below moves the columns out of the vector, the first
        // one included.
        firstStyle.CopyStyle(*columns.front());
        std::vector<std::unique_ptr<CTableColumn>> kept;
        std::vector<std::unique_ptr<CTableColumn>> aside;
        for (auto& column : columns) {
            const auto key = std::find(read.keys.begin(), read.keys.end(), column->key);
            if (key == read.keys.end()) {
                // Hidden in the list: gone, unless it shows no view column at all.
                if (column->key.empty())
                    aside.push_back(std::move(column));
                continue;
            }
            // Each match uses up its key, so the keys left after the loop are those of columns the
            // table does not have yet.
            read.keys.erase(key);
            // The caption is used up as well, so that the leftover captions can be paired by index
            // with the leftover keys further down.
            const auto caption = std::find(read.captions.begin(), read.captions.end(), TranslateKey(column->caption));
            if (caption != read.captions.end())
                read.captions.erase(caption);
            kept.push_back(std::move(column));
        }
        const CTTView* view = GetOpenView();
        for (size_t i = 0; i < read.keys.size(); ++i) {
            auto added = std::make_unique<CTableColumn>();
            added->CopyStyle(firstStyle);
            added->key = read.keys[i];
            const int index = view != nullptr ? view->FindColumnIndex(read.keys[i]) : -1;
            const CTTColumn* viewColumn = index >= 0 ? view->GetColumn(index) : nullptr;
            if (viewColumn != nullptr) {
                added->caption = viewColumn->GetCaption();
                added->headerAlign = added->dataAlign = CTableColumn::AlignmentFromView(viewColumn->GetAlignment());
            } else if (i < read.captions.size()) {
                added->caption = read.captions[i];
            }
            added->displayAs = added->caption;
            kept.push_back(std::move(added));
        }
        // Destroys the columns that were neither kept nor set aside; the moved ones are only null
        // pointers by now.
        columns.clear();
        int sum = 0;
        // order supplies the index into kept, position the width. Order 2, 0, 1 with widths 50,
        // 80, 60 puts kept[2] first at 50, then kept[0] at 80 and kept[1] at 60, with a sum of
        // 190. An index out of range, or one already moved out, is skipped.
        for (size_t position = 0; position < read.order.size(); ++position) {
            const auto index = static_cast<size_t>(read.order[position]);
            if (index >= kept.size() || !kept[index])
                continue;
            kept[index]->width = read.widths[position];
            sum += read.widths[position];
            columns.push_back(std::move(kept[index]));
        }
        for (auto& column : aside)
            columns.push_back(std::move(column));
        // The table is widened to hold its columns but not narrowed: with a sum of 190, a width of
        // 150 becomes 190 and 300 stays.
        if (m_table->GetWidth() < sum) {
            m_table->SetRect(m_table->GetX(), m_table->GetY(), sum, m_table->GetHeight());
            m_table->UpdateBounds();
        }
    }
    m_table->m_columnCount = static_cast<int32_t>(columns.size());
    CloseEditing();
}

// Also the last step of EndEditing. The view is closed at the end, after table and window have
// left the editing state.
void CUTF8EditListCtrl::CloseEditing()
{
    hide();
    if (m_table != nullptr) {
        m_table->SetInPlaceEditing(false);
        m_table->SyncContinuations();
    }
    if (m_window != nullptr) {
        m_window->update();
        m_window->SetInPlaceEditTable(nullptr);
    }
    CloseView();
}

std::unique_ptr<CZTLMenu> CUTF8EditListCtrl::BuildMenu() const
{
    auto menu = std::make_unique<CZTLMenu>();
    menu->AppendItem(MF_STRING, kColumnSettingsCommand, TranslateKey("lgCombo_Change_Column_Settings").c_str());
    menu->AppendItem(MF_STRING, kRowHeightCommand, TranslateKey("lgLabel_Change_Row_Height").c_str());
    return menu;
}

void CUTF8EditListCtrl::NotifyRClick()
{
    std::unique_ptr<CZTLMenu> menu = BuildMenu();
    // Stays 0 when the menu is dismissed. exec returns only after the menu has closed, so the
    // command, which may open a modal dialog, runs outside the menu.
    unsigned chosen = 0;
    menu->OnCommand = [&chosen](unsigned command) { chosen = command; };
    menu->GetMenu()->exec(QCursor::pos());
    if (chosen != 0)
        OnCommand(static_cast<int>(chosen));
}

void CUTF8EditListCtrl::OnCommand(int commandId)
{
    switch (commandId) {
    case kColumnSettingsCommand:
        if (GetOpenView() != nullptr)
            ShowColumnDialog();
        break;
    case kRowHeightCommand:
        RowHeightDialog();
        break;
    case kEndEditingCommand:
        EndEditing();
        break;
    default:
        break;
    }
}

void CUTF8EditListCtrl::RowHeightDialog()
{
    if (GetOpenView() == nullptr || m_table == nullptr)
        return;
    CRowHeightDialog dialog(m_table->m_rowHeight, m_window);
    if (dialog.DoModal() != IDOK)
        return;
    m_table->m_rowHeight = dialog.GetRowHeight();
    // The rows are counted anew from the entered height, with the header height measured from the
    // fonts. The entered height lasts until UpdateRowMetrics next derives it from the fonts. The
    // list then closes without copying its arrangement.
    m_table->m_rowsPerPage = RowsThatFit(m_table->GetHeight() - HeaderHeightOf(*m_table), m_table->m_rowHeight);
    CloseEditing();
}

void CUTF8EditListCtrl::NotifyColumnClick(int column) { OnHeaderClick(column); }

void CUTF8EditListCtrl::OnHeaderClick(int column)
{
    if (m_table == nullptr || column < 0 || static_cast<size_t>(column) >= m_table->GetColumns().size())
        return;
    // A header press can still hold the mouse grab, which would keep the mouse from the modal
    // dialog.
    if (QWidget* grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    CHeaderAdjustDialog dialog(GetRMComm(), m_table, m_table->Columns()[static_cast<size_t>(column)].get(), m_window);
    dialog.DoModal();
    // Runs whatever the dialog returned, since the fonts that determine the heights may have
    // changed.
    UpdateRowMetrics(*m_table);
}

// The left button is accepted without reaching the base class, which is what prevents a row from
// being selected; other buttons pass through.
void CUTF8EditListCtrl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        event->accept();
        return;
    }
    CRMListCtrl::mousePressEvent(event);
}

void CUTF8EditListCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        event->accept();
        return;
    }
    CRMListCtrl::mouseReleaseEvent(event);
}

void CUTF8EditListCtrl::OnViewOpened(CTTView& view)
{
    // The base class goes first; the settings below are applied only if this view is the one open
    // afterwards.
    CRMListCtrl::OnViewOpened(view);
    if (&view != GetOpenView() || m_table == nullptr)
        return;
    ApplyTableColumns();
    if (!m_table->GetSortKey().empty())
        view.SetSortColumn(m_table->GetSortKey(), true);
}

}  // namespace ravelo
