// The road of one passing through a built result table.
#include <algorithm>
#include <typeinfo>

#include "framework/data/BaseCompetitor.h"
#include "framework/data/BasePassing.h"
#include "framework/data/CompetitorContainer.h"
#include "framework/data/Data.h"
#include "framework/data/DataMessages.h"
#include "framework/data/ModifyPassing.h"
#include "framework/data/Section.h"
#include "framework/data/Timeline.h"
#include "framework/data/Track.h"
#include "framework/kernel/Message.h"
#include "framework/views/RMMessages.h"
#include "server/ClientList.h"
#include "server/results/LapRow.h"
#include "server/results/PassingQueue.h"
#include "server/results/ResultRow.h"
#include "server/results/ResultTable.h"
#include "server/results/SectionResult.h"

namespace ravelo {

namespace {

// Once per passing: a track's timelines are CTimeline itself, told by one type compare; the
// full cast only for anything else.
CTimeline* AsTimeline(CBaseTimeline* timeline)
{
    if (timeline != nullptr && typeid(*timeline) == typeid(CTimeline))
        return static_cast<CTimeline*>(timeline);
    return dynamic_cast<CTimeline*>(timeline);
}

}  // namespace

// Sends lap-view rows while it goes through the batch, but new laps, points, unrelated
// transponders and the passing list once at the end. The order of the batch matters, since each
// passing is ranked against the rows its predecessors left.
void CResultTable::ProcessPassings(CObjectVector<CBasePassing>& passings)
{
    for (int i = 0; i < passings.GetCount(); ++i) {
        CBasePassing* passing = passings.GetAt(static_cast<unsigned>(i));
        if (passing == nullptr)
            continue;
        CLapRow* lap = HandlePassing(passing);
        // A late split or pit passing completes no lap but still leaves wrong sections behind.
        CheckOutOfSequence(passing);
        // A split, a merged passing or an ignored timeline gives no row. Result rows may have
        // changed all the same, so they are announced even while the countdown below is running.
        if (lap == nullptr) {
            NotifyRows(2);
            continue;
        }
        if (HasLapViewClients()) {
            CMessage message(RM_LAPVIEW_NEW_ROW, 0, 0, 0);
            message.Write(m_id);
            lap->Write(message);
            SendToLapViewClients(message);
        }
        if (m_recalculationCountdown != 0)
            continue;
        NotifyRows(2);
        ReleaseQueueChanges();
    }
    if (!m_newLapRows.empty()) {
        NotifyLaps(1);
        AssignPoints();
    }
    if (!m_changedUnrelated.empty())
        NotifyUnrelated(2);
    if (HasPassingClients()) {
        CMessage message(PASSINGS_ADDED, 0, 0, 0);
        message.Write(m_id);
        WritePassings(message, &passings);
        SendToPassingClients(message);
    }
}

// Empties the queue's list of changed rows into one message. The pointers are copied first,
// because clearing the list would lose them.
void CResultTable::ReleaseQueueChanges()
{
    if (m_queue == nullptr)
        return;
    CObjectVector<CLapRow>& changed = m_queue->GetChanged();
    if (changed.GetCount() == 0)
        return;
    std::vector<CLapRow*> rows;
    for (int i = 0; i < changed.GetCount(); ++i)
        rows.push_back(changed.GetAt(static_cast<unsigned>(i)));
    // The rows belong to their result rows and the table, not to the queue's list.
    changed.Clear();
    SendLapRows(RM_LAPVIEW_CHANGED_ROWS, rows);
}

// Sends a passing down one of three routes: a flag row, an unassigned row for a photocell or
// manual passing with no competitor, or ProcessPassing for the rest. A returned row has been
// appended to m_lapRows.
CLapRow* CResultTable::HandlePassing(CBasePassing* passing)
{
    // Must come first, as the next line reads m_currentFlag. The mask keeps bits 16 to 23 of the
    // status: 0x12345678 would give 0x00340000.
    UpdateCurrentFlag();
    const uint32_t word = m_currentFlag->GetStatus() & 0x00FF0000u;
    const uint8_t kind = passing->GetKind();
    if (kind == kKindFlag) {
        CLapRow* flag = AddFlag(passing);
        flag->SetLeaderLap(static_cast<uint16_t>(m_leaderLaps));
        m_lapRows.push_back(flag);
        return flag;
    }
    if ((IsPhotocellKind(kind) || kind == kKindManual) && passing->m_competitorId == kNoCompetitor) {
        // m_unassignedRows will own the row and m_lapRows holds a plain pointer, which survives
        // the move because moving a unique_ptr leaves the row where it is.
        auto owned = std::make_unique<CLapRow>(nullptr, this);
        CLapRow* lap = owned.get();
        lap->SetLeaderLap(static_cast<uint16_t>(m_leaderLaps));
        if (IsPhotocellKind(kind)) {
            lap->SetUnassignedPassing(passing, word);
            if (m_queue != nullptr)
                m_queue->Add(lap, true);
        } else {
            lap->SetLapPassing(passing, nullptr, word, nullptr);
        }
        m_unassignedRows.push_back(std::move(owned));
        m_lapRows.push_back(lap);
        return lap;
    }
    CLapRow* lap = ProcessPassing(passing, passing->m_competitorId, word);
    if (lap == nullptr)
        return nullptr;
    if (kind == kKindTransponder) {
        if (m_queue != nullptr)
            m_queue->Add(lap, false);
        m_lapRows.push_back(lap);
        if (m_recalculating == 0)
            m_newLapRows.push_back(lap);
    } else {
        m_lapRows.push_back(lap);
    }
    return lap;
}

// Books a passing on its competitor's row and reranks what it changed. Null tells the caller that
// there is no new lap row, so nothing may be added to the lap list.
CLapRow* CResultTable::ProcessPassing(CBasePassing* passing, uint32_t competitorId, uint32_t word)
{
    if (passing->GetKind() == kKindTransponder && IsTimelineIgnored(passing->m_timelineId))
        return nullptr;
    CTrack* track = GetRunTrack();
    CResultRow* row = GetRow(competitorId);
    if (row == nullptr) {
        const uint32_t number = passing->GetTransponder();
        // For a number met the first time the index operator leaves an empty pointer, which is why
        // the entry is made on demand below.
        std::unique_ptr<CUnrelatedTx>& entry = m_unrelated[number];
        if (entry == nullptr) {
            entry = std::make_unique<CUnrelatedTx>();
            entry->m_transponder = number;
        }
        entry->m_timeOfDay = passing->m_timeOfDay;
        entry->m_count += 1;
        entry->m_timelineId = passing->m_timelineId;
        if (m_recalculating == 0 &&
            std::find(m_changedUnrelated.begin(), m_changedUnrelated.end(), entry.get()) == m_changedUnrelated.end())
            m_changedUnrelated.push_back(entry.get());
        // An unrelated transponder gets a lap row at a timeline that counts laps; at a split or an
        // unknown timeline the count above is all that is recorded.
        CBaseTimeline* timeline = track != nullptr ? track->FindTimeline(passing->m_timelineId) : nullptr;
        if (timeline == nullptr || (timeline->m_flags & CBaseTimeline::kFlagLapCounter) == 0)
            return nullptr;
        auto owned = std::make_unique<CLapRow>(nullptr, this);
        CLapRow* lap = owned.get();
        lap->SetLeaderLap(static_cast<uint16_t>(m_leaderLaps));
        lap->SetLapPassing(passing, nullptr, word, nullptr);
        m_unrelatedRowsOwned.push_back(std::move(owned));
        m_unrelatedRows.push_back(lap);
        return lap;
    }

    CTimeline* timeline = track != nullptr ? AsTimeline(track->FindTimeline(passing->m_timelineId)) : nullptr;
    CLapRow* lap = nullptr;
    int merged = 0;
    CObjectVector<BaseSectionResult> newBest;
    // Only this row's totals change with the passing: when nothing else changed since the gaps
    // were last walked, its walks may end early.
    const bool gapsExact = m_gapsExact && m_totalsAtWalk == m_totalsChanges && m_recalculating == 0;
    if (timeline != nullptr)
        lap = row->AddPassing(passing, timeline, word, &merged, &newBest);
    // The passing was joined to a lap that already exists. That row is sent as changed, and null
    // keeps HandlePassing from listing it a second time.
    if (merged != 0) {
        if (m_recalculating == 0)
            SendLapRows(RM_LAPVIEW_CHANGED_ROWS, {lap});
        return nullptr;
    }
    for (int i = 0; i < newBest.GetCount(); ++i) {
        BaseSectionResult* result = newBest.GetAt(static_cast<unsigned>(i));
        if (result == nullptr)
            break;
        const int order = result->m_section != nullptr ? result->m_section->m_order : -1;
        BaseSectionResult* best = GetBestSectionResult(order);
        // An equal time does not replace the run's best: with 30000 standing, another 30000 leaves
        // the earlier holder in place. The former holder is looked up before the slot is
        // overwritten, because its row must be shown again when its mark drops.
        if (best == nullptr || result->Time() < best->Time()) {
            if (best != nullptr) {
                if (CResultRow* holder = GetRow(GetBestSectionHolder(order)))
                    NoteChanged(holder);
                if (best->m_mark == CResultRow::kMarkRunBest)
                    best->m_mark = CResultRow::kMarkPersonalBest;
            }
            if (order >= 0 && order < static_cast<int>(m_bestSections.size()))
                m_bestSections[static_cast<size_t>(order)] = {result, row->GetCompetitorId()};
            result->m_mark = CResultRow::kMarkRunBest;
        }
    }
    const bool race = IsRace();
    const bool hidden = IsHidden(row);
    const bool deleted = (passing->m_bits & 1u) != 0;
    if (lap != nullptr) {
        // Without a start flag or staggered start, the first timed lap becomes the time reference
        // for the whole run. Existing rows are told here; CreateRow tells the later ones.
        if (m_timeReference == nullptr && (m_flags & (kFlagStartFlag | kFlagStartStaggered)) == 0 && lap->IsTimed()) {
            m_startRow = m_timeReference = lap;
            lap->ClearRaceTime();
            for (auto& [id, each] : m_rows)
                each->NoteTimedLap(lap);
        }
        CheckOneByOne(lap, competitorId, passing->m_timeOfDay, passing->m_id);
        // The first to reach a new highest lap count has led that lap. At 7 leader laps, a lap
        // count of 8 raises the figure to 8 and credits this row; the next row to complete lap 8
        // gets no credit.
        if (lap->GetLapCount() > m_leaderLaps) {
            m_leaderLapRows.push_back(lap);
            m_leaderLaps = lap->GetLapCount();
            row->AddLapLed();
            const uint32_t type = m_currentFlag->GetFlagType();
            if (type < 5)
                m_flagLaps[type] += 1;
        }
        lap->SetLeaderLap(static_cast<uint16_t>(m_leaderLaps));
        row->SetLeaderLap(m_leaderLaps);
        // After a move whose walks could end early, the counter is stamped so that the next
        // passing may do the same. Otherwise m_gapsExact falls, and full walks follow until
        // UpdateAllGaps has recomputed the gaps.
        if (!deleted && !hidden) {
            Reposition(row, m_intermediatesMode, gapsExact);
            if (gapsExact && !m_intermediatesMode)
                m_totalsAtWalk = m_totalsChanges;
            else
                m_gapsExact = false;
        } else if (m_recalculating == 0) {
            NoteChanged(row);  // not moved, yet its lap is new: the views that list it refill it
        }
        if (hidden && gapsExact)
            m_totalsAtWalk = m_totalsChanges;  // a hidden row is in no list
        // The order without corrections is kept apart, and the row is swapped upwards past each
        // row it now beats. A row not in this list ends the loop at once.
        if (m_uncorrected.size() >= 2) {
            auto at = std::find(m_uncorrected.begin(), m_uncorrected.end(), row);
            while (at != m_uncorrected.end() && at != m_uncorrected.begin() &&
                   CompareByUncorrectedResult(row, *(at - 1)) == -1) {
                std::iter_swap(at, at - 1);
                --at;
            }
        }
        UpdateLeader();
        if (race && row == m_leader) {
            if (m_leader != m_lineLeader)
                UpdateAllGaps();
            for (size_t i = 1; i < m_list0.size(); ++i) {
                CResultRow* other = m_list0[i];
                const uint8_t state = other->GetState(0);
                if (state == CResultRow::kStateFinished || state == CResultRow::kStateInPit ||
                    state == CResultRow::kStateAtPitIn || state == CResultRow::kStateAtPitOut)
                    continue;
                // The row's leader lap was stored at its own last lap, so d tells how many laps
                // the leader has added since. With the leader at 10, a row at 9 expires its
                // marker, one at 8 gets state 2, and one at 7 state 3.
                const int d = m_leaderLaps - other->GetLeaderLap();
                if (d <= 1) {
                    other->ExpireMarker();
                } else {
                    other->SetState(d == 2 ? 2 : 3);
                }
            }
        }
        return lap;
    }
    NoteChanged(row);
    if (race && m_intermediatesMode) {
        if (!deleted && !hidden) {
            RepositionIntermediates(row);
            for (CResultRow* each : m_list0)
                NoteChanged(each);
        }
    } else if (!race && row->IsAtPitOut()) {
        // CompareByBestLap also ranks by pit-out time, so leaving the pits can move a row that has
        // no new lap. No gap walk follows, hence m_gapsExact is dropped.
        RepositionRow(row, m_list1, 1, 1, &CResultTable::CompareByBestLap);
        m_gapsExact = false;
    }
    return nullptr;
}

void CResultTable::RepositionIntermediates(CResultRow* row)
{
    m_gapsExact = false;
    RepositionRow(row, m_list0, 0, IsRace() ? 1 : 0, &CResultTable::CompareByIntermediates);
    UpdateGapsOnIntermediates(row, m_list0, 0, &CResultTable::IntermediateDifference);
    auto lists = m_rowClassLists.find(row);
    if (lists != m_rowClassLists.end()) {
        RepositionRow(row, *lists->second.first, 2, 1, &CResultTable::CompareByIntermediates);
        UpdateGapsOnIntermediates(row, *lists->second.first, 2, &CResultTable::IntermediateDifference);
    }
}

void CResultTable::Reposition(CResultRow* row, bool intermediates, bool gapsExact)
{
    auto lists = m_rowClassLists.find(row);
    RowList* class2 = lists != m_rowClassLists.end() ? lists->second.first : nullptr;
    RowList* class3 = lists != m_rowClassLists.end() ? lists->second.second : nullptr;
    int through = kWalkAll;
    // through is captured by reference and rewritten by each RepositionRow, so a walk has to
    // follow its own move directly, before the next list is touched.
    auto walk = [&](int from, RowList& list, int kind, Difference difference) {
        if (m_recalculating == 0)
            UpdateGaps(from, list, kind, difference, gapsExact ? through : kWalkAll);
    };
    if (intermediates) {
        RepositionIntermediates(row);
    } else {
        const int from = RepositionRow(row, m_list0, 0, IsRace() ? 1 : 0, &CResultTable::CompareByResult, &through);
        walk(from, m_list0, 0, &CResultTable::ResultDifference);
        if (class2 != nullptr) {
            const int from2 = RepositionRow(row, *class2, 2, 1, &CResultTable::CompareByResult, &through);
            // UpdateLeader clears the gaps of the overall leaders, so a class leader is cleared
            // here. An unmoved row at index 1 also yields 0 and is cleared, but outside a
            // recalculation the walk from index 0 writes its gaps again.
            if (from2 == 0) {
                row->SetGapToAhead(2, 0);
                row->SetGapToLeader(2, 0);
            }
            walk(from2, *class2, 2, &CResultTable::ResultDifference);
        }
    }
    const int from1 = RepositionRow(row, m_list1, 1, 1, &CResultTable::CompareByBestLap, &through);
    if (m_recalculating == 0 && from1 == 0) {
        row->SetGapToAhead(1, 0);
        row->SetGapToLeader(1, 0);
    }
    walk(from1, m_list1, 1, &CResultTable::BestLapDifference);
    if (class3 != nullptr) {
        const int from3 = RepositionRow(row, *class3, 3, 1, &CResultTable::CompareByBestLap, &through);
        if (m_recalculating == 0 && from3 == 0) {
            row->SetGapToAhead(3, 0);
            row->SetGapToLeader(3, 0);
        }
        walk(from3, *class3, 3, &CResultTable::BestLapDifference);
    }
}

void CResultTable::UpdateLeader()
{
    if (!m_list0.empty()) {
        m_list0.front()->SetGapToAhead(0, 0);
        m_list0.front()->SetGapToLeader(0, 0);
    }
    if (!m_list1.empty()) {
        m_list1.front()->SetGapToAhead(1, 0);
        m_list1.front()->SetGapToLeader(1, 0);
    }
    // A front row without a line time or a completed lap does not unseat the present leader.
    // m_leader follows the corrected order and m_lineLeader the one without corrections, so the
    // two can be different rows.
    if (!m_list0.empty()) {
        CResultRow* first = m_list0.front();
        if (first != m_leader && first->GetLastLineTime() != kNoTime && first->GetLaps() >= 1)
            m_leader = first;
    }
    if (!m_uncorrected.empty()) {
        CResultRow* first = m_uncorrected.front();
        if (first != m_lineLeader && first->GetLastLineTime() != kNoTime && first->GetLaps() >= 1) {
            auto leader = std::make_unique<CNewLeader>();
            leader->m_row = first;
            leader->m_laps = first->GetLaps();
            leader->m_totalTime = first->GetTotalTime();
            leader->m_lastLineTime = first->GetLastLineTime();
            m_newLeaders.push_back(std::move(leader));
            m_lineLeader = first;
        }
    }
}

// Lets one competitor at a time do its qualifying laps: m_oneByOne holds the id of the one on
// track, and both 0xFFFFFFFF and 0xFFFF mean that the track is free.
void CResultTable::CheckOneByOne(CLapRow* lap, uint32_t competitorId, int64_t timeOfDay, uint32_t passingId)
{
    if (m_recalculating != 0 || !IsRunning() || (m_flags & kFlagOneByOne) == 0 || m_type != kTypeQualifying)
        return;
    // Only a free track takes a new competitor: whoever else crosses meanwhile is not counted.
    const uint32_t status = lap->GetStatus();
    const bool free = m_oneByOne == 0xFFFFFFFF || m_oneByOne == 0xFFFF;
    if (free && (status & CLapRow::kStatusDeleted) == 0 && (status & CLapRow::kStatusPit) == 0 &&
        lap->GetLapCount() < m_raceDistance)
        m_oneByOne = competitorId;
    // This also catches a passing that could not take a free track, such as a pit lap. The mark is
    // set on a modifiable copy and then committed.
    if (competitorId != m_oneByOne) {
        if (CModifyPassing* copy = ModifyPassing(passingId)) {
            copy->m_bits |= 1u;
            Commit(0, 0);
        }
        return;
    }
    if (lap->GetFlagType() == 0 || lap->GetLapCount() != m_raceDistance)
        return;
    // The distance is done. The flags enclose the passing: at a time of day of 50000, the finish
    // flag is set at 49000 and the warm-up flag at 51000. One commit covers both, then the track
    // is freed.
    if (StoreSetting("insert_finish_flag_allowed") == 1) {
        CModifyPassing* flag = NewPassing();
        flag->m_bits = kKindFlag;
        flag->SetTime(timeOfDay - 1000);
        flag->m_calculatedBits = 16;
        flag->m_decoderPassingId = m_id;
        flag->m_competitorId = competitorId;
    }
    if (StoreSetting("insert_warmup_flag_allowed") == 1) {
        CModifyPassing* flag = NewPassing();
        flag->m_bits = kKindFlag;
        flag->SetTime(timeOfDay + 1000);
        flag->m_calculatedBits = 0;
        flag->m_decoderPassingId = m_id;
        flag->m_competitorId = competitorId;
    }
    Commit(0, 0);
    m_oneByOne = 0xFFFFFFFF;
}

// Returns null for a missing competitor or an id that already has a row. The row gets its
// competitor before it joins the lists, since AddRowToLists files it by the competitor's class.
CResultRow* CResultTable::CreateRow(CBaseCompetitor* competitor)
{
    if (competitor == nullptr || m_rows.count(competitor->m_id) != 0)
        return nullptr;
    auto owned = std::make_unique<CResultRow>(this, competitor, m_matrix, m_lapViewClients.get(), m_data);
    CResultRow* row = owned.get();
    row->SetIntermediateMode(m_intermediatesMode ? 1 : 0);
    row->NoteLastFlagType(m_lastFlag);
    row->SetCompetitor(competitor);
    if (m_timeReference != nullptr)
        row->NoteTimedLap(m_timeReference);
    m_rows[competitor->m_id] = std::move(owned);
    // m_rowIndex stays sorted by id: with 3, 7 and 12 present, 9 goes in ahead of 12.
    const auto at =
        std::lower_bound(m_rowIndex.begin(), m_rowIndex.end(), competitor->m_id,
                         [](const std::pair<uint32_t, CResultRow*>& e, uint32_t id) { return e.first < id; });
    m_rowIndex.insert(at, {competitor->m_id, row});
    IndexRow(competitor->m_id, row);
    m_competitorSnapshots[competitor->m_id] = CalculationSnapshot(*competitor);
    if (!IsHidden(row)) {
        AddRowToLists(row);
        NoteChanged(row);
    }
    return row;
}

}  // namespace ravelo
