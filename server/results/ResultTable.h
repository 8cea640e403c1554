#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "framework/data/Subjects.h"
#include "framework/kernel/ObjectVector.h"
#include "server/results/RMRun.h"

namespace ravelo {

class BaseSectionResult;
class CBaseCompetitor;
class CBaseDataCommInterface;
class CBaseModule;
class CBasePassing;
class CBaseTrack;
class CClientList;
class CData;
class CLapRow;
class CMessage;
class CPassingQueue;
class CPointsScheme;
class CResultRow;
class CTheMatrix;
class CTrack;

// A transponder seen in a run without a competitor of the run.
struct CUnrelatedTx {
    uint32_t m_transponder = 0;
    uint32_t m_count = 0;
    int64_t m_timeOfDay = 0x7FFFFFFFFFFFFFFF;
    uint32_t m_timelineId = 0xFFFFFFFF;
};

// One change of the line leader.
struct CNewLeader {
    CResultRow* m_row = nullptr;
    int m_laps = 0;
    int64_t m_totalTime = 0;
    int64_t m_lastLineTime = 0;
};

// A run of the result manager with its live results. Built when the first result observer,
// lap-view client (0x8000, 0x8007) or passing client (112) arrives, emptied when the last one
// leaves. It turns the run's passings into result rows and lap rows, keeps the rows in the
// classification and best-lap orders (overall and per class), follows the run's flags, finishes
// the run by itself, and recalculates everything from the passings when its incremental state
// can no longer be trusted. Changes it makes go to the data manager as change sets and count
// when they come back.
//
// Times are µs, kNoTime is none. Used only on the result manager's thread; no lock.
class CResultTable : public CRMRun, public CCompetitorsObserver {
public:
    static constexpr int64_t kNoTime = 0x7FFFFFFFFFFFFFFF;
    static constexpr int64_t kLap = int64_t{1} << 48;
    static constexpr int64_t kNoGap = 0x0000FFFFFFFFFFFF;
    static constexpr uint32_t kNoCompetitor = 0xFFFFFFFF;
    static constexpr uint32_t kFlagOneByOne = 0x80;
    // A long race's section results go to the lap-view clients in parts of at most this many
    // records (3.5 MiB), so that the list is never held whole beside the results; every part but
    // the last ends with the number of the part after it (1, 2, ...).
    static constexpr uint32_t kSectionResultsPerPart = 65536;
    // Passing kinds (bits & 0x1C).
    static constexpr uint8_t kKindTransponder = 0;
    static constexpr uint8_t kKindManual = 12;
    static constexpr uint8_t kKindFlag = 16;
    // Photocell and camera passings: paired by the passing queue, never tested for time order.
    static bool IsPhotocellKind(uint8_t kind) { return kind == 4 || kind == 8 || kind == 24; }
    using Comparator = int (CResultTable::*)(CResultRow*, CResultRow*) const;
    using Difference = int64_t (CResultTable::*)(CResultRow*, CResultRow*) const;
    using RowList = std::vector<CResultRow*>;

    CResultTable(CBaseModule* module, CData* data);
    ~CResultTable() override;

    void SetMatrix(const CTheMatrix* matrix) { m_matrix = matrix; }
    // The run's track as the data store holds it, or null; the store, for its settings.
    CTrack* GetRunTrack() const;
    CBaseDataCommInterface* GetDataStore() const;
    const CTheMatrix* GetMatrix() const { return m_matrix; }

    // --- Lifecycle ---------------------------------------------------------------
    bool EnsureBuilt();
    void ReleaseIfUnused();
    bool IsBuilding() const { return m_building != 0; }
    bool IsBuilt() const { return m_built; }
    void AddObserver(CResultsObserver* observer) override;
    void RemoveObserver(CResultsObserver* observer) override;
    using CRun::AddObserver;
    using CRun::RemoveObserver;
    // The run's passings: 0 loaded (Rebuild), 1 new, 2 modified.
    void Notify(int action, CObjectVector<CBasePassing>* passings, int value1, int value2) override;
    void Rebuild();
    // Drops the run's passings and asks for them again (they are classified as they arrive). The
    // rows and lap rows point into them: they start over, and the table counts as building until
    // the new list comes back.
    void FetchPassingsAgain();
    void ScheduleRecalculation() override { m_recalculationCountdown = 2; }
    void RecalculateForTrackChange() override;
    bool IsRecalculationScheduled() const { return m_recalculationCountdown != 0; }
    int GetRecalculationCountdown() const { return m_recalculationCountdown; }
    // The run's named blocks are its points schemes: key, the class names separated by tabs;
    // block, the scheme's XML.
    void LoadPointsSchemes();

