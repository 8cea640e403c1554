/*
 * Shows one view of a run or merge as pages of rows. The Show methods close the old view, remember
 * the new run or merge and call Open, which opens the view with its columns; updates then arrive
 * in OnViewUpdate, which ends in UpdateItemCount. No cell text is kept here: GetDispInfo and
 * OnCustomDrawSubItem map an item to a view row through the page offset when asked. OnPageTimer
 * and OnKey both turn pages through TurnTo. CloseView has to run before a new run or merge is set,
 * because it saves columns under the old list name and clears both pointers.
 */
#include "Libraries/ResultMonitor/announcer/AnnouncerListCtrl.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/ImageList.h"
#include "console/controls/Profile.h"
#include "console/controls/UTF8Controls.h"
#include "framework/data/BaseMerge.h"
#include "framework/data/BaseRun.h"
#include "framework/data/BaseSection.h"
#include "framework/data/BaseTrack.h"
#include "framework/kernel/Parameters.h"
#include "framework/kernel/TextConversion.h"
#include "framework/views/TTColumn.h"
#include "framework/views/TTView.h"
#include "framework/views/TTViewCell.h"
#include "framework/views/TTViewRow.h"

namespace ravelo {

namespace {

// Steady rather than wall time, so setting the system clock cannot stretch or skip a page. Only
// differences between two readings mean anything.
uint64_t SteadyMs()
{
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

// The format must take a string and then an int, in that order. A result longer than 127
// characters is cut, not overrun.
std::string Numbered(const char* format, const std::string& prefix, int number)
{
    char name[128];
    std::snprintf(name, sizeof name, format, prefix.c_str(), number);
    return name;
}

// One "lgHeader_Sec_%d" per section of the run's track, by the sections' order.
std::vector<std::string> SectionColumns(CBaseRun* run)
{
    std::vector<std::string> keys;
    // A null run or a run without a track gives no section columns, not an error.
    CBaseTrack* track = run != nullptr ? run->GetTrack() : nullptr;
    if (track == nullptr)
        return keys;
    for (CBaseSection* section = track->GetFirstSection(); section != nullptr; section = track->GetNextSection())
        keys.push_back("lgHeader_Sec_" + std::to_string(static_cast<int>(section->m_order)));
    return keys;
}

}  // namespace

CAnnouncerListCtrl::CAnnouncerListCtrl(QWidget* parent) : CRMListCtrl(parent), m_clock(&SteadyMs)
{
    // Read through m_clock rather than SteadyMs, so it is on the same time base as the later
    // comparisons.
    m_lastSwitch = m_clock();
}

CAnnouncerListCtrl::~CAnnouncerListCtrl() = default;

// One line is taken off before rounding down to a multiple of five: 12 lines give 5 * (11 / 5) =
// 10, 10 lines give 5 * (9 / 5) = 5.
int CAnnouncerListCtrl::PageStep(int lines) { return lines > 1 ? 5 * ((lines - 1) / 5) : 0; }

// Attributes without a case of their own, 0 among them, get the default yellow.
COLORREF CAnnouncerListCtrl::AttributeTextColor(uint8_t attribute)
{
    switch (attribute) {
    case 3:
        return RGB(0, 255, 0);
    case 4:
        return RGB(255, 0, 255);
    case 5:
    case 13:
    case 16:
        return RGB(255, 255, 255);
    case 11:
    case 18:
        return RGB(255, 0, 0);
    default:
        return RGB(255, 231, 15);
    }
}

int CAnnouncerListCtrl::Lines() const { return m_lines ? m_lines() : GetCountPerPage(); }

int CAnnouncerListCtrl::ViewRows() const
{
    return GetOpenView() != nullptr ? static_cast<int>(GetOpenView()->GetOrderedRows().size()) : 0;
}

void CAnnouncerListCtrl::Open(const std::string& view, int32_t id, const CParameters& parameters,
                              const std::vector<std::string>& columns, const std::string& listName)
{
    // A copy, so the id is added without changing the caller's parameters.
    CParameters opening(parameters);
    opening.SetInt("UniqueID", id);
    m_listName = listName;
    // Stored widths were taken with the room in them.
    m_bMakeRoomForPictures = AppProfile().GetProfileString("listctrl", listName + "_internal_names", "").empty();
    // Kept apart from m_bMakeRoomForPictures, which is cleared after the first update, while this
    // one stays set for later resizes.
    m_bFitColumns = m_bMakeRoomForPictures;
    // Widths of the former view must not be reused: with an equal column count FitColumnsToWidth
    // would not measure again.
    m_openingWidths.clear();
    // A new view starts on its first page: the leaders.
    m_nPageStart = 0;
    m_nPageOffset = 0;
    // The view has to be open before its columns can be shown by key, and the stored settings come
    // last so that they win over this default set.
    OpenViewWithParameters(view, 0, &opening, 0);
    for (const std::string& key : columns)
        ShowViewColumn(key);
    LoadColumnSettings(m_listName);
}

void CAnnouncerListCtrl::ShowResults(CBaseRun* run, const std::string& prefix, const CParameters& parameters)
{
    // Closing comes before m_pRun is set, as CloseView would reset it to null.
    CloseView();
    m_pRun = run;
    CParameters live(parameters);
    live.SetInt("LiveSectionDecimals", 1);
    std::vector<std::string> columns;
    const std::vector<std::string> sections = SectionColumns(run);
    // The run is dereferenced from here on, so it must not be null, although SectionColumns
    // accepts that.
    const bool race = run->GetType() == CBaseRun::kTypeRace;
    if (race)
        columns = {"lgHeader_Pos",     "lgHeader_No",   "lgHeader_Name", "lgHeader_Laps",
                   "lgHeader_TotalTm", "lgHeader_Diff", "lgHeader_Gap"};
    else
        columns = {"lgHeader_Pos", "lgHeader_No", "lgHeader_Name", "lgHeader_BestTm", "lgHeader_Diff"};
    columns.insert(columns.end(), sections.begin(), sections.end());
    columns.push_back("lgHeader_LastTm");
    if (!race)
        columns.push_back("lgHeader_InLap");
    SortByViewColumn("lgHeader_Pos");
    // Races and other runs store their columns under separate names: prefix "x" on monitor 2 gives
    // "x_race_columns2" or "x_qualify_columns2".
    Open("lgView_Results", static_cast<int32_t>(run->GetId()), live, columns,
         Numbered(race ? "%s_race_columns%d" : "%s_qualify_columns%d", prefix, m_nMonitorIndex));
}

void CAnnouncerListCtrl::ShowAtTheLine(CBaseRun* run, const std::string& prefix, const CParameters& parameters)
{
    CloseView();
    m_pRun = run;
    Open("lgView_AtTheLine", static_cast<int32_t>(run->GetId()), parameters,
         {"lgHeader_No", "lgHeader_Name", "lgHeader_Laps", "lgHeader_LastTm", "lgHeader_PreviousGap"},
         prefix + "_atheline_columns");
    // Sorted by a column that is not among the shown ones.
    if (GetOpenView() != nullptr)
        GetOpenView()->SetSortColumn("lgHeader_TimeOfDay", false);
    // Set after CloseView, which resets it. From here the list stays at the top of the view and
    // OnPageTimer does nothing.
    m_bFixedTop = true;
}

void CAnnouncerListCtrl::ShowAnnouncements(CBaseRun* run, const std::string& prefix, const CParameters& parameters)
{
    CloseView();
    m_pRun = run;
    Open("lgView_RaceControlMessages", static_cast<int32_t>(run->GetId()), parameters, {"lgHeader_Text"},
         prefix + "_announcements_columns");
    SortByViewColumn("lgHeader_Time");
}

void CAnnouncerListCtrl::ShowMergeResults(CBaseMerge* merge, const std::string& prefix, const CParameters& parameters)
{
    CloseView();
    m_pMerge = merge;
    SortByViewColumn("lgHeader_Pos");
    Open("lgView_MergeResults", static_cast<int32_t>(merge->GetId()), parameters,
         {"lgHeader_Pos", "lgHeader_No", "lgHeader_Name"}, prefix + "_merge_columns");
}

void CAnnouncerListCtrl::CloseView()
{
    // With both pointers already null, a second close does not save the columns again.
    if (m_pRun != nullptr || m_pMerge != nullptr) {
        // Full screen shows a header row instead of the columns' header: nothing to keep.
        if (!m_bHeaderRow && GetOpenView() != nullptr)
            SaveColumnSettings(m_listName);
        m_pRun = nullptr;
        m_pMerge = nullptr;
        m_bFixedTop = false;
    }
    CRMListCtrl::CloseView();
}

// With a page offset of 10, item 0 is view row 10; with the header row on, item 0 is the header
// (-1) and item 1 is view row 10.
int CAnnouncerListCtrl::ViewRowOfItem(int item) const
{
    if (m_bHeaderRow)
        return item == 0 ? -1 : item - 1 + m_nPageOffset;
    return item + m_nPageOffset;
}

int CAnnouncerListCtrl::GetDispInfo(LVITEMW* item) const
{
    if ((item->mask & LVIF_TEXT) == 0 || GetOpenView() == nullptr)
        return 1;
    // The sub-item is only the position in the list; the column's parameter is the key by which
    // the view finds its column and cell.
    const unsigned long key = GetColumnParam(item->iSubItem);
    const int row = ViewRowOfItem(item->iItem);
    if (row < 0) {
        if (const CTTColumn* column = GetOpenView()->GetColumn(static_cast<int>(key)))
            item->pszText = Utf8ToQString(column->GetCaption());
        return 1;
    }
    // The language keys the server writes into cells translated, as in every view-bound list.
    if (const CTTViewRow* viewRow = RowAt(row))
        if (const CTTViewCell* cell = viewRow->GetCell(static_cast<int>(key)))
            item->pszText = Utf8ToQString(TranslateKeysInText(cell->GetText()));
    return 1;
}

int CAnnouncerListCtrl::OnCustomDrawSubItem(NMLVCUSTOMDRAW* draw) const
{
    const int row = ViewRowOfItem(static_cast<int>(draw->dwItemSpec));
    if (row < 0) {
        draw->clrTextBk = RGB(80, 80, 80);
        draw->clrText = RGB(255, 255, 255);
        return 1;
    }
    // The stripe follows the view row, not the item, so a row keeps its shade on whichever page or
    // line it appears.
    draw->clrTextBk = row % 2 == 0 ? RGB(0, 0, 0) : RGB(70, 70, 70);
    const CTTViewRow* viewRow = RowAt(row);
    const CTTViewCell* cell =
        viewRow != nullptr ? viewRow->GetCell(static_cast<int>(GetColumnParam(draw->iSubItem))) : nullptr;
    draw->clrText = AttributeTextColor(cell != nullptr ? cell->GetAttribute() : 0);
    return 1;
}

// Sets the item count to the rows of this page plus the header row. With 12 lines, 23 rows and
// offset 20 the page could hold 10, but 3 remain, so 3 items are set, or 4 with the header row.
void CAnnouncerListCtrl::UpdateItemCount()
{
    int usable = Lines();
    if (m_bFixedTop) {
        m_nPageOffset = 0;
        // The fixed list gives up one more line before rounding: 11 lines make a page of 5 rows
        // here, but 10 in a paged list.
        usable = Lines() - 1;
    }
    // Negative when the view has shrunk to fewer rows than the offset; the max below keeps that
    // out of the item count.
    const int rows = ViewRows() - m_nPageOffset;
    const int shown = std::min(PageStep(usable), rows);
    const int before = GetItemCount();
    const int count = std::max(0, shown + (m_bHeaderRow ? 1 : 0));
    // A page that showed no rows was not seen: the first one with rows stays a whole page time.
    if (shown > 0 && before - (m_bHeaderRow ? 1 : 0) <= 0)
        m_lastSwitch = m_clock();
    if (count != before)
        SetItemCount(count);
    if ((before == 0) != (count == 0))
        viewport()->update();
    // Needed even when the count is unchanged, since the rows' contents or the offset may have
    // moved.
    RedrawVisibleRows();
    RestoreSelection();
}

void CAnnouncerListCtrl::OnViewUpdate(int code, CTTView& view)
{
    CRMListCtrl::OnViewUpdate(code, view);
    // The base class has handled the update by now; the page and the widths concern the open view
    // alone.
    if (&view != GetOpenView())
        return;
    // The first column keeps the row pictures' room before its text: its default width gets it.
    if (m_bMakeRoomForPictures && GetColumnCount() > 0) {
        // Cleared at once, so the pictures' width is added a single time and not with every
        // update.
        m_bMakeRoomForPictures = false;
        if (const CImageList* pictures = GetImageList(LVSIL_SMALL))
            SetColumnWidth(0, GetColumnWidth(0) + pictures->GetImageSize().width());
        FitColumnsToWidth();
    }
    UpdateItemCount();
}

// Works from the opening widths, not the current ones, so repeated resizing neither piles up
// rounding errors nor keeps widened columns wide when the list shrinks.
void CAnnouncerListCtrl::FitColumnsToWidth()
{
    const int count = GetColumnCount();
    if (static_cast<int>(m_openingWidths.size()) != count) {
        m_openingWidths.clear();
        for (int column = 0; column < count; ++column)
            m_openingWidths.push_back(GetColumnWidth(column));
    }
    int used = 0;
    for (int width : m_openingWidths)
        used += width;
    // Also keeps the division below from dividing by zero.
    if (count == 0 || used <= 0)
        return;
    const int room = std::max(0, viewport()->width() - used);
    // Each column's share by its width; what the rounding leaves goes to the last one.
    int given = 0;
    for (int column = 0; column < count; ++column) {
        const int width = m_openingWidths[static_cast<size_t>(column)];
        // Widths 100, 50 and 50 in a list 301 wide leave 101: the shares are 50, 25 and, for the
        // last column, 101 - 75 = 26. The product is taken in 64 bits so it cannot overflow.
        const int extra =
            column + 1 < count ? static_cast<int>(static_cast<int64_t>(room) * width / used) : room - given;
        given += extra;
        SetColumnWidth(column, width + extra);
    }
}

void CAnnouncerListCtrl::resizeEvent(QResizeEvent* event)
{
    CRMListCtrl::resizeEvent(event);
    if (GetOpenView() == nullptr)
        return;
    if (m_bFitColumns)
        FitColumnsToWidth();
    // The rows a page holds follow the lines the list shows now: rows that came while it was
    // hidden or small show as soon as it has room for them.
    UpdateItemCount();
}

void CAnnouncerListCtrl::OnTimer(int id)
{
    CRMListCtrl::OnTimer(id);
    // Runs for whatever timer id fired; m_clock decides whether a page is due, so the timer only
    // sets how often that is checked.
    OnPageTimer();
}

// The start is kept beside the offset because UpdateItemCount puts the offset back to 0 in a fixed
// list.
void CAnnouncerListCtrl::TurnTo(int start)
{
    m_nPageStart = start;
    m_nPageOffset = std::max(m_nPageStart, 0);
    UpdateItemCount();
}

void CAnnouncerListCtrl::OnPageTimer()
{
    if (m_bFixedTop || !m_bAutoPaging || GetOpenView() == nullptr)
        return;
    const uint64_t now = m_clock();
    if (now - m_lastSwitch <= static_cast<uint64_t>(m_nPageTime))
        return;
    // With 23 rows and a step of 10 the pages start at 0, 10 and 20; 30 is past the end and wraps
    // to 0. With a step of 0 the page stays where it is.
    int start = m_nPageStart + PageStep(Lines());
    if (start >= ViewRows())
        start = 0;
    TurnTo(start);
    m_lastSwitch = now;
}

bool CAnnouncerListCtrl::OnKey(int key)
{
    if (GetOpenView() == nullptr)
        return false;
    const int step = PageStep(Lines());
    switch (key) {
    case kKeyReturn:
        // m_lastSwitch is left alone, so paging that was off for longer than the page time turns
        // at the next timer event.
        m_bAutoPaging = !m_bAutoPaging;
        return true;
    case kKeyRight: {
        // Paging by hand stops the automatic turning until Return switches it on again.
        m_bAutoPaging = false;
        int start = m_nPageStart + step;
        if (start >= ViewRows())
            start = 0;
        TurnTo(start);
        return true;
    }
    case kKeyLeft: {
        m_bAutoPaging = false;
        int start = m_nPageStart - step;
        // Back past the first page: the last page that starts on a whole step. Under two lines
        // there is no page to go to.
        if (start < 0)
            start =
                Lines() > 1
                    ? step * static_cast<int>(static_cast<unsigned>(ViewRows()) / static_cast<unsigned>(Lines() - 1))
                    : 0;
        TurnTo(start);
        return true;
    }
    default:
        return false;
    }
}

}  // namespace ravelo
