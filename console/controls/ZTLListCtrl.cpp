/*
 * Ties the visible columns of a report list to a map of column definitions, and keeps layout,
 * sorting and selection in step. Each shown column carries its definition's key in the header
 * item's parameter; column indexes shift as columns come and go, so the methods look them up by
 * key when needed. LoadColumnSettings first shows the stored columns and then applies their order
 * and widths, since those arrays fit only the same number of columns. Sorting runs through Resort,
 * which calls the derived list's ApplySort and then restores the selection by row key. The virtual
 * methods near the end are neutral defaults for derived lists.
 */
#include "console/controls/ZTLListCtrl.h"

#include <algorithm>
#include <set>

#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/Profile.h"
#include "console/controls/ZTLColumnDialog.h"
#include "console/controls/ZTLMenu.h"
#include "framework/kernel/TextConversion.h"

namespace ravelo {

namespace {

constexpr const char* kSection = "listctrl";

// Writes four bytes per value, lowest first, whatever the machine's byte order: 300 becomes 44, 1,
// 0, 0. ReadInts reverses this.
std::vector<unsigned char> ToBytes(const std::vector<int>& values)
{
    std::vector<unsigned char> bytes;
    bytes.reserve(values.size() * 4);
    for (int value : values) {
        const auto v = static_cast<uint32_t>(value);
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<unsigned char>(v >> shift));
    }
    return bytes;
}

// The stored 32-bit values when there are exactly count of them.
bool ReadInts(const std::string& entry, int count, std::vector<int>& values)
{
    std::vector<unsigned char> bytes;
    // The length must fit the present column count: five columns need exactly 20 bytes. Data saved
    // for another number of columns is refused and values stays untouched.
    if (!AppProfile().GetProfileBinary(kSection, entry, bytes) || bytes.empty() ||
        bytes.size() != static_cast<size_t>(count) * 4)
        return false;
    values.resize(count);
    for (int i = 0; i < count; ++i) {
        uint32_t v = 0;
        for (int b = 0; b < 4; ++b)
            v |= static_cast<uint32_t>(bytes[i * 4 + b]) << (8 * b);
        values[i] = static_cast<int>(v);
    }
    return true;
}

}  // namespace

CZTLListCtrl::CZTLListCtrl(QWidget* parent)
    : CUTF8ListCtrl(parent), m_strEmptyText(TranslateKey("lgLabel_ThereAreNoItemsToView"))
{
    // Adds to the styles already set instead of replacing them.
    SetExtendedStyle(GetExtendedStyle() | kExtendedStyles);
}

CZTLListCtrl::~CZTLListCtrl()
{
    // A drag under way is ended first, while the members it uses still exist.
    if (m_bDragging != 0)
        CancelDrag();
    m_columns.RemoveAll();
}

// Only registers the definition; the column appears once ShowColumn is called. The map owns the
// returned object, so the pointer is good only until the definitions are removed.
CZTLHeaderColumn* CZTLListCtrl::DefineColumn(unsigned long key, std::string caption, std::string internalName,
                                             std::string category, int format, int width, bool defaultVisible)
{
    if (m_columns.Lookup(key) != nullptr)
        return nullptr;
    auto* column = new CZTLHeaderColumn();
    column->m_nKey = key;
    column->m_nWidth = width;
    column->m_strCaption = std::move(caption);
    column->m_strInternalName = std::move(internalName);
    column->m_strCategory = std::move(category);
    column->m_bDefaultVisible = defaultVisible ? 1 : 0;
    column->m_nFormat = format;
    m_columns.SetAt(key, column);
    return column;
}

void CZTLListCtrl::ShowColumn(unsigned long key)
{
    const CZTLHeaderColumn* column = m_columns.Lookup(key);
    if (column == nullptr || IsColumnShown(key))
        return;
    // The new column goes behind the existing ones, so the order of the calls decides the column
    // indexes.
    const int index =
        InsertColumnUTF8(GetColumnCount(), column->m_strCaption.c_str(), column->m_nFormat, column->m_nWidth, -1);
    // This parameter is the only link from the visible column back to its definition; without it
    // FindColumnIndex could not find the column.
    if (index >= 0)
        SetHeaderItemParam(index, static_cast<intptr_t>(key));
}

// The definition stays in the map, so ShowColumn can bring the column back, with the defined width
// and at the end.
void CZTLListCtrl::HideColumn(unsigned long key)
{
    if (m_columns.Lookup(key) == nullptr)
        return;
    const int index = FindColumnIndex(key);
    if (index >= 0)
        DeleteColumn(index);
}

