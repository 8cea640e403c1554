#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/kernel/ObjectVector.h"
#include "framework/kernel/StableStore.h"
#include "server/results/LapRow.h"
#include "server/results/SectionResult.h"

namespace ravelo {

class BaseSectionResult;
class CSectionResult;
class CBaseCompetitor;
class CBaseDataCommInterface;
class CBasePassing;
class CClientList;
class CDriverResult;
class CParameters;
class CPitResult;
class CResultTable;
class CBaseSection;
class CSection;
class CTheMatrix;
class CTimeline;
class CTrack;
class CTrackResult;

// The transponder usage mode, the store's setting "TransponderUsageModeKey": 0 automatic,
// 1 manual, 2 driver ID; read on every call (absent is none of them).
inline constexpr const char* kTransponderUsageModeKey = "TransponderUsageModeKey";
bool IsTransponderUsageModeKey(const std::string& name);
bool IsTransponderUsageAutomatic(CBaseDataCommInterface* store);
bool IsTransponderUsageManual(CBaseDataCommInterface* store);
bool IsTransponderUsageDriverId(CBaseDataCommInterface* store);
int64_t GetTransponderUsageMode(const CParameters& parameters);

// One competitor's row in a run's result table: it owns the competitor's lap rows, section
// results, pit stops, stints and driver results, takes the competitor's passings in processing
// order (AddPassing) and keeps the running totals that rankings, views and merges read. The
// table writes positions, gaps and the classified flag into it. Passing and section messages
// (0x8005, 0x8006) go to the table's lap-view clients unless the row is quiet.
//
// Times are µs, kNoTime is none and propagates. Lives on the result manager's thread; no lock.
class CResultRow {
public:
    static constexpr int64_t kNoTime = 0x7FFFFFFFFFFFFFFF;
    static constexpr uint32_t kNoId = 0xFFFFFFFF;
    static constexpr uint16_t kNoPosition = 0xFFFF;
    static constexpr int64_t kNoGap = 0x0000FFFFFFFFFFFF;
    static constexpr int kListKinds = 4;
    // Row states.
    static constexpr uint8_t kStateRunning = 0;
    static constexpr uint8_t kStateUnchanged = 1;
    static constexpr uint8_t kStateGained = 4;
    static constexpr uint8_t kStateLost = 5;
    static constexpr uint8_t kStateFinished = 6;
    static constexpr uint8_t kStateInPit = 7;
    static constexpr uint8_t kStateAtPitIn = 11;
    static constexpr uint8_t kStateAtPitOut = 12;
    // Marks.
    static constexpr uint8_t kMarkPersonalBest = 3;
    static constexpr uint8_t kMarkRunBest = 4;
    static constexpr uint8_t kMarkFaster = 5;
    static constexpr uint8_t kMarkPitIn = 11;
    static constexpr uint8_t kMarkNormal = 15;
    static constexpr uint8_t kMarkNew = 16;
    static constexpr uint8_t kMarkPitOut = 18;
    static constexpr int64_t kMarkDuration = 30000000;
    static constexpr int64_t kMergeWindow = 2000000;

    // The progress entries: passed earlier in this lap, passed last.
    static constexpr uint8_t kProgressEarlier = 2;
    static constexpr uint8_t kProgressLast = 1;

    struct STimelineTime {
        int64_t time = kNoTime;
        uint8_t order = 255;
    };

    // clients: the table's lap-view client list (null: no messages). store: the result
    // manager's data store, for its settings.
    CResultRow(CResultTable* table, CBaseCompetitor* competitor, const CTheMatrix* matrix, CClientList* clients,
               CBaseDataCommInterface* store);
    virtual ~CResultRow();
    CResultRow(const CResultRow&) = delete;
    CResultRow& operator=(const CResultRow&) = delete;

    // --- Maintenance ------------------------------------------------------
    // Empties the row for a new calculation: exactly one empty lap row, the competitor's
    // corrections applied, a driver result per transponder entry.
    void Reset();
    void SetCompetitor(CBaseCompetitor* competitor);
    void SetIntermediateMode(uint8_t mode) { m_intermediateMode = mode; }
    void SetQuiet(int quiet) { m_quiet = quiet; }
    CLapRow* AddLapRow();
    // Room for the slots of one of its lap rows, n of them, in blocks the row keeps from one
    // calculation to the next; null for a count other than that of the lap rows before it.
    CLapRow::USlot* TakeLapSlots(size_t n);

