/*
 * Makes one row per counted lap from the result table, competitor after competitor, and writes its
 * cells in the moment the row is made. Build adds the columns and starts the first fill unless the
 * table is still building; a later action 0 starts it anew. RebuildRows notes the ids of the
 * competitors to show, and FillSlice works through them, going on from m_fillAt each time it is
 * called. The cell writes name no column, so their order in FillLapCells has to follow kColumns,
 * then the section columns, then the competitor columns.
 */
#include "server/views/LaptimesView.h"

#include <optional>
#include <string>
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
constexpr uint8_t kPitLap = 11;

struct SLaptimesColumn {
    const char* key;
    uint8_t type;
    uint32_t width;
    uint8_t alignment;
    bool option0;
};

// clang-format off
constexpr SLaptimesColumn kColumns[] = {
    {"lgHeader_ResultID", kCellDWord, 40, 1, false},
    {"lgHeader_TimeOfDay", kCellZTLTime, 80, 1, true},
    {"lgHeader_PhTime", kCellZTLTime, 80, 1, false},
    {"lgHeader_LeadLap", kCellInteger, 40, 1, true},
    {"lgHeader_Lap", kCellInteger, 40, 1, true},
    {"lgHeader_Laptime", kCellZTLTime, 85, 1, true},
    {"lgHeader_Speed", kCellMDouble, 70, 1, false},
    {"lgHeader_Gap", kCellZTLDiff, 70, 1, true},
    {"lgHeader_Diff", kCellZTLDiff, 70, 1, true},
    {"lgHeader_RMFlags", kCellInteger, 40, 0, false},
    {"lgHeader_Hits", kCellInteger, 40, 1, false},
    {"lgHeader_Strength", kCellInteger, 40, 1, false},
    {"lgHeader_Noise", kCellInteger, 40, 1, false},
};
// clang-format on

}  // namespace

std::optional<std::vector<CResultRow*>> LapListRows(CBaseResultView& view, const SCompetitorFilter& filter)
{
    // Kind 3 reads list 3 % 2 = 1 and passes the class filter on; kind 1 reads the same list
    // without one. The range check comes first, so a negative kind never reaches the modulo.
    const int kind = view.GetListKind();
    // The class kinds have no list of their own in the table: their overall list, kept to the class.
    const CResultTable::RowList* rows =
        kind >= 0 && kind <= 3 ? view.GetResultTable()->GetResultRows(kind % 2) : nullptr;
    // A missing list and an empty one give the same nullopt, so a caller can't tell them apart.
    if (rows == nullptr || rows->empty())
        return std::nullopt;
    return filter.Listed(*rows, kind >= 2 ? view.GetClassFilter() : std::string());
}

bool IsCountedLap(const CLapRow& lap)
{
    // The lap time is not tested here: a counted lap may still hold kNoTime, which FillSlice
    // checks for itself.
    return (lap.GetStatus() & CLapRow::kStatusDeleted) == 0 && lap.GetPassingId() != CLapRow::kNoId && lap.CountsLap();
}

// --- Row ----------------------------------------------------------------------------------------

CLaptimesViewRow::CLaptimesViewRow(CBaseResultView& view, CLapRow& lap)
    : CBaseResultViewRow(lap.GetPassingId(), view, lap.GetResultRow()), m_lap(&lap)
{
}

// Does nothing because the lap pointer is gone once FillLapCells has run; clearing here would lose
// cells that can't be written again.
void CLaptimesViewRow::FillCells(CBaseDataCommInterface&) {}

void CLaptimesViewRow::FillLapCells(std::optional<int64_t> previousLapTime, int64_t best)
{
    // A second call ends before Clear, so the cells of the first one stay.
    if (m_lap == nullptr)
        return;
    CLapRow& lap = *m_lap;
    const CResultRow* row = lap.GetResultRow();
    Clear();
    WriteDWordCell(row != nullptr ? row->GetCompetitorId() : lap.GetCompetitorId(), 0);
    WriteTimeCell(lap.GetTimeOfDay(), 0, kDefaultDecimals);
    WriteTimeCell(lap.GetPhotocellTime(), 0, kDefaultDecimals);
    WriteIntegerCell(lap.GetLeaderLap(), 0);
    WriteIntegerCell(lap.GetLapCount(), (lap.GetStatus() & CLapRow::kStatusPit) != 0 ? kPitLap : 0);
    // Each lap equal to the best is marked, not just the first: with a best of 61000, the laps
    // 62000, 61000, 61000 get a mark on the last two.
    uint8_t mark = 0;
    if (lap.GetLapTime() == best)
        mark = row != nullptr && row->GetPosition(1) == 1 ? CResultRow::kMarkRunBest : CResultRow::kMarkPersonalBest;
    WriteTimeCell(lap.GetLapTime(), mark, kDefaultDecimals);
    WriteDoubleCell(lap.GetSpeed(), 0);
    // A lap of 61800 after one of 62500 gives -700; the first lap shown for a competitor gives 0.
    // Against a best of 61000 the next cell gets 800, and 0 when there is no best, so that kNoTime
    // never enters a subtraction.
    WriteDiffCell(previousLapTime ? lap.GetLapTime() - *previousLapTime : 0, 0, kDefaultDecimals);
    WriteDiffCell(best != CLapRow::kNoTime ? lap.GetLapTime() - best : 0, 0, kDefaultDecimals);
    WriteDWordCell(lap.GetStatus(), 0);
    WriteIntegerCell(lap.m_hits, 0);
    WriteIntegerCell(lap.m_strength, 0);
    WriteIntegerCell(lap.m_noise, 0);
    FillTrackSectionCells(&lap, kOwnMark, kOwnMark);
    m_lap = nullptr;
}

