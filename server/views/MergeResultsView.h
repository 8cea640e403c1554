#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "framework/data/Subjects.h"
#include "server/views/BaseView.h"
#include "server/views/BaseViewRow.h"
#include "server/views/RowChanges.h"

namespace ravelo {

class CBaseMergeCell;
class CBaseMergeRow;
class CMerge;
class CMergeResultsView;

// One merge row of the merge results view. The row keeps only its merge row's id and looks the
// merge row up in the view's merge at every fill, so that a merge row the merge has deleted is
// never read; the view drops such rows before it fills. Built without the view's parameter set.
class CMergeResultsViewRow : public CBaseViewRow {
public:
    CMergeResultsViewRow(uint32_t mergeRowId, const CMergeResultsView& view) : CBaseViewRow(mergeRowId), m_view(view) {}

    // The merge row filed under the row's id, or null once the merge has none.
    CBaseMergeRow* GetMergeRow() const;
    // The common cells (position, position in class, sources appeared, competitor), then the
    // type's own; nothing without the merge row.
    void FillCells(CBaseDataCommInterface& data) override;

    int GetClassPosition() const { return m_classPosition; }
    void SetClassPosition(int position) { m_classPosition = position; }
    void SetClassMode(bool on) { m_classMode = on; }

    // The name of the merge (merge id) or run (any other id) of the data store; empty without one.
    static std::string GetSourceName(CBaseDataCommInterface& data, uint32_t sourceId);

protected:
    virtual void FillOwnCells(CBaseDataCommInterface& data, CBaseMergeRow& row) = 0;
    void WriteMergeCompetitorCells(CBaseDataCommInterface& data, const CBaseMergeRow& row);
    // The view's source ids, one per source column pair.
    const std::vector<uint32_t>& Sources() const;
    // The competitor's first cell for each of the view's sources, null where it has none.
    std::vector<const CBaseMergeCell*> SourceCells(const CBaseMergeRow& row) const;

private:
    const CMergeResultsView& m_view;
    int m_classPosition = 0;
    bool m_classMode = false;
};

// Best and second best times, where they were set, gaps; per source both times as text.
class CPracticeMergeRow : public CMergeResultsViewRow {
public:
    using CMergeResultsViewRow::CMergeResultsViewRow;

protected:
    void FillOwnCells(CBaseDataCommInterface& data, CBaseMergeRow& row) override;
};

// Laps, total time, where the laps were done, gaps; per source laps with time, and total time.
class CRaceMergeRow : public CMergeResultsViewRow {
public:
    using CMergeResultsViewRow::CMergeResultsViewRow;

protected:
    void FillOwnCells(CBaseDataCommInterface& data, CBaseMergeRow& row) override;
};

// Total points and their gaps, laps, total and best time; per source points and total time.
class CPointsMergeRow : public CMergeResultsViewRow {
public:
    using CMergeResultsViewRow::CMergeResultsViewRow;

protected:
    void FillOwnCells(CBaseDataCommInterface& data, CBaseMergeRow& row) override;
};

// "lgView_MergeResults": the rows of one merge ("UniqueID"), in the merge's order, with the
// columns of its type (1 practice, 2 race, 3 points) and two columns per source of the merge. A
// view opened before the merge's first calculation has no sources yet: when the merge's sources
// change (they come with the merge's change, before or after its rows), the view takes the new
// columns and sends its layout and every row again. "SortByClass" (present, whatever its value) groups the rows by
// class under info texts 1, 3, 5, ...; a non-empty "ClassFilter" shows that class only (byte for
// byte) and groups too. Ungrouped, the merge's "NotQualifiedDescription" is info text 0.
//
// It follows the merge's stored rows: action 0 rebuilds from all of them and sends every row as
// all rows; actions 1 to 3 send the added, changed and removed rows, with every row whose cells
// the ordering pass changed (class positions) among the changed ones. A row whose merge row is
// gone is removed whatever the action.
//
// Thread: the result manager's module thread only.
class CMergeResultsView : public CBaseView, public CMergeRowsObserver, public CMergesObserver {
public:
    CMergeResultsView(CBaseModule& module, CBaseDataCommInterface& data) : CBaseView(module, data) {}
    ~CMergeResultsView() override;

    bool Build() override;
    void Update(int action, CMergeRowsSubject* subject, int value1, int value2) override;
    void SubjectGone(CMergeRowsSubject* subject) override;
    // The store's merges: a change of this merge's sources.
    void Update(int action, CBaseMerge* merge, int value1, int value2) override;
    void SubjectGone(CMergesSubject*) override {}

    void UpdateRows(int action);
    void OrderRows();

    // The view's merge as the store holds it now; null once it is gone.
    CMerge* GetMerge() const;
    const std::vector<uint32_t>& GetSourceIds() const { return m_sourceIds; }
    uint8_t GetMergeType() const { return m_mergeType; }

private:
    CMergeResultsViewRow* CreateRow(const CBaseMergeRow& row);
    bool Passes(const CBaseMergeRow& row) const;
    // Takes every row whose merge row is gone out onto the removed rows.
    void RemoveOrphans();
    void AddMergeCompetitorColumns(bool points);
    void AddPracticeMergeColumns();
    void AddRaceMergeColumns();
    void AddPointsMergeColumns();
    void AddMergeSourceColumns(uint8_t type, const char* prefix, const std::string& caption, uint32_t width);
    // The columns of the merge's type, with a pair per source the merge holds now.
    void AddMergeColumns();
    // The merge's sources changed (its first calculation found them, or a source came or went):
    // the columns, then every row, again to every client.
    void FollowSources();

    static constexpr uint32_t kNoMerge = 0xFFFFFFFF;
    uint32_t m_mergeId = kNoMerge;  // looked up in the store at each use; none once the merge is gone
    bool m_groupByClass = false;
    std::string m_classFilter;
    uint8_t m_mergeType = 0;
    std::vector<uint32_t> m_sourceIds;  // one per source column pair
    SRowChanges m_changes;
    std::map<std::string, int> m_classPositions;
    std::map<std::string, int> m_classGroups;
};

}  // namespace ravelo