    // One passing of the competitor at its timeline with the table's calculation word (flag
    // type in bits 16-18). The lap row it completed or was merged into (merged set to 1), else
    // null. Section results that became personal bests are appended to newBest (may be null).
    CLapRow* AddPassing(CBasePassing* passing, CTimeline* timeline, uint32_t word, int* merged,
                        CObjectVector<BaseSectionResult>* newBest);
    // The totals of a completed lap row; null applies only the corrections.
    void UpdateFromLap(CLapRow* lap);
    void SetState(uint8_t code);
    // A new position in list kind k; with a list (and no keep) the change code against the
    // previous position.
    void SetPosition(int k, uint16_t position, const CObjectVector<CResultRow>* list, int keep);
    void SetGapToLeader(int k, int64_t gap) { m_gapToLeader[Kind(k)] = gap; }
    void SetGapToAhead(int k, int64_t gap) { m_gapToAhead[Kind(k)] = gap; }
    void SetGapToBehind(int k, int64_t gap) { m_gapToBehind[Kind(k)] = gap; }
    // A change moves the table's classified era on (CResultTable::GetClassifiedEra).
    void SetClassified(int classified);
    void NoteLastFlagType(const CLapRow* lap);
    void NoteTimedLap(CLapRow* lap);
    void ExpireMarker();
    void AddLapLed() { ++m_lapsLed; }
    // The leader's laps when the row last completed a lap (the table's count).
    void SetLeaderLap(int lap) { m_leaderLap = lap; }
    // The table's timer step: true when the row is to be sent again.
    bool CountdownHighlight();
    bool CheckTimeouts(int64_t now);

    // --- Shared texts of the competitor status ---------------------------
    // The translated label of a status; with shortForm non-zero 0 and 8 to 255 give "".
    static std::string GetStatusLabel(uint8_t status, int shortForm);
    static uint8_t GetStatusMarker(uint8_t status);

    // --- Queries ------------------------------------------------------------
    CResultTable* GetTable() const { return m_table; }
    const CTheMatrix* GetMatrix() const { return m_matrix; }
    CBaseCompetitor* GetCompetitor() const { return m_competitor; }
    uint32_t GetCompetitorId() const { return m_competitorId; }
    int64_t GetTotalTime() const { return m_totalTime; }
    int64_t GetLastLineTime() const { return m_lastLineTime; }
    int GetLaps() const { return m_laps; }
    int GetLeaderLap() const { return m_leaderLap; }
    int64_t GetAverageLapTime() const;
    int64_t GetBestLapTime() const { return m_bestLapTime; }
    int64_t GetRawBestLapTime() const { return m_rawBestLapTime; }
    double GetBestLapSpeed() const { return m_bestLapSpeed; }
    double GetBestLapMeasuredSpeed() const { return m_bestLapMeasuredSpeed; }
    int GetBestLapNumber() const { return m_bestLapNumber; }
    int64_t GetBestLapTimeOfDay() const { return m_bestLapTimeOfDay; }
    int64_t GetSecondBestLapTime() const { return m_secondBestLapTime; }
    double GetSecondBestLapSpeed() const { return m_secondBestLapSpeed; }
    int GetSecondBestLapNumber() const { return m_secondBestLapNumber; }
    int64_t GetLastLapTime() const { return m_lastLapTime; }
    int64_t GetPreviousLapTime() const { return m_previousLapTime; }
    int64_t GetLapTimeBeforePrevious() const { return m_lapTimeBeforePrevious; }
    double GetLastLapSpeed() const { return m_lastLapSpeed; }
    int GetLastLapTransponder() const { return m_lastLapTransponder; }
    uint8_t GetDriver() const { return m_driver; }
    uint8_t GetLastLapMark() const;
    uint8_t GetRawLastLapMark() const { return m_lastLapMark; }
    uint8_t GetRowMark() const { return m_rowMark; }
    int64_t GetMarkExpiry() const { return m_markExpiry; }
    double GetDistance() const { return m_distance; }
    int64_t GetLapPace() const { return m_lapPace; }
    int64_t GetLapTimeSum() const { return m_lapTimeSum; }
    int GetLapTimeCount() const { return m_lapTimeCount; }
    uint32_t GetLastLapAction() const { return m_lastLapAction; }
    // The status word of the last lap row: what the results view's flags cell carries, read by
    // the consoles as passing kind, pit, flag and battery bits.
    uint32_t GetLastLapStatus() const { return m_lastLapStatus; }
    uint32_t GetLastTimedLapStatus() const { return m_lastTimedLapStatus; }
    int IsImproved() const { return m_improved; }
    int HasFinishCorrection() const { return m_hasFinishCorrection; }
    int64_t GetFinishCorrection() const { return m_finishCorrection; }
    int GetLapsLed() const { return m_lapsLed; }
    int HasCorrections() const { return m_hasCorrections; }
    int64_t GetTotalTimeCorrection() const { return m_totalTimeCorrection; }
    int16_t GetLapCorrection() const { return m_lapCorrection; }
    int64_t GetBestLapCorrection() const { return m_bestLapCorrection; }
    uint16_t GetPitStops() const { return m_pitStops; }
    int GetLapAtLastPitStop() const { return m_lapAtLastPitStop; }
    CPitResult* GetCurrentPitResult() const { return m_currentPitResult; }
    uint16_t GetManualPassings() const { return m_manualPassings; }
    uint16_t GetPhotocellPassings() const { return m_photocellPassings; }
    CBasePassing* GetLastPassing() const { return m_lastPassing; }
    CTimeline* GetLastTimeline() const { return m_lastTimeline; }
    CTimeline* GetFinishTimeline() const { return m_finishTimeline; }
    int64_t GetPitOutTime() const;
    BaseSectionResult* GetCurrentBestLapSectionResult() const { return m_currentBestLapSection; }
    BaseSectionResult* GetLastBestLapSectionResult() const { return m_lastBestLapSection; }
    uint16_t GetPosition(int k) const { return m_positions[Kind(k)]; }
    uint16_t GetPreviousPosition(int k) const { return m_previousPositions[Kind(k)]; }
    int64_t GetGapToLeader(int k) const { return m_gapToLeader[Kind(k)]; }
    int64_t GetGapToAhead(int k) const { return m_gapToAhead[Kind(k)]; }
    int64_t GetGapToBehind(int k) const { return m_gapToBehind[Kind(k)]; }
    uint8_t GetState(int k = 0) const { return m_state[Kind(k)]; }
    int IsMarkerExpired() const { return m_markerExpired; }
    int IsClassified() const { return m_classified; }
    int IsFirstLapPending() const { return m_firstLapPending; }
    uint8_t GetHighlightCountdown() const { return m_highlightCountdown; }
    int IsQuiet() const { return m_quiet; }
    int HadLaps() const { return m_hadLaps; }
    uint8_t GetIntermediateMode() const { return m_intermediateMode; }
    uint8_t GetLastLapFlagType() const { return m_lastLapFlagType; }
    uint8_t HasPassedLapCounter() const { return m_passedLapCounter; }
    int GetLastTrackTimeline() const { return m_lastTrackTimeline; }
    int GetLastPitTimeline() const { return m_lastPitTimeline; }
    int64_t GetLastProgressTime() const { return m_lastProgressTime; }
    const std::vector<uint8_t>& GetTrackProgress() const { return m_trackProgress; }
    const std::vector<uint8_t>& GetPitProgress() const { return m_pitProgress; }