    // --- Client requests, the run id read ----------------------------------------
    // 112, 113, 115; 0x8000 to 0x8004; 0x8007. The reply, or null.
    CMessage* OnPassingMessage(CMessage& request);
    CMessage* OnLapViewMessage(CMessage& request);
    CMessage* OnSectionResultsRequest(CMessage& request);
    // A client module that went away leaves both client lists.
    void RemoveLapViewClient(uint16_t moduleId, uint32_t kernelId, int64_t computerId);
    CClientList* GetLapViewClients() const { return m_lapViewClients.get(); }
    CClientList* GetPassingClients() const { return m_passingClients.get(); }

    // The loop trigger of the start/finish line, while this is the active run.
    void SetStartFinishTrigger(double value) { m_startFinishTrigger = value; }
    double GetStartFinishTrigger() const { return m_startFinishTrigger; }

    // --- Passings ------------------------------------------------------------------
    void ProcessPassings(CObjectVector<CBasePassing>& passings);
    CLapRow* HandlePassing(CBasePassing* passing);
    CLapRow* ProcessPassing(CBasePassing* passing, uint32_t competitorId, uint32_t word);
    CResultRow* CreateRow(CBaseCompetitor* competitor);

    // --- Ranking -------------------------------------------------------------------
    int CompareByResult(CResultRow* a, CResultRow* b) const;
    int CompareByBestLap(CResultRow* a, CResultRow* b) const;
    int CompareByUncorrectedResult(CResultRow* a, CResultRow* b) const;
    int CompareByIntermediates(CResultRow* a, CResultRow* b) const;
    int64_t ResultDifference(CResultRow* ahead, CResultRow* behind) const;
    int64_t BestLapDifference(CResultRow* ahead, CResultRow* behind) const;
    int64_t IntermediateDifference(CResultRow* ahead, CResultRow* behind) const;
    // The row moved up to its place; the walk of the gaps starts at the index returned. through,
    // when given, is the last index whose row ahead changed (kWalkAll when unknown).
    int RepositionRow(CResultRow* row, RowList& list, int kind, int keep, Comparator compare, int* through = nullptr);
    // The gaps from the row at index from down the list. Past index through, the walk ends at the
    // first row whose gaps it would leave as they are: the rows behind it kept their totals and
    // their neighbours, so their gaps stand (kept gaps to behind aside, which it replaces).
    static constexpr int kWalkAll = 0x7FFFFFFF;
    void UpdateGaps(int from, RowList& list, int kind, Difference difference, int through = kWalkAll);
    // UpdateGaps with the difference as a callable, so that the common one is called directly.
    template <class TDifference>
    void WalkGaps(int from, RowList& list, int kind, TDifference step, Difference difference, int through);
    void UpdateGapsOnIntermediates(CResultRow* row, RowList& list, int kind, Difference difference);
    void UpdateAllGaps();
    void AddRowToLists(CResultRow* row);
    void RebuildLists();
    void ApplyCorrectionPositions();
    void UpdateClassification();
    void AssignPoints();
    void AssignSchemePoints(const std::string& key, const CPointsScheme& scheme);

    // --- Flags and the automatic finish --------------------------------------------
    CLapRow* AddFlag(CBasePassing* flag);
    void UpdateCurrentFlag();
    void InsertLapViewRow(CMessage& message);
    int CheckLapFinish();
    int CheckGracePeriod();
    int AddAutoFinishFlag(int64_t timeOfDay);

    // --- Recalculation ---------------------------------------------------------------
    // The timer step, every 200 ms.
    void Recalculate();
    void OnTimerStep() { Recalculate(); }
    void RecalculateAll(bool notify);
    void Reset(bool resize);
    void Clear(bool resize);
    void CheckOutOfSequence(const CBasePassing* passing);
    void OnPassingsModified(CObjectVector<CBasePassing>& passings);
    // A manual passing of the decoder manager, while this is the active run.
    void ApplyManualPassing(int64_t time, uint32_t id, uint32_t transponder, uint32_t action, bool deleted, bool bit1,
                            bool bit3);
    void ApplyLapViewChanges(CMessage& message);
    bool IsPositionUpdateOnIntermediates();
    void MarkDueRows(int64_t now);
    bool IsRecalculating() const { return m_recalculating != 0; }
    // Counts the resets, each of which frees every lap row: a reader that keeps a place among
    // them between messages starts over when it moved.
    uint64_t GetRecalculationCount() const { return m_recalculations; }
    int64_t GetLastPassingTime() const { return m_lastPassingTime; }
    // A row's totals changed: gaps walked before may no longer hold.
    void NoteTotalsChanged() { ++m_totalsChanges; }

