// Flags, the automatic finish, the timer step, the full recalculation and the queries.
#include <algorithm>

#include "framework/data/BaseCompetitor.h"
#include "framework/data/BasePassing.h"
#include "framework/data/CompetitorContainer.h"
#include "framework/data/Data.h"
#include "framework/data/DataMessages.h"
#include "framework/data/ModifyCompetitor.h"
#include "framework/data/ModifyPassing.h"
#include "framework/data/ModifyRun.h"
#include "framework/data/PointsScheme.h"
#include "framework/data/Track.h"
#include "framework/kernel/DebugPrint.h"
#include "framework/kernel/Message.h"
#include "framework/kernel/TextConversion.h"
#include "framework/kernel/TimeTexts.h"
#include "framework/views/RMMessages.h"
#include "server/ClientList.h"
#include "server/results/LapRow.h"
#include "server/results/PassingQueue.h"
#include "server/results/ResultRow.h"
#include "server/results/ResultTable.h"
#include "server/results/SectionResult.h"

namespace ravelo {

// --- Flags -----------------------------------------------------------------------------

CLapRow* CResultTable::AddFlag(CBasePassing* flag)
{
    // m_flagRows owns the row, while m_currentFlag, m_lastFlag, m_activeFlags and others hold
    // plain pointers to it. Moving the unique_ptr into the vector leaves the object where it is,
    // so those pointers hold until Reset clears m_flagRows.
    auto owned = std::make_unique<CLapRow>(nullptr, this);
    CLapRow* row = owned.get();
    // The row is set up against the flag and time reference in force before it, so this must come
    // before either member is changed below.
    row->SetFlagPassing(flag, m_currentFlag, m_timeReference);
    m_flagRows.push_back(std::move(owned));
    // Bit 0 marks a deleted passing. Its row is kept but never becomes active. A deleted finish
    // still sets m_autoFinishAdded, so the automatic finish does not put back a flag that was
    // taken away, even after a recalculation.
    if ((flag->m_bits & 1u) != 0) {
        if (row->GetSpecial() == CLapRow::kSpecialFinish)
            m_autoFinishAdded = 1;
        return row;
    }
    m_activeFlags.push_back(row);
    const int64_t now = GetCurrentTimeMicros();
    // Once the clock has a reference, a newer flag takes over only when its time has come. For a
    // flag still ahead, UpdateCurrentFlag moves the reference later.
    if (m_timeReference != nullptr) {
        if (row->GetTimeOfDay() <= now)
            m_timeReference = row;
    } else if ((m_flags & kFlagStartFlag) != 0 && row->IsTimed()) {
        // The first timed flag starts the run: it becomes both start row and time reference, and
        // its own race time is cleared because the clock begins here.
        m_startRow = m_timeReference = row;
        row->ClearRaceTime();
        if ((m_flags & kFlagFirstLapFromGreen) != 0 && (m_flags & kFlagCountFirstLap) != 0) {
            // The ids are copied first so that ProcessPassing does not run while m_rows is being
            // iterated. The flag is then handed to each competitor as a passing, which lets the
            // first lap count from the flag.
            std::vector<uint32_t> ids;
            for (auto& [id, each] : m_rows)
                ids.push_back(id);
            for (uint32_t id : ids)
                ProcessPassing(flag, id, row->GetStatus() & 0x00FF0000u);
        }
    }
    // The flag in force is charged up to the new flag, never the initial "no time" row.
    const uint32_t type = m_currentFlag->GetFlagType();
    // Types 0 to 4 index m_flagTimes, hence the bound. With a current flag of type 1 at 10 s and a
    // new flag at 25 s, m_flagTimes[1] grows by 15 s. The stretch still running is not in here;
    // GetFlagTime adds it when asked.
    if (m_currentFlag != m_initialFlag.get() && type < 5 && m_currentFlag->GetSpecial() == 0 &&
        m_currentFlag->GetTimeOfDay() != kNoTime)
        m_flagTimes[type] += row->GetTimeOfDay() - m_currentFlag->GetTimeOfDay();
    if (row->GetSpecial() != CLapRow::kSpecialAfterFinish) {
        // A flag dated ahead stays in m_activeFlags until UpdateCurrentFlag finds it due. It is
        // counted there rather than here, since m_flagCounts grows when a flag comes into force.
        if (row->GetTimeOfDay() > now) {
            Log("futureflag", "Flag is in the future");
        } else {
            if (row->GetFlagType() < 5 && row->GetSpecial() == 0)
                m_flagCounts[row->GetFlagType()] += 1;
            m_currentFlag = row;
        }
    }
    // Set even when the flag is not in force yet. The difference between m_lastFlag and
    // m_currentFlag is what makes UpdateCurrentFlag search at the next step.
    m_lastFlag = row;
    if (row->GetSpecial() == CLapRow::kSpecialFinish)
        m_finishFlag = row;
    const bool staggered = (m_flags & kFlagStartStaggered) != 0;
    for (auto& [id, each] : m_rows) {
        if (staggered)
            each->NoteLastFlagType(row);
        else
            each->NoteTimedLap(row);
    }
    return row;
}

void CResultTable::UpdateCurrentFlag()
{
    // The usual case: the newest flag is already in force, so the timer step skips the search.
    if (m_currentFlag == m_lastFlag)
        return;
    const int64_t now = GetCurrentTimeMicros();
    CLapRow* before = m_currentFlag;
    // Picks the latest flag that is due, whatever the order of the list. With flags at 10:00 and
    // 10:05 and now at 10:06, the one at 10:05 ends up current. After-finish flags never come into
    // force this way.
    for (CLapRow* flag : m_activeFlags) {
        if (flag->GetSpecial() == CLapRow::kSpecialAfterFinish)
            continue;
        if (flag->GetTimeOfDay() <= now &&
            (m_currentFlag == m_initialFlag.get() || flag->GetTimeOfDay() > m_currentFlag->GetTimeOfDay())) {
            m_currentFlag = flag;
            // The reference moves along only when the clock already has one; a due flag does not
            // start the run here.
            if (m_timeReference != nullptr)
                m_timeReference = flag;
        }
    }
    // Counted after the loop, so a flag that was overtaken within the same search adds nothing.
    if (m_currentFlag != before && m_currentFlag->GetFlagType() < 5 && m_currentFlag->GetSpecial() == 0)
        m_flagCounts[m_currentFlag->GetFlagType()] += 1;
}

void CResultTable::InsertLapViewRow(CMessage& message)
{
    // The key is read just to get past it in the message. The row becomes a new passing below, and
    // the result rows change through the commit, not directly from the client's data.
    uint32_t key = 0;
    message.Read(key);
    CLapRow row;
    row.m_timeOfDay = kNoTime;
    row.Read(message);
    if (message.IsReadFailed())
        return;
    const uint32_t kind = row.GetStatus() & 0x1Cu;
    if (kind == kKindFlag) {
        const uint32_t t = row.GetFlagType(), s = row.GetSpecial();
        const uint32_t d = m_currentFlag->GetFlagType(), e = m_currentFlag->GetSpecial();
        const bool haveCurrent = m_currentFlag != m_initialFlag.get();
        // A flag that repeats the one in force is dropped, so pressing the same button twice
        // stores one passing. Before the first flag the current flag is the initial row, and
        // nothing is refused.
        if (haveCurrent) {
            if (t == 0 && ((s == 1 && e == 1) || (s == 2 && e == 2)))
                return;
            if (t >= 1 && t <= 4 && d == t && e == 0)
                return;
        }
        CModifyPassing* flag = NewPassing();
        flag->m_bits = kKindFlag;
        // Bits 16 to 21 of the row status are the flag's calculated bits: status 0x00100000 gives
        // 0x10, the same value AddAutoFinishFlag stores.
        flag->m_calculatedBits = (row.GetStatus() >> 16) & 0x3Fu;
        flag->SetTime(row.GetTimeOfDay());
        flag->m_decoderPassingId = m_id;
        Commit(ContextLow(message), ContextHigh(message));
        // The flag passing is committed by now. What follows concerns the after-finish flag alone
        // and changes the run and its competitors, which have commits of their own.
        if (s != CLapRow::kSpecialAfterFinish || m_data == nullptr)
            return;
        // A stop from the lap view: the run stops with provisional results, its live points end
        // (the points given stay with the competitors), and with "set_dnf_on_stop" who did not
        // finish is out.
        if (CModifyRun* copy = m_data->ModifyRun(this)) {
            copy->m_flags &= ~kFlagActive;
            copy->m_resultStatus = kResultProvisional;
            if (!m_pointsSchemes.empty()) {
                copy->RemoveNamedBlocks();
                m_pointsSchemes.clear();
            }
            m_data->Commit(0, 0);
        }
        // Without a finish flag nobody could have finished, and everyone would be marked, so the
        // status is left alone in that case.
        if (IsRace() && StoreSetting("set_dnf_on_stop") == 1 && m_finishFlag != nullptr && !m_rows.empty()) {
            // The console writes 0 for plain DNF and 1 for DNF at the bottom: the key alone says nothing.
            const bool bottom = StoreSetting("dnf_move_to_bottom") == 1;
            bool changed = false;
            for (auto& [id, each] : m_rows) {
                CBaseCompetitor* competitor = each->GetCompetitor();
                // A competitor whose status is already above 1 keeps it; the stop does not
                // overwrite an earlier decision.
                if (each->IsFinished() || competitor == nullptr || competitor->m_status > 1)
                    continue;
                if (CModifyCompetitor* change = ModifyCompetitor(id)) {
                    change->m_status = bottom ? 4 : 2;
                    changed = true;
                }
            }
            // All status changes go out in one commit, and none is made when nobody was changed.
            if (changed)
                CommitCompetitors(0, 0);
        }
        return;
    }
    if (kind == kKindManual) {
        CModifyPassing* manual = NewPassing();
        // From the client's status only the not-normal bits are taken over; the kind is set here
        // and cannot come from other bits of the message.
        manual->m_bits = static_cast<uint8_t>(kKindManual | (row.GetStatus() & CLapRow::kStatusNotNormal));
        manual->SetTime(row.GetTimeOfDay());
        manual->m_decoderPassingId = m_id;
        manual->m_calculatedBits = (row.GetStatus() & CLapRow::kStatusPit) != 0 ? 8u : 0u;
        manual->m_timelineId = row.GetTimelineId();
        Commit(ContextLow(message), ContextHigh(message));
    }
}

// --- The automatic finish -------------------------------------------------------------

void CResultTable::AutomaticFinish()
{
    // A finish flag already in the table ends the matter, whether it was given by hand or added
    // here. One-by-one runs are never finished automatically.
    if (!IsRunning() || m_finishFlag != nullptr || (m_flags & kFlagOneByOne) != 0)
        return;
    // The switch is on the state, not on the configured method, because CheckGracePeriod moves a
    // timed race on to state 2 when its time is up and the laps then decide.
    switch (m_finishState) {
    case kFinishTime:
    case kFinishTimeAndLaps:
        CheckGracePeriod();
        break;
    case kFinishLaps:
        CheckLapFinish();
        break;
    case kFinishTimeOrLaps:
        // The laps are checked first; the time is looked at only when the lap check added no flag.
        if (CheckLapFinish() == 0)
            CheckGracePeriod();
        break;
    default:
        break;
    }
}

int CResultTable::CheckLapFinish()
{
    if (!IsRace() || m_finishFlag != nullptr)
        return 0;
    // With time plus laps there is no valid lap target until CheckGracePeriod has set one and
    // moved the state to 2.
    if (m_finishMethod == kFinishTimeAndLaps && m_finishState != 2)
        return 0;
    if (m_lapsToFinish == 0 || m_lapsToFinish == kNoDistance || m_list0.empty())
        return 0;
    CResultRow* first = m_list0.front();
    if (m_lapsToFinish - first->GetLaps() > 0)
        return 0;
    // Also when the leader is already past the target: the flag is dated 1 ms before the leader's
    // crossing that reached it.
    int64_t crossing = first->GetLastLineTime();
    // With a target of 20 and a leader already on 22, the search stops at the row of lap 20. If no
    // row reaches the target, the leader's last line time is used instead.
    for (CLapRow* lap : m_leaderLapRows) {
        if (lap->GetLapCount() >= m_lapsToFinish) {
            crossing = lap->GetTimeOfDay();
            break;
        }
    }
    if (crossing == kNoTime)
        return 0;
    // The earlier date also puts the flag before the leader's crossing when RecalculateAll replays
    // the passings in time order, so the result is the same after a replay.
    return AddAutoFinishFlag(crossing - 1000);
}

int CResultTable::CheckGracePeriod()
{
    int64_t reference = kNoTime;
    const int64_t elapsed = GetElapsedTime(&reference);
    if (GetTimeToGo(elapsed, reference) > 0)
        return 0;
    const int64_t now = GetCurrentTimeMicros();
    if (IsRace()) {
        // The first step with no time left just notes the moment. The lap target is set at a step
        // at least one second later, so crossings that arrive within that second are already among
        // the leader's laps.
        if (m_graceStart == kNoTime) {
            m_graceStart = now;
            Log("addflagauto", "In Grace periode");
        } else if (now - m_graceStart > 999999) {
            CLapRow* found = nullptr;
            // Searched from the end for the leader's last lap completed before the race time ran
            // out; laps with no race time are passed over.
            for (auto it = m_leaderLapRows.rbegin(); it != m_leaderLapRows.rend(); ++it) {
                if ((*it)->GetRaceTime() != kNoTime && (*it)->GetRaceTime() < m_raceTime) {
                    found = *it;
                    break;
                }
            }
            // No such lap yet: the state stays as it is, and the next timer step tries again.
            if (found == nullptr)
                return 0;
            m_finishState = 2;
            // Say the leader's last lap in time was 12, so lap 13 was under way. A plain timed
            // race ends at 12 + 1 = 13. Time plus 3 laps ends at 12 + 3 + 1 = 16. A timed race
            // with a race distance takes that distance as the target.
            if (m_raceDistance != kNoDistance && m_finishMethod == kFinishTime)
                m_lapsToFinish = m_raceDistance;
            else if (m_finishMethod == kFinishTimeAndLaps)
                m_lapsToFinish = static_cast<uint16_t>(found->GetLapCount() + m_raceDistance + 1);
            else
                m_lapsToFinish = static_cast<uint16_t>(found->GetLapCount() + 1);
        } else {
            Log("addflagauto", "In Grace periode");
        }
        return 0;
    }
    // Outside a race the flag falls exactly at the end of the time. Time of day minus race time
    // gives the start: a lap at 10:05:00 with race time 5:00 started at 10:00:00, so a 10-minute
    // run ends at 10:10:00. Without a lap that has both times, no flag is added yet.
    for (auto it = m_lapRows.rbegin(); it != m_lapRows.rend(); ++it) {
        if ((*it)->GetRaceTime() != kNoTime && (*it)->GetTimeOfDay() != kNoTime) {
            AddAutoFinishFlag(m_raceTime + (*it)->GetTimeOfDay() - (*it)->GetRaceTime());
            break;
        }
    }
    return 0;
}

int CResultTable::AddAutoFinishFlag(int64_t timeOfDay)
{
    if (m_autoFinishAdded == 1 || (m_flags & kFlagOnlyCountdown) != 0)
        return 0;
    Log("addflagauto", FormatText("Adding a flag (0x%02X, 0x%02X) to the current run (auto finish)", 0, 2));
    CModifyPassing* flag = NewPassing();
    flag->m_bits = kKindFlag;
    flag->SetTime(timeOfDay);
    flag->m_calculatedBits = 16;
    flag->m_decoderPassingId = m_id;
    // Set before the commit, so that a call back into the table during it cannot add a second
    // flag.
    m_autoFinishAdded = 1;
    Commit(0, 0);
    return 1;
}

// --- The timer step and the full recalculation ------------------------------------------

void CResultTable::Recalculate()
{
    if (CResultsSubject::GetObserverCount() == 0 && !HasLapViewClients()) {
        // Nothing is calculated: a later build starts from the passings anyway.
        if (!m_built)
            m_recalculationCountdown = 0;
        return;
    }
    if (m_building == 0) {
        const bool mode = IsPositionUpdateOnIntermediates();
        // A change of mode alters how positions are made, so everything must be replayed. The
        // countdown of 1 is picked up by the block just below, in this same step.
        if (mode != m_intermediatesMode) {
            m_intermediatesMode = mode;
            m_gapsExact = false;
            DebugPrint("\tUpdateOnIntermediates: %s\r\n", mode ? "ON" : "OFF");
            m_recalculationCountdown = 1;
        }
    }
    if (m_recalculationCountdown > 0) {
        // CheckOutOfSequence sets 4, so the recalculation runs at the fourth step from then (4, 3,
        // 2, 1). A further late passing sets it back to 4, and a burst of them costs one
        // recalculation.
        const int c = m_recalculationCountdown--;
        if (c == 1) {
            Log("recalculateforced", FormatText("Recalculate forced on '%s' [0x%X]", m_name.c_str(), m_id));
            RecalculateAll(true);
        }
    }
    UpdateCurrentFlag();
    AutomaticFinish();
    // A pending recalculation drops this state: nothing of it goes out until it has run.
    const bool hold = m_recalculationCountdown != 0;
    if (m_queue != nullptr) {
        // The queue keeps stepping during a hold so its time-outs go on; only the release of its
        // changes waits.
        m_queue->Step();
        if (!hold)
            ReleaseQueueChanges();
    }
    // The countdown starts at 5, so the classification is remade at every fifth timer step.
    if (--m_classificationCountdown == 0) {
        if (!IsRace())
            for (auto& [id, row] : m_rows)
                if (row->CountdownHighlight()) {
                    row->NoteDataChanged();
                    NotePending(row.get());
                }
        // Before the classification, so that rows which have just timed out are placed by their
        // new state in the same pass.
        MarkDueRows(GetCurrentTimeMicros());
        UpdateClassification();
        m_classificationCountdown = 5;
    }
    if (!m_pendingRows.empty() && !hold) {
        // Their own data changed only where the row noted it (a marker, a time-out): the rest is
        // a place or a gap, which the views remake alone.
        for (CResultRow* row : m_pendingRows)
            NoteHanded(row);
        // The rows must be noted as handed before the list is emptied, and the views are told
        // last.
        ClearPending();
        NotifyRows(2);
    }
}

void CResultTable::RecalculateForTrackChange()
{
    // The rows point at the track's timelines and sections, and their slots follow the
    // sections' order: a table not built holds none of them.
    if (IsBuilt())
        RecalculateAll(true);
}

// Throws away the derived results and replays all passings in time order. With nobody watching it
// returns at once and leaves the table untouched.
void CResultTable::RecalculateAll(bool notify)
{
    if (!HasObserverOrClient())
        return;
    m_recalculating = 1;
    Reset(true);
    CTrack* track = GetRunTrack();
    // A new queue drops whatever the old one held back. Without a track both photocell times are
    // 0.
    m_queue = std::make_unique<CPassingQueue>(track != nullptr ? static_cast<int>(track->GetPhotocellTimeout()) : 0,
                                              track != nullptr ? static_cast<int>(track->GetPhotocellSeparation()) : 0);
    m_queue->Fill();
    RebuildLists();
    std::vector<CBasePassing*> passings = AllPassings();
    // Equal times keep the order of the passing ids. Ids mostly count up with the time: a list
    // already in order is left as it is.
    const auto earlier = [](const CBasePassing* a, const CBasePassing* b) { return a->m_timeOfDay < b->m_timeOfDay; };
    if (!std::is_sorted(passings.begin(), passings.end(), earlier))
        std::stable_sort(passings.begin(), passings.end(), earlier);
    int64_t latest = 0;
    for (CBasePassing* passing : passings) {
        HandlePassing(passing);
        // Photocell passings are left out, as in CheckOutOfSequence, so the two compare the same
        // kind of times.
        if (!IsPhotocellKind(passing->GetKind()))
            latest = std::max(latest, passing->m_timeOfDay);
    }
    // Freed before the lists go out, the largest moment of a recalculation.
    std::vector<CBasePassing*>().swap(passings);
    // The next late passing must still be caught.
    m_lastPassingTime = latest;
    if (!IsRace())
        for (auto& [id, row] : m_rows)
            row->ExpireMarker();
    // The gaps, corrected positions and time-outs are brought up to date first, since the
    // classification comes after them.
    UpdateAllGaps();
    ApplyCorrectionPositions();
    MarkDueRows(GetCurrentTimeMicros());
    UpdateClassification();
    m_queue->Flush();
    // The queue's own list of changes is not needed, because all rows of m_list0 are noted as
    // changed just below.
    m_queue->GetChanged().Clear();
    for (CResultRow* row : m_list0) {
        // Undoes the quiet state that Reset gave the rows for the length of the replay.
        row->SetQuiet(0);
        NoteChanged(row);
    }
    m_recalculating = 0;
    // The clients get the complete lists, not single changes. With notify false the table is
    // rebuilt but these notifications are left out.
    if (notify) {
        SendFullLapList(RM_LAPVIEW_ROW_SYNC);
        NotifyRows(2);
        NotifyLaps(0);
        NotifyUnrelated(0);
    }
    // The recalculation replaces what was pending.
    ClearPending();
    m_newLapRows.clear();
    AssignPoints();
    // Also cancels a countdown started before or during the replay; the table already holds its
    // outcome.
    m_recalculationCountdown = 0;
}

// Empties what was derived from the passings but keeps the competitor rows themselves, which are
// reset in place. Clear is the call that removes them too.
void CResultTable::Reset(bool resize)
{
    // The current and last flag fall back to the initial row and are never null, which is why
    // other methods use m_currentFlag unchecked. They must let go of the flag rows before those
    // are freed below.
    m_currentFlag = m_lastFlag = m_initialFlag.get();
    m_startRow = m_timeReference = nullptr;
    m_leader = m_lineLeader = nullptr;
    m_leaderLaps = 0;
    m_classificationCountdown = 5;
    m_lastPassingTime = 0;
    m_classificationLimit = m_graceStart = kNoTime;
    m_flagTimes.fill(0);
    m_flagLaps.fill(0);
    m_flagCounts.fill(0);
    if (resize)
        m_intermediatesMode = IsPositionUpdateOnIntermediates();
    m_finishFlag = nullptr;
    m_gapsExact = false;
    ++m_recalculations;
    for (std::vector<CResultRow*>& kept : m_keptGaps)
        kept.clear();
    // The rows take the new mode before their reset and stay quiet until RecalculateAll has
    // finished the replay.
    for (auto& [id, row] : m_rows) {
        row->SetIntermediateMode(m_intermediatesMode ? 1 : 0);
        row->Reset();
        row->SetQuiet(1);
    }
    m_list0.clear();
    m_list1.clear();
    m_uncorrected.clear();
    m_classLists2.clear();
    m_classLists3.clear();
    m_rowClassLists.clear();
    m_classNumbers.clear();
    m_newLeaders.clear();
    m_activeFlags.clear();
    m_flagRows.clear();
    m_unassignedRows.clear();
    m_lapRows.clear();
    m_newLapRows.clear();
    m_leaderLapRows.clear();
    // Nothing is lost by this: in the replay, AddFlag sets it again from a deleted finish, and a
    // finish still in force sets m_finishFlag.
    m_autoFinishAdded = 0;
    m_unrelatedRows.clear();
    m_unrelatedRowsOwned.clear();
    m_unrelated.clear();
    m_changedUnrelated.clear();
    m_bestSections.clear();
    if (resize) {
        CTrack* track = GetRunTrack();
        // One empty slot per section of the track, indexed by section order, as the best-section
        // queries below expect. Without a track there are none.
        m_bestSections.assign(track != nullptr ? static_cast<size_t>(track->GetSectionCount()) : 0, SBestSection{});
    }
}

void CResultTable::Clear(bool resize)
{
    // The queue and the lap-row lists point into the rows: they go first.
    m_queue.reset();
    m_lapRows.clear();
    m_newLapRows.clear();
    m_leaderLapRows.clear();
    m_bestSections.clear();
    m_leader = m_lineLeader = nullptr;
    m_startRow = m_timeReference = nullptr;
    m_list0.clear();
    m_list1.clear();
    m_uncorrected.clear();
    m_rowClassLists.clear();
    m_classLists2.clear();
    m_classLists3.clear();
    m_changedRows.clear();
    // The rows go with their flags.
    m_pendingRows.clear();
    for (RowList& kept : m_keptGaps)
        kept.clear();
    m_rowIndex.clear();
    IndexRows();
    m_rows.clear();
    m_competitorSnapshots.clear();
    // Last, when m_rows is already empty, so its loop over the rows has nothing to do.
    Reset(resize);
}

bool CResultTable::IsPositionUpdateOnIntermediates()
{
    // The finish flag turns the mode off. Recalculate sees that change and forces a replay, so the
    // final positions do not rest on intermediates.
    if (!IsRunning() || !IsRace() || m_finishFlag != nullptr || StoreSetting("update_position_on_intermediates") != 1)
        return false;
    CTrack* track = GetRunTrack();
    if (track == nullptr || track->m_intermediatePositions == 0)
        return false;
    // A single timeline without an overall order is enough to turn the mode off, as positions
    // between the timelines could not be compared.
    for (CBaseTimeline* t = track->GetFirstTimeline(); t != nullptr; t = track->GetNextTimeline())
        if (t->m_overallOrder == CBaseTimeline::kNoOverallOrder)
            return false;
    return true;
}

void CResultTable::CheckOutOfSequence(const CBasePassing* passing)
{
    if (IsPhotocellKind(passing->GetKind()))
        return;
    // Equal times are in order. Only a strictly earlier passing starts the countdown, which leaves
    // a few steps for more late ones to arrive.
    if (passing->m_timeOfDay < m_lastPassingTime) {
        m_recalculationCountdown = 4;
        Log("outofsequence", FormatText("Out-of-sequence detected [%u]: triggering recalculate", passing->m_id));
    }
    // Stored even when the passing is late. After 10.0 s and 9.5 s, one at 9.8 s does not restart
    // the countdown; the replay then sets the latest time again.
    m_lastPassingTime = passing->m_timeOfDay;
}

void CResultTable::OnPassingsModified(CObjectVector<CBasePassing>& passings)
{
    if (passings.GetCount() > 0)
        Log("modifypassings", FormatText("Passing(s) modified [%u]: triggering recalculate", passings.GetAt(0)->m_id));
    // Done at once, without the countdown, and before the clients are told, so the results already
    // match the passings they receive.
    RecalculateAll(true);
    if (HasPassingClients()) {
        CMessage message(PASSINGS_CHANGED, 0, 0, 0);
        message.Write(m_id);
        WritePassings(message, &passings);
        SendToPassingClients(message);
    }
}

void CResultTable::ApplyManualPassing(int64_t time, uint32_t id, uint32_t transponder, uint32_t action, bool deleted,
                                      bool bit1, bool bit3)
{
    if (action == 1) {
        CModifyPassing* passing = NewPassing();
        passing->m_bits = kKindManual;
        passing->SetTime(time);
        passing->m_decoderId = id;
        passing->m_calculatedBits = bit3 ? 8u : 0u;
        Commit(0, 0);
        return;
    }
    if (action == 2) {
        for (CBasePassing* held : AllPassings()) {
            // A transponder passing carries the id of the decoder that read it.
            if (held->GetKind() != kKindManual || held->m_decoderId != id)
                continue;
            CModifyPassing* copy = ModifyPassing(held->m_id);
            // Leaves the loop for the log line at the end, the same outcome as when no passing has
            // this id.
            if (copy == nullptr)
                break;
            copy->SetTime(time);
            copy->m_transponder = transponder;
            // Bits 0 and 1 are replaced and the rest, with the kind among them, stays: the passing
            // remains a manual one.
            copy->m_bits = static_cast<uint8_t>((copy->m_bits & ~3u) | (deleted ? 1u : 0u) | (bit1 ? 2u : 0u));
            copy->m_calculatedBits = (copy->m_calculatedBits & ~8u) | (bit3 ? 8u : 0u);
            Commit(0, 0);
            return;
        }
    }
    Log("manualpassing", FormatText("Cannot find manual passing with ID %d", static_cast<int>(id)));
}

void CResultTable::ApplyLapViewChanges(CMessage& message)
{
    // Untrusted: the count bounds nothing, and a message that fails to read commits nothing.
    uint32_t count = 0;
    message.Read(count);
    struct SEntry {
        uint32_t id;
        std::unique_ptr<CLapRow> row;
    };
    std::vector<SEntry> entries;
    for (uint32_t i = 0; i < count && !message.IsReadFailed(); ++i) {
        SEntry entry{0, std::make_unique<CLapRow>()};
        message.Read(entry.id);
        entry.row->Read(message);
        if (message.IsReadFailed())
            break;
        entries.push_back(std::move(entry));
    }
    if (message.IsReadFailed())
        return;
    const std::vector<CBasePassing*> all = AllPassings();
    bool any = false;
    for (SEntry& entry : entries) {
        CLapRow& row = *entry.row;
        CModifyPassing* copy = ModifyPassing(entry.id);
        if (copy == nullptr)
            continue;
        any = true;
        // A row without a time of day is dated by its photocell time.
        const int64_t t = row.GetTimeOfDay() != kNoTime ? row.GetTimeOfDay() : row.GetPhotocellTime();
        // An entry without any time leaves the time alone.
        if (t != kNoTime && t != copy->m_timeOfDay)
            copy->SetTime(t);
        // Bits 0 and 6 are written to the passing and to its second passing alike, so that
        // deleting or restoring a lap treats both the same.
        const uint8_t carried = static_cast<uint8_t>(row.GetStatus() & 0x41u);
        copy->m_bits = static_cast<uint8_t>((copy->m_bits & ~0x41u) | carried);
        if (row.GetSecondPassingTime() != kNoTime) {
            for (CBasePassing* second : all) {
                // The message names the second passing by time and transponder, not by id. The
                // lower 29 bits are compared, and the first match is taken.
                if (second->m_timeOfDay != row.GetSecondPassingTime() ||
                    second->GetTransponder() != (row.GetSecondTransponder() & 0x1FFFFFFFu))
                    continue;
                if (CModifyPassing* other = ModifyPassing(second->m_id))
                    other->m_bits = static_cast<uint8_t>((other->m_bits & ~0x41u) | carried);
                break;
            }
        }
        // The stored passing decides whether this is a flag, not the client's row, so an edit
        // cannot turn one kind into another.
        if ((copy->m_bits & 0x1Cu) == kKindFlag) {
            copy->m_calculatedBits = (row.GetStatus() >> 16) & 0x3Fu;
        } else {
            copy->m_transponder = row.GetTransponder();
            // A manual or photocell passing belongs to whoever holds its transponder, as the data
            // manager stores it: the recalculation below must not keep the old owner.
            const uint8_t kind = copy->GetKind();
            if (kind == CBasePassing::kKindManual || IsPhotocellKind(kind)) {
                CCompetitorContainer* competitors = GetCompetitors();
                const CBaseCompetitor* holder =
                    competitors != nullptr ? competitors->FindByTransponder(copy->GetTransponder()) : nullptr;
                copy->m_competitorId = holder != nullptr ? holder->m_id : CBasePassing::kNoCompetitor;
            }
            copy->m_bits = static_cast<uint8_t>((copy->m_bits & ~2u) | (row.GetStatus() & 2u));
            copy->m_calculatedBits =
                (copy->m_calculatedBits & ~8u) | ((row.GetStatus() & CLapRow::kStatusPit) != 0 ? 8u : 0u);
            copy->m_offsetTime = row.GetTimeOffset();
        }
    }
    // One commit for all entries, so a message with many edits does not commit them one by one.
    if (any)
        Commit(ContextLow(message), ContextHigh(message));
}

void CResultTable::MarkDueRows(int64_t now)
{
    for (auto& [id, row] : m_rows)
        if (row->CheckTimeouts(now)) {
            // Both notes are needed: the first marks the row's own data as changed, the second
            // puts it on the list that Recalculate hands out.
            row->NoteDataChanged();
            NotePending(row.get());
        }
}

// --- Queries ------------------------------------------------------------------------------

int64_t CResultTable::GetFlagTime(uint32_t type) const { return GetFlagTime(type, GetCurrentTimeMicros()); }

int64_t CResultTable::GetFlagTime(uint32_t type, int64_t now) const
{
    if (type > 4)
        return 0;
    // The sum holds the finished stretches and the lines below add the open one: 15 s stored and
    // the flag in force for 4 s give 19 s. When the run is stopped, the open stretch is not added.
    int64_t time = m_flagTimes[type];
    if (IsRunning() && m_currentFlag != m_initialFlag.get() && m_currentFlag->GetFlagType() == type &&
        m_currentFlag->GetSpecial() == 0 && m_currentFlag->GetTimeOfDay() != kNoTime)
        time += now - m_currentFlag->GetTimeOfDay();
    return time;
}

BaseSectionResult* CResultTable::GetBestSectionResult(int order) const
{
    return order >= 0 && order < static_cast<int>(m_bestSections.size())
               ? m_bestSections[static_cast<size_t>(order)].result
               : nullptr;
}

uint32_t CResultTable::GetBestSectionHolder(int order) const
{
    return order >= 0 && order < static_cast<int>(m_bestSections.size())
               ? m_bestSections[static_cast<size_t>(order)].holder
               : kNoId;
}

int64_t CResultTable::GetElapsedTime(int64_t* reference) const
{
    return GetElapsedTime(reference, GetCurrentTimeMicros());
}

int64_t CResultTable::GetElapsedTime(int64_t* reference, int64_t now) const
{
    // The reference tells the caller whether the clock runs: it gets now while time passes and
    // stays kNoTime when the value stands still.
    if (reference != nullptr)
        *reference = kNoTime;
    if (m_timeReference == nullptr)
        return kNoTime;
    if (IsRunning() && m_timeReference->IsTimed() && m_timeReference->GetRaceTime() != kNoTime) {
        if (reference != nullptr)
            *reference = now;
        // A reference flag with race time 2:00 given at 10:02:00 makes 2:30 at 10:02:30.
        return m_timeReference->GetRaceTime() + now - m_timeReference->GetTimeOfDay();
    }
    return m_timeReference->GetRaceTime();
}

int64_t CResultTable::GetTimeToGo(int64_t elapsed, int64_t& reference) const
{
    // kNoTime means that time does not decide the finish, or no longer does. It differs from 0,
    // which means the time is up.
    if (m_finishFlag != nullptr ||
        (m_finishMethod != kFinishTime && m_finishMethod != kFinishTimeAndLaps && m_finishMethod != kFinishTimeOrLaps))
        return kNoTime;
    if (m_raceTime == kNoTime) {
        reference = kNoTime;
        return kNoTime;
    }
    // Before the start there is no elapsed time, and the full race time is still to go.
    const int64_t left = elapsed != kNoTime ? m_raceTime - elapsed : m_raceTime;
    // 600 s of race time with 605 s elapsed leaves -5 s, reported as 0. In state 2 the laps
    // decide, so no time is given at all.
    if (left < 0) {
        reference = kNoTime;
        return m_finishState == 2 ? kNoTime : 0;
    }
    return left;
}

int CResultTable::GetLapsToGo() const
{
    // -1 stands for no lap count to show: the finish has been given, or the laps after the time
    // have not begun.
    if (m_finishFlag != nullptr || (m_finishMethod == kFinishTimeAndLaps && m_finishState != 2))
        return -1;
    if (m_lapsToFinish == 0 || m_lapsToFinish == kNoDistance)
        return -1;
    if (m_list0.empty())
        return m_lapsToFinish;
    // A target of 20 and a leader on 18 gives 2, on 20 gives 0, and on 21 gives -1.
    const int left = m_lapsToFinish - m_list0.front()->GetLaps();
    return left < 0 ? -1 : left;
}

CResultTable::RowList* CResultTable::GetResultRows(int kind)
{
    return kind == 0 ? &m_list0 : (kind == 1 ? &m_list1 : nullptr);
}

CResultRow* CResultTable::GetResultRowAt(int kind, int position)
{
    RowList* list = GetResultRows(kind);
    // Positions count from 1, so position 1 is index 0. A kind other than 0 or 1 has no list and
    // ends here as well.
    if (list == nullptr || position < 1 || position > static_cast<int>(list->size()))
        return nullptr;
    return (*list)[static_cast<size_t>(position - 1)];
}

CResultTable::RowList* CResultTable::GetClassResults(int kind, const std::string& className)
{
    // A lookup with find does not create a list for an unknown class; the caller gets null and
    // must check for it.
    auto& map = GetClassResultMap(kind);
    auto found = map.find(className);
    return found != map.end() ? found->second.get() : nullptr;
}

}  // namespace ravelo
