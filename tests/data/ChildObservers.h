#pragma once
// Observers of the children of one event, run, merge or track, and a
// recorder of the calls a child container makes to its owner. Each writes
// what reaches it into the store log (StoreTestObjects.h), prefixed with its
// name, so that a test sees notifications and messages in one sequence:
//   "<name> competitors <action> <lo> <hi>"   and likewise announcements,
//   rows, ranges; "<name> passings <action> <count or -> <lo> <hi>";
//   "<name> timelines|sections|records <action> <id> <lo> <hi>".

#include <cstdint>
#include <functional>
#include <string>

#include "StoreTestObjects.h"
#include "framework/data/AnnouncementContainerCallback.h"
#include "framework/data/BaseSection.h"
#include "framework/data/BaseTimeline.h"
#include "framework/data/BaseTrackRecord.h"
#include "framework/data/CompetitorContainerCallback.h"
#include "framework/data/Subjects.h"

namespace ravelo::test {

inline void NoteChild(const std::string& name, const char* kind, int action, const std::string& what, int lo, int hi)
{
    Note(name + " " + kind + " " + std::to_string(action) + (what.empty() ? "" : " " + what) + " " +
         std::to_string(lo) + " " + std::to_string(hi));
}

class ChildObserver : public CCompetitorsObserver,
                      public CAnnouncementsObserver,
                      public CMergeRowsObserver,
                      public CRangesObserver,
                      public CPassingsObserver,
                      public CTimelinesObserver,
                      public CSectionsObserver,
                      public CTrackRecordsObserver {
public:
    explicit ChildObserver(std::string name) : m_name(std::move(name)) {}
    // Detaches from every subject; an owner's override runs for each.
    ~ChildObserver() override = default;

    void Update(int action, CCompetitorsSubject*, int lo, int hi) override
    {
        NoteChild(m_name, "competitors", action, "", lo, hi);
        if (onCompetitors)
            onCompetitors(action);
    }
    void Update(int action, CAnnouncementsSubject*, int lo, int hi) override
    {
        NoteChild(m_name, "announcements", action, "", lo, hi);
    }
    void Update(int action, CMergeRowsSubject*, int lo, int hi) override
    {
        NoteChild(m_name, "rows", action, "", lo, hi);
        if (onRows)
            onRows(action);
    }
    void Update(int action, CBaseRange* range, int lo, int hi) override
    {
        NoteChild(m_name, "ranges", action,
                  range ? std::to_string(range->m_begin) + "-" + std::to_string(range->m_end) : "-", lo, hi);
    }
    void Update(int action, CObjectVector<CBasePassing>* passings, int lo, int hi) override
    {
        NoteChild(m_name, "passings", action, passings ? std::to_string(passings->GetCount()) : "-", lo, hi);
    }
    void Update(int action, CBaseTimeline* timeline, int lo, int hi, CTimelinesSubject*) override
    {
        NoteChild(m_name, "timelines", action, timeline ? HexId(timeline->m_id) : "-", lo, hi);
    }
    void Update(int action, CBaseSection* section, int lo, int hi, CSectionsSubject*) override
    {
        NoteChild(m_name, "sections", action, section ? std::to_string(section->m_uniqueId) : "-", lo, hi);
    }
    void Update(int action, CBaseTrackRecord* record, int lo, int hi) override
    {
        NoteChild(m_name, "records", action, record ? HexId(record->m_id) : "-", lo, hi);
    }

    // Runs inside the notification, after the line is written.
    std::function<void(int)> onCompetitors;
    std::function<void(int)> onRows;

private:
    std::string m_name;
};

// What a child container tells its owner, with what its working lists hold
// at that moment: "<name> <kind> <what> <lo> <hi> [ids]".
template <class TContainer>
class ContainerCalls : public CCompetitorContainerCallback, public CAnnouncementContainerCallback {
public:
    explicit ContainerCalls(std::string name) : m_name(std::move(name)) {}
    TContainer* container = nullptr;

    void CompetitorsAdded(int lo, int hi) override { Line("competitors added", lo, hi, Changed()); }
    void CompetitorsModified(int lo, int hi) override { Line("competitors modified", lo, hi, Changed()); }
    void CompetitorsDeleted(int lo, int hi) override { Line("competitors deleted", lo, hi, Deleted()); }
    void AnnouncementsLoaded(int lo, int hi) override { Line("announcements loaded", lo, hi, ""); }
    void AnnouncementsAdded(int lo, int hi) override { Line("announcements added", lo, hi, Changed()); }
    void AnnouncementsModified(int lo, int hi) override { Line("announcements modified", lo, hi, Changed()); }
    void AnnouncementsDeleted(int lo, int hi) override { Line("announcements deleted", lo, hi, Deleted()); }

private:
    template <class TList>
    static std::string Ids(TList& list)
    {
        std::string out;
        for (int i = 0; i < list.GetCount(); ++i)
            out += (out.empty() ? "" : ",") + std::to_string(list.GetAt(static_cast<unsigned>(i))->m_id);
        return "[" + out + "]";
    }
    std::string Changed() const { return container ? Ids(container->GetChanged()) : ""; }
    std::string Deleted() const { return container ? Ids(container->GetDeleted()) : ""; }
    void Line(const char* what, int lo, int hi, const std::string& ids)
    {
        Note(m_name + " " + what + " " + std::to_string(lo) + " " + std::to_string(hi) +
             (ids.empty() ? "" : " " + ids));
    }

    std::string m_name;
};

}  // namespace ravelo::test
