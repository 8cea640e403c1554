// The row and cell orders of merges.
#include <algorithm>

#include "server/results/MergeTable.h"

namespace ravelo {

namespace {

// -1: a comes first, 1: b comes first, 0: undecided.
template <class T>
int Order(const T& a, const T& b, bool smallerFirst)
{
    // Equality is tested first so that equal values leave the decision to the caller's next key.
    if (a == b)
        return 0;
    // With 3 and 5 this gives -1 when smallerFirst is set and 1 when it is not; callers negate
    // their flag where the larger value should lead.
    return (a < b) == smallerFirst ? -1 : 1;
}

// Out rows after the others, the lower out status first.
int StatusOrder(uint8_t a, uint8_t b, bool (*isOut)(uint8_t))
{
    const bool outA = isOut(a);
    const bool outB = isOut(b);
    // No direction flag enters here, so reversing a sort does not reverse this test: status 4
    // against 2 gives 1 either way.
    if (outA != outB)
        return outA ? 1 : -1;
    if (outA && a != b)
        return a < b ? -1 : 1;
    return 0;
}

const CBaseMergeCell& Total(const CModifyMergeRow& row) { return *row.GetModifyTotal(); }

// Place of a source in the definition's order; a source not there comes after all.
size_t SourcePlace(const std::vector<uint32_t>& sources, uint32_t id)
{
    // An absent id makes std::find return end(), so its place is sources.size(). With two sources
    // the known places are 0 and 1, and all unknown ids share place 2 and tie.
    return static_cast<size_t>(std::find(sources.begin(), sources.end(), id) - sources.begin());
}

// The i-th cell counted from the end (i from 1).
const CBaseMergeCell& FromEnd(const std::vector<CModifyMergeCell*>& cells, int i)
{
    // i must lie between 1 and cells.size(): of three cells, 1 gives index 2 and 3 gives index 0.
    // A larger i would wrap the unsigned index.
    return *cells[cells.size() - static_cast<size_t>(i)];
}

template <class Less>
void SortRows(MergeRows& rows, Less less)
{
    // Only the owning pointers move, so the row objects keep their addresses. The callback answers
    // true or false, unlike the three-way one of SortCells.
    std::stable_sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) { return less(*a, *b); });
}

template <class Less>
void SortCells(std::vector<CBaseMergeCell*>& cells, Less less)
{
    std::stable_sort(cells.begin(), cells.end(),
                     [&](const CBaseMergeCell* a, const CBaseMergeCell* b) { return less(*a, *b) < 0; });
}

}  // namespace

// Each key is looked at only while all keys before it tie. The flag turns round times and lap
// numbers, but not the status test.
bool CMergeTable::LessPractice(const CModifyMergeRow& a, const CModifyMergeRow& b, bool ascending)
{
    const CBaseMergeCell& ta = Total(a);
    const CBaseMergeCell& tb = Total(b);
    int order = StatusOrder(a.m_status, b.m_status, IsPracticeOutStatus);
    if (order == 0)
        order = Order(ta.m_bestLapTime, tb.m_bestLapTime, ascending);
    if (order == 0)
        order = Order(ta.m_secondBestLapTime, tb.m_secondBestLapTime, ascending);
    if (order == 0)
        order = Order(ta.m_bestLapNumber, tb.m_bestLapNumber, ascending);
    if (order == 0)
        order = Order(ta.m_secondBestLapNumber, tb.m_secondBestLapNumber, ascending);
    // Ascending, the higher competitor id leads. Descending leaves the tie open, and the stable
    // sort then keeps the incoming order.
    if (order == 0 && ascending)
        order = Order(ta.m_competitorId, tb.m_competitorId, false);
    return order < 0;
}

bool CMergeTable::LessRace(const CModifyMergeRow& a, const CModifyMergeRow& b, bool ascending)
{
    const CBaseMergeCell& ta = Total(a);
    const CBaseMergeCell& tb = Total(b);
    int order = StatusOrder(a.m_status, b.m_status, IsOutStatus);
    // The flag is negated because more laps lead in the ascending order: 12 laps come before 11.
    if (order == 0)
        order = Order(ta.m_laps, tb.m_laps, !ascending);
    // Descending compares status and laps alone, so rows with equal laps are left tied whatever
    // their times.
    if (order == 0 && ascending)
        order = Order(ta.m_totalTime, tb.m_totalTime, true);
    if (order == 0 && ascending)
        order = Order(ta.m_competitorId, tb.m_competitorId, false);
    return order < 0;
}

