#pragma once

#include <cstdint>

#include "framework/data/BaseTrack.h"
#include "framework/data/DataObjects.h"
#include "framework/data/ModifySection.h"
#include "framework/data/ModifyTimeline.h"
#include "framework/data/ModifyTrackRecord.h"
#include "framework/data/ModifyVector.h"
#include "framework/data/Section.h"
#include "framework/data/Timeline.h"
#include "framework/data/TrackRecord.h"

namespace ravelo {

class CBaseModule;
class CData;
class CMessage;
class CTTBuffer;

// The track of a data store with its concrete timelines, sections and track
// records. It links each section to its timelines, keeps the ordered lists of
// its base (timelines and sections by order byte, records fastest first, the
// best-lap, course and pit sections) and the counts of course and pit
// timelines, follows the data module's messages 34 to 43 and commits the
// change sets of its children. The hooks are empty here; a program's own
// track class fills them.
//
// Used only on the thread of the module that owns the data store.
class CTrack : public CBaseTrack {
public:
    static constexpr uint8_t kNoOrder = 0xFF;

    CTrack(CBaseModule* module, CData* data);
    // Deletes the pending change copies and the children; sends nothing.
    ~CTrack() override;

    // The rest of an add message (33) or of the full data set (3) after the
    // id; for 33 the tracks subject of the store hears action 1 and the
    // result is true.
    bool ReadAdded(CMessage& message);
    // One child (id first) of a track list or of an add message; for an add
    // message the hook runs and the child's subject hears action 1. A child
    // under an id already held updates that one, as its modify message does.
    void ReadTimeline(CMessage& message);
    void ReadSection(CMessage& message);
    void ReadTrackRecord(CMessage& message);
    // Messages 34 to 43 after the track id: 0, or non-zero for another type.
    // Ids the track does not hold change nothing.
    int HandleMessage(CMessage& message);
    // After a track list: the children the list no longer names are removed, each as its
    // delete message would (hook and subject action 3 before it is destroyed).
    void KeepChildren(const STrackChildIds& listed, int ctx1, int ctx2);

    CBaseTimeline* FindTimeline(unsigned id) const { return m_timelinesById.Lookup(id); }
    // The first section in section order with these ends; moves the cursor of
    // the section list.
    CBaseSection* FindSection(unsigned entryTimelineId, unsigned exitTimelineId);

    // Change copies on the change sets, which own them until the commit. The
    // modify copies are full copies of the child given.
    CModifyTimeline* NewTimeline();
    CModifyTimeline* ModifyTimeline(const CBaseTimeline* timeline);
    CModifySection* NewSection();
    CModifySection* ModifySection(const CBaseSection* section);
    CModifyTrackRecord* NewTrackRecord();
    CModifyTrackRecord* ModifyTrackRecord(const CBaseTrackRecord* record);
    // Each sends its message at once (37, 40, 43; context 0).
    void DeleteTimeline(const CBaseTimeline* timeline);
    void DeleteSection(const CBaseSection* section);
    void DeleteTrackRecord(const CBaseTrackRecord* record);
    // 35 and 36 for the timeline copies (always context 0), then 38 and 39
    // for the sections and 41 and 42 for the records with the two values as
    // context; the change sets are cleared.
    void Commit(int ctx1, int ctx2);
    // The timeline part of Commit alone.
    void CommitTimelines(int ctx1, int ctx2);

    // u32 count, then each child of the kind in its buffer form, id order.
    void WriteTimelines(CTTBuffer& buffer) const;
    void WriteSections(CTTBuffer& buffer) const;
    void WriteTrackRecords(CTTBuffer& buffer) const;

    bool HasPit() const { return m_hasPit != 0; }
    uint8_t GetCourseTimelineCount() const { return m_courseTimelineCount; }
    uint8_t GetPitTimelineCount() const { return m_pitTimelineCount; }
    // kNoOrder when there is none.
    uint8_t GetFirstPitTimelineOrder() const { return m_firstPitTimelineOrder; }
    uint8_t GetLastPitExitTimelineOrder() const { return m_lastPitExitTimelineOrder; }

protected:
    virtual void OnAdded(int ctx1, int ctx2) {}
    virtual void OnBeforeModify() {}
    virtual void OnModified(int ctx1, int ctx2) {}
    virtual void OnTimelineAdded(CTimeline* timeline, int ctx1, int ctx2) {}
    virtual void OnBeforeTimelineModify(CTimeline* timeline) {}
    virtual void OnTimelineModified(CTimeline* timeline, int ctx1, int ctx2) {}
    virtual void OnTimelineDeleted(CTimeline* timeline, int ctx1, int ctx2) {}
    virtual void OnSectionAdded(CSection* section, int ctx1, int ctx2) {}
    virtual void OnBeforeSectionModify(CSection* section, int ctx1, int ctx2) {}
    virtual void OnSectionModified(CSection* section, int ctx1, int ctx2) {}
    virtual void OnSectionDeleted(CSection* section, int ctx1, int ctx2) {}
    virtual void OnTrackRecordAdded(CTrackRecord* record, int ctx1, int ctx2) {}
    virtual void OnBeforeTrackRecordModify(CTrackRecord* record) {}
    virtual void OnTrackRecordModified(CTrackRecord* record, int ctx1, int ctx2) {}
    virtual void OnTrackRecordDeleted(CTrackRecord* record, int ctx1, int ctx2) {}

    // Sections start and end at the timelines of their ids, when held.
    void LinkSection(CSection& section);
    // Takes the section out of every timeline's lists.
    void UnlinkSection(CSection& section);
    // Best-lap, course and pit lists and the course and pit indexes.
    void RebuildSectionLists();
    // The course and pit counts and orders.
    void CountTimelines();

    CModifyVector<CBaseTimeline, CModifyTimeline> m_timelineChanges;
    CModifyVector<CBaseSection, CModifySection> m_sectionChanges;
    CModifyVector<CBaseTrackRecord, CModifyTrackRecord> m_trackRecordChanges;
    CBaseModule* m_module;  // not owned
    CData* m_data;          // not owned
    uint32_t m_hasPit = 0;
    uint8_t m_courseTimelineCount = 0;
    uint8_t m_pitTimelineCount = 0;
    uint8_t m_firstPitTimelineOrder = kNoOrder;
    uint8_t m_lastPitExitTimelineOrder = kNoOrder;

private:
    CTimeline* TimelineOf(uint32_t id) const;
    void ReadModified(CMessage& message);
    // The modify messages, also for an add under an id already held; the
    // hooks and the subject only when announce is set.
    void UpdateTimeline(CTimeline& timeline, CMessage& message, bool announce);
    void UpdateSection(CSection& section, CMessage& message, bool announce);
    void UpdateTrackRecord(CTrackRecord& record, CMessage& message, bool announce);
    void RemoveTimeline(CMessage& message);
    void RemoveSection(CMessage& message);
    void RemoveTrackRecord(CMessage& message);
    void RemoveTimeline(uint32_t id, int ctx1, int ctx2);
    void RemoveSection(uint8_t id, int ctx1, int ctx2);
    void RemoveTrackRecord(uint32_t id, int ctx1, int ctx2);
    void SortTimelines();
    void SortSections();
    void SortTrackRecords();
    template <class TCopy>
    void SendCopies(uint16_t type, CObjectVector<TCopy>& copies, int ctx1, int ctx2);
};

}  // namespace ravelo
