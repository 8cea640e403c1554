// Orders, gaps, correction positions, classification and points of a result table.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "framework/data/BaseCompetitor.h"
#include "framework/data/CompetitorContainer.h"
#include "framework/data/Data.h"
#include "framework/data/DataLanguageTexts.h"
#include "framework/data/ModifyCompetitor.h"
#include "framework/data/PointsScheme.h"
#include "framework/data/Timeline.h"
#include "framework/data/Track.h"
#include "framework/kernel/TextConversion.h"
#include "framework/kernel/TimeTexts.h"
#include "framework/kernel/Utf.h"
#include "server/results/ResultRow.h"
#include "server/results/ResultTable.h"

namespace ravelo {

namespace {

// What SetPosition takes as "a list is given": only whether it is null matters.
const CObjectVector<CResultRow> kPositionBase;

const CObjectVector<CResultRow>* PositionBase(int keep) { return keep != 0 ? &kPositionBase : nullptr; }

constexpr uint32_t kDefaultTimeDecimals = 1;

std::string TimeText(int64_t time)
{
    char buffer[64] = {};
    FormatTime(buffer, sizeof buffer, time, true, kDefaultTimeDecimals, false);
    return buffer;
}

std::string DoubleText(double value)
{
    char buffer[64] = {};
    FormatDouble(buffer, sizeof buffer, value);
    return buffer;
}

uint8_t StatusOf(const CResultRow* row) { return row->GetCompetitor() != nullptr ? row->GetCompetitor()->m_status : 0; }

// The three sets differ: status 5 is still ranked by best lap but not by result, and status 6 is
// not ranked by either but may still show a difference.
bool NotRankedByResult(uint8_t status) { return status == 4 || status == 5 || status == 6 || status == 7; }
bool NotRankedByBestLap(uint8_t status) { return status == 4 || status == 6 || status == 7; }
bool NoDifference(uint8_t status) { return status == 4 || status == 5 || status == 7; }

// -1 or 1 when the status groups decide, 0 when the rest of the comparator must.
int StatusGroups(const CResultRow* a, const CResultRow* b, bool (*notRanked)(uint8_t))
{
    // Unranked rows go behind ranked ones, and among themselves by rising status, so 4 stands
    // before 6. Two ranked rows, or two with the same unranked status, give 0. For status 5
    // against 0, the result test leads to 1 and the best-lap test to 0.
    const uint8_t sa = StatusOf(a), sb = StatusOf(b);
    const bool na = notRanked(sa), nb = notRanked(sb);
    if (na != nb)
        return na ? 1 : -1;
    if (na && sa != sb)
        return sa < sb ? -1 : 1;
    return 0;
}

template <class T>
int Less(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Ends each comparator: start position, then id. Two different rows do not tie, so a sorted list
// has one definite order, and a row compared with itself gives 1 rather than -1, which keeps the
// sort predicate false for it.
int Tail(const CResultRow* a, const CResultRow* b)
{
    const uint16_t pa = a->GetCompetitor() != nullptr ? a->GetCompetitor()->m_startPosition : 0;
    const uint16_t pb = b->GetCompetitor() != nullptr ? b->GetCompetitor()->m_startPosition : 0;
    if (int c = Less(pa, pb))
        return c;
    return a->GetCompetitorId() < b->GetCompetitorId() ? -1 : 1;
}

int NumberOf(const CResultRow* row)
{
    return row->GetCompetitor() != nullptr ? std::atoi(row->GetCompetitor()->m_number.c_str()) : 0;
}

int16_t CorrectionLaps(const CResultRow* row)
{
    return row->GetCompetitor() != nullptr ? row->GetCompetitor()->m_correctionLaps : 0;
}
int64_t CorrectionTime(const CResultRow* row)
{
    return row->GetCompetitor() != nullptr ? row->GetCompetitor()->m_correctionTotalTime : 0;
}

// The upper 16 bits of a difference hold whole laps, the lower 48 a time. A plain time gives 0
// laps; a small negative time gives -1, because its upper bits are all set.
int16_t LapsOf(int64_t difference) { return static_cast<int16_t>(static_cast<uint64_t>(difference) >> 48); }

std::atomic<bool> g_skipSecondBestTime{false};

}  // namespace

bool CResultTable::IsSkipSecondBestTime() { return g_skipSecondBestTime.load(); }
void CResultTable::SetSkipSecondBestTime(bool skip) { g_skipSecondBestTime.store(skip); }

// In the comparators -1 means that a ranks ahead of b. Laps are compared before times, with the
// arguments swapped so that more laps win: 12 laps in 700 rank ahead of 11 laps in 600.
int CResultTable::CompareByResult(CResultRow* a, CResultRow* b) const
{
    if (int c = StatusGroups(a, b, NotRankedByResult))
        return c;
    if (int c = Less(b->GetLaps(), a->GetLaps()))
        return c;
    if (int c = Less(a->GetTotalTime(), b->GetTotalTime()))
        return c;
    return Tail(a, b);
}

int CResultTable::CompareByBestLap(CResultRow* a, CResultRow* b) const
{
    if (int c = StatusGroups(a, b, NotRankedByBestLap))
        return c;
    if (int c = Less(a->GetBestLapTime(), b->GetBestLapTime()))
        return c;
    if (!IsSkipSecondBestTime())
        if (int c = Less(a->GetSecondBestLapTime(), b->GetSecondBestLapTime()))
            return c;
    // Of two equal times, the one set earlier in the day ranks ahead. The later criteria decide
    // between rows that are level even on this.
    if (int c = Less(a->GetBestLapTimeOfDay(), b->GetBestLapTimeOfDay()))
        return c;
    if (int c = Less(a->GetPitOutTime(), b->GetPitOutTime()))
        return c;
    if (int c = Less(b->GetLaps(), a->GetLaps()))
        return c;
    if (int c = Less(a->GetTotalTime(), b->GetTotalTime()))
        return c;
    if (int c = Less(NumberOf(a), NumberOf(b)))
        return c;
    return Tail(a, b);
}

int CResultTable::CompareByUncorrectedResult(CResultRow* a, CResultRow* b) const
{
    if (int c = StatusGroups(a, b, NotRankedByResult))
        return c;
    // Corrections are taken off again, so a row shown with 10 laps of which 1 is a correction
    // counts as 9. UpdateLeader finds the line leader from this order.
    if (int c = Less(b->GetLaps() - CorrectionLaps(b), a->GetLaps() - CorrectionLaps(a)))
        return c;
    // Times without a value stay without one.
    auto uncorrected = [](const CResultRow* r) {
        return r->GetTotalTime() == kNoTime ? kNoTime : r->GetTotalTime() - CorrectionTime(r);
    };
    if (int c = Less(uncorrected(a), uncorrected(b)))
        return c;
    return Tail(a, b);
}

int CResultTable::CompareByIntermediates(CResultRow* a, CResultRow* b) const
{
    if (int c = StatusGroups(a, b, NotRankedByResult))
        return c;
    if (int c = Less(b->GetLaps(), a->GetLaps()))
        return c;
    if (a->GetLaps() == 0 && b->GetLaps() == 0 && a->HasPassedLapCounter() != b->HasPassedLapCounter())
        return a->HasPassedLapCounter() != 0 ? -1 : 1;
    CTimeline* ta = a->GetLastIntermediate();
    CTimeline* tb = b->GetLastIntermediate();
    if ((ta != nullptr) != (tb != nullptr))
        return ta != nullptr ? -1 : 1;
    // On the same lap, the row whose last intermediate has the higher order is ahead, 3 before 2.
    // With equal orders both rows are read at a's timeline, and the earlier time there wins.
    if (ta != nullptr) {
        const uint8_t oa = a->GetTimelineEntry(ta->m_id).order;
        const uint8_t ob = b->GetTimelineEntry(tb->m_id).order;
        if (int c = Less(ob, oa))
            return c;
        if (int c = Less(a->GetTimelineEntry(ta->m_id).time, b->GetTimelineEntry(ta->m_id).time))
            return c;
    }
    return Tail(a, b);
}

// Gives laps or a time, not both: 12 laps against 10 is 2 * kLap whatever the total times, and
// with equal laps it is the difference of the totals. kNoTime means there is nothing to show.
int64_t CResultTable::ResultDifference(CResultRow* ahead, CResultRow* behind) const
{
    if (NoDifference(StatusOf(ahead)) || NoDifference(StatusOf(behind)) || ahead->GetTotalTime() == kNoTime ||
        behind->GetTotalTime() == kNoTime)
        return kNoTime;
    if (ahead->GetLaps() > behind->GetLaps())
        return static_cast<int64_t>(ahead->GetLaps() - behind->GetLaps()) * kLap;
    if (ahead->GetLaps() < behind->GetLaps())
        return kNoTime;  // rows of status 6 with laps: nothing to show
    return behind->GetTotalTime() - ahead->GetTotalTime();
}

int64_t CResultTable::BestLapDifference(CResultRow* ahead, CResultRow* behind) const
{
    if (NoDifference(StatusOf(ahead)) || NoDifference(StatusOf(behind)) || ahead->GetBestLapTime() == kNoTime ||
        behind->GetBestLapTime() == kNoTime)
        return kNoTime;
    return behind->GetBestLapTime() - ahead->GetBestLapTime();
}

int64_t CResultTable::IntermediateDifference(CResultRow* ahead, CResultRow* behind) const
{
    if (NoDifference(StatusOf(ahead)) || NoDifference(StatusOf(behind)))
        return kNoTime;
    const int t = behind->GetLastIntermediateId();
    const CResultRow::STimelineTime b = behind->GetTimelineEntry(static_cast<uint32_t>(t));
    const CResultRow::STimelineTime a = ahead->GetTimelineEntry(static_cast<uint32_t>(t));
    if (b.time == kNoTime || a.time == kNoTime)
        return kNoTime;
    const int laps = ahead->GetLaps() - behind->GetLaps();
    if (laps >= 2)
        return static_cast<int64_t>(laps) * kLap;
    // One lap more need not mean a full lap of distance. If the row ahead has reached the same
    // order again, it is a lap. If it is still at order 1 while the other was last at order 2, its
    // entry there stems from the lap before, and the two times can be subtracted. Corrected lap
    // counts do not allow that conclusion, hence kNoGap.
    if (laps == 1) {
        const CResultRow::STimelineTime own =
            ahead->GetTimelineEntry(static_cast<uint32_t>(ahead->GetLastIntermediateId()));
        if (own.order >= b.order)
            return kLap;
        if (ahead->HasCorrections() != 0 || behind->HasCorrections() != 0)
            return kNoGap;
    }
    return b.time - a.time;
}

// Moves a row up past the rows it now beats, in a list that is otherwise in order; it does not
// move a row down. From index 5 past two rows it lands at 3, returns 2 as the start of the gap
// walk and sets through to 6.
int CResultTable::RepositionRow(CResultRow* row, RowList& list, int kind, int keep, Comparator compare, int* through)
{
    if (through != nullptr)
        *through = kWalkAll;
    if (m_recalculating == 0)
        NoteChanged(row);
    if (list.size() == 1) {
        row->SetPosition(kind, 1, PositionBase(keep), 0);
        return 0;
    }
    const uint16_t position = row->GetPosition(kind);
    int c = position == CResultRow::kNoPosition || position == 0 ? 0 : position - 1;
    // The position may be stale for a row that was just added: find it.
    if (c >= static_cast<int>(list.size()) || list[static_cast<size_t>(c)] != row) {
        auto at = std::find(list.begin(), list.end(), row);
        if (at == list.end())
            return 0;
        c = static_cast<int>(at - list.begin());
    }
    // The rows from the new place down to the one behind the old place have a new row ahead.
    if (through != nullptr)
        *through = c + 1;
    int i = c - 1;
    const bool notePassed = !IsRace() && m_recalculating == 0 && row->IsAtPitOut();
    while (i >= 0) {
        CResultRow* other = list[static_cast<size_t>(i)];
        if ((this->*compare)(row, other) != -1)
            break;
        list[static_cast<size_t>(i + 1)] = other;
        other->SetPosition(kind, static_cast<uint16_t>(i + 2), PositionBase(keep), 1);
        if (notePassed)
            NotePending(other);
        --i;
    }
    list[static_cast<size_t>(i + 1)] = row;
    row->SetPosition(kind, static_cast<uint16_t>(i + 2), PositionBase(keep), 0);
    // The walk starts at the row in front of the new place, because that row's gap to behind
    // changes as well. At the top there is none, so the index is held at 0.
    if (i + 1 == c)
        return std::max(c - 1, 0);
    return std::max(i, 0);
}

namespace {

bool IsOneLap(int64_t d) { return LapsOf(d) == 1 && (d & CResultTable::kNoGap) == 0; }

// A walk of the gaps reads rows lying apart and each row's competitor status: the rows are
// asked for a few steps ahead, their competitors once those rows have come.
void FetchAhead(const std::vector<CResultRow*>& list, size_t i)
{
    constexpr size_t kRowsAhead = 8;
    constexpr size_t kCompetitorsAhead = 4;
    if (i + kRowsAhead < list.size()) {
        const auto* row = reinterpret_cast<const char*>(list[i + kRowsAhead]);
        __builtin_prefetch(row);
        __builtin_prefetch(row + 64);
        __builtin_prefetch(row + 128);
    }
    if (i + kCompetitorsAhead < list.size())
        if (const CBaseCompetitor* competitor = list[i + kCompetitorsAhead]->GetCompetitor())
            __builtin_prefetch(&competitor->m_status);
}

// The gap to the leader of the row behind: the base's laps kept when the difference is in laps.
int64_t LeaderGap(int64_t base, int64_t d)
{
    // A time is added to what the row ahead has: 5000 and 300 give 5300. A lap difference drops
    // the time part first, so one lap and 5000 plus one more lap gives exactly two laps.
    if ((static_cast<uint64_t>(d) >> 48) == 0)
        return static_cast<int64_t>(static_cast<uint64_t>(base) + static_cast<uint64_t>(d));
    return static_cast<int64_t>((static_cast<uint64_t>(base) & ~static_cast<uint64_t>(CResultTable::kNoGap)) +
                                static_cast<uint64_t>(d));
}

}  // namespace

// The flag on the row decides whether its gap is kept. GapStep clears flags without touching the
// list, so m_keptGaps can name rows no longer concerned until DropKeptGaps removes them.
void CResultTable::KeepGapToBehind(CResultRow* row, int kind, int64_t gap)
{
    row->SetGapToBehind(kind, gap);
    if (!row->IsGapToBehindKept(kind)) {
        row->SetGapToBehindKept(kind, true);
        m_keptGaps[static_cast<size_t>(kind)].push_back(row);
    }
}

void CResultTable::DropKeptGaps(int kind)
{
    std::erase_if(m_keptGaps[static_cast<size_t>(kind)],
                  [kind](const CResultRow* row) { return !row->IsGapToBehindKept(kind); });
}

// Writes the gap between two neighbours from both sides. Steps must run from front to back,
// because the gap to the leader is built on the one the row ahead has just received.
void CResultTable::GapStep(CResultRow* ahead, CResultRow* row, int kind, int64_t d)
{
    // Without a difference the chain starts anew: this row's gap to the leader becomes 0, and the
    // rows behind it add up from there.
    if (d == kNoTime) {
        row->SetGapToAhead(kind, 0);
        row->SetGapToLeader(kind, 0);
        ahead->SetGapToBehind(kind, kNoGap);
        ahead->SetGapToBehindKept(kind, false);
        return;
    }
    // Read before it is overwritten: if the gap was 1500 and the row is now one lap down, the row
    // ahead goes on showing 1500 behind it.
    const int64_t old = row->GetGapToAhead(kind);
    row->SetGapToAhead(kind, d);
    if (IsOneLap(d)) {
        // A row just lapped: the row ahead keeps showing the time gap it had.
        if (old != 0 && !IsOneLap(old))
            KeepGapToBehind(ahead, kind, old);
    } else {
        ahead->SetGapToBehind(kind, d);
        ahead->SetGapToBehindKept(kind, false);
    }
    if (m_recalculating == 0)
        NotePending(ahead);
    row->SetGapToLeader(kind, LeaderGap(ahead->GetGapToLeader(kind), d));
}

// Predicts whether GapStep would leave the stored gaps as they are, so the two must be changed
// together. The row ahead's gap to behind comes as a parameter since the walk has already cleared
// it on the row.
bool CResultTable::GapStepChangesNothing(const CResultRow* ahead, const CResultRow* row, int kind, int64_t d,
                                         int64_t aheadGapToBehind) const
{
    if (d == kNoTime)
        return row->GetGapToAhead(kind) == 0 && row->GetGapToLeader(kind) == 0 && aheadGapToBehind == kNoGap;
    // The same gap to ahead as before: the row ahead's gap to behind becomes the difference, or
    // none for a row a lap behind (a kept time gap goes).
    return row->GetGapToAhead(kind) == d && aheadGapToBehind == (IsOneLap(d) ? kNoGap : d) &&
           row->GetGapToLeader(kind) == LeaderGap(ahead->GetGapToLeader(kind), d);
}

// A walk that ends early would leave kept gaps standing further down, where a full walk clears
// them. This repeats those steps for just the marked rows.
void CResultTable::ReplaceKeptGaps(RowList& list, int kind, size_t from, Difference difference)
{
    // By index: a step below may keep a gap again, which appends to the list.
    std::vector<CResultRow*>& kept = m_keptGaps[static_cast<size_t>(kind)];
    for (size_t i = 0, n = kept.size(); i < n; ++i) {
        CResultRow* row = kept[i];
        if (!row->IsGapToBehindKept(kind))
            continue;
        // A position of 0 wraps round to a huge index and falls to the range test; a stale
        // position is caught by comparing the list entry.
        const size_t at = static_cast<size_t>(row->GetPosition(kind)) - 1;
        if (at < from || at >= list.size() || list[at] != row)
            continue;
        // As the walk would have done: the row's gap to behind cleared, then the step behind it.
        row->SetGapToBehind(kind, kNoGap);
        row->SetGapToBehindKept(kind, false);
        if (m_recalculating == 0)
            NotePending(row);
        if (at + 1 < list.size())
            GapStep(row, list[at + 1], kind, (this->*difference)(row, list[at + 1]));
    }
    DropKeptGaps(kind);
}

void CResultTable::UpdateGaps(int from, RowList& list, int kind, Difference difference, int through)
{
    // The results' walk is a passing's longest in a big field: its difference is called directly.
    if (difference == &CResultTable::ResultDifference)
        WalkGaps(
            from, list, kind, [this](CResultRow* a, CResultRow* b) { return ResultDifference(a, b); }, difference,
            through);
    else
        WalkGaps(
            from, list, kind, [this, difference](CResultRow* a, CResultRow* b) { return (this->*difference)(a, b); },
            difference, through);
}

// Past through, the first step that changes nothing ends the walk, as the steps after it would
// start from unchanged gaps; kept gaps further down are then settled by ReplaceKeptGaps. step
// serves the loop and difference that follow-up, so both must give the same value.
template <class TDifference>
void CResultTable::WalkGaps(int from, RowList& list, int kind, TDifference step, Difference difference, int through)
{
    if (list.empty())
        return;
    from = std::clamp(from, 0, static_cast<int>(list.size()) - 1);
    CResultRow* ahead = list[static_cast<size_t>(from)];
    // The old value is held because the loop clears a row's gap to behind before the next step
    // fills it again. The last row of the list thus ends with none.
    int64_t aheadGapToBehind = ahead->GetGapToBehind(kind);
    for (size_t i = static_cast<size_t>(from) + 1; i < list.size(); ++i) {
        FetchAhead(list, i);
        CResultRow* row = list[i];
        const int64_t d = step(ahead, row);
        if (static_cast<int64_t>(i) > through && GapStepChangesNothing(ahead, row, kind, d, aheadGapToBehind)) {
            // The step before cleared the row ahead's gap to behind; this one gives it back.
            ahead->SetGapToBehind(kind, aheadGapToBehind);
            ReplaceKeptGaps(list, kind, i, difference);
            return;
        }
        GapStep(ahead, row, kind, d);
        aheadGapToBehind = row->GetGapToBehind(kind);
        row->SetGapToBehind(kind, kNoGap);
        row->SetGapToBehindKept(kind, false);
        if (m_recalculating == 0)
            NotePending(row);
        ahead = row;
    }
    DropKeptGaps(kind);
}

// Settles just this row and the one ahead of it; the gap to the leader is computed directly from
// the front row instead of being summed down the list. Nothing is done unless every row in the
// list reports IsTimingFlag.
void CResultTable::UpdateGapsOnIntermediates(CResultRow* row, RowList& list, int kind, Difference difference)
{
    if (list.empty())
        return;
    for (CResultRow* each : list)
        if (!each->IsTimingFlag())
            return;
    const int i = static_cast<int>(row->GetPosition(kind)) - 1;
    if (i < 0 || i >= static_cast<int>(list.size()))
        return;
    if (i == 0) {
        row->SetGapToAhead(kind, 0);
        row->SetGapToLeader(kind, 0);
        row->SetGapToBehind(kind, kNoGap);
        if (m_recalculating == 0)
            NotePending(row);
        return;
    }
    CResultRow* ahead = list[static_cast<size_t>(i - 1)];
    const int64_t d = (this->*difference)(ahead, row);
    if (d != kNoTime) {
        row->SetGapToAhead(kind, d);
        ahead->SetGapToBehind(kind, d);
        row->SetGapToBehind(kind, kNoGap);
    }
    int64_t gap = kNoTime;
    CResultRow* first = list.front();
    const uint32_t t = static_cast<uint32_t>(row->GetLastIntermediateId());
    const CResultRow::STimelineTime own = row->GetTimelineEntry(t);
    if (own.time != kNoTime && own.order != 255) {
        const CResultRow::STimelineTime firstAtT = first->GetTimelineEntry(t);
        auto timeGap = [&]() { return firstAtT.time != kNoTime ? own.time - firstAtT.time : kNoTime; };
        // Follows IntermediateDifference, applied to the front row: at one lap more, it is a full
        // lap if the front row's last order has reached this row's, and otherwise the time between
        // them at this row's timeline. What cannot be worked out is stored as kNoTime.
        const int n = first->GetLaps() - row->GetLaps();
        if (n >= 2) {
            gap = static_cast<int64_t>(n) * kLap;
        } else if (n == 1) {
            const CResultRow::STimelineTime lead =
                first->GetTimelineEntry(static_cast<uint32_t>(first->GetLastIntermediateId()));
            if (lead.time != kNoTime && lead.order != 255)
                gap = lead.order >= own.order ? kLap : timeGap();
        } else {
            gap = timeGap();
        }
    }
    row->SetGapToLeader(kind, gap);
    if (m_recalculating == 0) {
        NotePending(ahead);
        NotePending(row);
    }
}

// Walks the lists in full and so restores the ground on which later passings may end their walks
// early: the flag and the counter are set once the gaps have been written.
void CResultTable::UpdateAllGaps()
{
    if (!m_intermediatesMode) {
        UpdateGaps(0, m_list0, 0, &CResultTable::ResultDifference);
        for (auto& [name, list] : m_classLists2)
            UpdateGaps(0, *list, 2, &CResultTable::ResultDifference);
    }
    UpdateGaps(0, m_list1, 1, &CResultTable::BestLapDifference);
    for (auto& [name, list] : m_classLists3)
        UpdateGaps(0, *list, 3, &CResultTable::BestLapDifference);
    // On intermediates the result lists' gaps are the intermediates' own.
    m_gapsExact = !m_intermediatesMode;
    m_totalsAtWalk = m_totalsChanges;
}

void CResultTable::AddRowToLists(CResultRow* row)
{
    if (IsHidden(row))
        return;
    // Rows are appended unsorted, at the last position. A caller that adds many has to sort
    // afterwards, as RebuildLists does; a single new row moves up through RepositionRow.
    m_gapsExact = false;
    m_list0.push_back(row);
    row->SetPosition(0, static_cast<uint16_t>(m_list0.size()), nullptr, 0);
    m_list1.push_back(row);
    row->SetPosition(1, static_cast<uint16_t>(m_list1.size()), nullptr, 0);
    m_uncorrected.push_back(row);
    const std::string name = row->GetCompetitor() != nullptr ? row->GetCompetitor()->m_class : std::string();
    std::unique_ptr<RowList>& list2 = m_classLists2[name];
    std::unique_ptr<RowList>& list3 = m_classLists3[name];
    if (list2 == nullptr)
        list2 = std::make_unique<RowList>();
    if (list3 == nullptr)
        list3 = std::make_unique<RowList>();
    list2->push_back(row);
    list3->push_back(row);
    row->SetPosition(2, static_cast<uint16_t>(list2->size()), nullptr, 0);
    row->SetPosition(3, static_cast<uint16_t>(list3->size()), nullptr, 0);
    m_rowClassLists[row] = {list2.get(), list3.get()};
    // Numbers start at 0: the right side is evaluated before the new key is inserted, so the first
    // class gets 0 and the second 1. FindClassNumber also gives 0 for an unknown name.
    if (m_classNumbers.count(name) == 0)
        m_classNumbers[name] = static_cast<int16_t>(m_classNumbers.size());
}

int CResultTable::FindClassNumber(const std::string& className) const
{
    auto found = m_classNumbers.find(className);
    return found != m_classNumbers.end() ? found->second : 0;
}

void CResultTable::SortAndNumber(RowList& list, int kind, Comparator compare)
{
    std::sort(list.begin(), list.end(), [&](CResultRow* a, CResultRow* b) { return (this->*compare)(a, b) == -1; });
    for (size_t i = 0; i < list.size(); ++i)
        list[i]->SetPosition(kind, static_cast<uint16_t>(i + 1), nullptr, 0);
}

// Expects empty lists, since rows are appended without clearing first. m_uncorrected is sorted but
// not numbered, as it has no position kind of its own.
void CResultTable::RebuildLists()
{
    for (auto& [id, row] : m_rows)
        AddRowToLists(row.get());
    SortAndNumber(m_list1, 1, &CResultTable::CompareByBestLap);
    SortAndNumber(m_list0, 0, &CResultTable::CompareByResult);
    std::sort(m_uncorrected.begin(), m_uncorrected.end(),
              [&](CResultRow* a, CResultRow* b) { return CompareByUncorrectedResult(a, b) == -1; });
    for (auto& [name, list] : m_classLists3)
        SortAndNumber(*list, 3, &CResultTable::CompareByBestLap);
    for (auto& [name, list] : m_classLists2)
        SortAndNumber(*list, 2, &CResultTable::CompareByResult);
}

// Puts rows with a correction position in that place once the run has stopped. They are all taken
// out first and put back in rising order: from A B C D with C at 1 and A at 2, B D becomes C B D
// and then C A B D.
void CResultTable::ApplyCorrectionPositions()
{
    if (IsRunning() || (m_flags & kFlagHasResults) == 0)
        return;
    const bool race = IsRace();
    RowList& list = race ? m_list0 : m_list1;
    const int kind = race ? 0 : 1;
    std::vector<CResultRow*> aside;
    for (CBaseCompetitor* c : RunCompetitors()) {
        if ((c->m_flags & 1u) != 0 || c->m_correctionPosition <= 0)
            continue;
        CResultRow* row = GetRow(c->m_id);
        if (row == nullptr)
            break;
        auto at = std::find(list.begin(), list.end(), row);
        if (at == list.end())
            continue;
        list.erase(at);
        aside.push_back(row);
    }
    if (aside.empty())
        return;
    m_gapsExact = false;
    std::stable_sort(aside.begin(), aside.end(), [](CResultRow* a, CResultRow* b) {
        return a->GetCompetitor()->m_correctionPosition < b->GetCompetitor()->m_correctionPosition;
    });
    // Of two rows asking for the same place within the list, the later one is inserted in front of
    // the earlier. A place beyond the end means the end.
    for (CResultRow* row : aside) {
        const size_t index = static_cast<size_t>(row->GetCompetitor()->m_correctionPosition - 1);
        if (index < list.size())
            list.insert(list.begin() + static_cast<std::ptrdiff_t>(index), row);
        else
            list.push_back(row);
    }
    for (size_t i = 0; i < list.size(); ++i)
        list[i]->SetPosition(kind, static_cast<uint16_t>(i + 1), nullptr, 0);
    // The class lists take over the overall order just made. Adding 2 to the kind turns 0 into 2
    // and 1 into 3, the class counterparts.
    for (auto& [name, classList] : race ? m_classLists2 : m_classLists3) {
        std::stable_sort(classList->begin(), classList->end(),
                         [kind](CResultRow* a, CResultRow* b) { return a->GetPosition(kind) < b->GetPosition(kind); });
        for (size_t i = 0; i < classList->size(); ++i)
            (*classList)[i]->SetPosition(kind + 2, static_cast<uint16_t>(i + 1), nullptr, 0);
    }
}

void CResultTable::UpdateClassification()
{
    const bool race = IsRace();
    RowList& list = race ? m_list0 : m_list1;
    const int kind = race ? 0 : 1;
    if (list.empty())
        return;
    CResultRow* leader = list.front();
    std::string caption;
    if (m_data != nullptr)
        m_data->GetParameterSet().GetString("ClassifiedText", caption);
    m_classificationCaption = TranslateDataText(caption.empty() ? "lgLabel_NotClassified" : caption.c_str());
    const double v = m_qualificationValue;
    std::string detail;
    // Rows without a best lap stay unclassified. Within this method m_classificationLimit is set
    // here alone, so the rules based on laps or position leave its earlier value.
    auto limitBy = [&](int64_t limit) {
        m_classificationLimit = limit;
        for (CResultRow* row : list)
            row->SetClassified(row->GetBestLapTime() != kNoTime && row->GetBestLapTime() <= limit ? 1 : 0);
    };
    auto lapsAtLeast = [&](int64_t c) {
        for (CResultRow* row : list)
            row->SetClassified(row->GetLaps() >= c ? 1 : 0);
    };
    switch (m_qualificationType) {
    case kQualificationMaxPosition: {
        // The place given is the first one left out: with 10, positions 1 to 9 are classified.
        const int whole = static_cast<int>(std::trunc(v));
        for (CResultRow* row : list)
            row->SetClassified(row->GetPosition(kind) < whole ? 1 : 0);
        detail = FormatText("%s %d", TranslateDataText("lgLabel_From_Pos").c_str(), whole);
        break;
    }
    case kQualificationMaxBestLapTime: {
        // v is a percentage, and the division by 100 comes first and drops the rest: a best lap of
        // 65432 becomes 654, and 107 percent gives a limit of 69978. With no best lap the limit is
        // 0.
        const int64_t best = leader->GetBestLapTime() != kNoTime ? leader->GetBestLapTime() / 100 : 0;
        const auto limit = static_cast<int64_t>(std::trunc(static_cast<double>(best) * v));
        limitBy(limit);
        detail = FormatText("%s%% = %s", DoubleText(v).c_str(), TimeText(limit).c_str());
        break;
    }
    case kQualificationMaxAvgBestLapTime: {
        // One number carries two settings: 3107 means 107 percent of the average of the top 3.
        // Rows without a best lap are left out of the average, so 60000, 61000 and 62000 give 610
        // * 107 = 65270.
        const double p = std::fmod(v, 1000.0);
        const int n = static_cast<int>(std::trunc(v / 1000.0));
        const size_t take = static_cast<size_t>(std::max(1, std::min(n, static_cast<int>(list.size()))));
        int64_t sum = 0;
        int counted = 0;
        for (size_t i = 0; i < take; ++i) {
            if (list[i]->GetBestLapTime() != kNoTime) {
                sum += list[i]->GetBestLapTime();
                ++counted;
            }
        }
        const int64_t average = counted > 0 ? sum / counted : 0;
        const auto limit = static_cast<int64_t>(std::trunc(static_cast<double>(average / 100) * p));
        limitBy(limit);
        detail = FormatText("%s%% %s %d = %s", DoubleText(p).c_str(), TranslateDataText("lgLabel_Top_X").c_str(),
                            counted, TimeText(limit).c_str());
        break;
    }
    case kQualificationMinLapTime: {
        const auto limit = static_cast<int64_t>(v);
        limitBy(limit);
        detail = FormatText("%s", TimeText(limit).c_str());
        break;
    }
    case kQualificationMinLeaderLapsUp:
    case kQualificationMinLeaderLapsDown: {
        // With 21 leader laps and 75 percent the share is 15.75, giving 16 when rounding up and 15
        // when rounding down. Rounding up to the leader's own lap count takes one off, so a leader
        // with a single lap gives 0.
        const double share = leader->GetLaps() / 100.0 * v;
        int64_t c = 0;
        if (m_qualificationType == kQualificationMinLeaderLapsUp) {
            c = static_cast<int64_t>(std::ceil(share));
            if (c > 0 && c == leader->GetLaps())
                c -= 1;
        } else {
            c = static_cast<int64_t>(std::trunc(share));
        }
        lapsAtLeast(c);
        detail = FormatText("%s%% = %d %s", DoubleText(v).c_str(), static_cast<int>(c),
                            TranslateDataText("lgHeader_Laps").c_str());
        break;
    }
    case kQualificationMinLaps: {
        const auto c = static_cast<int64_t>(std::trunc(v));
        lapsAtLeast(c);
        detail = FormatText("%d %s", static_cast<int>(c), TranslateDataText("lgHeader_Laps").c_str());
        break;
    }
    case kQualificationDiffLeaderLaps: {
        // A leader with 20 laps and a value of 3 gives 17. If the leader has fewer laps than the
        // value, the bound is negative and the lap test lets every row through.
        const int64_t c = leader->GetLaps() - static_cast<int64_t>(std::trunc(v));
        lapsAtLeast(c);
        detail = FormatText("%d %s", static_cast<int>(c), TranslateDataText("lgHeader_Laps").c_str());
        break;
    }
    default:
        for (CResultRow* row : list)
            row->SetClassified(1);
        break;
    }
    // Whatever the rule gave, rows with these statuses at the end of the list lose it.
    // CompareByResult places them behind all others, so the walk can stop at the first other
    // status.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        const uint8_t status = StatusOf(*it);
        if (status != 4 && status != 5 && status != 6 && status != 7)
            break;
        (*it)->SetClassified(0);
    }
    // Translated texts may be multi-byte: the cut keeps whole characters.
    CutUtf8(detail, 127);
    m_classificationDetail = detail;
}

void CResultTable::AssignPoints()
{
    if (!IsRunning() || m_pointsSchemes.empty())
        return;
    for (auto& [key, scheme] : m_pointsSchemes)
        AssignSchemePoints(key, *scheme);
}

void CResultTable::AssignSchemePoints(const std::string& key, const CPointsScheme& scheme)
{
    RowList& list = IsRace() ? m_list0 : m_list1;
    // The key joins class names with tabs, and all those classes are ranked as one field. An empty
    // key yields no name, so the empty class name is put in, which matches rows without a class.
    std::vector<std::string> names;
    std::stringstream split(key);
    for (std::string name; std::getline(split, name, '\t');)
        names.push_back(name);
    if (names.empty())
        names.emplace_back();
    auto inScheme = [&](const CResultRow* row) {
        const std::string& name = row->GetCompetitor() != nullptr ? row->GetCompetitor()->m_class : std::string();
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    const int count = static_cast<int>(std::count_if(list.begin(), list.end(), inScheme));
    int position = 1;
    bool changed = false;
    // position counts rows of this scheme, not places in the whole list: the third row overall is
    // first here if the two before it belong to other classes.
    for (CResultRow* row : list) {
        if (!inScheme(row))
            continue;
        CBaseCompetitor* competitor = row->GetCompetitor();
        const double points = scheme.GetPoints(position, competitor->m_status, count, row->IsClassified());
        // The stored "points" is what the scheme gave; the correction points are added when shown.
        if (competitor->m_points != points) {
            if (CModifyCompetitor* copy = ModifyCompetitor(competitor->m_id)) {
                copy->m_points = points;
                changed = true;
            }
        }
        ++position;
    }
    if (changed)
        CommitCompetitors(0, 0);
}

}  // namespace ravelo
