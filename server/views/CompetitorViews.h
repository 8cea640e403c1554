#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/data/Subjects.h"
#include "server/views/BaseView.h"
#include "server/views/BaseViewRow.h"
#include "server/views/CompetitorFilter.h"
#include "server/views/ObjectViewRow.h"
#include "server/views/RowChanges.h"

namespace ravelo {

class CBaseCompetitor;
class CBaseCompetitorContainer;
class CBaseEvent;
class CBaseMerge;
class CBaseRun;

// A competitor whose last name is this stands for its class: never listed as a competitor and not
// counted, but its class is shown.
inline constexpr const char* kClassPlaceholder = "ClassCompetitor";

// One competitor: the competitor cells (full set or short), driver 255, names as stored.
class CCompetitorViewRow : public CObjectViewRow<CBaseCompetitor> {
public:
    CCompetitorViewRow(CBaseCompetitor& competitor, bool fullSet);
    void FillCells(CBaseDataCommInterface& data) override;

private:
    bool m_fullSet;
};

// "lgView_Competitors": the competitors of one event ("UniqueID" with bit 31) or run (bit 30),
// row id = the competitor id, optionally only the ids of "FilterCompetitors" ("12,15") and the
// class of "FilterClass"; class placeholders are never listed. It follows the source's competitor
// changes and the transponder translations its cells show. A reload of the source's competitors
// lists them anew and sends every row (0x8024). The competitor database (0x80000000) gets the
// short column set.
//
// Thread: the result manager's module thread only.
class CCompetitorView : public CBaseView, public CCompetitorsObserver, public CTxTranslationsObserver {
public:
    using CBaseView::CBaseView;
    bool Build() override;
    void Update(int action, CCompetitorsSubject* subject, int value1, int value2) override;
    void Update(int action, CBaseTxTranslation* translation, int value1, int value2) override;

    bool IsShown(const CBaseCompetitor& competitor) const;

private:
    // The event's or run's competitors as the store holds them now; null once the owner is gone.
    CBaseCompetitorContainer* Container() const;
    void AddListedRows();
    std::unique_ptr<CCompetitorViewRow> MakeRow(CBaseCompetitor& competitor) const;

    uint32_t m_uniqueId = 0xFFFFFFFF;  // an event or run, looked up in the store at each use
    SCompetitorFilter m_idFilter;
    std::string m_classFilter;
    bool m_built = false;  // notifications of the first load come before the rows are listed
    SRowChanges m_changes;
};

// One class: its text and head count.
class CCompetitorClassViewRow : public CBaseViewRow {
public:
    CCompetitorClassViewRow(uint32_t id, std::string className) : CBaseViewRow(id), m_class(std::move(className)) {}
    void FillCells(CBaseDataCommInterface& data) override;
    std::string GetClassName() const { return m_class; }

    int m_count = 0;     // competitors, placeholders not counted
    int m_presence = 0;  // entries of the class, placeholders included

private:
    std::string m_class;
};

// "lgView_CompetitorClass": the classes of an event, run or merge with their head counts. Row ids
// are given out in turn, so a class that goes and comes back has a new one; a class with only its
// placeholder shows count 0. Hidden competitors do not count. A merge's rows count into no class
// (their presence makes the class appear).
//
// Thread: the result manager's module thread only.
class CCompetitorClassView : public CBaseView, public CCompetitorsObserver, public CMergeRowsObserver {
public:
    using CBaseView::CBaseView;
    bool Build() override;
    void Update(int action, CCompetitorsSubject* subject, int value1, int value2) override;
    void Update(int action, CMergeRowsSubject* subject, int value1, int value2) override;

private:
    void OnChanged(int action);
    void RefreshRows();
    void Count(const std::string& className, bool counted);

    uint32_t m_ownerId = 0xFFFFFFFF;  // an event, run or merge, looked up in the store at each use
    uint32_t m_nextRowId = 0;
    std::map<std::string, CCompetitorClassViewRow*> m_classes;  // into the view's rows
    bool m_built = false;
    SRowChanges m_changes;
};

// One competitor of a group or run below the view's event, with the group and the run. The row
// keeps ids and looks the three up in the store when it fills; gone ones leave their cells empty.
class CEventCompetitorViewRow : public CBaseViewRow {
public:
    static constexpr uint32_t kNoRun = 0xFFFFFFFF;

    CEventCompetitorViewRow(uint32_t id, uint32_t competitorId, uint32_t runId, uint32_t groupId)
        : CBaseViewRow(id), m_competitorId(competitorId), m_runId(runId), m_groupId(groupId)
    {
    }
    void FillCells(CBaseDataCommInterface& data) override;

private:
    uint32_t m_competitorId;  // in the run's competitors, or the group's without a run
    uint32_t m_runId;         // kNoRun for a group's own competitor
    uint32_t m_groupId;
};

// "lgView_EventCompetitors": the competitors of every run and every group whose event's parent is
// "UniqueID", row ids from 0 in order; a competitor of a run and of its group has two rows. Any
// change of those competitors lists them anew and sends every row (0x8024) with fresh ids.
//
// Thread: the result manager's module thread only.
class CEventCompetitorView : public CBaseView, public CCompetitorsObserver {
public:
    using CBaseView::CBaseView;
    bool Build() override;
    void Update(int action, CCompetitorsSubject* subject, int value1, int value2) override;

private:
    void BuildRows();

    uint32_t m_eventId = 0xFFFFFFFF;
    bool m_building = false;  // attaching loads competitors and notifies at once
};

// One registration of the combined view: the competitor of the run or else of the event, and the
// owner that supplied it.
class CCombinedCompetitorViewRow : public CBaseViewRow {
public:
    CCombinedCompetitorViewRow(uint32_t id, bool fullSet) : CBaseViewRow(id), m_fullSet(fullSet) {}
    void FillCells(CBaseDataCommInterface& data) override;
    std::string GetKey() const;

    CBaseCompetitor* m_competitor = nullptr;  // the owner's container's
    uint32_t m_ownerId = 0xFFFFFFFF;

private:
    bool m_fullSet;
};

// "lgView_CombinedCompetitors": the competitors a run can use, those of its event and its own,
// one row per car registration; a run's competitor replaces the event's of the same registration.
// Row ids come from a running counter, so they stay unique after removals. Every competitor
// change of the run or the event sends the removed (0x8027), new (0x8025) and changed (0x8026)
// rows in that order. An event the store no longer holds gives no rows; without the run the view
// stays as it is.
//
// Thread: the result manager's module thread only.
class CCombinedCompetitorView : public CBaseView, public CCompetitorsObserver {
public:
    using CBaseView::CBaseView;
    bool Build() override;
    void Update(int action, CCompetitorsSubject* subject, int value1, int value2) override;
    void UpdateRows();

private:
    // The row of the registration, made when new; put on the changed rows once otherwise.
    CCombinedCompetitorViewRow* RowFor(const std::string& key,
                                       std::map<std::string, CCombinedCompetitorViewRow*>& seen);

    uint32_t m_eventId = 0xFFFFFFFF;  // the run's event; both looked up in the store at each use
    uint32_t m_runId = 0xFFFFFFFF;
    bool m_fullSet = true;
    uint32_t m_nextRowId = 0;
    std::map<std::string, CCombinedCompetitorViewRow*> m_byRegistration;  // into the view's rows
    SRowChanges m_changes;
};

}  // namespace ravelo