    CLapRow* GetLastLapRow() const { return m_lastLapRow; }
    CLapRow* GetOpenLapRow() const { return m_openLapRow; }
    CLapRow* GetLastTimedLapRow() const { return m_lastTimedLapRow; }
    int GetLapRowCount() const { return static_cast<int>(m_lapRows.size()); }
    CLapRow* GetLapRow(int index) const;
    // The lap row a section result of this row was closed in, or null.
    const CLapRow* GetLapRowOf(const BaseSectionResult& result) const
    {
        return result.m_lapIndex != BaseSectionResult::kNoLap ? &m_lapRows[result.m_lapIndex] : nullptr;
    }
    int GetPitResultCount() const { return static_cast<int>(m_pitResults.size()); }
    CPitResult* GetPitResult(int index) const;
    int GetTrackResultCount() const { return static_cast<int>(m_trackResults.size()); }
    CTrackResult* GetTrackResult(int index) const;
    int GetSectionResultCount() const { return static_cast<int>(m_sectionResults.size()); }
    BaseSectionResult* GetSectionResult(int index) const;
    BaseSectionResult* GetBestSectionResult(int i) const { return At(m_bestSections, i); }
    BaseSectionResult* GetOpenSectionResult(int i) const { return At(m_openSections, i); }
    BaseSectionResult* GetViewSectionResult(int i) const { return At(m_viewSections, i); }
    int GetSectionSlotCount() const { return static_cast<int>(m_openSections.size()); }
    // Created on first use with the flag.
    CDriverResult* GetDriverResult(uint8_t driver, bool countFirst);
    const std::map<uint8_t, std::unique_ptr<CDriverResult>>& GetDriverResults() const { return m_driverResults; }
    int64_t GetTimelineTime(uint32_t timelineId) const;
    STimelineTime GetTimelineEntry(uint32_t timelineId) const;
    CTimeline* GetLastIntermediate() const;
    int GetLastIntermediateId() const;
    // Running time of the current stint; writes now when it measures an open one.
    int64_t GetStintTime(int64_t& now) const;
    int64_t GetTimeOnTrack(int64_t& now) const;
    bool IsStopped() const;
    bool IsInPitState(const CBasePassing* passing) const;
    bool IsFinished() const { return m_state[0] == kStateFinished; }
    bool IsAtPitOut() const { return m_state[0] == kStateAtPitOut; }
    bool IsTimingFlag() const;
    // The lap row to compare at the leader's lap n. A row without lap rows logs its error and
    // gives an empty lap row of its own, kept until the next reset.
    CLapRow* GetLapRowAtLeaderLap(uint16_t leaderLap);
    // Noted by its table for the next release of changed rows: a flag, so that noting a row
    // again costs nothing.
    bool IsPending() const { return m_pending; }
    void SetPending(bool pending) { m_pending = pending; }
    // Among its table's changed rows: noting it again costs nothing.
    bool IsNotedChanged() const { return m_notedChanged; }
    void SetNotedChanged(bool noted) { m_notedChanged = noted; }
    // Counts the changes of the row's own data its table noted (not those of its place or gaps
    // alone): a view whose cells were made at the same count remakes only what the place gives.
    uint64_t GetDataEra() const { return m_dataEra; }
    void NoteDataChanged() { m_dataEra = NextDataEra(); }
    // Its gap to behind in list kind k is the time gap it had to the row behind before that row
    // fell a lap behind: kept by one walk of the gaps, replaced by the next.
    bool IsGapToBehindKept(int k) const { return m_gapToBehindKept[Kind(k)]; }
    void SetGapToBehindKept(int k, bool kept) { m_gapToBehindKept[Kind(k)] = kept; }

private:
    static int Kind(int k) { return k >= 0 && k < kListKinds ? k : 0; }
    static BaseSectionResult* At(const std::vector<BaseSectionResult*>& v, int i)
    {
        return i >= 0 && i < static_cast<int>(v.size()) ? v[static_cast<size_t>(i)] : nullptr;
    }
    bool m_pending = false;
    bool m_notedChanged = false;
    // Drawn from one count of the process: a row made where another was never shares its era.
    static uint64_t NextDataEra();
    uint64_t m_dataEra = NextDataEra();
    bool IsPitOrFinishState() const;
    bool CountsFirstPassing() const;
    uint32_t RunFlags() const;
    CTrack* Track() const;
    void Log(const std::string& text);

