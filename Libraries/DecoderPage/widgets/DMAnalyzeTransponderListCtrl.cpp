/*
 * Shows transponders as rows and a track's timelines as columns, each cell coloured by the signal
 * of the last passing there. OnPassings files passings into rows owned by m_rows; m_all points to
 * the same rows sorted by number, and Refresh selects from it into m_shown, which the list reads
 * by index when it asks for texts and colours. Passings merely start a timer, so a burst of them
 * costs one refresh. SetTrack and Update keep m_columns in step with the track.
 */
#include "Libraries/DecoderPage/widgets/DMAnalyzeTransponderListCtrl.h"

#include <algorithm>
#include <cstdio>

#include <QCursor>

#include "Libraries/DecoderPage/widgets/DecoderRules.h"
#include "console/controls/ZTLMenu.h"
#include "framework/data/BaseTimeline.h"
#include "framework/data/BaseTrack.h"
#include "framework/kernel/IdentifierTexts.h"
#include "framework/views/DMComm.h"

namespace ravelo {

namespace {

// Ends of the colour ramps. The high ends are also the limits below which IsBadSignal calls a
// value bad.
constexpr int kStrengthLow = 50;
constexpr int kStrengthHigh = 150;
constexpr int kHitsLow = 20;
constexpr int kHitsHigh = 40;
// Number, name and transponder come first; column 3 + i belongs to m_columns[i].
constexpr int kFixedColumns = 3;

// A COLORREF has red in its lowest byte: Rgb(255, 255, 0) is 0x0000FFFF.
COLORREF Rgb(int r, int g, int b) { return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16)); }

// Red below the low end, through yellow at the mid to green at the high end.
COLORREF Ramp(int v, int low, int high)
{
    // The middle is pure yellow; above it red fades out, below it green does. For 20 to 40 the
    // middle is 30: 35 gives (127, 255, 0) and 25 gives (255, 127, 0).
    const int mid = low + (high - low) / 2;
    if (v > mid) {
        // The comparisons with mid, here and below, keep the divisions from having a zero divisor
        // when the ends meet.
        if (v > high || high == mid)
            return Rgb(0, 255, 0);
        return Rgb(static_cast<int>(255 - static_cast<double>(v - mid) / (high - mid) * 255), 255, 0);
    }
    if (v < low || mid == low)
        return Rgb(255, 0, 0);
    return Rgb(255, static_cast<int>(255 - static_cast<double>(mid - v) * 255 / (mid - low)), 0);
}

}  // namespace

// The measure numbers are those of Measured: 1 is strength less noise, 2 hits, anything else
// strength. The value must have been taken with the same measure.
COLORREF SignalColour(int measure, int value)
{
    switch (measure) {
    case 1:
        // Yellow at 50, with full green and full red ten away: 55 gives (127, 255, 0), 45 gives
        // (255, 127, 0).
        if (value > 60)
            return Rgb(0, 255, 0);
        if (value > 50)
            return Rgb(static_cast<int>(255 - (value - 50) / 10.0 * 255), 255, 0);
        if (value < 40)
            return Rgb(255, 0, 0);
        return Rgb(255, static_cast<int>(255 - (50 - value) * 255 / 10.0), 0);
    case 2:
        return Ramp(value, kHitsLow, kHitsHigh);
    default:
        return Ramp(value, kStrengthLow, kStrengthHigh);
    }
}

// The limit is the green end of the scale, so yellowish cells count as bad too: 39 hits are bad,
// 40 are not.
bool IsBadSignal(int measure, int value)
{
    return measure == 1 ? value < 60 : measure == 2 ? value < kHitsHigh : value < kStrengthHigh;
}

// Null when the transponder has not been seen on that timeline. The pointer leads into the row's
// map and must not outlive the row.
const CBasePassing* CDMAnalyzeTransponderRow::GetEntry(uint32_t timelineId) const
{
    const auto found = m_entries.find(timelineId);
    return found != m_entries.end() ? &found->second : nullptr;
}

