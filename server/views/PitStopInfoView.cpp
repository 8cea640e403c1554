/*
 * Lists the pit stops of one run by discarding and remaking all rows at each result change with
 * action 0. Build reads the filter and adds the columns first, then makes its first fill through
 * that same handler. Each row is filled as soon as it is made, while the pit stop it points at
 * still exists.
 */
#include "server/views/PitStopInfoView.h"

#include "framework/data/BaseCompetitor.h"
#include "framework/views/TTViewCell.h"
#include "server/results/LapRow.h"
#include "server/results/PitResult.h"
#include "server/results/ResultRow.h"
#include "server/results/ResultTable.h"
#include "server/views/ColumnTable.h"

namespace ravelo {

namespace {

// clang-format off
constexpr SColumn kLapColumns[] = {
    {"lgHeader_TimeOfDay", kCellZTLTime, 80, 1, true},
    {"lgHeader_LeadLap",   kCellInteger, 40, 1, true},
    {"lgHeader_Lap",       kCellInteger, 40, 1, true},
};
// clang-format on

}  // namespace

// The pit stop must have a lap row, which is dereferenced here and again in the fill; the lap's
// result row may be null there.
CPitStopInfoViewRow::CPitStopInfoViewRow(uint32_t id, CBaseResultView& view, CPitResult& pitStop)
    : CBaseResultViewRow(id, view, pitStop.GetLapRow()->GetResultRow()), m_pitStop(&pitStop)
{
}

void CPitStopInfoViewRow::FillCells(CBaseDataCommInterface& data)
{
    Clear();
    const CLapRow& lap = *m_pitStop->GetLapRow();
    // Stands in for a missing result row or competitor, so that the competitor cells are still
    // written and the later cells keep their columns.
    const CBaseCompetitor nobody;
    const CResultRow* row = lap.GetResultRow();
    const CBaseCompetitor& competitor =
        row != nullptr && row->GetCompetitor() != nullptr ? *row->GetCompetitor() : nobody;
    WriteCompetitorCells(data, competitor, false, lap.GetDriver(), 0, false,
                         CResultRow::GetStatusLabel(competitor.m_status, 0));
    WriteTimeCell(lap.GetTimeOfDay(), 0, kDefaultDecimals);
    WriteIntegerCell(lap.GetLeaderLap(), 0);
    WriteIntegerCell(lap.GetLapCount(), 0);
    FillPitSectionCells(m_pitStop, kOwnMark, kOwnMark);
}

bool CPitStopInfoView::Build()
{
    if (!CBaseResultView::Build())
        return false;
    FollowLapsByRebuild();
    m_filter = SCompetitorFilter::Read(GetParameters());
    AddCompetitorColumns(false);
    AddColumnGroup("lgLabel_Lap_Columns");
    AddColumns(*this, kLapColumns);
    AddPitSectionColumns();
    // A table still being built is not read; the rows then wait for its next action 0.
    if (!m_table->IsBuilding())
        OnResultsChanged(0, m_table, 0, 0);
    return true;
}

void CPitStopInfoView::OnResultsChanged(int action, CResultsSubject*, int, int)
{
    if (action != 0)
        return;
    DeleteAllRows();
    // The ids run on across competitors: with 2 and 3 stops they get 0 to 1 and 2 to 4. An earlier
    // stop added later shifts the ids behind it, so an id holds for one rebuild only.
    uint32_t id = 0;
    for (CResultRow* row : m_filter.Listed(*m_table->GetResultRows(0), m_classFilter)) {
        for (int i = 0; i < row->GetPitResultCount(); ++i) {
            auto viewRow = std::make_unique<CPitStopInfoViewRow>(id++, *this, *row->GetPitResult(i));
            viewRow->FillCells(m_data);
            AddRow(std::move(viewRow));
        }
    }
    SendToClients(CreateRowsMessage(kRowsAll, AllRows(), nullptr));
}

}  // namespace ravelo
