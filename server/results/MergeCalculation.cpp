// Totals, ranking, gaps and filters of a merge's collected rows.
#include <algorithm>
#include <map>
#include <optional>
#include <unordered_map>

#include "framework/kernel/TextConversion.h"
#include "framework/kernel/XmlDocument.h"
#include "server/results/MergeFilter.h"
#include "server/results/MergeTable.h"

namespace ravelo {

namespace {

constexpr int64_t kNoTime = CBaseMergeCell::kNoTime;
// The text of a result that does not count.
const std::string kNotCounted = "X";

// The pointers refer to cells the row itself holds. Callers may sort or shorten the list without
// touching the row, but a write through a pointer changes the row's own cell.
std::vector<CBaseMergeCell*> Cells(const CModifyMergeRow& row)
{
    const std::vector<CModifyMergeCell*> own = CellsOf(row);
    return {own.begin(), own.end()};
}

template <class Keep>
std::vector<CBaseMergeCell*> CellsWhere(const CModifyMergeRow& row, Keep keep)
{
    std::vector<CBaseMergeCell*> cells = Cells(row);
    std::erase_if(cells, [&](const CBaseMergeCell* cell) { return !keep(*cell); });
    return cells;
}

size_t Counted(const std::vector<CBaseMergeCell*>& cells, uint16_t bestx)
{
    return std::min<size_t>(bestx, cells.size());
}

void ClearSecondBest(CBaseMergeCell& total)
{
    total.m_secondBestLapTime = kNoTime;
    total.m_secondBestLapNumber = 0;
    total.m_secondBestLapSpeed = 0;
}

// The points cells that count for the sum and the team methods, in points cell order.
std::vector<CBaseMergeCell*> CountedPointsCells(const CModifyMergeRow& row, bool counting, bool ascending)
{
    // With counting off the list is empty, so sums built from it come out as 0. With it on, cells
    // of 0 points stay in only for ascending order.
    if (!counting)
        return {};
    std::vector<CBaseMergeCell*> cells =
        CellsWhere(row, [&](const CBaseMergeCell& cell) { return ascending || cell.m_points != 0; });
    CMergeTable::SortPointsCells(cells, ascending);
    return cells;
}

// The practice and race parts of a points total, then its points.
void FinishPointsTotal(CModifyMergeRow& row, uint16_t bestx, bool counting, double points)
{
    // The order matters. BestOfPractice copies a whole cell over the total, points included,
    // SumOfRace then replaces laps and total time, and the points go in last so that the copied
    // ones do not survive.
    CMergeTable::BestOfPractice(row);
    CMergeTable::SumOfRace(row, bestx, counting);
    row.GetModifyTotal()->m_points = points;
}

// Copies the cell whose points win under better, then replaces its best lap time with the lowest
// of all cells and its laps and total time with sums. The row needs at least one cell, which
// CalculateTotals ensures. On equal points the earlier cell stays.
template <class Better>
void PointsExtreme(CModifyMergeRow& row, Better better)
{
    const std::vector<CBaseMergeCell*> cells = Cells(row);
    const CBaseMergeCell* chosen = cells.front();
    for (const CBaseMergeCell* cell : cells)
        if (better(cell->m_points, chosen->m_points))
            chosen = cell;
    CModifyMergeCell& total = *row.GetModifyTotal();
    total = *chosen;
    int64_t best = kNoTime;
    int laps = 0;
    std::optional<int64_t> time;
    for (const CBaseMergeCell* cell : cells) {
        best = std::min(best, cell->m_bestLapTime);
        laps += cell->m_laps;
        // A cell without a total time adds nothing to the sum.
        if (cell->m_totalTime != kNoTime)
            time = time.value_or(0) + cell->m_totalTime;
    }
    if (best != kNoTime)
        total.m_bestLapTime = best;
    total.m_laps = static_cast<uint16_t>(laps);
    total.m_totalTime = time.value_or(kNoTime);
}

int64_t TimeGap(int64_t own, int64_t other) { return own == kNoTime || other == kNoTime ? kNoTime : own - other; }

// Positive when own is behind: laps are taken as other minus own, times as own minus other. A lap
// difference sits in the bits from 48 up, so 10 laps against 12 gives 2 << 48, and the times play
// no part. The shift runs unsigned because the difference may be negative.
int64_t RaceGap(const CBaseMergeCell& own, const CBaseMergeCell& other)
{
    if (own.m_totalTime == kNoTime)
        return kNoTime;
    if (own.m_laps != other.m_laps)
        return static_cast<int64_t>(static_cast<uint64_t>(int64_t{other.m_laps} - int64_t{own.m_laps}) << 48);
    return TimeGap(own.m_totalTime, other.m_totalTime);
}

// The first row has no other to compare with and gets 0 for points but kNoTime for the other
// types. A points gap is other minus own without its fraction: 47.5 behind 50 gives 2.
int64_t Gap(uint8_t type, const CBaseMergeCell* own, const CBaseMergeCell* other)
{
    if (type == CMergeTable::kPoints) {
        if (other == nullptr)
            return 0;
        // Clamped before the truncation: a difference beyond int64 has no integer value.
        constexpr double kLimit = 9.2e18;
        const double difference = other->m_points - own->m_points;
        return difference != difference ? 0 : static_cast<int64_t>(std::clamp(difference, -kLimit, kLimit));
    }
    if (other == nullptr)
        return kNoTime;
    if (type == CMergeTable::kPractice)
        return TimeGap(own->m_bestLapTime, other->m_bestLapTime);
    if (type == CMergeTable::kRace)
        return RaceGap(*own, *other);
    return kNoTime;
}

}  // namespace

SCollectorOptions SCollectorOptions::Read(const CXmlDocument& document)
{
    SCollectorOptions options;
    options.duplicate = document.GetAttributeText("duplicate");
    const std::string method = document.GetAttributeText("method");
    options.method = method == "max"    ? kMax
                     : method == "avg"  ? kAverage
                     : method == "sum"  ? kSum
                     : method == "team" ? kTeam
                                        : kNoMethod;
    // Only the low 16 bits are kept, so 65536 ends up as 0 as well. 0 means no limit and is stored
    // as 0xFFFF, which also keeps the averages from dividing by 0.
    const auto bestx = static_cast<uint16_t>(ParseWholeNumber(document.GetAttributeText("bestx")));
    options.bestx = bestx == 0 ? 0xFFFF : bestx;
    options.counting = ParseWholeNumber(document.GetAttributeText("dropmax")) != 1;
    options.ascending = ParseWholeNumber(document.GetAttributeText("descending")) != 1;
    options.tieSolver = ParseWholeNumber(document.GetAttributeText("tiesolvertype"));
    return options;
}

// Removes lap and time results only. Points, text and run id stay, so a cleared cell can still add
// to a points sum.
void CMergeTable::ClearCell(CBaseMergeCell& cell)
{
    cell.m_bestLapTime = kNoTime;
    cell.m_secondBestLapTime = kNoTime;
    cell.m_totalTime = kNoTime;
    cell.m_bestLapNumber = 0;
    cell.m_secondBestLapNumber = 0;
    cell.m_laps = 0;
    cell.m_bestLapSpeed = 0;
    cell.m_secondBestLapSpeed = 0;
}

// Rows with the same competitor key become one row: the first keeps its place and gains a cell
// with the total of each later one. Keys A, B, A leave A with one added cell, then B. Rows without
// a key pass through unmerged.
void CMergeTable::CombineDuplicates(const std::string& duplicate, MergeRows& rows, uint8_t type)
{
    const auto out = [type](uint8_t status) {
        return type == kPractice ? IsPracticeOutStatus(status) : IsOutStatus(status);
    };
    // The first row of a key takes every later row of that key, in list order: the same result
    // as comparing every row with every later one, with one key per row.
    struct SCombined {
        CModifyMergeRow* row;
        std::vector<CBaseMergeCell*> clear;
    };
    std::unordered_map<std::string, size_t> firstOfKey;
    std::vector<SCombined> combined;
    MergeRows kept;
    kept.reserve(rows.size());
    for (auto& pointer : rows) {
        CModifyMergeRow& row = *pointer;
        std::string key = GetCompetitorKey(row, duplicate);
        if (key.empty()) {
            kept.push_back(std::move(pointer));
            continue;
        }
        // The map stores an index rather than a pointer because combined grows and may move its
        // entries. combined.size() is the slot the new entry gets a few lines below.
        auto [it, first] = firstOfKey.try_emplace(std::move(key), combined.size());
        if (first) {
            SCombined entry{&row, {}};
            if (out(row.m_status) && row.GetModifyCellCount() > 0)
                entry.clear.push_back(CellsOf(row).front());
            combined.push_back(std::move(entry));
            kept.push_back(std::move(pointer));
            continue;
        }
        SCombined& into = combined[it->second];
        CModifyMergeCell* cell = into.row->AddModifyCell();
        *cell = *row.GetModifyTotal();
        // An out result does not touch the status of the combined row. Any other lowers it when
        // its number is smaller.
        if (out(row.m_status))
            into.clear.push_back(cell);
        else
            into.row->m_status = std::min(into.row->m_status, row.m_status);
        pointer.reset();
    }
    // Once the combined row has a status that is not out, the times of its out results are emptied
    // so that they stay out of the totals. A row that is still out keeps them until Rank clears
    // them after sorting.
    for (SCombined& entry : combined)
        if (!out(entry.row->m_status))
            for (CBaseMergeCell* cell : entry.clear)
                ClearCell(*cell);
    rows = std::move(kept);
}

// Copies the cell with the fastest best lap, then works out the second best over all cells. One
// cell with laps 60 and 65 and another with 61 and 62 give best 60, second 61.
void CMergeTable::BestOfPractice(CModifyMergeRow& row)
{
    const std::vector<CBaseMergeCell*> cells = Cells(row);
    const CBaseMergeCell* best = cells.front();
    for (const CBaseMergeCell* cell : cells)
        if (cell->m_bestLapTime < best->m_bestLapTime)
            best = cell;
    int64_t second = kNoTime;
    uint16_t number = 0;
    double speed = 0;
    const auto offer = [&](int64_t time, uint16_t lap, double lapSpeed) {
        if (time < second) {
            second = time;
            number = lap;
            speed = lapSpeed;
        }
    };
    for (const CBaseMergeCell* cell : cells) {
        // The best cell is told apart by address, not by time. Two cells that both have 60 as best
        // lap therefore give 60 as second best too.
        if (cell != best)
            offer(cell->m_bestLapTime, cell->m_bestLapNumber, cell->m_bestLapSpeed);
        offer(cell->m_secondBestLapTime, cell->m_secondBestLapNumber, cell->m_secondBestLapSpeed);
    }
    CModifyMergeCell& total = *row.GetModifyTotal();
    total = *best;
    total.m_secondBestLapTime = second;
    total.m_secondBestLapNumber = number;
    total.m_secondBestLapSpeed = speed;
}

void CMergeTable::MaxOfPractice(CModifyMergeRow& row)
{
    const std::vector<CBaseMergeCell*> cells = Cells(row);
    const CBaseMergeCell* chosen = cells.front();
    for (const CBaseMergeCell* cell : cells)
        if (cell->m_bestLapTime > chosen->m_bestLapTime)
            chosen = cell;
    CModifyMergeCell& total = *row.GetModifyTotal();
    total = *chosen;
    ClearSecondBest(total);
}

// Only timed cells enter, and the divisor is the number taken after bestx. Counted times of 600
// and 611 give 605, as the integer division drops the rest. No cell is copied, so the total's
// other fields keep what they had.
void CMergeTable::AverageOfPractice(CModifyMergeRow& row, uint16_t bestx, bool ascending)
{
    std::vector<CBaseMergeCell*> cells =
        CellsWhere(row, [](const CBaseMergeCell& cell) { return cell.m_bestLapTime != kNoTime; });
    SortPracticeCells(cells, ascending);
    const size_t n = Counted(cells, bestx);
    int64_t time = 0;
    double speed = 0;
    for (size_t i = 0; i < n; ++i) {
        time += cells[i]->m_bestLapTime;
        speed += cells[i]->m_bestLapSpeed;
    }
    CModifyMergeCell& total = *row.GetModifyTotal();
    // No lap at all gives no time, not the fastest one.
    total.m_bestLapTime = n == 0 ? kNoTime : time / static_cast<int64_t>(n);
    total.m_bestLapSpeed = n == 0 ? 0 : speed / static_cast<double>(n);
    total.m_bestLapNumber = 0;
    ClearSecondBest(total);
}

void CMergeTable::SumOfPractice(CModifyMergeRow& row, uint16_t bestx, bool ascending)
{
    std::vector<CBaseMergeCell*> cells =
        CellsWhere(row, [](const CBaseMergeCell& cell) { return cell.m_bestLapTime != kNoTime; });
    SortPracticeCells(cells, ascending);
    const size_t n = Counted(cells, bestx);
    int64_t time = 0;
    for (size_t i = 0; i < n; ++i)
        time += cells[i]->m_bestLapTime;
    CModifyMergeCell& total = *row.GetModifyTotal();
    total.m_bestLapTime = n == 0 ? kNoTime : time;
    total.m_bestLapNumber = 0;
    total.m_bestLapSpeed = 0;
    ClearSecondBest(total);
}

// More laps win, and the total time decides only between equal laps: 20 laps in 3600 beat 19 in
// 3400. The whole cell becomes the total.
void CMergeTable::BestOfRace(CModifyMergeRow& row)
{
    const std::vector<CBaseMergeCell*> cells = Cells(row);
    const CBaseMergeCell* chosen = cells.front();
    for (const CBaseMergeCell* cell : cells)
        if (cell->m_laps > chosen->m_laps ||
            (cell->m_laps == chosen->m_laps && cell->m_totalTime < chosen->m_totalTime))
            chosen = cell;
    *row.GetModifyTotal() = *chosen;
}

void CMergeTable::AverageOfRace(CModifyMergeRow& row, uint16_t bestx, bool counting)
{
    std::vector<CBaseMergeCell*> cells =
        CellsWhere(row, [](const CBaseMergeCell& cell) { return cell.m_totalTime != kNoTime; });
    SortRaceCells(cells, !counting);
    const size_t n = Counted(cells, bestx);
    int64_t laps = 0;
    int64_t time = 0;
    for (size_t i = 0; i < n; ++i) {
        laps += cells[i]->m_laps;
        time += cells[i]->m_totalTime;
    }
    // The divisor counts the row's cells up to bestx, timed or not. It cannot be 0, because
    // CalculateTotals passes rows with two or more cells and Read never leaves bestx at 0.
    const int64_t d = std::min<int64_t>(bestx, row.GetModifyCellCount());
    CModifyMergeCell& total = *row.GetModifyTotal();
    total.m_laps = static_cast<uint16_t>(laps / d);
    total.m_totalTime = time / d;
}

// Laps and times come from the same timed cells, so the laps of a cell without a total time are
// left out too.
void CMergeTable::SumOfRace(CModifyMergeRow& row, uint16_t bestx, bool counting)
{
    std::vector<CBaseMergeCell*> cells =
        CellsWhere(row, [](const CBaseMergeCell& cell) { return cell.m_totalTime != kNoTime; });
    SortRaceCells(cells, counting);
    const size_t n = Counted(cells, bestx);
    int laps = 0;
    int64_t time = 0;
    for (size_t i = 0; i < n; ++i) {
        laps += cells[i]->m_laps;
        time += cells[i]->m_totalTime;
    }
    CModifyMergeCell& total = *row.GetModifyTotal();
    total.m_laps = static_cast<uint16_t>(laps);
    total.m_totalTime = time;
}

void CMergeTable::LeastPointsOfPoints(CModifyMergeRow& row)
{
    PointsExtreme(row, [](double a, double b) { return a < b; });
}

void CMergeTable::MostPointsOfPoints(CModifyMergeRow& row)
{
    PointsExtreme(row, [](double a, double b) { return a > b; });
}

void CMergeTable::AverageOfPoints(CModifyMergeRow& row, uint16_t bestx, bool counting, bool /*ascending*/)
{
    std::vector<CBaseMergeCell*> cells;
    if (counting)
        cells = CellsWhere(row, [](const CBaseMergeCell& cell) { return cell.m_points != 0; });
    SortPointsCells(cells, false);
    const size_t n = Counted(cells, bestx);
    double sum = 0;
    for (size_t i = 0; i < n; ++i)
        sum += cells[i]->m_points;
    // Cells with 0 points are not in the list but still count in the divisor. Points of 10, 8 and
    // 0 without a limit give 18 / 3 = 6; with a bestx of 2 they give 18 / 2 = 9.
    const size_t d = std::min<size_t>(bestx, static_cast<size_t>(row.GetModifyCellCount()));
    FinishPointsTotal(row, bestx, counting, n == 0 ? 0 : sum / static_cast<double>(d));
}

void CMergeTable::SumOfPoints(CModifyMergeRow& row, uint16_t bestx, bool counting, bool ascending, bool mergesOnly)
{
    const std::vector<CBaseMergeCell*> cells = CountedPointsCells(row, counting, ascending);
    const size_t n = Counted(cells, bestx);
    double sum = 0;
    // Runs past n to the end of the list, because the cells beyond bestx must get their text
    // changed.
    for (size_t i = 0; i < cells.size(); ++i) {
        if (i < n)
            sum += cells[i]->m_points;
        else
            cells[i]->m_text = kNotCounted;
    }
    FinishPointsTotal(row, bestx, counting, sum);
    if (mergesOnly)
        row.m_points = sum;
}

// Each cell ends up with the points of its whole run, while the total is the sum of the single
// cells. bestx limits only the race part here, not the points.
void CMergeTable::TeamOfPoints(CModifyMergeRow& row, uint16_t bestx, bool counting, bool ascending)
{
    std::map<uint32_t, double> bySource;
    for (const CBaseMergeCell* cell : Cells(row))
        bySource[cell->m_runId] += cell->m_points;
    // Summed before the cells are overwritten. With 5 and 3 from one run and 4 from another, all
    // counted, the sum is 12 and the cells become 8, 8 and 4; adding afterwards would give 20.
    double sum = 0;
    for (const CBaseMergeCell* cell : CountedPointsCells(row, counting, ascending))
        sum += cell->m_points;
    for (CBaseMergeCell* cell : Cells(row))
        cell->m_points = bySource[cell->m_runId];
    FinishPointsTotal(row, bestx, counting, sum);
}

void CMergeTable::CalculateTotals(uint8_t type, const SCollectorOptions& options, MergeRows& rows, bool mergesOnly)
{
    const uint16_t bestx = options.bestx;
    const bool counting = options.counting;
    const bool ascending = options.ascending;
    for (auto& pointer : rows) {
        CModifyMergeRow& row = *pointer;
        // A row with a single cell keeps the total it has. Several methods below read the front
        // cell without testing for an empty list and rely on this check.
        if (row.GetModifyCellCount() < 2)
            continue;
        // Packs type and method into one number, which stays unique as long as method values are
        // below 8. A pair with no case, such as team for a race, leaves the total alone.
        switch (type * 8 + options.method) {
        case kPractice * 8 + SCollectorOptions::kNoMethod:
            BestOfPractice(row);
            break;
        case kPractice * 8 + SCollectorOptions::kMax:
            MaxOfPractice(row);
            break;
        case kPractice * 8 + SCollectorOptions::kAverage:
            AverageOfPractice(row, bestx, ascending);
            break;
        case kPractice * 8 + SCollectorOptions::kSum:
            SumOfPractice(row, bestx, ascending);
            break;
        case kRace * 8 + SCollectorOptions::kNoMethod:
        case kRace * 8 + SCollectorOptions::kMax:
            BestOfRace(row);
            break;
        case kRace * 8 + SCollectorOptions::kAverage:
            AverageOfRace(row, bestx, counting);
            break;
        case kRace * 8 + SCollectorOptions::kSum:
            SumOfRace(row, bestx, counting);
            break;
        case kPoints * 8 + SCollectorOptions::kNoMethod:
            LeastPointsOfPoints(row);
            break;
        case kPoints * 8 + SCollectorOptions::kMax:
            MostPointsOfPoints(row);
            break;
        case kPoints * 8 + SCollectorOptions::kAverage:
            AverageOfPoints(row, bestx, counting, ascending);
            break;
        case kPoints * 8 + SCollectorOptions::kSum:
            SumOfPoints(row, bestx, counting, ascending, mergesOnly);
            break;
        case kPoints * 8 + SCollectorOptions::kTeam:
            TeamOfPoints(row, bestx, counting, ascending);
            break;
        default:
            break;
        }
    }
}

void CMergeTable::Rank(uint8_t type, const SCollectorOptions& options, MergeRows& rows,
                       const std::vector<uint32_t>& sources)
{
    if (type == kPractice)
        SortRowsMethod1(rows, options.ascending);
    else if (type == kRace)
        SortRowsMethod2(rows, options.ascending);
    else if (type == kPoints)
        SortRowsMethod3(rows, options.ascending, options.tieSolver, sources);
    // Positions follow the sorted order and start at 1. Out rows get one too, and are cleared only
    // after the sort so that it still sees their results.
    uint16_t position = 0;
    for (auto& row : rows) {
        row->m_position = ++position;
        if (!(type == kPractice ? IsPracticeOutStatus(row->m_status) : IsOutStatus(row->m_status)))
            continue;
        for (CBaseMergeCell* cell : Cells(*row))
            ClearCell(*cell);
        ClearCell(*row->GetModifyTotal());
    }
}

// Expects ranked rows, as the first is taken for the leader. Points of 50, 45 and 41 give the
// third row a gap of 9 to the leader and 4 to the previous one.
void CMergeTable::CalculateGaps(uint8_t type, MergeRows& rows)
{
    const CBaseMergeCell* first = rows.empty() ? nullptr : rows.front()->GetModifyTotal();
    const CBaseMergeCell* previous = nullptr;
    for (size_t i = 0; i < rows.size(); ++i) {
        const CBaseMergeCell* own = rows[i]->GetModifyTotal();
        rows[i]->m_gapToLeader = Gap(type, own, i == 0 ? nullptr : first);
        rows[i]->m_gapToPrevious = Gap(type, own, previous);
        previous = own;
    }
}

std::optional<std::string> CMergeTable::ApplyFilters(CXmlDocument& document, CBaseDataCommInterface* data,
                                                     MergeRows& rows)
{
    std::optional<std::string> description;
    // Each filter works on the rows the one before it left. The description is that of the last
    // filter, even if empty, and stays nullopt without a filter element. The loop relies on
    // FindElement moving on with every call.
    while (document.FindElement(u"FILTER"))
        description = CMergeFilter(document, data).Apply(rows);
    return description;
}

}  // namespace ravelo
