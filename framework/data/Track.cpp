/*
 * Keeps a track's timelines, sections and records in step with the messages that arrive for it,
 * and sends out the edits made on this side. HandleMessage picks a read, update or remove method,
 * which changes the id maps and sorted vectors, refreshes the links, lists and counts derived from
 * them, and then tells the handlers and observers. Edits take the other way: they are gathered as
 * change copies, and Commit turns them into messages without touching the held objects. Derived
 * data depends on order: sort first, then link, then rebuild the section lists or count.
 */
#include "framework/data/Track.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "framework/data/Data.h"
#include "framework/data/DataMessages.h"
#include "framework/data/ObjectMessages.h"
#include "framework/kernel/Message.h"

namespace ravelo {

namespace {

// Orders the vector by less; equal keys keep their order.
template <class T, class Less>
void SortVector(CObjectVector<T>& vector, Less less)
{
    // Only pointers are moved. The objects stay where they are, so the id maps and the links
    // between sections and timelines remain valid.
    std::vector<T*> items;
    items.reserve(static_cast<size_t>(vector.GetCount()));
    for (int i = 0; i < vector.GetCount(); ++i)
        items.push_back(vector.GetAt(static_cast<unsigned>(i)));
    std::stable_sort(items.begin(), items.end(), less);
    vector.Clear();
    for (T* item : items)
        vector.Add(item);
}

// A copy of the held child that reads the rest of the message; the held one
// takes it only when it was read whole.
template <class TBase>
bool ReadCopy(const TBase& held, CMessage& message, TBase& read)
{
    // Starting from the held values keeps whatever Serialize does not read. A message that ends
    // early spoils only this copy, and the caller leaves the held object as it was.
    read = held;
    read.Serialize(message, true);
    return !message.IsReadFailed();
}

// Any one of these flags on either end makes a section a pit section in RebuildSectionLists.
constexpr uint8_t kPitFlags = CBaseTimeline::kFlagInPit | CBaseTimeline::kFlagPitIn | CBaseTimeline::kFlagPitOut;

}  // namespace

CTrack::CTrack(CBaseModule* module, CData* data) : m_module(module), m_data(data) {}

CTrack::~CTrack() = default;

// Null for an unknown id and also for an entry that is not a CTimeline; the callers treat both as
// not held.
CTimeline* CTrack::TimelineOf(uint32_t id) const { return dynamic_cast<CTimeline*>(m_timelinesById.Lookup(id)); }

// --- Links, lists and counts ------------------------------------------------------

void CTrack::LinkSection(CSection& section)
{
    // Ids are resolved against the timelines held at this moment, and an unknown id leaves the
    // pointer null. An earlier link is overwritten but not taken out of the old timeline's list,
    // so a section that is already linked must go through UnlinkSection first.
    section.m_entry = TimelineOf(section.m_entryTimelineId);
    if (section.m_entry != nullptr)
        section.m_entry->m_startingSections.Add(&section, true);
    section.m_exit = TimelineOf(section.m_exitTimelineId);
    if (section.m_exit != nullptr)
        section.m_exit->m_endingSections.Add(&section, true);
}

void CTrack::UnlinkSection(CSection& section)
{
    // Walks every timeline instead of following m_entry and m_exit, so it does not depend on what
    // the section points at now. The section's own pointers are left unchanged.
    CObjectMap<uint32_t, CBaseTimeline>::Position position;
    for (CBaseTimeline* t = m_timelinesById.GetFirst(position); t != nullptr; t = m_timelinesById.GetNext(position)) {
        if (auto* timeline = dynamic_cast<CTimeline*>(t)) {
            timeline->m_startingSections.Remove(&section);
            timeline->m_endingSections.Remove(&section);
        }
    }
}

void CTrack::RebuildSectionLists()
{
    // Depends on m_sections being sorted and linked, because the indices given below follow its
    // order.
    m_bestLapSections.Clear();
    m_courseSections.Clear();
    m_pitSections.Clear();
    for (int i = 0; i < m_sections.GetCount(); ++i) {
        CBaseSection* section = m_sections.GetAt(static_cast<unsigned>(i));
        // Tested before the link check, so a best-lap section is listed even when one of its ends
        // is not linked.
        if ((section->m_flags & CBaseSection::kFlagBestLap) != 0)
            m_bestLapSections.Add(section);
        auto* linked = dynamic_cast<CSection*>(section);
        if (linked == nullptr || linked->m_entry == nullptr || linked->m_exit == nullptr)
            continue;
        // One pit flag at either end is enough. Each list numbers its own sections: course, pit,
        // course gives track indices 0 and 1 to the outer two and pit index 0 to the middle one.
        if (((linked->m_entry->m_flags | linked->m_exit->m_flags) & kPitFlags) != 0) {
            section->m_pitIndex = static_cast<uint8_t>(m_pitSections.GetCount());
            section->m_trackIndex = CBaseSection::kNoIndex;
            m_pitSections.Add(section);
        } else {
            section->m_trackIndex = static_cast<uint8_t>(m_courseSections.GetCount());
            section->m_pitIndex = CBaseSection::kNoIndex;
            m_courseSections.Add(section);
        }
    }
}

void CTrack::CountTimelines()
{
    // Everything is counted anew, so no caller has to adjust single counts. With track orders 0 to
    // 2, the first-after-pit-out flag on 1, and pit orders 3 and 4, the result is 3 and 2
    // timelines, first pit order 3 and pit exit order 1.
    m_hasPit = 0;
    m_courseTimelineCount = 0;
    m_pitTimelineCount = 0;
    m_firstPitTimelineOrder = kNoOrder;
    m_lastPitExitTimelineOrder = kNoOrder;
    for (int i = 0; i < m_timelines.GetCount(); ++i) {
        const CBaseTimeline* timeline = m_timelines.GetAt(static_cast<unsigned>(i));
        if ((timeline->m_flags & CBaseTimeline::kFlagInPit) != 0) {
            ++m_pitTimelineCount;
            // Takes the first pit timeline in the list, which is the one with the lowest order
            // only because SortTimelines has run before.
            if (m_firstPitTimelineOrder == kNoOrder)
                m_firstPitTimelineOrder = timeline->m_order;
        } else {
            ++m_courseTimelineCount;
            if ((timeline->m_flags & CBaseTimeline::kFlagFirstAfterPitOut) != 0)
                m_lastPitExitTimelineOrder = timeline->m_order;
        }
    }
    m_hasPit = m_pitTimelineCount != 0 ? 1 : 0;
}

void CTrack::SortTimelines()
{
    SortVector(m_timelines, [](const CBaseTimeline* a, const CBaseTimeline* b) { return a->m_order < b->m_order; });
}

void CTrack::SortSections()
{
    SortVector(m_sections, [](const CBaseSection* a, const CBaseSection* b) { return a->m_order < b->m_order; });
}

void CTrack::SortTrackRecords()
{
    // The shortest lap time comes first; records with equal times keep their places.
    SortVector(m_trackRecords,
               [](const CBaseTrackRecord* a, const CBaseTrackRecord* b) { return a->m_lapTime < b->m_lapTime; });
}

// --- The track and its children from the data module --------------------------------

bool CTrack::ReadAdded(CMessage& message)
{
    // Linking waits until the whole track is read, since LinkSection needs the timelines in the
    // map by then.
    Serialize(message, true);
    CObjectMap<uint32_t, CBaseSection>::Position position;
    for (CBaseSection* s = m_sectionsById.GetFirst(position); s != nullptr; s = m_sectionsById.GetNext(position)) {
        if (auto* section = dynamic_cast<CSection*>(s))
            LinkSection(*section);
    }
    RebuildSectionLists();
    CountTimelines();
    // A full set updates the data silently: no handler or observer is called, and false tells the
    // caller that nothing was announced.
    if (message.GetType() == DATA_FULL_SET)
        return false;
    OnAdded(ContextLow(message), ContextHigh(message));
    m_data->CTracksSubject::Notify(1, this, ContextLow(message), ContextHigh(message));
    return true;
}

void CTrack::ReadTimeline(CMessage& message)
{
    const bool announce = message.GetType() != DATA_FULL_SET;
    uint32_t id = 0;
    message.Read(id);
    if (message.IsReadFailed())
        return;
    // An add for an id already held becomes an update, so a repeated message creates no second
    // timeline and pointers to the held one stay valid.
    if (CTimeline* held = TimelineOf(id)) {
        UpdateTimeline(*held, message, announce);
        return;
    }
    // The unique_ptr frees the new timeline on the early return below; release gives it up only
    // once the message has proved whole.
    auto timeline = std::make_unique<CTimeline>();
    timeline->Serialize(message, true);
    // TimelineOf is also null for an entry of another type. The plain lookup keeps such an entry
    // from being replaced in the map.
    if (message.IsReadFailed() || m_timelinesById.Lookup(id) != nullptr)
        return;
    timeline->m_id = id;
    CTimeline* added = timeline.release();
    m_timelinesById.SetAt(id, added);
    m_timelines.Add(added);
    // Sorting comes before counting because CountTimelines takes the first pit timeline in list
    // order.
    SortTimelines();
    CountTimelines();
    if (!announce)
        return;
    OnTimelineAdded(added, ContextLow(message), ContextHigh(message));
    // The first argument of Notify is the action: in this class 1 goes with an add, 2 with a
    // change and 3 with a removal.
    CTimelinesSubject::Notify(1, added, ContextLow(message), ContextHigh(message));
}

void CTrack::ReadSection(CMessage& message)
{
    const bool announce = message.GetType() != DATA_FULL_SET;
    uint8_t id = 0;
    message.Read(id);
    if (message.IsReadFailed())
        return;
    // Follows the same path as ReadTimeline, with an id of one byte in the message.
    if (auto* held = dynamic_cast<CSection*>(m_sectionsById.Lookup(id))) {
        UpdateSection(*held, message, announce);
        return;
    }
    auto section = std::make_unique<CSection>();
    section->Serialize(message, true);
    if (message.IsReadFailed() || m_sectionsById.Lookup(id) != nullptr)
        return;
    section->m_uniqueId = id;
    CSection* added = section.release();
    m_sectionsById.SetAt(id, added);
    m_sections.Add(added);
    // The order of these three matters: the rebuild numbers sections by their sorted place and
    // skips those whose ends are not linked yet.
    SortSections();
    LinkSection(*added);
    RebuildSectionLists();
    if (!announce)
        return;
    OnSectionAdded(added, ContextLow(message), ContextHigh(message));
    CSectionsSubject::Notify(1, added, ContextLow(message), ContextHigh(message));
}

void CTrack::ReadTrackRecord(CMessage& message)
{
    const bool announce = message.GetType() != DATA_FULL_SET;
    uint32_t id = 0;
    message.Read(id);
    if (message.IsReadFailed())
        return;
    if (auto* held = dynamic_cast<CTrackRecord*>(m_trackRecordsById.Lookup(id))) {
        UpdateTrackRecord(*held, message, announce);
        return;
    }
    auto record = std::make_unique<CTrackRecord>();
    record->Serialize(message, true);
    if (message.IsReadFailed() || m_trackRecordsById.Lookup(id) != nullptr)
        return;
    record->m_id = id;
    CTrackRecord* added = record.release();
    m_trackRecordsById.SetAt(id, added);
    m_trackRecords.Add(added);
    // Records have no links or derived lists, so sorting by lap time is all that an add needs.
    SortTrackRecords();
    if (!announce)
        return;
    OnTrackRecordAdded(added, ContextLow(message), ContextHigh(message));
    CTrackRecordsSubject::Notify(1, added, ContextLow(message), ContextHigh(message));
}

void CTrack::UpdateTimeline(CTimeline& timeline, CMessage& message, bool announce)
{
    CBaseTimeline read;
    if (!ReadCopy<CBaseTimeline>(timeline, message, read))
        return;
    // Called once the message has proved whole but before the assignment, so the handler still
    // sees the old values and is not called for a message that is dropped.
    if (announce)
        OnBeforeTimelineModify(&timeline);
    // Assigns the base part only. The lists of starting and ending sections belong to CTimeline
    // and must survive the update.
    static_cast<CBaseTimeline&>(timeline) = read;
    SortTimelines();
    CountTimelines();
    // The pit flags decide which list a section belongs to.
    RebuildSectionLists();
    if (!announce)
        return;
    OnTimelineModified(&timeline, ContextLow(message), ContextHigh(message));
    CTimelinesSubject::Notify(2, &timeline, ContextLow(message), ContextHigh(message));
}

void CTrack::UpdateSection(CSection& section, CMessage& message, bool announce)
{
    CBaseSection read;
    if (!ReadCopy<CBaseSection>(section, message, read))
        return;
    if (announce)
        OnBeforeSectionModify(&section, ContextLow(message), ContextHigh(message));
    // Only the base part is replaced, so m_entry and m_exit still point at the old timelines until
    // LinkSection resolves the new ids.
    static_cast<CBaseSection&>(section) = read;
    SortSections();
    // The timelines' lists follow new entry or exit ids.
    UnlinkSection(section);
    LinkSection(section);
    RebuildSectionLists();
    if (!announce)
        return;
    OnSectionModified(&section, ContextLow(message), ContextHigh(message));
    CSectionsSubject::Notify(2, &section, ContextLow(message), ContextHigh(message));
}

void CTrack::UpdateTrackRecord(CTrackRecord& record, CMessage& message, bool announce)
{
    CBaseTrackRecord read;
    if (!ReadCopy<CBaseTrackRecord>(record, message, read))
        return;
    if (announce)
        OnBeforeTrackRecordModify(&record);
    // The lap time may have changed, so the record can move to another place in the sorted list.
    static_cast<CBaseTrackRecord&>(record) = read;
    SortTrackRecords();
    if (!announce)
        return;
    OnTrackRecordModified(&record, ContextLow(message), ContextHigh(message));
    CTrackRecordsSubject::Notify(2, &record, ContextLow(message), ContextHigh(message));
}

void CTrack::ReadModified(CMessage& message)
{
    // The track is read straight into itself, not into a copy, so the record must be known to be
    // whole before the first field changes.
    if (!RecordIsWhole<CBaseTrack>(message))
        return;
    OnBeforeModify();
    // Taken before Serialize can change the state, so ModifiedAction can tell a change of the
    // deleted state from a plain modification.
    const bool wasDeleted = IsDeleted();
    Serialize(message, true);
    OnModified(ContextLow(message), ContextHigh(message));
    m_data->CTracksSubject::Notify(ModifiedAction(wasDeleted, IsDeleted()), this, ContextLow(message),
                                   ContextHigh(message));
}

void CTrack::RemoveTimeline(CMessage& message)
{
    uint32_t id = 0;
    message.Read(id);
    if (!message.IsReadFailed())
        RemoveTimeline(id, ContextLow(message), ContextHigh(message));
}

void CTrack::RemoveTimeline(uint32_t id, int ctx1, int ctx2)
{
    CTimeline* timeline = TimelineOf(id);
    if (timeline == nullptr)
        return;
    // Keeps the timeline alive through the handler and observers below and frees it when the
    // method returns, so they must not hold on to the pointer.
    std::unique_ptr<CTimeline> owned(timeline);
    CObjectMap<uint32_t, CBaseSection>::Position position;
    for (CBaseSection* s = m_sectionsById.GetFirst(position); s != nullptr; s = m_sectionsById.GetNext(position)) {
        if (auto* section = dynamic_cast<CSection*>(s)) {
            // Clears pointers that would otherwise outlive the timeline. The section keeps its
            // timeline ids, so a later LinkSection can resolve them again.
            if (section->m_entry == timeline)
                section->m_entry = nullptr;
            if (section->m_exit == timeline)
                section->m_exit = nullptr;
        }
    }
    m_timelines.Remove(timeline);
    m_timelinesById.RemoveKey(id);
    CountTimelines();
    // A section with an unlinked end belongs to neither list.
    RebuildSectionLists();
    OnTimelineDeleted(timeline, ctx1, ctx2);
    CTimelinesSubject::Notify(3, timeline, ctx1, ctx2);
}

void CTrack::RemoveSection(CMessage& message)
{
    uint8_t id = 0;
    message.Read(id);
    if (!message.IsReadFailed())
        RemoveSection(id, ContextLow(message), ContextHigh(message));
}

void CTrack::RemoveSection(uint8_t id, int ctx1, int ctx2)
{
    auto* section = dynamic_cast<CSection*>(m_sectionsById.Lookup(id));
    if (section == nullptr)
        return;
    std::unique_ptr<CSection> owned(section);
    // Must come before the section is freed, as the timelines' lists hold plain pointers to it.
    UnlinkSection(*section);
    m_sections.Remove(section);
    m_sectionsById.RemoveKey(id);
    RebuildSectionLists();
    // The handler and observers run after the removal and find lists that no longer contain the
    // section.
    OnSectionDeleted(section, ctx1, ctx2);
    CSectionsSubject::Notify(3, section, ctx1, ctx2);
}

void CTrack::RemoveTrackRecord(CMessage& message)
{
    uint32_t id = 0;
    message.Read(id);
    if (!message.IsReadFailed())
        RemoveTrackRecord(id, ContextLow(message), ContextHigh(message));
}

void CTrack::RemoveTrackRecord(uint32_t id, int ctx1, int ctx2)
{
    auto* record = dynamic_cast<CTrackRecord*>(m_trackRecordsById.Lookup(id));
    if (record == nullptr)
        return;
    std::unique_ptr<CTrackRecord> owned(record);
    // Unlike timelines and sections, a record is announced first and removed afterwards, so the
    // handler and observers can still find it in the track.
    OnTrackRecordDeleted(record, ctx1, ctx2);
    CTrackRecordsSubject::Notify(3, record, ctx1, ctx2);
    m_trackRecords.Remove(record);
    m_trackRecordsById.RemoveKey(id);
}

void CTrack::KeepChildren(const STrackChildIds& listed, int ctx1, int ctx2)
{
    // The ids are collected first and removed afterwards, because a removal takes entries out of
    // the very map being walked. With 1, 2 and 3 held and 1 and 3 listed, only 2 is removed.
    std::vector<uint32_t> timelines;
    std::vector<uint8_t> sections;
    std::vector<uint32_t> records;
    CObjectMap<uint32_t, CBaseTimeline>::Position t;
    for (CBaseTimeline* each = m_timelinesById.GetFirst(t); each != nullptr; each = m_timelinesById.GetNext(t))
        if (listed.timelines.count(each->m_id) == 0)
            timelines.push_back(each->m_id);
    CObjectMap<uint32_t, CBaseSection>::Position s;
    for (CBaseSection* each = m_sectionsById.GetFirst(s); each != nullptr; each = m_sectionsById.GetNext(s))
        if (listed.sections.count(each->m_uniqueId) == 0)
            sections.push_back(static_cast<uint8_t>(each->m_uniqueId));
    CObjectMap<uint32_t, CBaseTrackRecord>::Position r;
    for (CBaseTrackRecord* each = m_trackRecordsById.GetFirst(r); each != nullptr; each = m_trackRecordsById.GetNext(r))
        if (listed.records.count(each->m_id) == 0)
            records.push_back(each->m_id);
    // Records and sections first: a timeline's removal unlinks the sections that end at it.
    for (uint32_t id : records)
        RemoveTrackRecord(id, ctx1, ctx2);
    for (uint8_t id : sections)
        RemoveSection(id, ctx1, ctx2);
    for (uint32_t id : timelines)
        RemoveTimeline(id, ctx1, ctx2);
}

// Returns 0 for each type it knows, even when the message was cut short or named an unknown id,
// and 1 for a type that it leaves to the caller.
int CTrack::HandleMessage(CMessage& message)
{
    switch (message.GetType()) {
    case TRACK_MODIFY:
        ReadModified(message);
        return 0;
    case TIMELINE_ADD:
        ReadTimeline(message);
        return 0;
    case TIMELINE_MODIFY: {
        uint32_t id = 0;
        message.Read(id);
        // A modify for an id that is not held is dropped; unlike an add, it never creates a child.
        CTimeline* held = message.IsReadFailed() ? nullptr : TimelineOf(id);
        if (held != nullptr)
            UpdateTimeline(*held, message, true);
        return 0;
    }
    case SECTION_MODIFY: {
        uint8_t id = 0;
        message.Read(id);
        auto* held = message.IsReadFailed() ? nullptr : dynamic_cast<CSection*>(m_sectionsById.Lookup(id));
        if (held != nullptr)
            UpdateSection(*held, message, true);
        return 0;
    }
    case TRACK_RECORD_MODIFY: {
        uint32_t id = 0;
        message.Read(id);
        auto* held = message.IsReadFailed() ? nullptr : dynamic_cast<CTrackRecord*>(m_trackRecordsById.Lookup(id));
        if (held != nullptr)
            UpdateTrackRecord(*held, message, true);
        return 0;
    }
    case TIMELINE_DELETE:
        RemoveTimeline(message);
        return 0;
    case SECTION_ADD:
        ReadSection(message);
        return 0;
    case SECTION_DELETE:
        RemoveSection(message);
        return 0;
    case TRACK_RECORD_ADD:
        ReadTrackRecord(message);
        return 0;
    case TRACK_RECORD_DELETE:
        RemoveTrackRecord(message);
        return 0;
    default:
        return 1;
    }
}

// --- Lookups ------------------------------------------------------------------------

CBaseSection* CTrack::FindSection(unsigned entryTimelineId, unsigned exitTimelineId)
{
    // Compares the stored ids, not the links, so a section with an unlinked end is found too. The
    // vector keeps the walk's position itself, so another GetFirst on m_sections inside this loop
    // would disturb it.
    for (CBaseSection* s = m_sections.GetFirst(); s != nullptr; s = m_sections.GetNext()) {
        if (s->m_entryTimelineId == entryTimelineId && s->m_exitTimelineId == exitTimelineId)
            return s;
    }
    return nullptr;
}

// --- Change copies and the commit ---------------------------------------------------

CModifyTimeline* CTrack::NewTimeline() { return m_timelineChanges.AddNewCopy(nullptr); }

// The caller edits the returned copy; the held timeline changes only when a message for it comes
// in. Commit empties the change lists, so the copy must not be used after it.
CModifyTimeline* CTrack::ModifyTimeline(const CBaseTimeline* timeline)
{
    return m_timelineChanges.AddModifiedCopy(timeline);
}

CModifySection* CTrack::NewSection() { return m_sectionChanges.AddNewCopy(nullptr); }

CModifySection* CTrack::ModifySection(const CBaseSection* section) { return m_sectionChanges.AddModifiedCopy(section); }

CModifyTrackRecord* CTrack::NewTrackRecord() { return m_trackRecordChanges.AddNewCopy(nullptr); }

CModifyTrackRecord* CTrack::ModifyTrackRecord(const CBaseTrackRecord* record)
{
    return m_trackRecordChanges.AddModifiedCopy(record);
}

// Only sends the request. The timeline stays in the track until a TIMELINE_DELETE reaches
// HandleMessage, and a null is ignored.
void CTrack::DeleteTimeline(const CBaseTimeline* timeline)
{
    if (timeline == nullptr)
        return;
    std::unique_ptr<CMessage> message = NewOwnerMessage(*m_data, TIMELINE_DELETE, m_id);
    message->Write(timeline->m_id);
    SendThroughModule(m_module, std::move(message));
}

void CTrack::DeleteSection(const CBaseSection* section)
{
    if (section == nullptr)
        return;
    std::unique_ptr<CMessage> message = NewOwnerMessage(*m_data, SECTION_DELETE, m_id);
    // Sections are identified by m_uniqueId, whereas timelines and records go by m_id.
    message->Write(section->m_uniqueId);
    SendThroughModule(m_module, std::move(message));
}

void CTrack::DeleteTrackRecord(const CBaseTrackRecord* record)
{
    if (record == nullptr)
        return;
    std::unique_ptr<CMessage> message = NewOwnerMessage(*m_data, TRACK_RECORD_DELETE, m_id);
    message->Write(record->m_id);
    SendThroughModule(m_module, std::move(message));
}

template <class TCopy>
void CTrack::SendCopies(uint16_t type, CObjectVector<TCopy>& copies, int ctx1, int ctx2)
{
    // Each copy travels in a message of its own that names this track as the owner, so the changes
    // arrive one by one and not as a single step.
    for (TCopy* copy = copies.GetFirst(); copy != nullptr; copy = copies.GetNext()) {
        std::unique_ptr<CMessage> message = NewOwnerMessage(*m_data, type, m_id, ctx1, ctx2);
        copy->Serialize(*message, false);
        SendThroughModule(m_module, std::move(message));
    }
}

void CTrack::CommitTimelines(int, int)
{
    // Timelines always travel with context 0.
    SendCopies(TIMELINE_ADD, m_timelineChanges.GetAddList(), 0, 0);
    SendCopies(TIMELINE_MODIFY, m_timelineChanges.GetModifyList(), 0, 0);
    // Cleared after sending, so a second commit does not send the same changes again.
    m_timelineChanges.Clear();
}

void CTrack::Commit(int ctx1, int ctx2)
{
    // Timelines go out ahead of the sections, as LinkSection finds only those already held when a
    // section is read.
    CommitTimelines(ctx1, ctx2);
    SendCopies(SECTION_ADD, m_sectionChanges.GetAddList(), ctx1, ctx2);
    SendCopies(SECTION_MODIFY, m_sectionChanges.GetModifyList(), ctx1, ctx2);
    m_sectionChanges.Clear();
    SendCopies(TRACK_RECORD_ADD, m_trackRecordChanges.GetAddList(), ctx1, ctx2);
    SendCopies(TRACK_RECORD_MODIFY, m_trackRecordChanges.GetModifyList(), ctx1, ctx2);
    m_trackRecordChanges.Clear();
}

// --- Writers --------------------------------------------------------------------------

namespace {

template <class T>
void WriteChildren(const CObjectMap<uint32_t, T>& map, CTTBuffer& buffer)
{
    // The count goes first so that a reader knows how many children follow. They are written in
    // the map's order, not in the sorted order of the vectors.
    buffer.Write(static_cast<uint32_t>(map.GetCount()));
    typename CObjectMap<uint32_t, T>::Position position;
    for (T* child = map.GetFirst(position); child != nullptr; child = map.GetNext(position))
        child->Serialize(buffer, false);
}

}  // namespace

void CTrack::WriteTimelines(CTTBuffer& buffer) const { WriteChildren(m_timelinesById, buffer); }

void CTrack::WriteSections(CTTBuffer& buffer) const { WriteChildren(m_sectionsById, buffer); }

void CTrack::WriteTrackRecords(CTTBuffer& buffer) const { WriteChildren(m_trackRecordsById, buffer); }

}  // namespace ravelo
