// The passing step of a result row: the merge of a second transponder, the sections that the
// passing closes and opens, the lap it completes, the pit lane, stints, intermediate times,
// the timeline progress and the messages to the lap-view clients.

#include <algorithm>

#include "framework/data/BaseCompetitor.h"
#include "framework/data/BaseDataCommInterface.h"
#include "framework/data/BasePassing.h"
#include "framework/data/BaseRun.h"
#include "framework/data/Section.h"
#include "framework/data/Timeline.h"
#include "framework/data/Track.h"
#include "framework/kernel/Message.h"
#include "framework/kernel/TextConversion.h"
#include "framework/views/RMMessages.h"
#include "server/ClientList.h"
#include "server/results/DriverResult.h"
#include "server/results/LapRow.h"
#include "server/results/PitResult.h"
#include "server/results/ResultRow.h"
#include "server/results/ResultTable.h"
#include "server/results/SectionResult.h"
#include "server/results/TheMatrix.h"
#include "server/results/TrackResult.h"

namespace ravelo {

namespace {

// Tested in CloseSections on the timeline of the previous passing, not on that of the current one.
constexpr uint8_t kTimelineBit6 = 0x40;

// Null counts as a timeline without flags, so callers can pass an unset timeline. A mask of
// several bits is true as soon as one of them is set, which is why IsInPitOnly makes its own
// comparison.
bool Has(const CBaseTimeline* t, uint8_t flag) { return t != nullptr && (t->m_flags & flag) != 0; }

// "inpit" without pit-out.
bool IsInPitOnly(const CBaseTimeline* t)
{
    // Masks both bits and compares with one of them: in-pit must be set and pit-out must be clear.
    return t != nullptr &&
           (t->m_flags & (CBaseTimeline::kFlagInPit | CBaseTimeline::kFlagPitOut)) == CBaseTimeline::kFlagInPit;
}

// Such a passing is still stored in the open lap row, sent to the clients and shown in the
// timeline progress, but it changes no driver, opens or closes no section and takes no pit step.
bool IsUncounted(const CBasePassing* p) { return (p->m_bits & CBasePassing::kBitDeleted) != 0; }

// A walk of a track's section list in place, by index, not a copy per passing: nothing walks
// these lists by their cursor across a passing. Ends at the first null, as a walk does.
template <class T, class F>
void ForEachSection(CObjectVector<T>& list, F each)
{
    // The count is taken once, so an element appended during the walk is not visited. Walks can be
    // nested, as PitExit and CloseSections do, because the position is a local index.
    const unsigned count = static_cast<unsigned>(list.GetCount());
    for (unsigned i = 0; i < count; ++i) {
        T* section = list.GetAt(i);
        if (section == nullptr)
            return;
        each(section);
    }
}

}  // namespace

// Returns the lap row that the passing completed or was merged into, or null when the timeline
// counts no laps. The steps depend on their order: sections close against the previous lap, then
// the lap completes, then the pit step uses the completed lap. The caller's newBest list collects
// the personal best sections of this passing.
CLapRow* CResultRow::AddPassing(CBasePassing* p, CTimeline* t, uint32_t word, int* merged,
                                CObjectVector<BaseSectionResult>* newBest)
{
    const bool lapCounter = Has(t, CBaseTimeline::kFlagLapCounter);
    if (merged != nullptr)
        *merged = 0;
    CLapRow* previous = nullptr;
    if (lapCounter) {
        CLapRow* last = m_lastLapRow;
        // The setting is looked up last: by name, on every call.
        if (last != nullptr && p->GetKind() == CBasePassing::kKindTransponder &&
            p->m_timeOfDay - last->m_timeOfDay < kMergeWindow && last->m_transponder != 0 &&
            IsTransponderUsageAutomatic(m_store)) {
            last->MergePassing(p);
            if (merged != nullptr)
                *merged = 1;
            return last;
        }
        // The last lap serves as predecessor if it has a race time, or if it is a red flag row in
        // a run that counts laps during red. Otherwise SetLapPassing gets null.
        if (last != nullptr && (last->m_raceTime != kNoTime || (last->GetFlagType() == CLapRow::kFlagRed &&
                                                                (RunFlags() & CBaseRun::kFlagLapsDuringRed) != 0)))
            previous = last;
    }

    m_openLapRow->StorePassing(t, p);
    m_lastPassing = p;
    // A timeline with both pit flags ends up with the pit-out mark, because PitExit runs
    // afterwards and overwrites mark and expiry.
    if (Has(t, CBaseTimeline::kFlagPitIn)) {
        m_markExpiry = p->m_timeOfDay + kMarkDuration;
        m_rowMark = kMarkPitIn;
    }
    const bool inPitOnly = IsInPitOnly(t);
    bool newStint = false;
    if (Has(t, CBaseTimeline::kFlagPitOut))
        PitExit(p, t, newStint);

    if (!IsUncounted(p)) {
        m_driver = p->m_driver;
        // The flag type sits in bits 16 to 18 of the word: 0x00020000 gives 2.
        const uint32_t flagType = (word >> 16) & 7u;
        // The setting is looked up by name, so the flag type is tested first and the look-up
        // happens only under red.
        const bool redSections = flagType == CLapRow::kFlagRed && m_store != nullptr &&
                                 m_store->GetParameterInt64("sections_times_under_red_flag") == 1;
        const bool allSections = (RunFlags() & CBaseRun::kFlagAllSectionTimes) != 0;
        // The run flag for all section times overrides both the flag type and the finished state.
        if (((flagType == 1 || flagType == 2 || redSections) && m_state[0] != kStateFinished) || allSections) {
            // Closing comes before opening because one timeline can end a section and start it
            // again. Closing frees the slot, and OpenSections then creates a new result there; the
            // other way round, the running result would get this passing as its start and close
            // with it too.
            CloseSections(p, t, Track(), flagType, newBest);
            OpenSections(p, t);
        }
    }
    // Moved on only now, since CloseSections still needs the timeline of the previous passing.
    m_lastTimeline = t;

    CLapRow* result = nullptr;
    bool finished = false;
    if (lapCounter) {
        CLapRow* c = m_openLapRow;
        c->SetLapPassing(p, previous, word, m_lastTimedLapRow);
        if (c->GetSpecial() == CLapRow::kSpecialFinish) {
            m_finishCorrection = static_cast<int64_t>(c->m_timeOffset);
            m_hasFinishCorrection = m_finishCorrection != 0 ? 1 : 0;
            SetState(kStateFinished);
            m_finishTimeline = t;
            finished = true;
        }
        // A deleted lap is not completed and m_lastLapRow stays where it was, yet its row is still
        // replaced by a new open one below and returned.
        if ((c->m_status & CLapRow::kStatusDeleted) == 0)
            CompleteLap(p, t, newStint);
        m_lastLapMark = kMarkNew;
        // The new row must come after CompleteLap, which takes the last index of m_lapRows as that
        // of the completed lap.
        m_openLapRow = AddLapRow();
        m_highlightCountdown = 5;
        if (m_intermediateMode != 0 && !IsUncounted(p) && IsTimingFlag())
            StoreTimelineTime(t, m_totalTime);
        result = c;
    } else if (m_intermediateMode != 0 && !Has(t, CBaseTimeline::kFlagInPit) && m_lastTimedLapRow != nullptr &&
               !IsUncounted(p) && IsTimingFlag()) {
        const CLapRow* r = m_lastTimedLapRow;
        int64_t time = kNoTime;
        // The race time at this timeline is the last timed lap's race time plus the time since
        // then. A lap with race time 60000 at time of day 100000 and a passing at 112500, both
        // without offset, give 72500. Without a known base, kNoTime is stored.
        if (r->m_raceTime != kNoTime && r->m_timeOfDay != kNoTime) {
            time = r->m_raceTime + (p->m_timeOfDay + static_cast<int32_t>(p->m_offsetTime)) -
                   (r->m_timeOfDay + r->m_timeOffset);
            // Inside the known-time branch, so that kNoTime is not shifted into something that
            // looks like a time.
            if (m_hasCorrections != 0)
                time += m_totalTimeCorrection;
        }
        StoreTimelineTime(t, time);
    }

    // Runs after CompleteLap, so at a timeline that also counts laps the stop belongs to the lap
    // just completed. A finished row is left out because PitStep would overwrite its state.
    if (!IsUncounted(p) && m_state[0] != kStateFinished)
        PitStep(p, t);
    if (m_quiet == 0)
        SendPassing(t, p, word);
    UpdateTimelineProgress(p, t);

    // At most one stint is open, the last in the list. PitExit or CompleteLap may ask for a new
    // one, which is opened only if none is running; an in-pit timeline or the finish closes the
    // running one.
    CTrackResult* stint = m_trackResults.empty() ? nullptr : m_trackResults.back().get();
    if (newStint && (stint == nullptr || stint->IsClosed())) {
        m_trackResults.push_back(std::make_unique<CTrackResult>(this));
        m_trackResults.back()->Open(m_lastLapRow, p);
    } else if ((inPitOnly || finished) && stint != nullptr && !stint->IsClosed()) {
        stint->Close(m_lastLapRow, p);
    }
    return result;
}

// Holds one time per timeline id: a later passing of the same timeline replaces the earlier time,
// also when the new one is kNoTime.
void CResultRow::StoreTimelineTime(CTimeline* t, int64_t time)
{
    if (t == nullptr)
        return;
    m_timelineTimes[t->m_id] = STimelineTime{time, t->m_overallOrder};
    m_lastStoredTimeline = t;
    if (Has(t, CBaseTimeline::kFlagLapCounter))
        m_passedLapCounter = 1;
}

// Expects SetLapPassing to have run on the open lap row, and that row to be still the newest one.
void CResultRow::CompleteLap(CBasePassing* p, CTimeline* t, bool& newStint)
{
    CLapRow* c = m_openLapRow;
    if (c->CountsLap() && c->GetSpecial() != CLapRow::kSpecialFinish && !IsInPitOnly(t))
        newStint = true;
    if (c->IsTimed()) {
        // The first timed lap has no timed lap before it, so its race time is cleared before
        // UpdateFromLap gets the row.
        if (m_lastTimedLapRow == nullptr)
            c->ClearRaceTime();
        m_lastTimedLapRow = c;
    }
    UpdateFromLap(c);
    const uint8_t kind = p->GetKind();
    if (kind == CBasePassing::kKindManual)
        ++m_manualPassings;
    else if (kind == CBasePassing::kKindPhotocell1 || kind == CBasePassing::kKindPhotocell2 ||
             kind == CBasePassing::kKindPhotocell3)
        ++m_photocellPassings;
    // Rows with driver number 255 go to no driver result. AddLap is told whether this is the first
    // lap, so m_firstLapPending is cleared only at the end of the method.
    if (c->m_driver != 255)
        GetDriverResult(c->m_driver, (RunFlags() & CBaseRun::kFlagCountFirstLap) != 0)
            ->AddLap(c, m_firstLapPending != 0);
    // Drops best-lap sections of earlier laps from the view. CloseSections stamps results with
    // m_lastLapIndex, which here still names the lap before this one: if it is 3, results closed
    // during the lap carry 3 and stay, while those carrying 2 go. Updating the index before this
    // loop would drop the current ones too.
    for (size_t i = 0; i < m_viewSections.size(); ++i) {
        BaseSectionResult* shown = m_viewSections[i];
        if (shown == nullptr || !shown->m_section->IsBestLap() || shown->m_lapIndex == m_lastLapIndex)
            continue;
        m_viewSections[i] = nullptr;
        // A section that is still running leaves the view but keeps its open slot, so it can close
        // later.
        if (m_openSections[i] != nullptr && m_openSections[i]->IsClosed())
            m_openSections[i] = nullptr;
    }
    m_lastLapRow = c;
    // The open lap row is always the newest of the row's lap rows.
    m_lastLapIndex = static_cast<uint32_t>(m_lapRows.size() - 1);
    m_firstLapPending = 0;
}

// Runs before the sections and the lap of the same passing are handled, so m_lastLapRow is still
// the previous lap. The timeline must not be null; the pit-out flag tested by the caller ensures
// that.
void CResultRow::PitExit(CBasePassing* p, CTimeline* t, bool& newStint)
{
    m_markExpiry = p->m_timeOfDay + kMarkDuration;
    m_rowMark = kMarkPitOut;
    m_pitOutPassing = p;
    if (m_lastLapRow != nullptr && m_lastLapRow->IsTimed())
        newStint = true;
    if (CTrack* track = Track()) {
        // Clears the view slot of each best-lap section. The open slot is cleared as well if this
        // timeline ends that section and its result already has a time, so CloseSections, which
        // runs next, finds nothing there to close.
        ForEachSection(track->m_bestLapSections, [&](CBaseSection* s) {
            SetSlot(m_viewSections, s->m_order, nullptr);
            ForEachSection(t->m_endingSections, [&](CSection* e) {
                BaseSectionResult* open = GetOpenSectionResult(e->m_order);
                if (e->m_order == s->m_order && open != nullptr && open->Time() != kNoTime)
                    SetSlot(m_openSections, e->m_order, nullptr);
            });
        });
    }
    m_lastLapMark = kMarkNormal;
}

// Sets the row's state from the timeline's pit flags and, at a pit counter, records the stop.
void CResultRow::PitStep(CBasePassing* p, CTimeline* t)
{
    if (!Has(t, CBaseTimeline::kFlagInPit)) {
        // CloseSections has already run for this passing, so a pit section ending at the first
        // timeline outside still reached the pit result. The result itself stays in m_pitResults.
        m_currentPitResult = nullptr;
        if (m_state[0] == kStateInPit || m_state[0] == kStateAtPitIn || m_state[0] == kStateAtPitOut)
            SetState(kStateRunning);
        return;
    }
    SetState(kStateInPit);
    if (Has(t, CBaseTimeline::kFlagPitCounter) && m_lastLapRow != nullptr) {
        if (m_lastLapRow->IsTimed()) {
            m_pitResults.push_back(std::make_unique<CPitResult>(m_lastLapRow, m_table));
            m_currentPitResult = m_pitResults.back().get();
            for (BaseSectionResult* shown : m_viewSections) {
                // Takes over pit sections already closed, if they belong to the last lap or the
                // one before. With the last lap at 12, a section from lap 11 is kept and one from
                // lap 10 is skipped.
                if (shown == nullptr || shown->m_section->m_pitIndex == CBaseSection::kNoIndex ||
                    shown->m_lapIndex == BaseSectionResult::kNoLap ||
                    m_lastLapRow->m_lapCount - GetLapRowOf(*shown)->m_lapCount > 1)
                    continue;
                m_currentPitResult->SetPitPassing(shown->m_section->m_pitIndex, shown);
            }
            m_lapAtLastPitStop = m_lastLapRow->m_lapCount;
            ++m_pitStops;
        } else if (m_lastLapRow->CountsPitStop()) {
            ++m_pitStops;
        }
    }
    // Overwrites every state entry after SetState above. With both flags on one timeline, pit-in
    // wins here, unlike for the row mark.
    if (Has(t, CBaseTimeline::kFlagPitIn))
        m_state.fill(kStateAtPitIn);
    else if (Has(t, CBaseTimeline::kFlagPitOut))
        m_state.fill(kStateAtPitOut);
}

void CResultRow::OpenSections(CBasePassing* p, CTimeline* t)
{
    ForEachSection(t->m_startingSections, [&](CSection* s) {
        const int i = s->m_order;
        // Leaves the lambda, so just this section is skipped and the walk goes on.
        if (i >= GetSectionSlotCount())
            return;
        BaseSectionResult* r = m_openSections[static_cast<size_t>(i)];
        // A section already running keeps its result; a repeated passing of its start merely moves
        // the start passing.
        if (r == nullptr) {
            r = m_sectionResults.Emplace(s);
            // The place in m_sectionResults is kept beside the pointer because CloseSections hands
            // the lap row an index.
            m_openSectionPlaces[static_cast<size_t>(i)] = static_cast<uint32_t>(m_sectionResults.size() - 1);
            // A best-lap section that starts at the lap counter is not shown yet: the slot may
            // hold the lap that has just closed, and that one stays visible.
            if (!s->IsBestLap() || !Has(s->GetEntryTimeline(), CBaseTimeline::kFlagLapCounter))
                m_viewSections[static_cast<size_t>(i)] = r;
            if (s->IsBestLap()) {
                if (m_currentBestLapSection != nullptr)
                    m_currentBestLapSection->m_stopped = 0;
                m_currentBestLapSection = r;
            }
            m_openSections[static_cast<size_t>(i)] = r;
        }
        r->m_startPassing = p;
    });
}

void CResultRow::CloseSections(CBasePassing* p, CTimeline* t, CTrack* track, uint32_t flagType,
                               CObjectVector<BaseSectionResult>* newBest)
{
    // When the current best-lap section started at the previous timeline, that timeline has bit 6
    // and this one is in the pit, the section is abandoned. Its start and open slot are cleared,
    // and no other section closes at this passing.
    if (Has(t, CBaseTimeline::kFlagInPit) && Has(m_lastTimeline, kTimelineBit6) && m_currentBestLapSection != nullptr &&
        m_currentBestLapSection->m_section->m_entryTimelineId == m_lastTimeline->m_id) {
        m_currentBestLapSection->m_startPassing = nullptr;
        SetSlot(m_openSections, m_currentBestLapSection->m_section->m_order, nullptr);
        return;
    }
    ForEachSection(t->m_endingSections, [&](CSection* s) {
        const int i = s->m_order;
        BaseSectionResult* r = GetOpenSectionResult(i);
        if (r == nullptr || !r->CanClose(p))
            return;
        m_openSections[static_cast<size_t>(i)] = nullptr;
        r->m_endPassing = p;
        const CLapRow* last = m_lastLapRow;
        // The reference is the last completed lap; the lap this passing may complete is not in
        // m_lastLapRow yet.
        r->Calculate(last != nullptr ? last->m_raceTime : kNoTime, last != nullptr ? last->m_timeOfDay : kNoTime,
                     last != nullptr && last->IsTimed());
        r->m_lapIndex = m_lastLapIndex;
        // Pit sections go to the current pit result, or nowhere if there is none; the others are
        // entered in the open lap row by their place.
        if (s->m_pitIndex != CBaseSection::kNoIndex) {
            if (m_currentPitResult != nullptr)
                m_currentPitResult->SetPitPassing(s->m_pitIndex, r);
        } else {
            m_openLapRow->SetSectionResult(s->m_trackIndex, m_openSectionPlaces[static_cast<size_t>(i)]);
        }
        r->m_mark = kMarkNew;
        if (s->IsBestLap()) {
            if (m_lastBestLapSection != nullptr && m_lastBestLapSection->m_mark == kMarkNew)
                m_lastBestLapSection->m_mark = kMarkNormal;
            m_lastBestLapSection = r;
            // A best lap from the lap counter clears all best-lap view slots first; its own slot
            // is filled again below, so that assignment must stay after this block.
            if (Has(s->GetEntryTimeline(), CBaseTimeline::kFlagLapCounter) && track != nullptr) {
                ForEachSection(track->m_bestLapSections,
                               [&](CBaseSection* b) { SetSlot(m_viewSections, b->m_order, nullptr); });
                m_lastLapMark = kMarkNormal;
            }
        }
        m_viewSections[static_cast<size_t>(i)] = r;
        // Sections can close under red or after the finish, but they become personal bests only
        // under flag types 1 and 2 before the finish. An equal time does not replace the older
        // best.
        if ((flagType == 1 || flagType == 2) && m_state[0] != kStateFinished) {
            BaseSectionResult* best = m_bestSections[static_cast<size_t>(i)];
            if (best == nullptr || r->Time() < best->Time()) {
                r->m_mark = kMarkPersonalBest;
                if (best != nullptr)
                    best->m_mark = kMarkNormal;
                m_bestSections[static_cast<size_t>(i)] = r;
                if (newBest != nullptr)
                    newBest->Add(r);
            }
        }
        // Sent last, when the lap index and the mark that clients see are settled.
        if (m_quiet == 0)
            SendSectionResult(*r);
    });
}

void CResultRow::SendPassing(CTimeline* t, CBasePassing* p, uint32_t word)
{
    if (m_clients == nullptr || m_clients->CountClients(0, 0, 0) == 0)
        return;
    CMessage message(RM_LAPVIEW_TIMELINE_PASSING, 0, 0, 0);
    // Extends the total time from the last line: a total of 180000 at line time 500000 and a
    // passing at 512000 give 192000.
    const int64_t raceTime =
        m_totalTime != kNoTime && m_lastLineTime != kNoTime ? m_totalTime + (p->m_timeOfDay - m_lastLineTime) : kNoTime;
    message.Write(m_table != nullptr ? m_table->m_id : kNoId).Write(p->m_id).Write(m_competitorId);
    // The passing's own bits fill the low byte and the calculated bits go from bit 8 up: word
    // 0x20000 with calculated bits 3 and bits 1 becomes 0x20301.
    message.Write(p->m_timelineId).Write(word | (p->m_calculatedBits << 8) | p->m_bits).Write(p->m_timeOfDay);
    message.Write(raceTime).Write(static_cast<uint32_t>(m_laps)).Write(static_cast<uint32_t>(m_leaderLap));
    message.Write(p->GetTransponder()).Write(p->m_hits).Write(p->m_strength);
    m_clients->SendToClients(message, 0, 0, 0);
}

void CResultRow::SendSectionResult(const BaseSectionResult& result)
{
    if (m_clients == nullptr || m_clients->CountClients(0, 0, 0) == 0)
        return;
    CMessage message(RM_LAPVIEW_SECTION_RESULT, 0, 0, 0);
    message.Write(m_table != nullptr ? m_table->m_id : kNoId);
    result.Write(message, m_competitorId, GetLapRowOf(result));
    m_clients->SendToClients(message, 0, 0, 0);
}

namespace {

void MarkProgress(std::vector<uint8_t>& v, int from, int to, uint8_t value)
{
    // Clips the range to the vector, so callers may pass index - 1 for index 0; an empty range
    // marks nothing.
    for (int i = std::max(from, 0); i <= to && i < static_cast<int>(v.size()); ++i)
        v[static_cast<size_t>(i)] = value;
}

// A timeline of the same kind (track or pit) as the one passed last, at index; last is the
// index marked last. A passing at or before the last index but later in time starts a new lap.
void AdvanceProgress(std::vector<uint8_t>& v, int& last, int index, bool later)
{
    int from = last;
    // With five timelines, last 3 and a later passing at index 1, index 0 becomes earlier, 2 to 4
    // are cleared, and 1 is then marked last.
    if (from >= index && later) {
        MarkProgress(v, 0, index - 1, CResultRow::kProgressEarlier);
        MarkProgress(v, index + 1, static_cast<int>(v.size()) - 1, 0);
        from = 0;
        last = 0;
    }
    // The timeline passed last before this one is now passed earlier as well.
    MarkProgress(v, from, index - 1, CResultRow::kProgressEarlier);
    MarkProgress(v, index, index, CResultRow::kProgressLast);
    // A passing that is not later in time cannot pull the furthest index back.
    last = std::max(last, index);
}

}  // namespace

void CResultRow::UpdateTimelineProgress(CBasePassing* p, CTimeline* t)
{
    if (t == nullptr)
        return;
    const bool pit = Has(t, CBaseTimeline::kFlagInPit);
    // Pit timelines are indexed from the first pit order: with 7 as the first, order 9 gives index
    // 2. The value 255 means no first order is set, and the timeline's own order is used.
    const int index = !pit ? t->m_order : (m_firstPitOrder == 255 ? t->m_order : t->m_order - m_firstPitOrder);
    std::vector<uint8_t>& progress = pit ? m_pitProgress : m_trackProgress;
    if (index < 0 || index >= static_cast<int>(progress.size())) {
        Log(FormatText(pit ? "Error: PitIndex is incorrect (%d)" : "Error: TrackIndex is incorrect (%d)", index));
        return;
    }
    int& last = pit ? m_lastPitTimeline : m_lastTrackTimeline;
    int& other = pit ? m_lastTrackTimeline : m_lastPitTimeline;
    // An index of -1 means the competitor is not in that part. After the first accepted passing
    // just one of the two indexes is set, because entering one part resets the other.
    if (last == -1) {
        // Entering this part of the track: from the pit lane, from the track, or the first passing.
        const bool first = !pit && other == -1;
        std::fill(m_trackProgress.begin(), m_trackProgress.end(), 0);
        std::fill(m_pitProgress.begin(), m_pitProgress.end(), 0);
        // Entering from the other part marks everything before the index as passed. On a very
        // first passing on the track, marking starts at m_firstAfterPitOutOrder: with 3 and index
        // 5, only 3 and 4 are marked.
        if (!first)
            MarkProgress(progress, 0, index - 1, kProgressEarlier);
        else if (!Has(t, CBaseTimeline::kFlagFirstAfterPitOut))
            MarkProgress(progress, m_firstAfterPitOutOrder == 255 ? 0 : m_firstAfterPitOutOrder, index - 1,
                         kProgressEarlier);
        MarkProgress(progress, index, index, kProgressLast);
        other = -1;
        last = index;
    } else {
        AdvanceProgress(progress, last, index, p->m_timeOfDay > m_lastProgressTime);
    }
    m_lastProgressTime = p->m_timeOfDay;
}

}  // namespace ravelo