void CZTLListCtrl::HideAllColumns()
{
    // Runs from the last column down, because deleting one shifts the indexes of those behind it.
    // Columns without a definition stay.
    for (int index = GetColumnCount() - 1; index >= 0; --index) {
        if (m_columns.Lookup(GetColumnParam(index)) != nullptr)
            DeleteColumn(index);
    }
}

// Drops the definitions as well, so pointers obtained from DefineColumn or FindColumnByName are
// invalid afterwards. Columns without a definition are deleted too.
void CZTLListCtrl::RemoveAllColumns()
{
    m_columns.RemoveAll();
    SetRedraw(false);
    while (GetColumnCount() > 0)
        DeleteColumn(0);
    SetRedraw(true);
}

bool CZTLListCtrl::IsColumnShown(unsigned long key) const { return FindColumnIndex(key) >= 0; }

// The result holds only until a column is inserted or deleted.
int CZTLListCtrl::FindColumnIndex(unsigned long key) const
{
    for (int index = 0; index < GetColumnCount(); ++index) {
        if (GetColumnParam(index) == key)
            return index;
    }
    return -1;
}

// Searches hidden columns too, since it walks the definitions and not the header.
CZTLHeaderColumn* CZTLListCtrl::FindColumnByName(const std::string& internalName) const
{
    CObjectMap<unsigned long, CZTLHeaderColumn>::Position at;
    for (CZTLHeaderColumn* column = m_columns.GetFirst(at); column != nullptr; column = m_columns.GetNext(at)) {
        if (column->m_strInternalName == internalName)
            return column;
    }
    return nullptr;
}

unsigned long CZTLListCtrl::GetColumnParam(int index) const
{
    return static_cast<unsigned long>(GetHeaderItemParam(index));
}

void CZTLListCtrl::LoadColumnSettings(std::string listName)
{
    SetRedraw(false);
    const std::string names = AppProfile().GetProfileString(kSection, listName + "_internal_names", "");
    bool matched = false;
    size_t start = 0;
    // Splits at the bars: "id|name|" gives "id" from position 0 and "name" from position 3, then
    // start is 8, the length, and the loop ends. Names without a definition are skipped.
    while (start < names.size()) {
        const size_t bar = names.find('|', start);
        const std::string name = names.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
        if (!name.empty()) {
            if (const CZTLHeaderColumn* column = FindColumnByName(name)) {
                ShowColumn(column->m_nKey);
                matched = true;
            }
        }
        if (bar == std::string::npos)
            break;
        start = bar + 1;
    }
    // Nothing stored, or no stored name known any more: the default columns are shown instead.
    if (!matched) {
        CObjectMap<unsigned long, CZTLHeaderColumn>::Position at;
        for (CZTLHeaderColumn* column = m_columns.GetFirst(at); column != nullptr; column = m_columns.GetNext(at)) {
            if (column->m_bDefaultVisible != 0)
                ShowColumn(column->m_nKey);
        }
    }
    // Must come after the columns are shown, because the stored arrays are checked against the
    // present column count.
    LoadColumnOrderAndWidth(listName);
    SetRedraw(true);
}

void CZTLListCtrl::LoadColumnOrderAndWidth(std::string listName)
{
    const int count = GetColumnCount();
    if (count == 0)
        return;
    std::vector<int> values;
    if (ReadInts(listName + "_column_order", count, values))
        SetColumnOrderArray(values);
    if (ReadInts(listName + "_column_width", count, values)) {
        // Only the low 16 bits count, read as a signed number, and negatives become 0: a stored
        // 65535 reads as -1 and gives width 0.
        for (int column = 0; column < count; ++column)
            SetColumnWidth(column, std::max<int>(static_cast<int16_t>(values[column]), 0));
    }
}

void CZTLListCtrl::SaveColumnSettings(std::string listName)
{
    std::string names;
    // Names are written in index order, not display order. Loading shows them in the same
    // sequence, so the order and width arrays meet the same indexes again.
    for (int index = 0; index < GetColumnCount(); ++index) {
        if (const CZTLHeaderColumn* column = m_columns.Lookup(GetColumnParam(index)))
            names += column->m_strInternalName + "|";
    }
    AppProfile().WriteProfileString(kSection, listName + "_internal_names", names);
    SaveColumnOrderAndWidth(listName);
}