// Keeps a copy of the passing, one per timeline; a later one replaces it whether its signal is
// better or worse.
void CDMAnalyzeTransponderRow::Take(const CBasePassing& passing)
{
    m_entries.insert_or_assign(passing.m_timelineId, passing);
    m_lastTimeline = passing.m_timelineId;
}

CDMAnalyzeTransponderListCtrl::CDMAnalyzeTransponderListCtrl(QWidget* parent) : CZTLListCtrl(parent)
{
    // With owner data the list holds no texts, just a row count, and asks GetDispInfo for what it
    // shows.
    SetOwnerData(true);
    m_timer.setSingleShot(true);
    m_timer.setInterval(kRefreshMs);
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] { Refresh(); });
}

// The timer and both subscriptions end here, so nothing calls back into a destroyed list.
CDMAnalyzeTransponderListCtrl::~CDMAnalyzeTransponderListCtrl()
{
    m_timer.stop();
    Clear();
    if (m_track != nullptr)
        m_track->CTimelinesSubject::RemoveObserver(this);
    DetachComm(m_comm);
}

void CDMAnalyzeTransponderListCtrl::Init(CDMComm* comm)
{
    m_comm = comm;
    DefineColumns();
    SetExtendedStyle(GetExtendedStyle() | LVS_EX_DOUBLEBUFFER | LVS_EX_INFOTIP);
    AttachComm(comm);
}

void CDMAnalyzeTransponderListCtrl::DefineColumns()
{
    // Defined afresh each time, because the timeline columns shift when one comes or goes.
    RemoveAllColumns();
    DefineColumn(0, "#", "#", "", LVCFMT_LEFT, 30, true);
    DefineColumn(1, DecoderWidgetText("lgLabel_Name"), "lgLabel_Name", "", LVCFMT_LEFT, 85, true);
    DefineColumn(2, DecoderWidgetText("lgLabel_Transponder"), "lgLabel_Transponder", "", LVCFMT_RIGHT, 60, true);
    // The column is named by the timeline's id and not its place: id 7 gives "timeline7".
    for (size_t i = 0; i < m_columns.size(); ++i)
        DefineColumn(kFixedColumns + i, m_columns[i]->m_shortName, "timeline" + std::to_string(m_columns[i]->m_id), "",
                     LVCFMT_CENTER, 32, true);
    // In their order: the grid keeps no column settings.
    for (size_t key = 0; key < kFixedColumns + m_columns.size(); ++key)
        ShowColumn(key);
    viewport()->update();
}

// Leaves the old track before joining the new one. Rows are kept, as their entries are found by
// timeline id; a null track leaves the three fixed columns.
void CDMAnalyzeTransponderListCtrl::SetTrack(CBaseTrack* track)
{
    if (m_track != nullptr)
        m_track->CTimelinesSubject::RemoveObserver(this);
    m_track = track;
    RebuildColumns();
    if (m_track != nullptr)
        m_track->CTimelinesSubject::AddObserver(this);
}

void CDMAnalyzeTransponderListCtrl::RebuildColumns()
{
    // Every timeline column goes; one per timeline comes back in the track's order.
    std::vector<CBaseTimeline*> timelines;
    if (m_track != nullptr)
        for (int i = 0; i < m_track->m_timelines.GetCount(); ++i)
            timelines.push_back(m_track->m_timelines.GetAt(static_cast<unsigned>(i)));
    m_columns = timelines;
    DefineColumns();
}

void CDMAnalyzeTransponderListCtrl::Update(int action, CBaseTimeline* timeline, int, int, CTimelinesSubject*)
{
    // Searched by address alone, without reading the timeline.
    const auto at = std::find(m_columns.begin(), m_columns.end(), timeline);
    if (action == 3) {
        if (at == m_columns.end())
            return;
        // Only that column goes; column 3 + i keeps showing timeline i of what is left.
        m_columns.erase(at);
        DefineColumns();
        return;
    }
    // With action 2 the rebuild is skipped when the timeline already stands at its m_order, say
    // order 2 in m_columns[2].
    if (action == 2 && timeline != nullptr && at != m_columns.end() && at - m_columns.begin() == timeline->m_order)
        return;
    RebuildColumns();
}