    // --- Queries -------------------------------------------------------------------
    int GetFlagCount(uint32_t type) const { return type < 5 ? m_flagCounts[type] : 0; }
    int GetFlagLaps(uint32_t type) const { return type < 5 ? m_flagLaps[type] : 0; }
    // The running clocks at the time of day now (the clock's, when left out): a caller that
    // shows several of them reads the clock once.
    int64_t GetFlagTime(uint32_t type) const;
    int64_t GetFlagTime(uint32_t type, int64_t now) const;
    BaseSectionResult* GetBestSectionResult(int order) const;
    // The competitor whose result that is (kNoId without one): a result does not hold it.
    uint32_t GetBestSectionHolder(int order) const;
    int64_t GetElapsedTime(int64_t* reference = nullptr) const;
    int64_t GetElapsedTime(int64_t* reference, int64_t now) const;
    int64_t GetTimeToGo(int64_t elapsed, int64_t& reference) const;
    int GetLapsToGo() const;
    RowList* GetResultRows(int kind);
    CResultRow* GetResultRowAt(int kind, int position);
    std::map<std::string, std::unique_ptr<RowList>>& GetClassResultMap(int kind)
    {
        return kind == 2 ? m_classLists2 : m_classLists3;
    }
    RowList* GetClassResults(int kind, const std::string& className);
    // The process's one switch "best_skip_second_time": the best-lap order reads it, only the
    // result manager's calculation settings write it.
    static bool IsSkipSecondBestTime();
    static void SetSkipSecondBestTime(bool skip);
    // The class's number, names compared byte for byte; 0 for a class not numbered (a lookup only).
    int FindClassNumber(const std::string& className) const;
    // A count that moves on whenever a row's position in list kind k (0 to 3) changes: a view
    // whose rows were in step with kinds that have not moved since need not look at them again.
    uint64_t GetPositionEra(int k) const { return m_positionEras[static_cast<size_t>(k & 3)]; }
    void NotePositionMoved(int k) { ++m_positionEras[static_cast<size_t>(k & 3)]; }
    // A count that moves on whenever a row's classified flag changes: a view whose row values
    // were set since need set only those of the rows it was handed again.
    uint64_t GetClassifiedEra() const { return m_classifiedEra; }
    void NoteClassifiedChanged() { ++m_classifiedEra; }
    const std::string& GetClassificationCaption() const { return m_classificationCaption; }
    const std::string& GetClassificationDetail() const { return m_classificationDetail; }
    int64_t GetClassificationLimit() const { return m_classificationLimit; }
    CLapRow* GetCurrentFlagRow() const { return m_currentFlag; }
    CLapRow* GetFinishFlagRow() const { return m_finishFlag; }
    CLapRow* GetStartRow() const { return m_startRow; }
    CLapRow* GetTimeReferenceRow() const { return m_timeReference; }
    CResultRow* GetLeaderRow() const { return m_leader; }
    CResultRow* GetLineLeaderRow() const { return m_lineLeader; }
    CResultRow* GetRow(uint32_t competitorId) const;
    // Every row, hidden competitors' too, by competitor id.
    const std::map<uint32_t, std::unique_ptr<CResultRow>>& GetRows() const { return m_rows; }
    int GetRowCount() const { return static_cast<int>(m_rows.size()); }
    int GetLeaderLaps() const { return m_leaderLaps; }
    uint8_t GetFinishState() const { return m_finishState; }
    uint16_t GetLapsToFinish() const { return m_lapsToFinish; }
    int IsAutoFinishAdded() const { return m_autoFinishAdded; }
    uint32_t GetOneByOneCompetitor() const { return m_oneByOne; }
    const std::map<uint32_t, CResultRow*>& GetChangedRows() const { return m_changedRows; }
    const std::vector<CResultRow*>& GetPendingRows() const { return m_pendingRows; }
    const std::vector<CLapRow*>& GetNewLapRows() const { return m_newLapRows; }
    const std::vector<CLapRow*>& GetLapRows() const { return m_lapRows; }
    const std::vector<CLapRow*>& GetUnrelatedRows() const { return m_unrelatedRows; }
    const std::vector<CLapRow*>& GetLeaderLapRows() const { return m_leaderLapRows; }
    const std::vector<CLapRow*>& GetActiveFlags() const { return m_activeFlags; }
    // Every flag row in order of processing, deleted ones included.
    const std::vector<std::unique_ptr<CLapRow>>& GetFlagRows() const { return m_flagRows; }
    const std::vector<CUnrelatedTx*>& GetChangedUnrelated() const { return m_changedUnrelated; }
    const std::map<uint32_t, std::unique_ptr<CUnrelatedTx>>& GetUnrelated() const { return m_unrelated; }
    const std::vector<std::unique_ptr<CNewLeader>>& GetNewLeaders() const { return m_newLeaders; }
    const std::map<std::string, std::unique_ptr<CPointsScheme>>& GetPointsSchemes() const { return m_pointsSchemes; }
    CPassingQueue* GetPassingQueue() const { return m_queue.get(); }
    bool IsIntermediatesMode() const { return m_intermediatesMode; }

protected:
    void OnAdded(int ctx1, int ctx2) override;
    void OnModified(int ctx1, int ctx2) override;
    void OnCompetitorsAdded(int ctx1, int ctx2) override;
    void OnCompetitorsModified(int ctx1, int ctx2) override;
    void OnCompetitorsDeleted(int ctx1, int ctx2) override;

private:
    static std::string CalculationSnapshot(const CBaseCompetitor& competitor);
    bool HasObserverOrClient() const;
    bool HasLapViewClients() const;
    bool HasPassingClients() const;
    bool IsRace() const { return m_type == kTypeRace; }
    bool IsRunning() const { return (m_flags & kFlagActive) != 0; }
    bool IsHidden(const CResultRow* row) const;
    int64_t StoreSetting(const char* name) const;
    void Log(const char* category, const std::string& text);
    // The row's own data changed: the views refill it whole.
    void NoteChanged(CResultRow* row);
    // Only its place or gaps changed: the views remake what those give.
    void NoteHanded(CResultRow* row);
    // Empties the changed rows, their flags too.
    void ClearChanged();
    void NotePending(CResultRow* row);
    // Drops what was noted: the rows' flags too.
    void ClearPending();
    void NotifyRows(int action);
    void NotifyLaps(int action);
    void NotifyUnrelated(int action);
    void RemoveRow(CResultRow* row);
    // gapsExact: every list's gaps held before this row's passing, so walks may end early.
    void Reposition(CResultRow* row, bool intermediates, bool gapsExact);
    // One step of a walk of the gaps, the row behind's own gap to behind left to the caller.
    void GapStep(CResultRow* ahead, CResultRow* row, int kind, int64_t difference);
    bool GapStepChangesNothing(const CResultRow* ahead, const CResultRow* row, int kind, int64_t difference,
                               int64_t aheadGapToBehind) const;
    // A walk that ended at index from: the kept gaps to behind of the rows there and below go as
    // a full walk would replace them.
    void ReplaceKeptGaps(RowList& list, int kind, size_t from, Difference difference);
    void KeepGapToBehind(CResultRow* row, int kind, int64_t gap);
    void DropKeptGaps(int kind);
    void RepositionIntermediates(CResultRow* row);
    void UpdateLeader();
    void CheckOneByOne(CLapRow* lap, uint32_t competitorId, int64_t timeOfDay, uint32_t passingId);
    void SortAndNumber(RowList& list, int kind, Comparator compare);
    void AutomaticFinish();
    void ReleaseQueueChanges();
    void SendLapRows(uint16_t type, const std::vector<CLapRow*>& rows);
    void SendToLapViewClients(const CMessage& message);
    void SendToPassingClients(const CMessage& message);
    void WriteAllLapRows(CMessage& message) const;
    // The sender joins the list; the reply with the run id written, or null while building or
    // for a table that cannot be built.
    CMessage* Join(CClientList& clients, CMessage& request);
    // All lap rows as the type, then the section results, to the lap-view clients.
    void SendFullLapList(uint16_t type);
    std::vector<CBaseCompetitor*> RunCompetitors() const;
    // Where a list of section results goes on: a row of m_list0 and a place among its results.
    struct SSectionPlace {
        size_t row = 0;
        int result = 0;
    };
    // The rows' closed section results from the place on, at most that many records, as groups
    // of a row's results after their count; the place moves past them. Whether the list ended.
    bool WriteSectionResults(CMessage& message, SSectionPlace& from, uint32_t most);
    // The whole list in one message.
    void WriteSectionResults(CMessage& message);
    void WritePassings(CMessage& message, CObjectVector<CBasePassing>* passings);
    // The part of a 112 answer from the passing id on: the count, the passings and, when more
    // follow, the id of the first one not in it.
    void WritePassingPart(CMessage& message, uint32_t from) const;
    std::vector<CBasePassing*> AllPassings() const;

