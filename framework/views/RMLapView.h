#pragma once
// The client's live list of one run's lap rows as the result manager (module
// 5) classifies them: every row by key, the timed ones in display order, the
// run's section results, and a change set of new and changed rows that
// Commit sends back. The view talks to the result manager only while it has
// observers: the first asks for all rows and the section results (0x8000,
// 0x8007) and watches the run's competitors, the last closes it (0x8004).
//
// The view keeps its run's id, not the run: the run is looked up at each use,
// so a view whose run was deleted does nothing with it.
//
// Thread: the thread of the module that owns the result-manager client; no
// locks. Observers attach and detach on it, also from inside a notification.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "framework/data/ModifyVector.h"
#include "framework/data/Subjects.h"
#include "framework/views/RMLapViewRow.h"

namespace ravelo {

class CMessage;
class CRMData;
class CRMLapView;
class CRun;
class CTTBuffer;

class CRMLapViewObserver : public CObserverCore<CRMLapView, CRMLapViewObserver> {
public:
    CRMLapViewObserver() = default;
    // Leaves every view; a view left without observers closes as with
    // DetachLapView.
    virtual ~CRMLapViewObserver();
    CRMLapViewObserver(const CRMLapViewObserver&) = delete;
    CRMLapViewObserver& operator=(const CRMLapViewObserver&) = delete;

    // Nothing for null. The first observer opens the view at the result
    // manager; a later one of a loaded view hears OnLapViewLoaded at once.
    void AttachLapView(CRMLapView* view);
    // Nothing for null or a view not watched (also one destroyed since, whose
    // pointer is only compared). After the last observer the view drops its
    // rows, and with tellServer closes at the result manager.
    void DetachLapView(CRMLapView* view, bool tellServer = true);

    // The rows are valid during the call.
    virtual void OnLapViewLoaded(CRMLapView& view) = 0;
    virtual void OnRowsAdded(CRMLapView& view, const std::vector<CRMLapViewRow*>& rows) = 0;
    virtual void OnRowsChanged(CRMLapView& view, const std::vector<CRMLapViewRow*>& rows) = 0;
    virtual void OnRowsRemoved(CRMLapView& view, const std::vector<CRMLapViewRow*>& rows) = 0;
    virtual void OnLapViewCleared(CRMLapView& view) = 0;
    virtual void OnSectionResultAdded(CRMLapView& /*view*/, const CRMSectionResult& /*result*/) {}
    virtual void OnSectionResultsLoaded(CRMLapView& /*view*/) {}
    // The record lives only during the call.
    virtual void OnTimelinePassing(CRMLapView& /*view*/, const CRMTimelinePassing& /*passing*/) {}

    // A view that goes away tells the server nothing; its observers lose it here, and one that
    // keeps the view forgets it.
    virtual void SubjectGone(CRMLapView*) {}
};

class CRMLapView : public CCompetitorsObserver, public CSubjectCore<CRMLapView, CRMLapViewObserver> {
public:
    // Empty, not loaded, sorted ascending by passing time (column 8).
    CRMLapView(uint32_t runId, uint32_t kind, CRMData& data);
    // Leaves the run's competitors and its observers; tells nobody.
    ~CRMLapView() override;
    CRMLapView(const CRMLapView&) = delete;
    CRMLapView& operator=(const CRMLapView&) = delete;

    // --- Observers ---------------------------------------------------------
    void AddObserver(CRMLapViewObserver* observer);
    // Closes the view at the result manager when the last one leaves.
    void RemoveObserver(CRMLapViewObserver* observer) { Leave(observer, true); }
    void Leave(CRMLapViewObserver* observer, bool tellServer);

    // --- Messages of the result manager, after the run id -----------------
    void ReadAllRows(CMessage& message);
    void ReadNewRow(CMessage& message);
    void ReadChangedRows(CMessage& message);
    void ReadRowSync(CMessage& message);
    void ReadTimelinePassing(CMessage& message);
    void ReadSectionResult(CMessage& message);
    void ReadSectionResults(CMessage& message);
    // By type; other types are ignored.
    void OnMessage(uint16_t type, CMessage& message);

