/*
 * Keeps one competitor's running totals and display state in a result table. Reset empties the row
 * and reads the competitor's corrections; UpdateFromLap then folds a completed lap row into the
 * totals and adds those corrections again on top. SetPosition turns a new place into a gained,
 * lost or unchanged state, unless the state of list kind 0 says pit or finish, which many methods
 * here test first. Changes of totals, places and the classified flag are reported to the table
 * through its Note calls. Plain pointers to laps and sections point into stores the row owns, so
 * they hold only until the next Reset.
 */
#include "server/results/ResultRow.h"

#include <algorithm>
#include <atomic>

#include "framework/data/BaseCompetitor.h"
#include "framework/data/BaseDataCommInterface.h"
#include "framework/data/BasePassing.h"
#include "framework/data/BaseRun.h"
#include "framework/data/DataLanguageTexts.h"
#include "framework/data/Section.h"
#include "framework/data/Timeline.h"
#include "framework/data/Track.h"
#include "framework/kernel/Parameters.h"
#include "framework/kernel/TextConversion.h"
#include "framework/kernel/TimeTexts.h"
#include "server/ClientList.h"
#include "server/results/DriverResult.h"
#include "server/results/LapRow.h"
#include "server/results/PitResult.h"
#include "server/results/ResultTable.h"
#include "server/results/SectionResult.h"
#include "server/results/TheMatrix.h"
#include "server/results/TrackResult.h"

