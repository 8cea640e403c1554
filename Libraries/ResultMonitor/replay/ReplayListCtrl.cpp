/*
 * Shows a list of passings whose texts and colours are worked out only when the list asks for a
 * cell. SetPassings stores pointers to the passings and sets the row count; GetDispInfo and
 * OnCustomDrawSubItem then turn a row and a column key into a passing and call the two free
 * functions. DefineColumns has to run before the list can show its columns, and it also decides
 * whether the column settings are saved at the end.
 */
#include "Libraries/ResultMonitor/replay/ReplayListCtrl.h"

#include <QFontMetrics>
#include <algorithm>

#include "console/controls/ColumnWidth.h"
#include "framework/data/BasePassing.h"
#include "framework/data/BaseTimeline.h"
#include "framework/data/BaseTrack.h"

namespace ravelo {

namespace {

// The name under which the column settings are both saved and loaded; the two must agree, or a
// user's widths are lost.
constexpr const char* kListName = "simulation_passings";
// The index of "Date" in kColumns; it has to move with that row.
constexpr unsigned long kDateColumn = 11;

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kGrey = RGB(128, 128, 128);
constexpr COLORREF kBlue = RGB(23, 145, 217);
constexpr COLORREF kGreen = RGB(84, 177, 39);
constexpr COLORREF kRed = RGB(222, 50, 50);

struct SColumn {
    const char* caption;
    int format;
    int width;
};
// A row's index becomes the column's key, and the cell functions test for keys such as 1 and 2, so
// a new column belongs at the end.
constexpr SColumn kColumns[] = {
    {"ID", LVCFMT_RIGHT, 60},          {"Timeline", LVCFMT_LEFT, 100},   {"Tran. No.", LVCFMT_RIGHT, 100},
    {"Time of Day", LVCFMT_RIGHT, 85}, {"Hits", LVCFMT_RIGHT, 35},       {"Str.", LVCFMT_RIGHT, 40},
    {"Noise", LVCFMT_RIGHT, 40},       {"RTC Time", LVCFMT_RIGHT, 85},   {"UTC Time", LVCFMT_RIGHT, 85},
    {"RTC Offset", LVCFMT_RIGHT, 85},  {"UTC Offset", LVCFMT_RIGHT, 85}, {"Date", LVCFMT_LEFT, 75},
    {"MAC", LVCFMT_LEFT, 105},
};

bool IsFlag(const CBasePassing& p) { return p.GetKind() == CBasePassing::kKindFlag; }

}  // namespace

std::string GetReplayCellText(const CBasePassing& p, const CBaseTrack* track, int column)
{
    if (column == 1 && !IsFlag(p) && track == nullptr)
        return "??";
    if (column == 2 && IsFlag(p)) {
        // Special flags past the extra flag have no name here.
        const uint32_t code = p.m_calculatedBits & 0xFFu;
        // Bits 3 to 5 hold the number of a special flag: 24 gives 3 and keeps its name, while 32
        // gives 4 and leaves the cell empty.
        if (code >= 8 && ((code >> 3) & 7u) > 3)
            return {};
    }
    return GetPassingCellText(p, track, column);
}

// Later rules overwrite earlier ones: first the ID column or photocell, then the flag, then the
// timeline or transponder column.
SCellColors GetReplayCellColors(const CBasePassing& p, const CBaseTrack* track, int column)
{
    SCellColors c{kWhite, kBlack};
    if (column == 0)
        c = {RGB(240, 240, 240), kBlack};
    else if (p.IsPhotocell())
        c = {RGB(255, 255, 0), kGrey};
    if (IsFlag(p)) {
        const uint32_t code = p.m_calculatedBits & 0xFFu;
        constexpr COLORREF kFlagBackgrounds[] = {kGreen, RGB(255, 231, 15), RGB(226, 199, 0), kRed};
        if (code == 0)
            c = {RGB(128, 39, 197), kWhite};
        else if (code == 8)
            c = {RGB(230, 230, 230), kBlack};
        else if (code == 16)
            c = {kBlack, kWhite};
        else if (code == 24)
            c = {kGrey, kWhite};
        else if (code >= 1 && code <= 4)
            c.background = kFlagBackgrounds[code - 1];
    }
    if (column == 1 && track != nullptr) {
        if (const CBaseTimeline* timeline = track->GetTimeline(p.m_timelineId)) {
            // With both bits set, 0x4 wins and the cell is blue.
            if ((timeline->m_flags & 0x4) != 0)
                c = {kBlue, kWhite};
            else if ((timeline->m_flags & 0x2) != 0)
                c = {kGreen, kWhite};
        }
    }
    if (column == 2) {
        // The red mark is for passings that are not flags, as a flag uses the same bits for its
        // code. The blue text is tried only when that mark does not apply, and it keeps the
        // background.
        if (!IsFlag(p) && (p.m_calculatedBits & 1u) != 0)
            c = {kRed, kBlack};
        else if (p.GetTransponder() >= 0x6000000u)
            c.text = kBlue;
    }
    return c;
}

// In owner-data mode the control stores no texts, only a row count, and asks GetDispInfo for what
// it draws.
CReplayListCtrl::CReplayListCtrl(QWidget* parent) : CZTLListCtrl(parent) { SetOwnerData(true); }

CReplayListCtrl::~CReplayListCtrl()
{
    // Without defined columns there is nothing worth keeping, and a save could replace good
    // settings.
    if (m_bColumns)
        SaveColumnSettings(kListName);
}

void CReplayListCtrl::DefineColumns()
{
    const QFontMetrics metrics(font());
    unsigned long key = 0;
    for (const SColumn& c : kColumns) {
        // The date column is at least as wide as a whole date, so that no date is cut.
        const int width =
            key == kDateColumn ? std::max(c.width, metrics.horizontalAdvance("00/00/0000") + 24) : c.width;
        DefineColumn(key, c.caption, c.caption, "", c.format, CaptionFittingWidth(metrics, c.caption, width), true);
        ++key;
    }
    // Loaded last, since the stored settings apply to columns that must exist by then.
    LoadColumnSettings(kListName);
    m_bColumns = true;
}

// Only the pointers are kept, so the caller must keep run, track and passings alive until they are
// replaced, removed or cleared. The repaint is asked for because new rows may have the same count
// as the old.
void CReplayListCtrl::SetPassings(CBaseRun* run, CBaseTrack* track, std::vector<CBasePassing*> passings)
{
    m_pRun = run;
    m_pTrack = track;
    m_rows = std::move(passings);
    SetItemCount(static_cast<int>(m_rows.size()));
    viewport()->update();
}

// Drops the oldest rows from the top, and the rest move up: of 5 rows, removing 2 makes row 2 the
// new row 0. A count above the size empties the list.
void CReplayListCtrl::RemoveFirst(size_t count)
{
    count = std::min(count, m_rows.size());
    if (count == 0)
        return;
    m_rows.erase(m_rows.begin(), m_rows.begin() + static_cast<std::ptrdiff_t>(count));
    SetItemCount(static_cast<int>(m_rows.size()));
    viewport()->update();
}

void CReplayListCtrl::Clear() { SetPassings(nullptr, nullptr, {}); }

const CBasePassing* CReplayListCtrl::RowPassing(int row) const
{
    // The control may ask for a row that has just been removed; null then makes both callers
    // return 0.
    return row >= 0 && row < static_cast<int>(m_rows.size()) ? m_rows[static_cast<size_t>(row)] : nullptr;
}

int CReplayListCtrl::GetDispInfo(LVITEMW* item) const
{
    const CBasePassing* p = RowPassing(item->iItem);
    if (p == nullptr)
        return 0;
    // The key is asked for rather than the position used, so each cell gets the text of its own
    // column whatever its place.
    item->pszText =
        QString::fromStdString(GetReplayCellText(*p, m_pTrack, static_cast<int>(GetColumnParam(item->iSubItem))));
    return 1;
}

int CReplayListCtrl::OnCustomDrawSubItem(NMLVCUSTOMDRAW* draw) const
{
    const CBasePassing* p = RowPassing(static_cast<int>(draw->dwItemSpec));
    if (p == nullptr)
        return 0;
    const SCellColors c = GetReplayCellColors(*p, m_pTrack, static_cast<int>(GetColumnParam(draw->iSubItem)));
    draw->clrTextBk = c.background;
    draw->clrText = c.text;
    return 1;
}

}  // namespace ravelo
