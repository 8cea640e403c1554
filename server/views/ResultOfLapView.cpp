/*
 * Shows the standings as they were at a given lap of the leader, optionally for one class. Build()
 * reads the parameters and makes the columns; RebuildRows() then collects the rows from the result
 * table, sorts them, works out positions and distances, and writes the cells. A change of the
 * results replaces the whole list and sends it again, because one lap can move many positions.
 */
#include "server/views/ResultOfLapView.h"

#include <algorithm>
#include <memory>
#include <tuple>
#include <vector>

#include "framework/data/BaseCompetitor.h"
#include "framework/kernel/Parameters.h"
#include "framework/views/TTViewCell.h"
#include "server/results/LapRow.h"
#include "server/results/ResultRow.h"
#include "server/results/ResultTable.h"

namespace ravelo {

namespace {

constexpr uint8_t kFullName = 255;
constexpr int64_t kLap = CResultTable::kLap;
constexpr int64_t kNoTime = CLapRow::kNoTime;

bool IsRetiredStatus(uint8_t status) { return status >= 4 && status <= 7; }

// The sort key of a standing: retired last and by code, then laps, race time, start position, id.
auto StandingKey(const CResultOfLapViewRow& row)
{
    // The lap count is negated so that more laps sort first. Retired rows come after the others
    // whatever their laps: status 0 with 3 laps stands ahead of status 4 with 10. Other status
    // codes count as 0 here and do not affect the order. The id comes last, so ties are settled
    // the same way at each rebuild.
    const uint8_t status = row.GetStatus();
    const CLapRow* lap = row.GetLapRow();
    const int laps = lap != nullptr ? lap->GetLapCount() : 0;
    const int64_t raceTime = lap != nullptr ? lap->GetRaceTime() : kNoTime;
    return std::make_tuple(IsRetiredStatus(status) ? 1 : 0, IsRetiredStatus(status) ? status : 0, -laps, raceTime,
                           row.GetStartPosition(), row.GetId());
}

bool HasRaceTime(const CLapRow* lap) { return lap != nullptr && lap->GetRaceTime() != kNoTime; }

}  // namespace

bool CompareLapStandings(const CResultOfLapViewRow* a, const CResultOfLapViewRow* b)
{
    return StandingKey(*a) < StandingKey(*b);
}

// --- Row ----------------------------------------------------------------------------------------

CResultOfLapViewRow::CResultOfLapViewRow(CBaseResultView& view, CResultRow& row, const CLapRow* lap)
    : CBaseResultViewRow(row.GetCompetitorId(), view, &row), m_row(row), m_lap(lap)
{
    SetValue(kRowMark);
}

uint8_t CResultOfLapViewRow::GetStatus() const
{
    return m_row.GetCompetitor() != nullptr ? m_row.GetCompetitor()->m_status : 0;
}

uint16_t CResultOfLapViewRow::GetStartPosition() const
{
    return m_row.GetCompetitor() != nullptr ? m_row.GetCompetitor()->m_startPosition : 0;
}

void CResultOfLapViewRow::FillCells(CBaseDataCommInterface& data)
{
    // The lap pointer is dropped at the end, so the cells are written once and a later call leaves
    // them as they are. A row without a lap gets no cells.
    if (m_lap == nullptr)
        return;
    Clear();
    SetValue(kRowMark);
    WriteIntegerCell(GetPosition(), 0);
    if (const CBaseCompetitor* competitor = m_row.GetCompetitor())
        WriteCompetitorCells(data, *competitor, true, kFullName, 0, false,
                             CResultRow::GetStatusLabel(competitor->m_status, 0));
    WriteTimeCell(m_lap->GetLapTime(), 0, kDefaultDecimals);
    WriteDoubleCell(m_lap->GetSpeed(), 0);
    WriteIntegerCell(m_lap->GetLapCount(), 0);
    WriteTimeCell(m_lap->GetRaceTime(), 0, kDefaultDecimals);
    WriteDiffCell(m_difference, 0, kDefaultDecimals);
    WriteDiffCell(m_gap, 0, kDefaultDecimals);
    m_lap = nullptr;
}

// --- View ---------------------------------------------------------------------------------------

bool CResultOfLapView::Build()
{
    if (!CBaseResultView::Build())
        return false;
    // Comes after the base class has built successfully; on failure no columns or rows are made.
    FollowLapsByRebuild();
    int32_t leadLap = 0;
    m_leadLap = GetParameters().GetInt("LeadLap", leadLap) ? static_cast<uint16_t>(leadLap) : 0;
    // Emptied first, so a filter from an earlier build cannot remain when the parameter is absent.
    m_lapClassFilter.clear();
    GetParameters().GetString("ClassFilter", m_lapClassFilter);
    // The columns must stay in the order in which FillCells() writes its cells.
    AddColumnGroup("lgLabel_General_Columns");
    AddColumn(kCellDWord, "lgHeader_Pos", 45, 1, true, false);
    AddCompetitorColumns(true);
    AddColumnGroup("lgLabel_Result_Columns");
    AddColumn(kCellZTLTime, "lgHeader_LastTm", 85, 1, false, false);
    AddColumn(kCellMDouble, "lgHeader_LastSpd", 80, 1, false, false);
    AddColumn(kCellInteger, "lgHeader_Laps", 50, 1, true, false);
    AddColumn(kCellZTLTime, "lgHeader_TotalTm", 95, 1, true, false);
    AddColumn(kCellZTLDiff, "lgHeader_Diff", 60, 1, true, false);
    AddColumn(kCellZTLDiff, "lgHeader_Gap", 60, 1, true, false);
    // While the table is still building, the rows are left to OnResultsChanged(), which makes them
    // at action 0.
    if (!GetResultTable()->IsBuilding())
        RebuildRows();
    return true;
}

void CResultOfLapView::OnResultsChanged(int action, CResultsSubject*, int, int)
{
    if (action != 0)
        return;
    RebuildRows();
    SendAllRowsToClients();
}

void CResultOfLapView::RebuildRows()
{
    DeleteAllRows();
    std::vector<std::unique_ptr<CResultOfLapViewRow>> rows;
    for (const auto& [id, row] : GetResultTable()->GetRows()) {
        const CBaseCompetitor* competitor = row->GetCompetitor();
        if (competitor == nullptr || (competitor->IsHidden() && !IsShowHidden()))
            continue;
        // Filtered rows are left out before sorting, so position 1 is the best of the class and
        // differences count from it.
        if (!m_lapClassFilter.empty() && competitor->m_class != m_lapClassFilter)
            continue;
        rows.push_back(std::make_unique<CResultOfLapViewRow>(*this, *row, row->GetLapRowAtLeaderLap(m_leadLap)));
    }
    std::sort(rows.begin(), rows.end(),
              [](const auto& a, const auto& b) { return CompareLapStandings(a.get(), b.get()); });
    for (size_t i = 0; i < rows.size(); ++i) {
        CResultOfLapViewRow& row = *rows[i];
        row.SetPosition(static_cast<uint16_t>(i + 1));
        if (i == 0)
            continue;
        const CResultOfLapViewRow& ahead = *rows[i - 1];
        const CLapRow* p = ahead.GetLapRow();
        const CLapRow* l = row.GetLapRow();
        if (!HasRaceTime(p) || !HasRaceTime(l))
            continue;
        // Laps behind the row ahead. It is negative when a retired row follows one with fewer
        // laps; no difference is set then.
        const int k = p->GetLapCount() - l->GetLapCount();
        if (k == 0) {
            // On the same lap the times add up: 2 s behind a row that is itself one lap down gives
            // a difference of kLap plus 2 s and a gap of 2 s.
            const int64_t gap = l->GetRaceTime() - p->GetRaceTime();
            row.SetDifferenceAndGap(gap + ahead.GetDifference(), gap);
        } else if (k > 0) {
            // The division keeps the whole laps and drops the time. If the row ahead is at kLap
            // plus 5 s and k is 2, the difference becomes 3 laps and the gap 2.
            const int64_t aheadLaps = ahead.GetDifference() >= kLap ? ahead.GetDifference() / kLap : 0;
            row.SetDifferenceAndGap((k + aheadLaps) * kLap, k * kLap);
        }
    }
    // Cells are filled only now because they show the position, difference and gap set above, and
    // FillCells() writes them just once.
    for (auto& row : rows) {
        row->FillCells(m_data);
        AddRow(std::move(row));
    }
}

}  // namespace ravelo
