/*
 * Turns the table's new-leader entries into one row per period of leadership. A row is made from
 * an entry and the one after it, which ends the period; the last entry takes its end from the
 * leader's own result row. On action 0 all rows are deleted, made again, filled and sent in one
 * message, and Build calls the same handler for the first fill.
 */
#include "server/views/LeaderView.h"

#include "framework/data/BaseCompetitor.h"
#include "framework/views/TTViewCell.h"
#include "server/results/ResultRow.h"
#include "server/results/ResultTable.h"
#include "server/views/ColumnTable.h"

namespace ravelo {

namespace {

// clang-format off
constexpr SColumn kLeaderColumns[] = {
    {"lgHeader_FromLap",         kCellInteger, 50,  1, true},
    {"lgHeader_From_Elapsed_Tm", kCellZTLTime, 120, 1, true},
    {"lgHeader_Begin_TOD",       kCellZTLTime, 80,  1, false},
    {"lgHeader_ToLap",           kCellInteger, 50,  1, true},
    {"lgHeader_To_Elapsed_Tm",   kCellZTLTime, 120, 1, true},
    {"lgHeader_End_TOD",         kCellZTLTime, 80,  1, false},
    {"lgHeader_TotalLaps",       kCellInteger, 50,  1, true},
    {"lgHeader_TotalTm",         kCellZTLTime, 80,  1, true},
};
// clang-format on

constexpr uint8_t kNoDriver = 255;

// "No time" at either end gives no time, not a difference with it.
int64_t Elapsed(int64_t from, int64_t to)
{
    return from == CResultRow::kNoTime || to == CResultRow::kNoTime ? CResultRow::kNoTime : to - from;
}

}  // namespace

CLeaderViewRow::CLeaderViewRow(uint32_t index, const CNewLeader& entry, const CNewLeader* next)
    : CBaseViewRow(index), m_entry(&entry), m_next(next)
{
}

void CLeaderViewRow::FillCells(CBaseDataCommInterface& data)
{
    Clear();
    const CResultRow& leader = *m_entry->m_row;
    // Stands in for a missing competitor, so that the competitor cells are still written and the
    // period cells stay under their own columns.
    const CBaseCompetitor nobody;
    const CBaseCompetitor& competitor = leader.GetCompetitor() != nullptr ? *leader.GetCompetitor() : nobody;
    WriteCompetitorCells(data, competitor, true, kNoDriver, 0, false,
                         CResultRow::GetStatusLabel(competitor.m_status, 0));
    WriteIntegerCell(m_entry->m_laps, 0);
    WriteTimeCell(m_entry->m_totalTime, 0, kDefaultDecimals);
    WriteTimeCell(m_entry->m_lastLineTime, 0, kDefaultDecimals);
    int toLap = 0;
    int64_t toTime = 0;
    int64_t endOfDay = 0;
    int laps = 0;
    // The next leader's first lap is not part of this period: an entry at lap 5 followed by one at
    // lap 9 covers laps 5 to 8, which is 9 - 5 = 4 laps.
    if (m_next != nullptr) {
        toLap = m_next->m_laps - 1;
        toTime = m_next->m_totalTime;
        endOfDay = m_next->m_lastLineTime;
        laps = m_next->m_laps - m_entry->m_laps;
    } else {
        // Here the last lap does count, hence the + 1: a leader since lap 5 who now has 12 laps
        // has led laps 5 to 12, which is 12 - 5 + 1 = 8.
        toLap = leader.GetLaps();
        toTime = leader.GetTotalTime();
        endOfDay = leader.GetLastLineTime();
        laps = leader.GetLaps() - m_entry->m_laps + 1;
    }
    WriteIntegerCell(toLap, 0);
    WriteTimeCell(toTime, 0, kDefaultDecimals);
    WriteTimeCell(endOfDay, 0, kDefaultDecimals);
    WriteIntegerCell(laps, 0);
    // Taken from the two line crossings, not from the total times in the cells before it; if
    // either crossing has no time, the cell has none.
    WriteTimeCell(Elapsed(m_entry->m_lastLineTime, endOfDay), 0, kDefaultDecimals);
}

bool CLeaderView::Build()
{
    if (!CBaseResultView::Build())
        return false;
    FollowLapsByRebuild();
    AddCompetitorColumns(true);
    AddColumns(*this, kLeaderColumns);
    // Calls the handler directly as if the table had reported action 0. While the table is
    // building, the rows wait for the real report.
    if (!m_table->IsBuilding())
        OnResultsChanged(0, m_table, 0, 0);
    return true;
}

void CLeaderView::OnResultsChanged(int action, CResultsSubject*, int, int)
{
    // A rebuild without leaders (every passing deleted) empties a view that showed some.
    const auto& leaders = m_table->GetNewLeaders();
    if (action != 0 || (leaders.empty() && GetRows().empty()))
        return;
    DeleteAllRows();
    for (size_t i = 0; i < leaders.size(); ++i) {
        // Null for the last entry, which makes FillCells use the leader's current laps and times
        // as the end.
        const CNewLeader* next = i + 1 < leaders.size() ? leaders[i + 1].get() : nullptr;
        auto row = std::make_unique<CLeaderViewRow>(static_cast<uint32_t>(i), *leaders[i], next);
        row->FillCells(m_data);
        AddRow(std::move(row));
    }
    SendToClients(CreateRowsMessage(kRowsAll, AllRows(), nullptr));
}

}  // namespace ravelo