void CZTLListCtrl::SaveColumnOrderAndWidth(std::string listName)
{
    const int count = GetColumnCount();
    // With no columns, earlier stored order and widths are left in place.
    if (count == 0)
        return;
    std::vector<int> widths(count);
    for (int column = 0; column < count; ++column)
        widths[column] = GetColumnWidth(column);
    AppProfile().WriteProfileBinary(kSection, listName + "_column_order", ToBytes(GetColumnOrderArray()));
    AppProfile().WriteProfileBinary(kSection, listName + "_column_width", ToBytes(widths));
}

// Takes a column key, not an index. A negative key passes -1 to the header; so does the key of a
// hidden column, but that key is still remembered as the sort column.
void CZTLListCtrl::SetSortColumn(int key, bool ascending)
{
    m_bSortAscending = ascending ? 1 : 0;
    m_nSortColumn = key;
    SetSortState(key < 0 ? -1 : FindColumnIndex(static_cast<unsigned long>(key)), ascending);
    Resort();
}

int CZTLListCtrl::GetSortColumn(bool* ascending) const
{
    if (ascending != nullptr)
        *ascending = m_bSortAscending != 0;
    return m_nSortColumn;
}

void CZTLListCtrl::OnColumnClick(int column)
{
    const auto key = static_cast<int>(GetColumnParam(column));
    // A new column starts ascending; clicking the current one flips it. If key 7 is sorted
    // ascending, a click on it gives descending and a click on key 8 gives ascending.
    const bool ascending = key != m_nSortColumn || m_bSortAscending == 0;
    m_nSortColumn = key;
    m_bSortAscending = ascending ? 1 : 0;
    SetSortState(FindColumnIndex(static_cast<unsigned long>(key)), ascending);
    Resort();
}

void CZTLListCtrl::Resort()
{
    // Row numbers change with the sort, so the selection is remembered by row key. Rows sharing a
    // key end up selected together, so a derived list needs a distinct GetRowKey for each row.
    std::set<int> selected;
    for (int row = GetNextSelectedItem(-1); row >= 0; row = GetNextSelectedItem(row))
        selected.insert(GetRowKey(row));
    ApplySort();
    for (int row = 0; row < GetItemCount(); ++row) {
        const bool select = selected.count(GetRowKey(row)) != 0;
        // Only rows whose state differs are touched, which avoids needless selection changes.
        if (select != (GetItemState(row, LVIS_SELECTED) != 0))
            SetItemState(row, select ? LVIS_SELECTED : 0u, LVIS_SELECTED);
    }
}

void CZTLListCtrl::SelectAll(bool select)
{
    for (int row = 0; row < GetItemCount(); ++row)
        SetItemState(row, select ? LVIS_SELECTED : 0u, LVIS_SELECTED);
}

// Only the cell text is lowered, so the caller must pass text in lower case. Empty text matches
// any row as long as the list has a column.
bool CZTLListCtrl::ItemContainsText(int row, std::string text) const
{
    for (int column = 0; column < GetColumnCount(); ++column) {
        std::string cell = GetItemTextUTF8(row, column);
        MakeLower(cell);
        if (cell.size() >= text.size() && (text.empty() || cell.find(text) != std::string::npos))
            return true;
    }
    return false;
}

void CZTLListCtrl::GetContextMenuPoint(QPoint& point) const
{
    // Only x is tested; y plays no part in recognising the keyboard case.
    if (point.x() != -1)
        return;
    const int row = GetNextSelectedItem(-1);
    if (row >= 0)
        point = viewport()->mapToGlobal(GetIconRect(row).topLeft()) + QPoint(15, 8);
    else
        point = mapToGlobal(contentsRect().topLeft()) + QPoint(5, 5);
}

bool CZTLListCtrl::NotifyHeaderRClick(const QPoint& screenPoint)
{
    // Without column definitions there is nothing to choose from, so no menu opens.
    if (m_columns.GetCount() == 0)
        return false;
    ShowColumnMenu(screenPoint);
    return true;
}