// Rows hold whole passings, so the new measure also applies to those already received.
void CDMAnalyzeTransponderListCtrl::SetMeasure(int measure)
{
    m_measure = measure;
    Refresh();
}

// m_shown and m_all hold plain pointers into m_rows, so the count and both lists are emptied
// before the rows are freed.
void CDMAnalyzeTransponderListCtrl::Clear()
{
    SetItemCount(0);
    m_shown.clear();
    m_all.clear();
    m_rows.clear();
}

void CDMAnalyzeTransponderListCtrl::OnPassings(CObjectVector<CBasePassing>* passings)
{
    for (int i = 0; i < passings->GetCount(); ++i) {
        const CBasePassing* p = passings->GetAt(static_cast<unsigned>(i));
        if (p->GetKind() != CBasePassing::kKindTransponder)
            continue;
        // The low 29 bits are the key, so passings that differ only in the top three bits share a
        // row.
        const uint32_t number = p->m_transponder & 0x1FFFFFFF;
        // A reference to the map's own slot, which is empty for a new number; filling it below
        // stores the row in the map.
        std::unique_ptr<CDMAnalyzeTransponderRow>& row = m_rows[number];
        if (row == nullptr) {
            row = std::make_unique<CDMAnalyzeTransponderRow>(number);
            // Inserting at the upper bound keeps m_all sorted: 7 goes between 5 and 9.
            m_all.insert(
                std::upper_bound(m_all.begin(), m_all.end(), row.get(),
                                 [](const auto* a, const auto* b) { return a->m_transponder < b->m_transponder; }),
                row.get());
        }
        row->Take(*p);
    }
    // A timer already running is not restarted, so steady traffic cannot keep putting the refresh
    // off.
    if (!m_refreshPending) {
        m_refreshPending = true;
        m_timer.start();
    }
}

int CDMAnalyzeTransponderListCtrl::Measured(const CBasePassing& p) const
{
    return m_measure == 1 ? p.m_strength - p.m_noise : m_measure == 2 ? p.m_hits : p.m_strength;
}

void CDMAnalyzeTransponderListCtrl::Refresh()
{
    // Refresh is also called directly, by SetMeasure for one; a pending run is then already
    // covered and is cancelled.
    m_timer.stop();
    m_refreshPending = false;
    m_shown.clear();
    for (CDMAnalyzeTransponderRow* row : m_all) {
        // When only bad signals are shown, one bad entry is enough: strengths 160 and 120 show the
        // row, because 120 is below 150.
        bool shown = m_showAll;
        if (!shown && row->HasEntries())
            for (const auto& [timeline, entry] : row->GetEntries())
                shown = shown || IsBadSignal(m_measure, Measured(entry));
        if (shown)
            m_shown.push_back(row);
    }
    SetItemCount(static_cast<int>(m_shown.size()));
    viewport()->update();
}

// The check covers indexes beyond the current rows, for instance after Clear; callers get null and
// draw an empty cell.
const CDMAnalyzeTransponderRow* CDMAnalyzeTransponderListCtrl::GetShownRow(int row) const
{
    return row >= 0 && row < static_cast<int>(m_shown.size()) ? m_shown[static_cast<size_t>(row)] : nullptr;
}

std::string CDMAnalyzeTransponderListCtrl::GetCellText(int row, int column) const
{
    const CDMAnalyzeTransponderRow* r = GetShownRow(row);
    if (r == nullptr)
        return {};
    if (column < 2)
        return "-";
    char text[32];
    if (column == 2)
        return FormatTransponderNumber(text, sizeof text, r->m_transponder);
    // Column 3 becomes index 0. The first three columns have returned by now, so the subtraction
    // cannot go negative.
    const size_t index = static_cast<size_t>(column - kFixedColumns);
    if (!m_showValues || index >= m_columns.size())
        return {};
    const CBasePassing* entry = r->GetEntry(m_columns[index]->m_id);
    if (entry == nullptr)
        return {};
    std::snprintf(text, sizeof text, "%d", Measured(*entry));
    return text;
}