    // The steps of AddPassing.
    void CompleteLap(CBasePassing* passing, CTimeline* timeline, bool& newStint);
    void OpenSections(CBasePassing* passing, CTimeline* timeline);
    void CloseSections(CBasePassing* passing, CTimeline* timeline, CTrack* track, uint32_t flagType,
                       CObjectVector<BaseSectionResult>* newBest);
    void SendPassing(CTimeline* timeline, CBasePassing* passing, uint32_t word);
    void SendSectionResult(const BaseSectionResult& result);
    void UpdateTimelineProgress(CBasePassing* passing, CTimeline* timeline);
    void PitExit(CBasePassing* passing, CTimeline* timeline, bool& newStint);
    void PitStep(CBasePassing* passing, CTimeline* timeline);
    void StoreTimelineTime(CTimeline* timeline, int64_t time);
    void SetSlot(std::vector<BaseSectionResult*>& v, int i, BaseSectionResult* result);

    CResultTable* m_table;                    // not owned
    CBaseCompetitor* m_competitor = nullptr;  // not owned
    // What the walks of the gaps and the rankings read of every row behind a passing's row,
    // side by side: a long field's walk touches two cache lines of each row, not six.
    int64_t m_totalTime = kNoTime;
    int m_laps = 0;
    std::array<bool, kListKinds> m_gapToBehindKept{};
    std::array<int64_t, kListKinds> m_gapToLeader{};
    std::array<int64_t, kListKinds> m_gapToAhead{};
    std::array<int64_t, kListKinds> m_gapToBehind{};
    int64_t m_lastLineTime = kNoTime;
    int64_t m_bestLapTime = kNoTime;
    const CTheMatrix* m_matrix;       // not owned
    CClientList* m_clients;           // the table's lap-view clients; not owned
    CBaseDataCommInterface* m_store;  // not owned
    uint32_t m_competitorId = kNoId;