void CZTLListCtrl::ShowColumnMenu(const QPoint& screenPoint)
{
    CZTLMenu menu;
    if (GetItemCount() > 0) {
        menu.AppendItem(MF_STRING, kSizeToFitCommand, TranslateKey("lgMenu_Size_To_Fit").c_str());
        menu.AppendItem(MF_SEPARATOR, 0, "");
    }
    std::vector<unsigned long> keys;
    CObjectMap<unsigned long, CZTLHeaderColumn>::Position at;
    for (CZTLHeaderColumn* column = m_columns.GetFirst(at); column != nullptr; column = m_columns.GetNext(at)) {
        const bool shown = IsColumnShown(column->m_nKey);
        // Hidden columns that are not default ones are left to the column dialog. Skipping them
        // before the command is computed keeps command numbers and keys aligned: the third listed
        // column gets 30005 and is keys[2].
        if (!shown && column->m_bDefaultVisible == 0)
            continue;
        const auto command = static_cast<unsigned>(kFirstColumnCommand + keys.size());
        // A bare ampersand in a menu text would mark a shortcut letter instead of being shown.
        menu.AppendItem(MF_STRING | (shown ? MF_CHECKED : 0u), command, EscapeAmpersands(column->m_strCaption).c_str());
        keys.push_back(column->m_nKey);
    }
    menu.AppendItem(MF_SEPARATOR, 0, "");
    menu.AppendItem(MF_STRING, kMoreColumnsCommand, TranslateKey("lgMenu_More_Columns").c_str());

    unsigned chosen = 0;
    // The command is only noted here and carried out after the menu has closed. A dismissed menu
    // leaves 0, which matches none of the branches below.
    menu.OnCommand = [&chosen](unsigned command) { chosen = command; };
    menu.GetMenu()->exec(screenPoint);
    if (chosen == kSizeToFitCommand) {
        SizeColumnsToFit();
    } else if (chosen == kMoreColumnsCommand) {
        ShowColumnDialog();
    } else if (chosen >= kFirstColumnCommand && chosen - kFirstColumnCommand < keys.size()) {
        const unsigned long key = keys[chosen - kFirstColumnCommand];
        if (IsColumnShown(key))
            HideColumn(key);
        else
            ShowColumn(key);
    }
}

void CZTLListCtrl::SizeColumnsToFit()
{
    // The empty column keeps the last real one from stretching to the list's edge.
    const int temporary = InsertColumnUTF8(GetColumnCount(), "", LVCFMT_LEFT, 0, -1);
    for (int column = 0; column < GetColumnCount(); ++column) {
        // A width is measured by setting it and reading it back, once for the caption and once for
        // the cells. With 80 for the caption and 120 for the cells the column ends at 120.
        SetColumnWidth(column, LVSCW_AUTOSIZE_USEHEADER);
        const int header = GetColumnWidth(column);
        SetColumnWidth(column, LVSCW_AUTOSIZE);
        const int content = GetColumnWidth(column);
        SetColumnWidth(column, std::max(header, content));
    }
    DeleteColumn(temporary);
}

void CZTLListCtrl::ShowColumnDialog()
{
    CZTLColumnDialog dialog(this);
    dialog.DoModal();
}

// Does nothing here; a derived list reorders its rows in it, and Resort calls it between saving
// and restoring the selection.
void CZTLListCtrl::ApplySort() {}

// The 0 makes NotifyGetDispInfo return false; a derived list returns another value once it has
// filled the item.
int CZTLListCtrl::GetDispInfo(LVITEMW*) const { return 0; }

// Black on white for each cell unless overridden. OnCustomDraw passes on only the CDRF_NEWFONT bit
// of the result.
int CZTLListCtrl::OnCustomDrawSubItem(NMLVCUSTOMDRAW* draw) const
{
    draw->clrText = RGB(0, 0, 0);
    draw->clrTextBk = RGB(255, 255, 255);
    return 0;
}

// The same key for all rows, so it identifies none; lists that keep a selection across sorting
// must override it.
int CZTLListCtrl::GetRowKey(int) const { return -1; }

std::string CZTLListCtrl::GetGroupText(int) const { return {}; }

bool CZTLListCtrl::NotifyGetDispInfo(LVITEMW& item) const { return GetDispInfo(&item) != 0; }

int CZTLListCtrl::NotifyCustomDraw(NMLVCUSTOMDRAW& draw) const { return OnCustomDraw(draw); }

int CZTLListCtrl::OnCustomDraw(NMLVCUSTOMDRAW& draw) const
{
    // Cell drawing is reported only on request: the answers for the whole list and for each row
    // ask for the next finer stage, which ends in the cell stage below.
    if (draw.dwDrawStage == CDDS_PREPAINT || draw.dwDrawStage == CDDS_ITEMPREPAINT)
        return CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYSUBITEMDRAW;
    if (draw.dwDrawStage == (CDDS_ITEMPREPAINT | CDDS_SUBITEM))
        return OnCustomDrawSubItem(&draw) & CDRF_NEWFONT;
    return 0;
}

void CZTLListCtrl::NotifyColumnClick(int column) { OnColumnClick(column); }

// Gives column indexes, not keys, from left to right as displayed.
std::vector<int> CZTLListCtrl::GetVisibleColumns() const { return GetColumnOrderArray(); }

}  // namespace ravelo
