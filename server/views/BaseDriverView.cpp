#include "server/views/BaseDriverView.h"

#include "framework/data/BaseCompetitor.h"
#include "server/results/DriverResult.h"
#include "server/results/ResultRow.h"
#include "server/results/ResultTable.h"

namespace ravelo {

namespace {

constexpr uint8_t kPlain = 0;

}  // namespace

// --- Row ---------------------------------------------------------------------------------

void CBaseDriverViewRow::FillLaptimeCells()
{
    const CDriverResult& r = *m_result;
    WriteLaptimeCells(*this,
                      {r.GetBestLapTime(), r.GetBestLapSpeed(), r.GetBestLapCount(), r.GetBestLapTimeOfDay(),
                       r.GetSecondBestLapTime(), r.GetSecondBestLapSpeed(), r.GetSecondBestLapCount()},
                      kPlain);
}

void CBaseDriverViewRow::WriteDriverCells(CBaseDataCommInterface& data)
{
    if (const CBaseCompetitor* competitor = m_result->GetCompetitor())
        WriteCompetitorCells(data, *competitor, true, m_result->GetDriver(), kPlain, false,
                             CResultRow::GetStatusLabel(competitor->m_status, 0));
    FillLaptimeCells();
    WriteIntegerCell(m_result->GetLaps(), kPlain);
    WriteTimeCell(m_result->GetTimeDriven(), kPlain, kDefaultDecimals);
}

// --- View --------------------------------------------------------------------------------

bool CBaseDriverView::Build()
{
    if (!CBaseResultView::Build())
        return false;
    FollowLapsByRebuild();
    ReadDriverListKind();
    return true;
}

void CBaseDriverView::ReadDriverListKind()
{
    int64_t sortType = 0;
    if (GetParameters().GetInt64("SortType", sortType))
        m_listKind = static_cast<int>(sortType);
    else
        m_listKind =
            m_table->GetType() == CBaseRun::kTypePractice || m_table->GetType() == CBaseRun::kTypeQualifying ? 1 : 0;
}

// The result view's rule would turn a class filter into a class list kind, which the table does
// not list for drivers: the view would keep its rows for good.
void CBaseDriverView::OnResultsSettingsChanged(int action, CResultsSubject* subject, int value1, int value2)
{
    CBaseResultView::OnResultsSettingsChanged(action, subject, value1, value2);
    if (m_table != nullptr)
        ReadDriverListKind();
}

void CBaseDriverView::OnResultsChanged(int action, CResultsSubject*, int, int)
{
    if (action != 0)
        return;
    RebuildRows();
    // Also without rows: a subscriber that opened the view while the table was building has had
    // no complete set yet.
    SendAllRowsToClients();
}

void CBaseDriverView::RebuildUnlessBuilding()
{
    if (m_table != nullptr && !m_table->IsBuilding())
        RebuildRows();
}

bool CBaseDriverView::RebuildRows()
{
    if (m_table == nullptr)
        return false;
    const CResultTable::RowList* rows = m_table->GetResultRows(m_listKind);
    // Emptied also without rows: the driver results the rows showed went with the table's rows.
    DeleteAllRows();
    ClearInfoTexts();
    if (rows == nullptr)
        return true;
    uint32_t number = 1;
    for (const CResultRow* row : *rows) {
        if (!PassesFilter(*row))
            continue;
        for (const auto& [driver, result] : row->GetDriverResults())
            AddRow(CreateRow(number++, m_listKind, *result));
    }
    return true;
}

}  // namespace ravelo