COLORREF CDMAnalyzeTransponderListCtrl::GetCellBack(int row, int column) const
{
    if (column < kFixedColumns)
        return Rgb(230, 230, 230);
    const CDMAnalyzeTransponderRow* r = GetShownRow(row);
    const size_t index = static_cast<size_t>(column - kFixedColumns);
    const CBasePassing* entry =
        r != nullptr && index < m_columns.size() ? r->GetEntry(m_columns[index]->m_id) : nullptr;
    // White means no passing there, which sets it apart from the red of a weak one.
    return entry == nullptr ? Rgb(255, 255, 255) : SignalColour(m_measure, Measured(*entry));
}

int CDMAnalyzeTransponderListCtrl::GetDispInfo(LVITEMW* item) const
{
    item->pszText = QString::fromStdString(GetCellText(item->iItem, static_cast<int>(GetColumnParam(item->iSubItem))));
    return 1;
}

int CDMAnalyzeTransponderListCtrl::OnCustomDrawSubItem(NMLVCUSTOMDRAW* draw) const
{
    // The position on screen is translated to the key the column was defined with, which
    // GetCellBack expects.
    const int column = static_cast<int>(GetColumnParam(draw->iSubItem));
    draw->clrTextBk = GetCellBack(static_cast<int>(draw->dwItemSpec), column);
    draw->clrText = column < kFixedColumns ? Rgb(23, 145, 217) : Rgb(0, 0, 0);
    return 1;
}

// The ids are those OnCommand handles, and 33000 plus the measure selects a measure. The entry for
// bad signals is checked when m_showAll is off.
void CDMAnalyzeTransponderListCtrl::BuildContextMenu(CZTLMenu& menu) const
{
    const auto item = [&](unsigned id, const char* key, bool checked) {
        menu.AppendItem(MF_STRING | (checked ? MF_CHECKED : 0u), id, DecoderWidgetText(key).c_str());
    };
    item(33000, "lgLabel_Show_Strength", m_measure == 0);
    item(33001, "lgLabel_Show_StrengthNoise", m_measure == 1);
    item(33002, "lgLabel_Show_Hits", m_measure == 2);
    menu.AppendItem(MF_SEPARATOR, 0, "");
    item(30004, "lgMenu_Show_Bad_Signals_Only", !m_showAll);
    item(30005, "lgMenu_Show_Values", m_showValues);
    menu.AppendItem(MF_SEPARATOR, 0, "");
    item(30003, "lgMenu_Export", false);
    menu.AppendItem(MF_SEPARATOR, 0, "");
    item(30006, "lgMenu_Clear", false);
}

void CDMAnalyzeTransponderListCtrl::OnCommand(unsigned command)
{
    switch (command) {
    case 33000:
    case 33001:
    case 33002:
        SetMeasure(static_cast<int>(command - 33000));
        break;
    case 30004:
        m_showAll = !m_showAll;
        Refresh();
        break;
    case 30005:
        m_showValues = !m_showValues;
        Refresh();
        break;
    case 30003:
        Export("", DecoderWidgetText("lgMenu_Export"), "", "", "", "");
        break;
    case 30006:
        Clear();
        break;
    default:
        break;
    }
}

void CDMAnalyzeTransponderListCtrl::OnRButtonUp(const QPoint&)
{
    // popup returns at once, so the menu is kept in a member; a local one would be gone before the
    // choice is made.
    m_menu = std::make_unique<CZTLMenu>();
    BuildContextMenu(*m_menu);
    m_menu->OnCommand = [this](unsigned id) { OnCommand(id); };
    m_menu->GetMenu()->popup(QCursor::pos());
}

}  // namespace ravelo