    // Chunks sized for a long race: laps and section results come one by one with its passings.
    CStableStore<CLapRow, 64> m_lapRows;
    std::vector<std::unique_ptr<CPitResult>> m_pitResults;
    std::map<uint8_t, std::unique_ptr<CDriverResult>> m_driverResults;
    std::vector<std::unique_ptr<CTrackResult>> m_trackResults;
    CStableStore<CSectionResult, 128> m_sectionResults;
    // The lap rows' slots, in blocks of a few laps' first, then of 64 laps' (TakeLapSlots).
    std::vector<std::unique_ptr<CLapRow::USlot[]>> m_lapSlotBlocks;
    size_t m_slotsPerLap = 0;
    size_t m_lapSlotsTaken = 0;                      // runs handed out since the last reset
    std::vector<BaseSectionResult*> m_openSections;  // by section order
    std::vector<uint32_t> m_openSectionPlaces;       // their places in m_sectionResults
    std::vector<BaseSectionResult*> m_bestSections;
    std::vector<BaseSectionResult*> m_viewSections;
    std::unordered_map<uint32_t, STimelineTime> m_timelineTimes;
    CTimeline* m_lastStoredTimeline = nullptr;
    std::vector<uint8_t> m_trackProgress;
    std::vector<uint8_t> m_pitProgress;
    std::unique_ptr<CLapRow> m_emptyLapRow;  // what GetLapRowAtLeaderLap gives a row without lap rows

    CLapRow* m_lastLapRow = nullptr;
    uint32_t m_lastLapIndex = BaseSectionResult::kNoLap;  // m_lastLapRow's place in m_lapRows
    CLapRow* m_openLapRow = nullptr;
    CLapRow* m_lastTimedLapRow = nullptr;
    int m_leaderLap = 0;
    int64_t m_rawBestLapTime = kNoTime;
    double m_bestLapSpeed = 0.0;
    double m_bestLapMeasuredSpeed = 0.0;
    int m_bestLapNumber = 0;
    int64_t m_bestLapTimeOfDay = kNoTime;
    int64_t m_secondBestLapTime = kNoTime;
    double m_secondBestLapSpeed = 0.0;
    int m_secondBestLapNumber = 0;
    int64_t m_lastLapTime = kNoTime;
    int64_t m_previousLapTime = kNoTime;
    int64_t m_lapTimeBeforePrevious = kNoTime;
    double m_lastLapSpeed = 0.0;
    int m_lastLapTransponder = -1;
    uint8_t m_driver = 255;
    uint8_t m_lastLapMark = kMarkNormal;
    uint8_t m_rowMark = kMarkNormal;
    int64_t m_markExpiry = kNoTime;
    double m_distance = 0.0;
    int64_t m_lapPace = kNoTime;
    int64_t m_lapTimeSum = 0;
    int m_lapTimeCount = 0;
    uint32_t m_lastLapAction = 0xFFFFFFFF;
    uint32_t m_lastLapStatus = 0xFFFFFFFF;
    uint32_t m_lastTimedLapStatus = 0xFFFFFFFF;
    int m_improved = 0;
    int m_hasFinishCorrection = 0;
    int64_t m_finishCorrection = 0;
    int m_lapsLed = 0;
    int m_hasCorrections = 0;
    int64_t m_totalTimeCorrection = 0;
    int16_t m_lapCorrection = 0;
    int64_t m_bestLapCorrection = 0;
    double m_trackLength = 0.0;
    uint16_t m_pitStops = 0;
    int m_lapAtLastPitStop = 0;
    CPitResult* m_currentPitResult = nullptr;
    uint16_t m_manualPassings = 0;
    uint16_t m_photocellPassings = 0;
    CBasePassing* m_lastPassing = nullptr;
    CTimeline* m_lastTimeline = nullptr;
    CTimeline* m_finishTimeline = nullptr;
    CBasePassing* m_pitOutPassing = nullptr;
    BaseSectionResult* m_currentBestLapSection = nullptr;
    BaseSectionResult* m_lastBestLapSection = nullptr;
    std::array<uint16_t, kListKinds> m_positions{};
    std::array<uint16_t, kListKinds> m_previousPositions{};
    std::array<uint8_t, kListKinds> m_state{};
    int m_markerExpired = 0;
    int m_classified = 1;
    int m_firstLapPending = 1;
    uint8_t m_highlightCountdown = 0;
    int m_quiet = 0;
    int m_hadLaps = 0;
    uint8_t m_intermediateMode = 0;
    uint8_t m_lastLapFlagType = 255;
    uint8_t m_passedLapCounter = 0;
    int m_lastTrackTimeline = -1;
    int m_lastPitTimeline = -1;
    int64_t m_lastProgressTime = 0;
    uint8_t m_firstPitOrder = 255;
    uint8_t m_firstAfterPitOutOrder = 255;
};

}  // namespace ravelo
