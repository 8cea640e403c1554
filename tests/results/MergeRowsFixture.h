#pragma once
// Merge rows for the calculation's tests: a cell is written as one line of values, a row as its
// competitor's number and status with its cells (the total is a copy of the first cell, as the
// collection leaves it).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "server/results/MergeRows.h"

namespace ravelo::test {

constexpr int64_t kNoTime = CBaseMergeCell::kNoTime;
constexpr int64_t kSec = 1000000;

struct SCell {
    uint32_t source = 1;
    int64_t best = kNoTime;
    uint16_t bestLap = 0;
    int64_t second = kNoTime;
    uint16_t secondLap = 0;
    uint16_t laps = 0;
    int64_t total = kNoTime;
    double points = 0;
    uint16_t position = 1;
};

inline void Fill(CBaseMergeCell& cell, const SCell& values, uint32_t competitor)
{
    cell.m_runId = values.source;
    cell.m_competitorId = competitor;
    cell.m_position = values.position;
    cell.m_bestLapTime = values.best;
    cell.m_bestLapNumber = values.bestLap;
    cell.m_secondBestLapTime = values.second;
    cell.m_secondBestLapNumber = values.secondLap;
    cell.m_laps = values.laps;
    cell.m_totalTime = values.total;
    cell.m_points = values.points;
}

// A row of competitor id (its number as text too) with its cells; an empty list gives a row with
// only its total.
inline std::unique_ptr<CModifyMergeRow> MakeRow(uint32_t competitor, uint8_t status, const std::vector<SCell>& cells,
                                                const std::string& number = {})
{
    auto row = std::make_unique<CModifyMergeRow>();
    row->m_id = competitor;
    row->m_number = number.empty() ? std::to_string(competitor) : number;
    row->m_status = status;
    for (const SCell& values : cells)
        Fill(*row->AddModifyCell(), values, competitor);
    if (!cells.empty())
        Fill(*row->GetModifyTotal(), cells.front(), competitor);
    return row;
}

inline MergeRows Rows(std::vector<std::unique_ptr<CModifyMergeRow>> list) { return list; }

inline CModifyMergeCell& CellAt(const CModifyMergeRow& row, size_t index) { return *CellsOf(row).at(index); }

// Competitor ids in list order.
inline std::vector<uint32_t> Ids(const MergeRows& rows)
{
    std::vector<uint32_t> ids;
    for (const auto& row : rows)
        ids.push_back(row->m_id);
    return ids;
}

}  // namespace ravelo::test