// Decides by cell count (ascending only), status and total points, then hands ties to the chosen
// solver. Any tieSolver other than 1 or 2 compares the cells pairwise from the last one backwards,
// first by points, then by position, and ends in LessRace.
bool CMergeTable::LessPoints(const CModifyMergeRow& a, const CModifyMergeRow& b, bool ascending, int tieSolver,
                             const std::vector<uint32_t>& sources)
{
    const int countA = a.GetModifyCellCount();
    const int countB = b.GetModifyCellCount();
    // Ascending, the row with more cells leads even before status and points: three cells with 20
    // points beat two cells with 5.
    int order = ascending ? Order(countA, countB, false) : 0;
    if (order == 0)
        order = StatusOrder(a.m_status, b.m_status, IsOutStatus);
    if (order == 0)
        order = Order(Total(a).m_points, Total(b).m_points, ascending);
    if (order != 0)
        return order < 0;
    // The solvers are called with true whatever this sort's direction, so a tie is broken the same
    // way in both.
    if (tieSolver == 1)
        return LessPractice(a, b, true);
    if (tieSolver == 2)
        return LessRace(a, b, true);

    // Descending skips the count test, so the rows can differ in length here; the shorter one
    // bounds the walk and keeps FromEnd within both lists.
    const int walk = std::min(countA, countB);
    const std::vector<CModifyMergeCell*> cellsA = CellsOf(a);
    const std::vector<CModifyMergeCell*> cellsB = CellsOf(b);
    // A later source first with the ascending flag, an earlier one without.
    const auto bySource = [&](const CBaseMergeCell& ca, const CBaseMergeCell& cb, bool laterFirst) {
        return Order(SourcePlace(sources, ca.m_runId), SourcePlace(sources, cb.m_runId), !laterFirst);
    };
    // Both totals are equal at this point, so testing one covers both. Zero totals go straight to
    // the positions.
    if (Total(a).m_points != 0) {
        for (int i = 1; i <= walk && order == 0; ++i) {
            const CBaseMergeCell& ca = FromEnd(cellsA, i);
            const CBaseMergeCell& cb = FromEnd(cellsB, i);
            // Cells of 3, 5 and 4, 4 both total 8; ascending, the last pair 5 against 4 puts the
            // second row first.
            order = Order(ca.m_points, cb.m_points, ascending);
            // The source counts only for the final pair, once every pair of points has tied.
            if (order == 0 && i == walk)
                order = bySource(ca, cb, ascending);
        }
    }
    // Reached undecided only with zero totals, without cells, or when the points walk ended on
    // sources of equal place. The smaller position leads in both directions.
    for (int i = 1; i <= walk && order == 0; ++i) {
        const CBaseMergeCell& ca = FromEnd(cellsA, i);
        const CBaseMergeCell& cb = FromEnd(cellsB, i);
        order = Order(ca.m_position, cb.m_position, true);
        if (order == 0 && i == walk)
            order = bySource(ca, cb, true);
    }
    if (order != 0)
        return order < 0;
    return LessRace(a, b, true);
}

void CMergeTable::SortRowsMethod1(MergeRows& rows, bool ascending)
{
    SortRows(rows, [&](const CModifyMergeRow& a, const CModifyMergeRow& b) { return LessPractice(a, b, ascending); });
}

void CMergeTable::SortRowsMethod2(MergeRows& rows, bool ascending)
{
    SortRows(rows, [&](const CModifyMergeRow& a, const CModifyMergeRow& b) { return LessRace(a, b, ascending); });
}

void CMergeTable::SortRowsMethod3(MergeRows& rows, bool ascending, int tieSolver, const std::vector<uint32_t>& sources)
{
    SortRows(rows, [&](const CModifyMergeRow& a, const CModifyMergeRow& b) {
        return LessPoints(a, b, ascending, tieSolver, sources);
    });
}

void CMergeTable::SortPracticeCells(std::vector<CBaseMergeCell*>& cells, bool flag)
{
    SortCells(cells, [&](const CBaseMergeCell& a, const CBaseMergeCell& b) {
        int order = Order(a.m_bestLapTime, b.m_bestLapTime, flag);
        if (order == 0)
            order = Order(a.m_bestLapNumber, b.m_bestLapNumber, flag);
        // Here the lower id leads, the reverse of LessPractice for rows.
        if (order == 0 && flag)
            order = Order(a.m_competitorId, b.m_competitorId, true);
        return order;
    });
}

void CMergeTable::SortRaceCells(std::vector<CBaseMergeCell*>& cells, bool flag)
{
    SortCells(cells, [&](const CBaseMergeCell& a, const CBaseMergeCell& b) {
        int order = Order(a.m_laps, b.m_laps, !flag);
        if (order == 0 && flag)
            order = Order(a.m_totalTime, b.m_totalTime, true);
        // The higher id leads, as in LessRace.
        if (order == 0 && flag)
            order = Order(a.m_competitorId, b.m_competitorId, false);
        return order;
    });
}

void CMergeTable::SortPointsCells(std::vector<CBaseMergeCell*>& cells, bool flag)
{
    SortCells(cells, [&](const CBaseMergeCell& a, const CBaseMergeCell& b) {
        // With the flag fewer points lead; without it more points lead and ties keep their order.
        int order = Order(a.m_points, b.m_points, flag);
        if (order == 0 && flag)
            order = Order(a.m_competitorId, b.m_competitorId, true);
        return order;
    });
}

}  // namespace ravelo