// --- View ---------------------------------------------------------------------------------------

bool CLaptimesView::Build()
{
    if (!CBaseResultView::Build())
        return false;
    FollowLapsByRebuild();
    m_filter = SCompetitorFilter::Read(GetParameters());
    int32_t addInfo = 0;
    // The value counts only if the read succeeded; otherwise the competitor cells stay off.
    m_addCompetitorInfo = GetParameters().GetInt("AddCompetitorInfo", addInfo) ? addInfo : 0;
    for (const SLaptimesColumn& c : kColumns)
        AddColumn(c.type, c.key, c.width, c.alignment, c.option0, false);
    AddTrackSectionColumns();
    // These columns come last because FillSlice appends the competitor cells after FillLapCells
    // has written the rest.
    if (m_addCompetitorInfo != 0)
        AddCompetitorColumns(false);
    // While the table is still building, the first fill is left to the action 0 that
    // OnResultsChanged waits for.
    if (!GetResultTable()->IsBuilding())
        RebuildRows();
    return true;
}

void CLaptimesView::OnResultsChanged(int action, CResultsSubject*, int, int)
{
    if (action == 0)
        RebuildRows();
}

void CLaptimesView::RebuildRows()
{
    m_fillCompetitors.clear();
    m_fillBound = 0;
    if (const std::optional<std::vector<CResultRow*>> rows = LapListRows(*this, m_filter)) {
        for (const CResultRow* row : *rows) {
            m_fillCompetitors.push_back(row->GetCompetitorId());
            // Counts all lap rows, also those FillSlice will skip, so it is an upper bound:
            // competitors with 10, 12 and 0 lap rows give 22.
            m_fillBound += static_cast<size_t>(row->GetLapRowCount());
        }
    }
    // Reset before the start, so that a fill cut short by a new rebuild begins again with the
    // first competitor.
    m_fillAt = SFillPlace();
    StartFill();
}

bool CLaptimesView::FillSlice(CSlice& slice)
{
    // The place is competitor and lap index, never a pointer: between slices the table may free
    // lap rows (a recalculation) or a competitor's row (a deletion).
    CResultTable* table = GetResultTable();
    // Each step replaces the whole place, so the lap index returns to 0 and the previous lap time
    // is dropped. A competitor's first lap is thus never compared with the last lap of the one
    // before.
    for (; table != nullptr && m_fillAt.competitor < m_fillCompetitors.size();
         m_fillAt = SFillPlace{m_fillAt.competitor + 1, 0, std::nullopt}) {
        // Looked up again by id in each slice; a competitor that has left the table since
        // RebuildRows is passed over.
        CResultRow* row = table->GetRow(m_fillCompetitors[m_fillAt.competitor]);
        if (row == nullptr)
            continue;
        const int64_t best = row->GetBestLapTime();
        for (; m_fillAt.lap < row->GetLapRowCount(); ++m_fillAt.lap) {
            CLapRow* lap = row->GetLapRow(m_fillAt.lap);
            // A skipped lap leaves previousLapTime alone, so the gap reaches across it: 62000, a
            // deleted lap, then 61500 gives -500.
            if (!IsCountedLap(*lap) || lap->GetLapTime() == CLapRow::kNoTime)
                continue;
            auto viewRow = std::make_unique<CLaptimesViewRow>(*this, *lap);
            viewRow->FillLapCells(m_fillAt.previousLapTime, best);
            if (m_addCompetitorInfo != 0 && row->GetCompetitor() != nullptr)
                viewRow->WriteCompetitorCells(m_data, *row->GetCompetitor(), false, kFullName, 0, false,
                                              CResultRow::GetStatusLabel(row->GetCompetitor()->m_status, 0));
            viewRow->Compact();
            AddRow(std::move(viewRow));
            m_fillAt.previousLapTime = lap->GetLapTime();
            if (slice.Done()) {
                // The return bypasses the loop's own increment. Without this step the next slice
                // would make a second row for the same lap.
                ++m_fillAt.lap;
                return false;
            }
        }
    }
    m_fillCompetitors.clear();
    return true;
}

}  // namespace ravelo