    const CTheMatrix* m_matrix = nullptr;  // the result manager's, not owned
    // The run's track as last cast (GetRunTrack); not owned.
    mutable CBaseTrack* m_castFrom = nullptr;
    mutable CTrack* m_runTrack = nullptr;
    std::unique_ptr<CClientList> m_lapViewClients;
    std::unique_ptr<CClientList> m_passingClients;
    int64_t m_lastPassingTime = 0;
    int m_building = 0;
    bool m_built = false;  // the competitors are observed and the passings asked for
    uint8_t m_classificationCountdown = 5;
    int m_leaderLaps = 0;
    double m_startFinishTrigger = 255.0;
    std::unique_ptr<CPassingQueue> m_queue;
    CLapRow* m_timeReference = nullptr;
    std::unique_ptr<CLapRow> m_initialFlag;
    CLapRow* m_currentFlag = nullptr;
    CLapRow* m_lastFlag = nullptr;
    CLapRow* m_finishFlag = nullptr;
    CLapRow* m_startRow = nullptr;
    CResultRow* m_leader = nullptr;
    CResultRow* m_lineLeader = nullptr;
    std::string m_classificationDetail;
    std::string m_classificationCaption;
    int64_t m_classificationLimit = kNoTime;
    int64_t m_graceStart = kNoTime;
    uint32_t m_oneByOne = 0xFFFF;
    std::array<int64_t, 5> m_flagTimes{};
    std::array<int, 5> m_flagLaps{};
    std::array<int, 5> m_flagCounts{};
    uint8_t m_finishState = 0;
    uint16_t m_lapsToFinish = 0;
    int m_autoFinishAdded = 0;
    std::map<std::string, std::unique_ptr<CPointsScheme>> m_pointsSchemes;
    // Per competitor, what the calculation reads of it ("points" aside): a change of "points"
    // alone needs no recalculation.
    std::map<uint32_t, std::string> m_competitorSnapshots;
    std::map<uint32_t, std::unique_ptr<CResultRow>> m_rows;
    // The rows by competitor id for the passings' look-ups: sorted, small and close together.
    std::vector<std::pair<uint32_t, CResultRow*>> m_rowIndex;
    // The same indexed by the id itself while the ids are few and dense, else empty (IndexRows).
    std::vector<CResultRow*> m_rowById;
    void IndexRows();
    // The row just added to m_rowIndex into the direct index.
    void IndexRow(uint32_t id, CResultRow* row);
    std::vector<std::unique_ptr<CNewLeader>> m_newLeaders;
    std::vector<CLapRow*> m_activeFlags;
    std::vector<std::unique_ptr<CLapRow>> m_flagRows;
    std::vector<std::unique_ptr<CLapRow>> m_unassignedRows;
    std::vector<CLapRow*> m_leaderLapRows;
    std::vector<std::unique_ptr<CLapRow>> m_unrelatedRowsOwned;
    std::vector<CLapRow*> m_unrelatedRows;
    struct SBestSection {
        BaseSectionResult* result = nullptr;
        uint32_t holder = kNoId;
    };
    std::vector<SBestSection> m_bestSections;  // by section order
    std::map<uint32_t, std::unique_ptr<CUnrelatedTx>> m_unrelated;
    std::vector<CUnrelatedTx*> m_changedUnrelated;
    std::map<uint32_t, CResultRow*> m_changedRows;
    // Rows noted since the last release, each once (its pending flag set), in no order.
    std::vector<CResultRow*> m_pendingRows;
    std::vector<CLapRow*> m_newLapRows;
    RowList m_list0;
    RowList m_list1;
    RowList m_uncorrected;
    std::map<std::string, std::unique_ptr<RowList>> m_classLists2;
    std::map<std::string, std::unique_ptr<RowList>> m_classLists3;
    std::map<std::string, int16_t> m_classNumbers;
    std::array<uint64_t, 4> m_positionEras{};  // by list kind, see GetPositionEra
    uint64_t m_classifiedEra = 0;
    std::unordered_map<const CResultRow*, std::pair<RowList*, RowList*>> m_rowClassLists;
    int m_recalculationCountdown = 0;
    int m_recalculating = 0;
    // Every list's gaps are what a walk from its top gives for the rows' totals as they were at
    // change m_totalsAtWalk; anything else that moves rows or changes totals clears it.
    bool m_gapsExact = false;
    uint64_t m_recalculations = 0;
    uint64_t m_totalsChanges = 0;
    uint64_t m_totalsAtWalk = 0;
    // Per list kind, the rows whose gap to behind is a kept time gap (some may have lost it since).
    std::array<std::vector<CResultRow*>, 4> m_keptGaps;  // by list kind
    std::vector<CLapRow*> m_lapRows;
    bool m_intermediatesMode = false;
};

}  // namespace ravelo