namespace ravelo {

namespace {

constexpr double kMicrosPerHour = 3.6e9;

// Without a store the mode is kNoTime, which equals none of 0, 1 and 2, so all three predicates
// below answer false.
int64_t UsageMode(CBaseDataCommInterface* store)
{
    return store != nullptr ? store->GetParameterInt64(kTransponderUsageModeKey) : CResultRow::kNoTime;
}

}  // namespace

bool IsTransponderUsageModeKey(const std::string& name) { return name == kTransponderUsageModeKey; }
bool IsTransponderUsageAutomatic(CBaseDataCommInterface* store) { return UsageMode(store) == 0; }
bool IsTransponderUsageManual(CBaseDataCommInterface* store) { return UsageMode(store) == 1; }
bool IsTransponderUsageDriverId(CBaseDataCommInterface* store) { return UsageMode(store) == 2; }
int64_t GetTransponderUsageMode(const CParameters& parameters)
{
    return parameters.GetInt64OrMax(kTransponderUsageModeKey);
}

uint64_t CResultRow::NextDataEra()
{
    // Counting from 0 and adding 1 makes 1 the first era. Relaxed order is enough because only the
    // uniqueness of the number matters; no other data is published through it.
    static std::atomic<uint64_t> count{0};
    return count.fetch_add(1, std::memory_order_relaxed) + 1;
}

CResultRow::CResultRow(CResultTable* table, CBaseCompetitor* competitor, const CTheMatrix* matrix, CClientList* clients,
                       CBaseDataCommInterface* store)
    : m_table(table), m_competitor(competitor), m_matrix(matrix), m_clients(clients), m_store(store)
{
    // The length is read only here. Reset does not refresh it, so distance, pace and corrected
    // speed go on using this value.
    if (CTrack* track = Track())
        m_trackLength = track->GetLength();
    // Reset refills gaps to behind only in intermediate mode and only for kinds 0 and 2, so all
    // four need their start value here.
    m_gapToBehind.fill(kNoGap);
    Reset();
}

// Defined here, where the pit, driver and stint result types are complete; the header only
// declares them, and unique_ptr needs the full type to delete.
CResultRow::~CResultRow() = default;

CTrack* CResultRow::Track() const { return m_table != nullptr ? m_table->GetRunTrack() : nullptr; }

uint32_t CResultRow::RunFlags() const { return m_table != nullptr ? m_table->m_flags : 0; }

bool CResultRow::CountsFirstPassing() const
{
    return (RunFlags() & CBaseRun::kFlagCountFirstLap) != 0 && (RunFlags() & CBaseRun::kFlagFirstLapFromGreen) == 0;
}

bool CResultRow::IsPitOrFinishState() const
{
    // Kind 0 speaks for the whole row: SetState writes pit and finish codes into all four kinds at
    // once, while SetPosition changes one kind and only when this test is false.
    const uint8_t s = m_state[0];
    return s == kStateFinished || s == kStateInPit || s == kStateAtPitIn || s == kStateAtPitOut;
}

void CResultRow::Log(const std::string& text)
{
    if (m_clients != nullptr)
        m_clients->WriteLog("resultmanager", text, 100, 0);
}

// Corrections and driver results are read from the competitor in Reset, so a new competitor
// reaches the totals only with the next Reset.
void CResultRow::SetCompetitor(CBaseCompetitor* competitor)
{
    m_competitor = competitor;
    m_competitorId = competitor != nullptr ? competitor->m_id : kNoId;
    // The open lap row was made before the competitor was known; its lap must count for it.
    if (m_openLapRow != nullptr)
        m_openLapRow->m_competitorId = m_competitorId;
}

CLapRow* CResultRow::AddLapRow() { return m_lapRows.Emplace(this, m_table); }

namespace {

// The first block is small so that a row with at most four laps does not hold room for 64.
constexpr size_t kFirstSlotBlockLaps = 4;
constexpr size_t kSlotBlockLaps = 64;

// The block of the lap's run of slots and the run's place in it.
std::pair<size_t, size_t> SlotPlace(size_t lap)
{
    if (lap < kFirstSlotBlockLaps)
        return {0, lap};
    // Laps 0 to 3 lie in block 0. Lap 4 becomes 0 and gives {1, 0}, lap 67 becomes 63 and gives
    // {1, 63}, lap 68 becomes 64 and gives {2, 0}.
    lap -= kFirstSlotBlockLaps;
    return {lap / kSlotBlockLaps + 1, lap % kSlotBlockLaps};
}

}  // namespace

// Runs are handed out strictly in order. After a Reset the kept blocks are handed out again with
// what the last calculation left in them, so the taker must write a slot before reading it.
CLapRow::USlot* CResultRow::TakeLapSlots(size_t n)
{
    if (n != m_slotsPerLap) {
        // The track changed its timelines or sections: blocks of the new size from the next lap
        // row of a new calculation on; a lap row in the middle of one keeps its own.
        if (m_lapSlotsTaken != 0)
            return nullptr;
        // Freeing the blocks is possible only because no run has been handed out since the last
        // Reset; otherwise lap rows would point into them.
        m_lapSlotBlocks.clear();
        m_slotsPerLap = n;
    }
    const auto [block, at] = SlotPlace(m_lapSlotsTaken);
    // As runs come in order, the block is at most one past the end. It is allocated only when no
    // block from an earlier calculation is there to reuse.
    if (block == m_lapSlotBlocks.size())
        m_lapSlotBlocks.push_back(
            std::make_unique_for_overwrite<CLapRow::USlot[]>((block == 0 ? kFirstSlotBlockLaps : kSlotBlockLaps) * n));
    ++m_lapSlotsTaken;
    return &m_lapSlotBlocks[block][at * n];
}

void CResultRow::SetClassified(int classified)
{
    // Setting the same value again must not tell the table of a change.
    if (m_classified == classified)
        return;
    m_classified = classified;
    if (m_table != nullptr)
        m_table->NoteClassifiedChanged();
}

// Order matters here: what is derived from the old contents is read first, pointers are cleared
// along with the stores they point into, and the new open lap row comes only after the stores and
// the slot count are empty. Intermediate mode and the quiet flag survive.
void CResultRow::Reset()
{
    // The open lap row that Reset adds counts as one, so only a size above 1 means laps. It must
    // be read before the store is emptied; UpdateFromLap uses it for the best-lap correction.
    m_hadLaps = m_lapRows.size() > 1 ? 1 : 0;
    m_openSections.clear();
    m_openSectionPlaces.clear();
    m_bestSections.clear();
    m_viewSections.clear();
    m_currentPitResult = nullptr;
    m_lastLapRow = m_openLapRow = m_lastTimedLapRow = nullptr;
    m_lastLapIndex = BaseSectionResult::kNoLap;
    m_lastBestLapSection = m_currentBestLapSection = nullptr;
    m_pitResults.clear();
    m_driverResults.clear();
    m_trackResults.clear();
    // A recalculation fills them again: their room stays, only what the last fill left unused goes.
    m_sectionResults.ClearKeepingRoom();
    m_lapRows.ClearKeepingRoom();
    // Keeps just the blocks the last calculation reached: 4 runs taken keep 1 block, 5 keep 2, 69
    // keep 3, none keeps none. It needs the old count, so it stands before the count is zeroed.
    m_lapSlotBlocks.resize(m_lapSlotsTaken == 0 ? 0 : SlotPlace(m_lapSlotsTaken - 1).first + 1);
    m_lapSlotsTaken = 0;
    m_emptyLapRow.reset();

    m_totalTime = m_lastLineTime = kNoTime;
    m_laps = m_leaderLap = 0;
    m_bestLapTime = m_rawBestLapTime = kNoTime;
    m_bestLapSpeed = m_bestLapMeasuredSpeed = 0.0;
    m_bestLapNumber = 0;
    m_bestLapTimeOfDay = kNoTime;
    m_secondBestLapTime = kNoTime;
    m_secondBestLapSpeed = 0.0;
    m_secondBestLapNumber = 0;
    m_lastLapTime = m_previousLapTime = m_lapTimeBeforePrevious = kNoTime;
    m_lastLapSpeed = 0.0;
    m_lastLapTransponder = -1;
    m_driver = 255;
    m_lastLapMark = kMarkNormal;
    m_markExpiry = kNoTime;
    m_distance = 0.0;
    m_lapPace = kNoTime;
    m_lapTimeSum = 0;
    m_lapTimeCount = 0;
    m_lastLapAction = m_lastLapStatus = m_lastTimedLapStatus = 0xFFFFFFFF;
    m_improved = 0;
    m_hasFinishCorrection = 0;
    m_finishCorrection = 0;
    m_lapsLed = 0;
    m_pitStops = 0;
    m_lapAtLastPitStop = 0;
    m_manualPassings = m_photocellPassings = 0;
    m_lastPassing = m_pitOutPassing = nullptr;
    m_lastTimeline = m_finishTimeline = nullptr;
    // Runs before the fill below, so that each kind in which the row held a place is reported. In
    // a new row the places start at 0, not kNoPosition, so the constructor's Reset reports all
    // kinds too.
    for (int k = 0; k < kListKinds && m_table != nullptr; ++k)
        if (m_positions[static_cast<size_t>(k)] != kNoPosition)
            m_table->NotePositionMoved(k);
    m_positions.fill(kNoPosition);
    m_previousPositions.fill(kNoPosition);
    m_gapToLeader.fill(0);
    m_gapToAhead.fill(0);
    m_gapToBehindKept.fill(false);
    // Outside intermediate mode the gaps to behind stay as they are until SetGapToBehind replaces
    // them.
    if (m_intermediateMode != 0) {
        m_gapToBehind[0] = kNoGap;
        m_gapToBehind[2] = kNoGap;
    }
    m_state.fill(kStateRunning);
    m_markerExpired = 0;
    SetClassified(1);
    m_firstLapPending = 1;
    m_highlightCountdown = 0;
    m_lastTrackTimeline = m_lastPitTimeline = -1;
    m_lastProgressTime = 0;
    // This is lap row 0 of the new calculation; from here on the row has an open lap to fill.
    m_openLapRow = AddLapRow();
    m_timelineTimes.clear();
    m_lastStoredTimeline = nullptr;
    m_lastLapFlagType = 255;
    m_passedLapCounter = 0;

    CTrack* track = Track();
    // Without a track the section vectors stay empty; SetSlot then ignores writes and the getters
    // give null.
    const size_t sections = track != nullptr ? static_cast<size_t>(track->GetSectionCount()) : 0;
    m_openSections.assign(sections, nullptr);
    m_openSectionPlaces.assign(sections, 0);
    m_bestSections.assign(sections, nullptr);
    m_viewSections.assign(sections, nullptr);
    m_trackProgress.assign(track != nullptr ? track->GetCourseTimelineCount() : 0, 0);
    m_pitProgress.assign(track != nullptr ? track->GetPitTimelineCount() : 0, 0);
    m_firstPitOrder = track != nullptr ? track->GetFirstPitTimelineOrder() : 255;
    m_firstAfterPitOutOrder = track != nullptr ? track->GetLastPitExitTimelineOrder() : 255;

    // The no-value marker is no correction, not a time to add.
    const auto correction = [](int64_t value) { return value == kNoTime ? 0 : value; };
    m_totalTimeCorrection = m_competitor != nullptr ? correction(m_competitor->m_correctionTotalTime) : 0;
    m_lapCorrection = m_competitor != nullptr ? m_competitor->m_correctionLaps : 0;
    m_bestLapCorrection = m_competitor != nullptr ? correction(m_competitor->m_correctionBestLapTime) : 0;
    m_hasCorrections = m_totalTimeCorrection != 0 || m_lapCorrection != 0 || m_bestLapCorrection != 0 ? 1 : 0;
    // Shows the corrections before the first lap. They do not add up later, because the first
    // timed or counted lap overwrites the total before correcting it again.
    if (m_hasCorrections != 0)
        UpdateFromLap(nullptr);

    if (m_competitor != nullptr) {
        const bool countFirst = (RunFlags() & CBaseRun::kFlagCountFirstLap) != 0;
        // Creates the results up front, one per transponder index. The flag given here stays with
        // them, since GetDriverResult ignores it for a result that exists.
        for (int i = 0; i < m_competitor->GetTransponderCount(); ++i)
            GetDriverResult(static_cast<uint8_t>(i), countFirst);
    }
}

// The blocks build on each other: the lap's raw values replace the totals, the corrections go on
// top, then best and second best are worked out from uncorrected times, and last the corrected
// best is derived anew.
void CResultRow::UpdateFromLap(CLapRow* c)
{
    if (m_table != nullptr)
        m_table->NoteTotalsChanged();
    if (c != nullptr) {
        m_lastLapAction = c->m_action;
        m_lastLapStatus = c->m_status;
        if (c->IsTimed()) {
            m_lastTimedLapStatus = c->m_status;
            m_totalTime = c->m_raceTime;
            m_lastLineTime = c->m_timeOfDay;
        }
    }
    if (c != nullptr && c->CountsLap()) {
        m_laps = c->m_lapCount;
        m_leaderLap = c->m_leaderLap;
        // The oldest value moves first; in another order one lap time would be copied over the
        // next.
        m_lapTimeBeforePrevious = m_previousLapTime;
        m_previousLapTime = m_lastLapTime;
        m_lastLapTime = c->m_lapTime;
        m_lastLapSpeed = c->m_speed;
        m_lastLapTransponder = static_cast<int>(c->m_transponder);
        m_driver = c->m_driver;
        if (m_trackLength > 0) {
            // m_laps is still uncorrected here and gets its correction further down, so it counts
            // once: 10 laps, a correction of -1 and a length of 5 give 45.
            m_distance = (m_laps + m_lapCorrection) * m_trackLength;
            if (m_lastLapTime != kNoTime)
                m_lapPace = static_cast<int64_t>(static_cast<double>(m_lastLapTime) / m_trackLength);
        }
    }
    if (m_hasCorrections != 0) {
        // Each correction is added under the same condition that has just set its total afresh.
        // With a looser condition it would pile up: lap count 5 with -1 gives 4, and the next lap
        // must give 6 - 1 = 5.
        if (c == nullptr || c->IsTimed()) {
            // kNoTime is the largest int64, so adding to it would overflow. A row without a time
            // takes the correction alone as its total.
            if (m_totalTime == kNoTime) {
                if (m_totalTimeCorrection != 0)
                    m_totalTime = m_totalTimeCorrection;
            } else {
                m_totalTime += m_totalTimeCorrection;
            }
        }
        if (c == nullptr || c->CountsLap())
            m_laps += m_lapCorrection;
    }
    if (c != nullptr && c->IsValidForBest()) {
        // Compared with the raw best, so a correction cannot hide or fake an improvement. Laps of
        // 92, 90 and 91 s give best 92, then best 90 with second 92, then second 91. A lap equal
        // to the best becomes the second best.
        if (m_rawBestLapTime == kNoTime || m_lastLapTime < m_rawBestLapTime) {
            m_secondBestLapTime = m_rawBestLapTime;
            m_secondBestLapSpeed = m_bestLapMeasuredSpeed;
            m_secondBestLapNumber = m_bestLapNumber;
            m_rawBestLapTime = m_bestLapTime = m_lastLapTime;
            m_improved = 1;
            m_bestLapSpeed = m_bestLapMeasuredSpeed = c->m_speed;
            m_bestLapNumber = c->m_lapCount;
            // A lap without a time also gets into this branch while there is no best yet; it must
            // not leave a time of day.
            if (m_lastLapTime != kNoTime)
                m_bestLapTimeOfDay = c->m_timeOfDay;
        } else if (m_secondBestLapTime == kNoTime || m_lastLapTime < m_secondBestLapTime) {
            m_secondBestLapTime = m_lastLapTime;
            m_secondBestLapSpeed = c->m_speed;
            m_secondBestLapNumber = c->m_lapCount;
        }
        // Sum and count move together and skip laps without a time, which keeps GetAverageLapTime
        // true to its divisor.
        if (m_lastLapTime != kNoTime) {
            m_lapTimeSum += m_lastLapTime;
            ++m_lapTimeCount;
        }
    }
    if (m_hasCorrections != 0 && m_bestLapCorrection != 0) {
        // Always starts from the raw best, so repeated calls do not add the correction twice.
        // Without a raw best the correction stands alone only if the row had no laps before the
        // last Reset either.
        if (m_rawBestLapTime != kNoTime)
            m_bestLapTime = m_rawBestLapTime + m_bestLapCorrection;
        else if (m_improved == 0 && m_hadLaps == 0)
            m_bestLapTime = m_bestLapCorrection;
        // The speed follows the corrected time, while m_bestLapMeasuredSpeed keeps the lap's own.
        // Length 5 and 90,000,000 µs are 5 / 0.025 h = 200. Zero and kNoTime give 0 instead of a
        // division.
        m_bestLapSpeed = m_bestLapTime != 0 && m_bestLapTime != kNoTime
                             ? m_trackLength / (static_cast<double>(m_bestLapTime) / kMicrosPerHour)
                             : 0.0;
    }
}

void CResultRow::SetState(uint8_t code)
{
    m_state.fill(code);
    m_markerExpired = 0;
}

void CResultRow::SetPosition(int k, uint16_t a, const CObjectVector<CResultRow>* list, int keep)
{
    k = Kind(k);
    uint16_t b = m_positions[k];
    // With a list and no keep, the change is measured from the place stored by the last such call,
    // which then moves on; otherwise from the current place. Stored 5, current 4 and new 3 compare
    // 3 with 5, or with 4 under keep.
    if (list != nullptr && keep == 0) {
        b = m_previousPositions[k];
        m_previousPositions[k] = a;
    }
    if (m_positions[k] != a && m_table != nullptr)
        m_table->NotePositionMoved(k);
    m_positions[k] = a;
    // A first place has nothing to compare with, and pit and finish codes must not be overwritten
    // by a change code.
    if (b == kNoPosition || IsPitOrFinishState() || list == nullptr)
        return;
    if (m_intermediateMode != 0) {
        // Tests the flag type in bits 16-18. The unset status 0xFFFFFFFF is excluded first, as its
        // bits would read as 7.
        const bool flagged = m_lastTimedLapStatus != 0xFFFFFFFF && ((m_lastTimedLapStatus >> 16) & 7u) != 0;
        const int z = CountsFirstPassing() && flagged ? 1 : 0;
        CTimeline* last = GetLastIntermediate();
        // Early in the run a change says nothing yet. Until the row has more than z laps, its last
        // intermediate must be outside the pit and have an order other than 0; z is 1 when the
        // first passing itself counts as a lap.
        if (m_laps <= z && (last == nullptr || (last->m_flags & CBaseTimeline::kFlagInPit) != 0 || last->m_order == 0))
            return;
    } else if (m_lastLapRow == nullptr) {
        return;
    }
    // A smaller number is the better place: from 5 to 3 is gained, from 3 to 5 lost.
    m_state[k] = a == b ? kStateUnchanged : (a < b ? kStateGained : kStateLost);
    // Only a lost place in kind 1 starts the countdown that CountdownHighlight steps down.
    if (k == 1 && a > b)
        m_highlightCountdown = 5;
    m_markerExpired = 0;
}

void CResultRow::NoteLastFlagType(const CLapRow* lap)
{
    // Laps after the finish leave the flag type alone, so IsTimingFlag keeps answering for the
    // last lap before it.
    if (lap->GetSpecial() != CLapRow::kSpecialAfterFinish)
        m_lastLapFlagType = static_cast<uint8_t>(lap->GetFlagType());
}

void CResultRow::NoteTimedLap(CLapRow* lap)
{
    NoteLastFlagType(lap);
    if (lap->IsTimed() && lap->m_raceTime != kNoTime)
        m_lastTimedLapRow = lap;
}

void CResultRow::ExpireMarker()
{
    if (!IsPitOrFinishState())
        m_markerExpired = 1;
}

// Counting from 5, the third call expires the marker if kind 1 still shows a lost place, and the
// fifth expires it unless the row is in a pit or finish state. The other calls only count.
bool CResultRow::CountdownHighlight()
{
    if (m_highlightCountdown == 0)
        return false;
    const uint8_t was = m_highlightCountdown--;
    if ((was == 3 && m_state[1] == kStateLost) || (was == 1 && !IsPitOrFinishState())) {
        m_markerExpired = 1;
        return true;
    }
    return false;
}

bool CResultRow::CheckTimeouts(int64_t now)
{
    bool changed = false;
    if (IsPitOrFinishState() && m_markExpiry != kNoTime && m_markExpiry < now) {
        m_rowMark = kMarkNormal;
        // Clearing the expiry makes this fire once for each mark.
        m_markExpiry = kNoTime;
        changed = true;
    }
    BaseSectionResult* best = m_currentBestLapSection;
    // The m_stopped test lets this pass once per section result. The view is then emptied but for
    // the section the competitor stopped in, and m_stopped makes IsStopped answer true.
    if (best != nullptr && best->IsStopTimeoutExceeded(now) && !IsPitOrFinishState() && best->m_stopped == 0) {
        std::fill(m_viewSections.begin(), m_viewSections.end(), nullptr);
        best->m_stopped = 1;
        SetSlot(m_viewSections, best->m_section->m_order, best);
        changed = true;
    }
    return changed;
}

std::string CResultRow::GetStatusLabel(uint8_t status, int shortForm)
{
    if (shortForm != 0 && (status == 0 || status >= 8))
        return {};
    switch (status) {
    case 0:
        return TranslateDataText("lgLabel_Active");
    case 1:
        return TranslateDataText("lgobsLabel_Garage");
    case 2:
    case 4:
    case 5:
        return TranslateDataText("lgLabel_DNF");
    case 3:
    case 7:
        return TranslateDataText("lgLabel_DQ");
    case 6:
        return TranslateDataText("lgLabel_DNS");
    case 18:
        return TranslateDataText("lgLabel_PastChampion");
    default:
        break;
    }
    // Statuses 8 to 17 are numbered from 1: 8 gives 1, 17 gives 10.
    if (status >= 8 && status <= 17)
        return TranslateDataText("lgLabel_ShortProvisional") + FormatText("%d", status - 7);
    return {};
}

// Groups statuses 2, 4, 5 and 3, 7 just as GetStatusLabel does, so a change of grouping belongs in
// both. Active, provisional and unknown statuses give 0.
uint8_t CResultRow::GetStatusMarker(uint8_t status)
{
    switch (status) {
    case 1:
        return 13;
    case 2:
    case 4:
    case 5:
        return 9;
    case 3:
    case 7:
        return 10;
    case 6:
        return 8;
    default:
        return 0;
    }
}

// Covers only laps that were valid for best and had a time, without corrections; the division
// drops the fraction of a microsecond.
int64_t CResultRow::GetAverageLapTime() const { return m_lapTimeCount == 0 ? kNoTime : m_lapTimeSum / m_lapTimeCount; }

uint8_t CResultRow::GetLastLapMark() const
{
    // Equality with the raw best is enough only while the mark is still new. Place 1 in list kind
    // 1 lifts the personal best to the run best.
    if (m_lastLapTime == m_rawBestLapTime && m_lastLapTime != kNoTime && m_lastLapMark == kMarkNew)
        return m_positions[1] == 1 ? kMarkRunBest : kMarkPersonalBest;
    // As kNoTime is the largest value, a timed lap after one without a time also counts as faster.
    if (m_lastLapTime < m_previousLapTime)
        return kMarkFaster;
    return m_lastLapMark;
}

int64_t CResultRow::GetPitOutTime() const
{
    return m_pitOutPassing != nullptr ? m_pitOutPassing->m_timeOfDay : kNoTime;
}

// Here and in the getters below, an index out of range gives null, and a returned pointer is good
// only until the next Reset.
CLapRow* CResultRow::GetLapRow(int index) const
{
    return index >= 0 && index < GetLapRowCount() ? &m_lapRows[static_cast<size_t>(index)] : nullptr;
}
CPitResult* CResultRow::GetPitResult(int index) const
{
    return index >= 0 && index < GetPitResultCount() ? m_pitResults[static_cast<size_t>(index)].get() : nullptr;
}
CTrackResult* CResultRow::GetTrackResult(int index) const
{
    return index >= 0 && index < GetTrackResultCount() ? m_trackResults[static_cast<size_t>(index)].get() : nullptr;
}
BaseSectionResult* CResultRow::GetSectionResult(int index) const
{
    return index >= 0 && index < GetSectionResultCount() ? &m_sectionResults[static_cast<size_t>(index)] : nullptr;
}

CDriverResult* CResultRow::GetDriverResult(uint8_t driver, bool countFirst)
{
    // The lookup inserts an empty pointer for a new driver, which is filled at once.
    auto& slot = m_driverResults[driver];
    if (slot == nullptr)
        slot = std::make_unique<CDriverResult>(this, driver, countFirst);
    return slot.get();
}

int64_t CResultRow::GetTimelineTime(uint32_t timelineId) const { return GetTimelineEntry(timelineId).time; }

CResultRow::STimelineTime CResultRow::GetTimelineEntry(uint32_t timelineId) const
{
    if (timelineId == kNoId)
        return {};
    auto found = m_timelineTimes.find(timelineId);
    // An unknown timeline gives the default entry, kNoTime with order 255.
    return found != m_timelineTimes.end() ? found->second : STimelineTime{};
}

CTimeline* CResultRow::GetLastIntermediate() const
{
    // Once there is a finish timeline it takes precedence over the last stored one.
    return m_finishTimeline != nullptr ? m_finishTimeline : m_lastStoredTimeline;
}

int CResultRow::GetLastIntermediateId() const
{
    const CTimeline* last = GetLastIntermediate();
    return last != nullptr ? static_cast<int>(last->m_id) : -1;
}

bool CResultRow::IsStopped() const
{
    // A section timeout noted by CheckTimeouts decides first, but not in the pit or after the
    // finish.
    if (!IsPitOrFinishState() && m_currentBestLapSection != nullptr && m_currentBestLapSection->m_stopped != 0)
        return true;
    if (m_lastLineTime == kNoTime)
        return true;
    if (m_lastLapTime == kNoTime)
        return false;
    // Silence for more than three times the last lap time counts as stopped: last line at 100 s
    // with a 90 s lap means stopped after 370 s. Without a lap time there is no measure, hence the
    // false above.
    return m_lastLineTime + 3 * m_lastLapTime < GetCurrentTimeMicros();
}

int64_t CResultRow::GetStintTime(int64_t& now) const
{
    if (m_trackResults.empty() || IsStopped() || (RunFlags() & CBaseRun::kFlagActive) == 0)
        return kNoTime;
    const CTrackResult& stint = *m_trackResults.back();
    // A closed stint returns its fixed time and leaves now untouched, so the caller must not rely
    // on now in that case.
    if (stint.IsClosed())
        return stint.GetStintTime();
    const int64_t start = stint.GetTime();
    if (start == kNoTime)
        return kNoTime;
    now = GetCurrentTimeMicros();
    return now - start;
}

int64_t CResultRow::GetTimeOnTrack(int64_t& now) const
{
    if (IsStopped() || (RunFlags() & CBaseRun::kFlagActive) == 0)
        return kNoTime;
    // A running row without stints gives 0, whereas a stopped row or an inactive run gives
    // kNoTime. Stints without a time are skipped, since kNoTime would overflow the sum.
    int64_t sum = 0;
    for (const auto& stint : m_trackResults) {
        if (stint->IsClosed()) {
            if (stint->GetStintTime() != kNoTime)
                sum += stint->GetStintTime();
        } else if (stint->GetTime() != kNoTime) {
            now = GetCurrentTimeMicros();
            sum += now - stint->GetTime();
        }
    }
    return sum;
}

bool CResultRow::IsInPitState(const CBasePassing* passing) const
{
    const uint8_t s = m_state[0];
    if (s == kStateInPit || s == kStateAtPitIn || s == kStateAtPitOut)
        return true;
    // A finished row counts as in the pit only when a passing is given.
    return s == kStateFinished && passing != nullptr;
}

bool CResultRow::IsTimingFlag() const
{
    if (m_lastLapFlagType == 1 || m_lastLapFlagType == 2)
        return true;
    // Flag type 4 counts only if the run goes on with times or laps during red. The 255 set by
    // Reset matches none of the types.
    return m_lastLapFlagType == 4 && (RunFlags() & (CBaseRun::kFlagTimeDuringRed | CBaseRun::kFlagLapsDuringRed)) != 0;
}

CLapRow* CResultRow::GetLapRowAtLeaderLap(uint16_t n)
{
    if (m_lapRows.empty()) {
        const std::string line = m_competitor != nullptr ? m_competitor->ToTextLine() : std::string();
        Log(FormatText("Error: no laps at getatleadlap (%d) in event/run (0x%x/0x%x) for competitor: ", n,
                       m_table != nullptr ? m_table->m_eventId : 0u, m_table != nullptr ? m_table->m_id : 0u) +
            line);
        if (m_emptyLapRow == nullptr)
            m_emptyLapRow = std::make_unique<CLapRow>();
        return m_emptyLapRow.get();
    }
    // No lap is completed yet, so the open one is all there is to compare.
    if (m_lastLapRow == nullptr)
        return m_openLapRow;
    if (m_lastLapRow->m_leaderLap < n)
        return m_lastLapRow;
    // The post-decrement starts at the row before the last and ends after index 0 without unsigned
    // underflow. With leader laps 1, 2, 4, 6 and an open row, n = 5 skips 6 and returns the row
    // with 4.
    for (size_t i = m_lapRows.size() - 1; i-- > 0;) {
        CLapRow* lap = &m_lapRows[i];
        if ((lap->m_status & CLapRow::kStatusDeleted) == 0 && lap->m_leaderLap <= n)
            return lap;
    }
    // If no undeleted row is early enough, the first one stands in, so the caller still gets a lap
    // row.
    return &m_lapRows.front();
}

void CResultRow::SetSlot(std::vector<BaseSectionResult*>& v, int i, BaseSectionResult* result)
{
    // An order outside the vector is ignored, matching At, which gives null for it.
    if (i >= 0 && i < static_cast<int>(v.size()))
        v[static_cast<size_t>(i)] = result;
}

}  // namespace ravelo