    // Drops rows and section results and tells the observers (OnLapViewCleared).
    void Reset();
    // Sorts the ordered rows; nobody is told. Columns: 1, 2 competitor id,
    // 3 lap count, 4 lead, 5, 6 lap time, 7 elapsed time, 8 passing time,
    // 9 hits, 10 strength, 11 noise, 12 photocell time, 13 transponder;
    // any other column ties.
    void Sort(int column, bool ascending);
    // True when a goes before b in the current order.
    bool Precedes(const CRMLapViewRow& a, const CRMLapViewRow& b) const;

    // --- Change set ---------------------------------------------------------
    CRMLapViewRow* NewRow();
    CRMModifyLapViewRow* ModifyRow(const CRMLapViewRow& row);
    // One 0x8001 per new row, one 0x8002 with every changed row, then the
    // change set is emptied.
    void Commit(int ctx1, int ctx2);

    // --- State --------------------------------------------------------------
    uint32_t GetRunId() const { return m_runId; }
    uint32_t GetKind() const { return m_kind; }
    // Null when the data copy no longer holds the run.
    CRun* GetRun() const;
    bool IsLoaded() const { return m_loaded; }
    int64_t GetLatestTime() const { return m_latestTime; }
    int GetSortColumn() const { return m_sortColumn; }
    bool IsAscending() const { return m_ascending; }
    const std::vector<CRMLapViewRow*>& GetOrderedRows() const { return m_ordered; }
    CRMLapViewRow* FindRow(uint32_t key) const;
    int GetRowCount() const { return static_cast<int>(m_rows.size()); }
    const std::vector<std::unique_ptr<CRMSectionResult>>& GetSectionResults() const { return m_sectionResults; }
    CModifyVector<CRMLapViewRow, CRMModifyLapViewRow>& GetChangeSet() { return m_changes; }

    // Competitors being removed leave the rows that point at them.
    void Update(int action, CCompetitorsSubject* subject, int value1, int value2) override;

private:
    struct SChanges {
        std::vector<CRMLapViewRow*> added;
        std::vector<CRMLapViewRow*> changed;
        bool reorder = false;  // a changed row's passing time moved
    };

    template <class F>
    void NotifyAll(F&& call)
    {
        Walk(call);
    }
    void SendRunId(uint16_t type);
    void AttachRun();
    void DetachRun();
    // The label or competitor of a row by its kind.
    void Link(CRMLapViewRow& row) const;
    void SetFlagText(CRMLapViewRow& row) const;
    // A row read from the message under the key, labelled and linked as a
    // first reading; null on a short read.
    std::unique_ptr<CRMLapViewRow> ReadRow(uint32_t key, CMessage& message) const;
    // Re-reads a held row; false on a short read (the row is unchanged).
    bool UpdateRow(CRMLapViewRow& row, CMessage& message, SChanges& changes);
    // Tells the observers of the added rows, then of the changed ones,
    // sorting first as the reading rules say.
    void ReportUpdates(SChanges& changes, bool sortAdded);
    bool IsOrdered(const CRMLapViewRow* row) const;
    bool TakeOutOfOrdered(const CRMLapViewRow* row);
    void SortOrdered();
    void DropRows();

    uint32_t m_runId;
    uint32_t m_kind;
    CRMData& m_data;
    bool m_loaded = false;
    uint32_t m_generation = 0;  // counts DropRows, so a reader notices a clear by an observer
    int64_t m_latestTime = 0;
    int m_sortColumn = 8;
    bool m_ascending = true;
    std::vector<CRMLapViewRow*> m_ordered;                      // the timed rows, not owned
    std::map<uint32_t, std::unique_ptr<CRMLapViewRow>> m_rows;  // every row by key
    std::vector<std::unique_ptr<CRMSectionResult>> m_sectionResults;
    uint32_t m_sectionPart = 0;  // the part of the section results due next; 0: a new list
    CModifyVector<CRMLapViewRow, CRMModifyLapViewRow> m_changes;
};

}  // namespace ravelo
