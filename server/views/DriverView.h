#pragma once

#include <cstdint>
#include <memory>

#include "server/views/BaseDriverView.h"

namespace ravelo {

// One driver under his car: the driver row cells, the car's block key as row value.
class CDriverViewRow : public CBaseDriverViewRow {
public:
    using CBaseDriverViewRow::CBaseDriverViewRow;
    void FillCells(CBaseDataCommInterface& data) override;
};

// Rows of one car stay together in the table's list order (row ids); within a car the faster
// driver first: best lap, its lap number, second-best lap, its lap number, then the row id.
bool CompareDriverRows(const CBaseDriverViewRow& a, const CBaseDriverViewRow& b);

// "lgView_DriverCompetitors": the drivers grouped under their car. Block k of the cars (k from 1)
// carries the key 2k + 1 (3, 5, 7 ...) as its rows' value, and the car's name as the info text
// under that key.
//
// Thread: the result manager's module thread only; no locks.
class CDriverView : public CBaseDriverView {
public:
    using CBaseDriverView::CBaseDriverView;

    // The full competitor columns, the laptime group with laps and total time, then the rows.
    bool Build() override;
    bool RebuildRows() override;
    std::unique_ptr<CBaseDriverViewRow> CreateRow(uint32_t number, int listKind, const CDriverResult& result) override;
};

// The columns both driver views share after their own: the full competitor set, then the laptime
// group with "lgHeader_Laps" and "lgHeader_TotalTm".
void AddDriverRowColumns(CBaseResultView& view);

}  // namespace ravelo
