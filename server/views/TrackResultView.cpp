/*
 * Lists the stints of a run's competitors, one row per stint, grouped by competitor. Build sets up
 * the filter and columns and, if the table is ready, calls the notification handler itself to make
 * the first rows. The handler discards the old rows, makes new ones from the table's current
 * stints and sends them as a complete set. A row fills its cells from the stint it points to, so
 * it has to be filled while that stint still exists.
 */
#include "server/views/TrackResultView.h"

#include "framework/data/BaseCompetitor.h"
#include "framework/views/TTViewCell.h"
#include "server/results/ResultRow.h"
#include "server/results/ResultTable.h"
#include "server/results/TrackResult.h"
#include "server/views/ColumnTable.h"

namespace ravelo {

namespace {

// clang-format off
constexpr SColumn kStintColumns[] = {
    {"lgHeader_StartLap",   kCellInteger, 40, 1, false},
    {"lgHeader_StartTime",  kCellZTLTime, 80, 1, false},
    {"lgHeader_EndLap",     kCellInteger, 40, 1, false},
    {"lgHeader_EndTime",    kCellZTLTime, 80, 1, false},
    {"lgHeader_StintTime",  kCellZTLTime, 40, 1, false},
};
// clang-format on

}  // namespace

CTrackResultViewRow::CTrackResultViewRow(uint32_t id, CBaseResultView& view, int stint, const CTrackResult& result,
                                         CResultRow& row)
    : CBaseResultViewRow(id, view, &row), m_stint(stint), m_result(&result)
{
}

void CTrackResultViewRow::FillCells(CBaseDataCommInterface& data)
{
    Clear();
    WriteIntegerCell(m_stint, 0);
    const CBaseCompetitor nobody;
    const CBaseCompetitor* competitor = GetResultRow() != nullptr ? GetResultRow()->GetCompetitor() : nullptr;
    // An empty competitor stands in when the result row has none, so the competitor columns still
    // get their cells and the later ones stay aligned.
    const CBaseCompetitor& shown = competitor != nullptr ? *competitor : nobody;
    WriteCompetitorCells(data, shown, false, m_result->GetDriver(), 0, false,
                         CResultRow::GetStatusLabel(shown.m_status, 0));
    WriteIntegerCell(m_result->GetStartLapCount(), 0);
    WriteTimeCell(m_result->GetTime(), 0, kDefaultDecimals);
    // A stint that is still open shows "-" in place of its end lap.
    WriteIntegerCell(m_result->GetEndLapCount(), 0, m_result->IsClosed() ? nullptr : "-");
    WriteTimeCell(m_result->GetEndTime(), 0, kDefaultDecimals);
    WriteTimeCell(m_result->GetStintTime(), 0, kDefaultDecimals);
}

bool CTrackResultView::Build()
{
    if (!CBaseResultView::Build())
        return false;
    FollowLapsByRebuild();
    m_filter = SCompetitorFilter::Read(GetParameters());
    AddColumn(kCellInteger, "lgHeader_Stint", 40, 1, false, false);
    AddCompetitorColumns(false);
    AddColumnGroup("lgLabel_Stint_Columns");
    AddColumns(*this, kStintColumns);
    // The handler does not use its subject argument; it reads m_table directly.
    if (!m_table->IsBuilding())
        OnResultsChanged(0, m_table, 0, 0);
    return true;
}

void CTrackResultView::OnResultsChanged(int action, CResultsSubject*, int, int)
{
    // Other actions leave the rows untouched; FollowLapsByRebuild in Build covers the laps in
    // between.
    if (action != 0)
        return;
    DeleteAllRows();
    // The id runs on across competitors while the stint number restarts at 1. A competitor with 2
    // stints followed by one with 3 gives ids 0 to 4 and stint numbers 1, 2, 1, 2, 3. An extra
    // stint for the first competitor shifts the ids after it, so an id does not identify a stint
    // from one rebuild to the next.
    uint32_t id = 0;
    for (CResultRow* row : m_filter.Listed(*m_table->GetResultRows(0), m_classFilter)) {
        for (int i = 0; i < row->GetTrackResultCount(); ++i) {
            auto viewRow = std::make_unique<CTrackResultViewRow>(id++, *this, i + 1, *row->GetTrackResult(i), *row);
            viewRow->FillCells(m_data);
            AddRow(std::move(viewRow));
        }
    }
    // Sent even when no stint was listed, so that clients drop the rows they had.
    SendToClients(CreateRowsMessage(kRowsAll, AllRows(), nullptr));
}

}  // namespace ravelo
