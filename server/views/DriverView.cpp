/*
 * Lists drivers grouped by car, with each group's heading kept as an info text. Build adds the
 * shared driver columns and has the rows made; RebuildRows sorts them with CompareDriverRows, then
 * walks them once and opens a new block wherever the car changes. The walk compares only
 * neighbouring rows, so it depends on the sort having brought a car's drivers together.
 */
#include "server/views/DriverView.h"

#include <algorithm>
#include <tuple>

#include "framework/data/BaseCompetitor.h"
#include "server/results/DriverResult.h"
#include "server/views/ColumnTable.h"

namespace ravelo {

namespace {

// clang-format off
constexpr SColumn kTotals[] = {
    {"lgHeader_Laps", 1, 40, 1, true},
    {"lgHeader_TotalTm", 4, 75, 1, true},
};
// clang-format on

}  // namespace

void AddDriverRowColumns(CBaseResultView& view)
{
    view.AddCompetitorColumns(true);
    view.AddLaptimeColumns();
    AddColumns(view, kTotals);
}

void CDriverViewRow::FillCells(CBaseDataCommInterface& data)
{
    Clear();
    WriteDriverCells(data);
}

// Cars are told apart by pointer. For this to be a consistent order, the row ids of one car must
// lie together, with no other car's id between them, since rows of different cars are compared by
// id alone.
bool CompareDriverRows(const CBaseDriverViewRow& a, const CBaseDriverViewRow& b)
{
    const CDriverResult& x = a.GetDriverResult();
    const CDriverResult& y = b.GetDriverResult();
    if (x.GetCompetitor() != y.GetCompetitor())
        return a.GetId() < b.GetId();
    return std::make_tuple(x.GetBestLapTime(), x.GetBestLapCount(), x.GetSecondBestLapTime(), x.GetSecondBestLapCount(),
                           a.GetId()) < std::make_tuple(y.GetBestLapTime(), y.GetBestLapCount(),
                                                        y.GetSecondBestLapTime(), y.GetSecondBestLapCount(), b.GetId());
}

bool CDriverView::Build()
{
    if (!CBaseDriverView::Build())
        return false;
    AddDriverRowColumns(*this);
    RebuildUnlessBuilding();
    return true;
}

std::unique_ptr<CBaseDriverViewRow> CDriverView::CreateRow(uint32_t number, int listKind, const CDriverResult& result)
{
    return std::make_unique<CDriverViewRow>(number, listKind, result);
}

bool CDriverView::RebuildRows()
{
    if (!CBaseDriverView::RebuildRows())
        return false;
    std::vector<std::unique_ptr<CBaseViewRow>> rows = ClearRows();
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
        return CompareDriverRows(static_cast<const CBaseDriverViewRow&>(*a),
                                 static_cast<const CBaseDriverViewRow&>(*b));
    });
    const CBaseCompetitor* car = nullptr;
    uint32_t block = 0;
    for (std::unique_ptr<CBaseViewRow>& row : rows) {
        auto& driverRow = static_cast<CDriverViewRow&>(*row);
        driverRow.FillCells(m_data);
        const CBaseCompetitor* competitor = driverRow.GetDriverResult().GetCompetitor();
        // The test for 0 opens the first block even when the first row has no competitor, which
        // would otherwise equal the initial null. Cars A, A, B give the values 3, 3, 5, with names
        // filed under 3 and 5.
        if (block == 0 || competitor != car) {
            car = competitor;
            block = block == 0 ? 3 : block + 2;
            SetInfoText(static_cast<int32_t>(block),
                        competitor != nullptr ? competitor->GetDriverDisplayName(CBaseCompetitor::kFullName) : "");
        }
        driverRow.SetValue(block);
        AddRow(std::move(row));
    }
    return true;
}

}  // namespace ravelo
