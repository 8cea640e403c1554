#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/data/Subjects.h"
#include "server/results/MergeRows.h"
#include "server/results/RMMerge.h"

namespace ravelo {

class CBaseDataCommInterface;
class CBaseModule;
class CData;
class CMessage;
class CXmlDocument;

// The options of a merge definition's "COLLECTOR" element. Integers read as the C library reads
// them; absent attributes give the defaults.
struct SCollectorOptions {
    static constexpr uint8_t kNoMethod = 0;
    static constexpr uint8_t kMax = 1;
    static constexpr uint8_t kAverage = 2;
    static constexpr uint8_t kSum = 3;
    static constexpr uint8_t kTeam = 4;

    std::string duplicate;
    uint8_t method = kNoMethod;
    uint16_t bestx = 0xFFFF;  // "bestx" 0 or absent counts every result
    bool counting = true;     // "dropmax" not 1
    bool ascending = true;    // "descending" not 1
    int tieSolver = 0;

    // From the attributes of the document's current element.
    static SCollectorOptions Read(const CXmlDocument& document);
};

// A merge of the result manager with its calculation. A rebuild reads the definition (the
// parameter "XML"), collects one row per result from every source run's result table and
// every source merge, combines, totals, ranks, positions, clears, gives gaps and filters them,
// and commits the merge (flag bit 1 cleared, bit 2 set, the source ids) with the rows. A run
// whose table is still building pauses the collection until the table's rebuild notification;
// 0x8030 (merge id, run id) then resumes it after that notification. Every source is detached
// once its rows are collected, so a later rebuild of a source commits nothing. The merge follows
// itself at the data manager while it commits, which keeps rows only of merges somebody follows.
// Used only on the result manager's thread.
class CMergeTable : public CRMMerge {
public:
    static constexpr uint8_t kPractice = kKindPractice;
    static constexpr uint8_t kRace = kKindRace;
    static constexpr uint8_t kPoints = kKindPoints;
    static constexpr uint32_t kMergeIdBit = 0x20000000;
    static constexpr uint16_t kResumeCollection = 0x8030;

    CMergeTable(CBaseModule* module, CData* data);
    ~CMergeTable() override;

    void Rebuild() override;
    // 0x8030 posted to the module itself, the merge id read: the run id (64 bits) follows.
    void OnResumeCollection(CMessage& message);
    // Action 0 (all rows) of a source run's table; the other actions do nothing.
    void OnResultsUpdate(int action, CResultsSubject* subject, int ctx1, int ctx2);

    const std::vector<uint32_t>& GetSourceIds() const { return m_sourceIds; }
    bool IsMergesOnly() const { return m_mergesOnly; }

    // --- Ranking: strict comes-before tests and the sorts built on them --------------------
    // Rows and cells that compare equal end in any order (the sorts are stable, so a tie walk
    // that is not a strict weak order cannot take a sort out of bounds).
    static bool LessPractice(const CModifyMergeRow& a, const CModifyMergeRow& b, bool ascending);
    static bool LessRace(const CModifyMergeRow& a, const CModifyMergeRow& b, bool ascending);
    static bool LessPoints(const CModifyMergeRow& a, const CModifyMergeRow& b, bool ascending, int tieSolver,
                           const std::vector<uint32_t>& sources);
    static void SortRowsMethod1(MergeRows& rows, bool ascending);
    static void SortRowsMethod2(MergeRows& rows, bool ascending);
    static void SortRowsMethod3(MergeRows& rows, bool ascending, int tieSolver, const std::vector<uint32_t>& sources);
    static void SortPracticeCells(std::vector<CBaseMergeCell*>& cells, bool flag);
    static void SortRaceCells(std::vector<CBaseMergeCell*>& cells, bool flag);
    static void SortPointsCells(std::vector<CBaseMergeCell*>& cells, bool flag);

    // --- Calculation ------------------------------------------------------------------------
    // Rows of equal competitor key become one row with one cell per source. An empty key (an
    // unknown "duplicate" text, or a competitor without that text) matches no other row. The
    // merge's type decides which statuses are out (a practice merge keeps 5).
    static void CombineDuplicates(const std::string& duplicate, MergeRows& rows, uint8_t type);
    // Every row with at least two cells gets its total from its cells. With mergesOnly the
    // points sum goes into the row's own points too.
    static void CalculateTotals(uint8_t type, const SCollectorOptions& options, MergeRows& rows, bool mergesOnly);
    static void CalculateGaps(uint8_t type, MergeRows& rows);
    // Ranks by type (any other type keeps the order), positions 1, 2, ... and clears out rows.
    static void Rank(uint8_t type, const SCollectorOptions& options, MergeRows& rows,
                     const std::vector<uint32_t>& sources);
    // Every "FILTER" element from the document's current position on at its level, in document
    // order; the text of the last one, none without a filter.
    static std::optional<std::string> ApplyFilters(CXmlDocument& document, CBaseDataCommInterface* data,
                                                   MergeRows& rows);

    // Sets times to no time, lap numbers and laps to 0 and speeds to 0; points and text stay.
    static void ClearCell(CBaseMergeCell& cell);

    static void BestOfPractice(CModifyMergeRow& row);
    static void MaxOfPractice(CModifyMergeRow& row);
    static void AverageOfPractice(CModifyMergeRow& row, uint16_t bestx, bool ascending);
    static void SumOfPractice(CModifyMergeRow& row, uint16_t bestx, bool ascending);
    static void BestOfRace(CModifyMergeRow& row);
    static void AverageOfRace(CModifyMergeRow& row, uint16_t bestx, bool counting);
    static void SumOfRace(CModifyMergeRow& row, uint16_t bestx, bool counting);
    static void LeastPointsOfPoints(CModifyMergeRow& row);
    static void MostPointsOfPoints(CModifyMergeRow& row);
    static void AverageOfPoints(CModifyMergeRow& row, uint16_t bestx, bool counting, bool ascending);
    static void SumOfPoints(CModifyMergeRow& row, uint16_t bestx, bool counting, bool ascending, bool mergesOnly);
    static void TeamOfPoints(CModifyMergeRow& row, uint16_t bestx, bool counting, bool ascending);

private:
    class CSourceRunsObserver : public CResultsObserver {
    public:
        explicit CSourceRunsObserver(CMergeTable& owner) : m_owner(owner) {}
        void OnResultsChanged(int action, CResultsSubject* subject, int ctx1, int ctx2) override
        {
            m_owner.OnResultsUpdate(action, subject, ctx1, ctx2);
        }

    private:
        CMergeTable& m_owner;
    };
    // Attached only so that a merge holds its stored rows: a source while they are read, the
    // merge itself while its result is committed.
    class CSourceMergesObserver : public CMergeRowsObserver {};

    void CollectSources();
    void AddMergeSource(uint32_t mergeId);
    // The rows of the document's current element's filters; the description as the merge's
    // "NotQualifiedDescription".
    void FilterCurrentElement(MergeRows& rows);
    void AppendPending(MergeRows& rows);
    void Calculate();
    void CommitResult();

    CSourceRunsObserver m_runsObserver;
    CSourceMergesObserver m_mergesObserver;
    bool m_notifyOnCollect = true;
    std::unique_ptr<CXmlDocument> m_definition;
    std::vector<uint32_t> m_sourceIds;
    bool m_mergesOnly = false;
};

}  // namespace ravelo
