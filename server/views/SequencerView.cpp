/*
 * Keeps one row per visible competitor of a run, sorted by position, with a cell per timeline
 * showing how far the competitor has come. Build lays out the columns and makes the first rows.
 * Later table notifications reach OnResultsChanged, which lets UpdateRows refresh and reorder the
 * rows and then sends either the whole set or the collected differences. UpdateRow decides the
 * fate of a single row and notes it in m_changes, so the notes must be cleared or sent before the
 * next notification.
 */
#include "server/views/SequencerView.h"

#include <algorithm>

#include "framework/data/BaseCompetitor.h"
#include "framework/data/BaseTimeline.h"
#include "framework/data/Track.h"
#include "framework/kernel/TextConversion.h"
#include "framework/views/TTViewCell.h"
#include "server/results/ResultRow.h"
#include "server/results/ResultTable.h"
#include "server/views/ColumnTable.h"

namespace ravelo {

namespace {

// clang-format off
constexpr SColumn kGeneralColumns[] = {
    {"lgHeader_Pos",    kCellDWord, 45, 1, false},
    {"lgHeader_Marker", kCellDWord, 0,  1, false},
};
constexpr SColumn kCompetitorColumns[] = {
    {"lgHeader_No",         kCellString, 40,  1, false},
    {"lgHeader_First_Name", kCellString, 60,  0, false},
    {"lgHeader_Last_Name",  kCellString, 100, 0, false},
    {"lgHeader_Name",       kCellString, 130, 0, false},
    {"lgHeader_Class",      kCellString, 80,  0, false},
};
// clang-format on

constexpr uint8_t kNameAttribute = 16;
constexpr uint8_t kNoDriver = 255;

// A result row without a competitor counts as hidden, so UpdateRow makes no view row for it.
bool IsVisible(const CResultRow& row) { return row.GetCompetitor() != nullptr && !row.GetCompetitor()->IsHidden(); }

}  // namespace

// --- Row ---------------------------------------------------------------------------------

CSequencerViewRow::CSequencerViewRow(CBaseResultView& view, CResultRow& row, int listKind, int timelineCount)
    : CBaseResultViewRow(row.GetCompetitorId(), view, &row), m_listKind(listKind), m_timelineCount(timelineCount)
{
}

void CSequencerViewRow::FillCells(CBaseDataCommInterface&)
{
    // The cells are written in column order: general, competitor, then timeline cells. A write
    // added or moved here needs the same change in Build.
    Clear();
    const CResultRow& row = *GetResultRow();
    const CBaseCompetitor nobody;
    const CBaseCompetitor& c = row.GetCompetitor() != nullptr ? *row.GetCompetitor() : nobody;
    const uint16_t position = row.GetPosition(m_listKind);
    SetPosition(position);
    WriteIntegerCell(position, 0);
    // A marker derived from the competitor's status wins. With none (0), the row's state in this
    // list kind is shown, until the marker has expired.
    uint8_t marker = CResultRow::GetStatusMarker(c.m_status);
    if (marker == 0)
        marker = row.IsMarkerExpired() != 0 ? 0 : row.GetState(m_listKind);
    WriteIntegerCell(marker, 0);
    WriteStringCell(c.m_number, kNameAttribute);
    WriteStringCell(c.m_firstName, kNameAttribute);
    WriteStringCell(c.m_lastName, kNameAttribute);
    WriteStringCell(c.GetDriverDisplayName(kNoDriver), kNameAttribute);
    WriteStringCell(c.m_class, kNameAttribute);
    const std::vector<uint8_t>& track = row.GetTrackProgress();
    const std::vector<uint8_t>& pit = row.GetPitProgress();
    // Pit progress continues where track progress ends. With 3 track entries, 2 pit entries and 6
    // timelines, cells 0 to 2 come from track, 3 and 4 from pit[0] and pit[1], and cell 5 stays 0.
    // The subtraction cannot wrap, because the first branch has already taken every i below
    // track.size().
    for (size_t i = 0; i < static_cast<size_t>(m_timelineCount); ++i) {
        uint8_t progress = 0;
        if (i < track.size())
            progress = track[i];
        else if (i - track.size() < pit.size())
            progress = pit[i - track.size()];
        WriteDWordCell(progress, 0);
    }
}

// --- View --------------------------------------------------------------------------------

bool CSequencerView::Build()
{
    if (!CBaseResultView::Build())
        return false;
    AddColumnGroup("lgLabel_General_Columns");
    AddColumns(*this, kGeneralColumns);
    AddColumnGroup("lgLabel_Competitor_Columns");
    AddColumns(*this, kCompetitorColumns);
    m_timelineCount = 0;
    // Without a track the view has no timeline columns, and the count of 0 makes the rows write no
    // timeline cells.
    if (CTrack* track = m_table->GetRunTrack()) {
        m_timelineCount = track->GetTimelineCount();
        for (CBaseTimeline* t = track->GetFirstTimeline(); t != nullptr; t = track->GetNextTimeline())
            AddColumn(kCellDWord, FormatText("Timeline%d", t->m_order), 40, 1, false, false, t->m_shortName.c_str());
    }
    if (!m_table->IsBuilding()) {
        UpdateRows(0);
        // The rows just made were noted as added; dropping the notes keeps the next Send from
        // announcing them again.
        m_changes.Clear();
    }
    return true;
}

void CSequencerView::OnResultsChanged(int action, CResultsSubject*, int, int)
{
    UpdateRows(action);
    if (action == 0) {
        // A client drops the rows a kind-0 message does not list: it carries every row.
        m_changes.Clear();
        SendToClients(CreateRowsMessage(kRowsAll, AllRows(), nullptr));
        return;
    }
    m_changes.Send(*this);
}

void CSequencerView::UpdateRows(int action)
{
    if (action == 0) {
        for (const auto& [id, row] : m_table->GetRows())
            UpdateRow(action, *row);
    } else {
        for (const auto& [id, row] : m_table->GetChangedRows())
            UpdateRow(action, *row);
    }
    // A refill can change positions, so the rows are taken out and added again in order. The row
    // objects themselves stay the same, which keeps the pointers in m_changes valid. Rows with
    // equal positions keep their previous order.
    std::vector<std::unique_ptr<CBaseViewRow>> rows = ClearRows();
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto& a, const auto& b) { return a->GetPosition() < b->GetPosition(); });
    for (auto& row : rows)
        AddRow(std::move(row));
}

void CSequencerView::UpdateRow(int action, CResultRow& row)
{
    auto* viewRow = static_cast<CSequencerViewRow*>(FindRow(row.GetCompetitorId()));
    const bool visible = IsVisible(row);
    // Action 3 takes the row out whatever its visibility; action 2 does so when the competitor is
    // no longer visible. A competitor that had no row leaves nothing to report.
    if (action == 3 || (action == 2 && !visible)) {
        if (viewRow != nullptr)
            m_changes.Remove(*this, viewRow);
        return;
    }
    if (action > 3 || !visible)
        return;
    if (viewRow == nullptr) {
        viewRow = static_cast<CSequencerViewRow*>(
            AddRow(std::make_unique<CSequencerViewRow>(*this, row, m_listKind, m_timelineCount)));
        viewRow->FillCells(m_data);
        m_changes.added.push_back(viewRow);
        return;
    }
    viewRow->FillCells(m_data);
    // Action 0 needs no note for a refilled row, since the complete set that follows carries it.
    if (action == 2)
        m_changes.changed.push_back(viewRow);
}

}  // namespace ravelo
