/*
 * Holds a track with its timelines, sections and track records, changes them on client messages
 * and converts them to and from the stored record. A message changes one child and is broadcast in
 * turn; timeline and section changes then renumber the sections, which may send further modify
 * messages. Reading takes the same children from a buffer without broadcasting, converting older
 * layouts and texts on the way. Sections are sorted by the order of the timelines they start and
 * end at, so timelines have to be in place and numbered first. The maps own the children, and an
 * insert deletes the one it replaces.
 */
#include "server/DMTrack.h"

#include <algorithm>
#include <memory>

#include "framework/data/DataMessages.h"
#include "framework/data/FieldIo.h"
#include "framework/data/ListIo.h"
#include "framework/data/TimelineOrder.h"
#include "framework/kernel/Message.h"
#include "server/DMFieldList.h"
#include "server/DMOwner.h"
#include "server/DMTextConversion.h"

namespace ravelo {

namespace {

// From this data version on, section records hold their timeline ids in full width; older ones
// hold one byte for each. A version between this and the next constant has the wide ids but no
// stop timeout.
constexpr uint32_t kFirstSectionIdsVersion = 0x03020000;
constexpr uint32_t kFirstStopTimeoutVersion = 0x0302028B;

// SetAt returns the object that had the key before. Putting the same object in again returns that
// object, which must then survive; a null replaced object is harmless to delete.
void DeleteReplaced(CTTObject* replaced, CTTObject* kept)
{
    if (replaced != kept)
        delete replaced;
}

// A list of the pointers in map order, which callers can sort without touching the map. The map
// still owns the children, so the list is good only while they stay in it.
template <class T>
std::vector<T*> Children(const CObjectMap<uint32_t, T>& map)
{
    std::vector<T*> children;
    typename CObjectMap<uint32_t, T>::Position at;
    for (T* child = map.GetFirst(at); child != nullptr; child = map.GetNext(at))
        children.push_back(child);
    return children;
}

// Writes a u32 count and then the buffer form of each child. That form begins with the child's id,
// while Serialize in the reading direction starts after it, so readers take the id themselves
// first.
template <class T>
void WriteChildren(CTTBuffer& buffer, const CObjectMap<uint32_t, T>& map)
{
    buffer.Write(static_cast<uint32_t>(map.GetCount()));
    for (T* child : Children(map))
        child->Serialize(buffer, false);
}

// Reads a child's buffer body into a copy; the child takes it only when the body was whole.
template <class T>
bool ReadOver(T& child, CTTBuffer& buffer)
{
    // Starting from a copy keeps the id and whatever else the body does not carry. A body that is
    // too short leaves the child as it was.
    T read(child);
    read.Serialize(buffer, true);
    if (buffer.IsReadFailed())
        return false;
    child = read;
    return true;
}

bool ReadTimelineRecord(CTTBuffer& buffer, uint32_t version, CDMTimeline& timeline)
{
    buffer.Read(timeline.m_id).Read(timeline.m_flags).ReadText(timeline.m_name).ReadText(timeline.m_shortName);
    buffer.Read(timeline.m_order);
    fieldio::ReadDouble(buffer, timeline.m_distanceFromSf);
    fieldio::ReadDouble(buffer, timeline.m_xPos);
    fieldio::ReadDouble(buffer, timeline.m_yPos);
    // The texts are converted before the timeline reaches the map, so the track holds UTF-8 only,
    // whatever version wrote the record.
    if (version < kUtf8DataVersion) {
        ConvertTextToUtf8(timeline.m_name);
        ConvertTextToUtf8(timeline.m_shortName);
    }
    // A record may mark a pit entry or exit without the general pit flag. It is added here because
    // the sorting and the active lists look at kFlagInPit alone.
    if ((timeline.m_flags & (CBaseTimeline::kFlagPitIn | CBaseTimeline::kFlagPitOut)) != 0)
        timeline.m_flags |= CBaseTimeline::kFlagInPit;
    return !buffer.IsReadFailed();
}

// The fields and their order have to match ReadTimelineRecord, which has no version check on the
// layout: a field added here needs one there.
void WriteTimelineRecord(CTTBuffer& buffer, const CBaseTimeline& timeline)
{
    buffer.Write(timeline.m_id).Write(timeline.m_flags).WriteText(timeline.m_name).WriteText(timeline.m_shortName);
    buffer.Write(timeline.m_order);
    fieldio::WriteDouble(buffer, timeline.m_distanceFromSf);
    fieldio::WriteDouble(buffer, timeline.m_xPos);
    fieldio::WriteDouble(buffer, timeline.m_yPos);
}

}  // namespace

bool CDMSection::ReadRecord(CTTBuffer& buffer, uint32_t version)
{
    CDMSection& section = *this;
    buffer.Read(section.m_uniqueId).Read(section.m_flags).ReadText(section.m_name).ReadText(section.m_shortName);
    fieldio::ReadDouble(buffer, section.m_length);
    // The width of the ids depends on the writer's version, and a wrong choice would shift every
    // field after them.
    if (version >= kFirstSectionIdsVersion) {
        buffer.Read(section.m_entryTimelineId).Read(section.m_exitTimelineId).Read(section.m_order);
        // Records without the field leave the timeout at the value the section was made with.
        if (version >= kFirstStopTimeoutVersion)
            buffer.Read(section.m_stopTimeout);
    } else {
        // Read into single bytes first, since reading into the wider members would take bytes of
        // the next fields. An entry byte of 7 becomes timeline id 7.
        uint8_t entry = 0;
        uint8_t exit = 0;
        buffer.Read(entry).Read(exit).Read(section.m_order);
        section.m_entryTimelineId = entry;
        section.m_exitTimelineId = exit;
    }
    if (version < kUtf8DataVersion) {
        ConvertTextToUtf8(section.m_name);
        ConvertTextToUtf8(section.m_shortName);
    }
    return !buffer.IsReadFailed();
}

bool CDMTrackRecord::ReadRecord(CTTBuffer& buffer, uint32_t version)
{
    // Serialize reads only what follows the id, so the id is taken first. WriteChildren produces
    // this same form when the track is stored.
    buffer.Read(m_id);
    Serialize(buffer, true);
    if (version < kUtf8DataVersion) {
        ConvertTextToUtf8(m_class);
        ConvertTextToUtf8(m_comment);
    }
    return !buffer.IsReadFailed();
}

namespace {

// Writes the newest layout, with wide ids and the stop timeout, whatever version the section was
// read from. CDMSection::ReadRecord reads it back through its newest branch.
void WriteSectionRecord(CTTBuffer& buffer, const CBaseSection& section)
{
    buffer.Write(section.m_uniqueId).Write(section.m_flags).WriteText(section.m_name).WriteText(section.m_shortName);
    fieldio::WriteDouble(buffer, section.m_length);
    buffer.Write(section.m_entryTimelineId)
        .Write(section.m_exitTimelineId)
        .Write(section.m_order)
        .Write(section.m_stopTimeout);
}

}  // namespace

CDMTrack::CDMTrack(CDMOwner& owner) : m_owner(owner) {}

CDMTrack::~CDMTrack() = default;

void CDMTrack::CopySettings(const CBaseTrack& other)
{
    // The buffer form carries exactly the settings.
    CTTBuffer form(256);
    // Serialize works in both directions and is therefore not const; with false it only writes, so
    // the other track can be passed.
    const_cast<CBaseTrack&>(other).Serialize(form, false);
    // Skips the id at the start of the form, so this track takes over the settings but keeps its
    // own id.
    form.SetPosition(sizeof(uint32_t));
    Serialize(form, true);
}

void CDMTrack::FitValues(const CDMFieldList& fields) { fields.FitValues(m_fieldValues); }

// Later values move down by one: removing index 1 from A, B, C leaves A, C. An index outside the
// list changes nothing.
void CDMTrack::RemoveValue(int index)
{
    if (index >= 0 && static_cast<size_t>(index) < m_fieldValues.size())
        m_fieldValues.erase(m_fieldValues.begin() + index);
}

void CDMTrack::ValidatePhotocell()
{
    // A timeout of 0 is left alone. Any other is brought into range and then raised to the
    // separation if shorter: 300 with a separation of 600 becomes 400 and then 600.
    if (m_photocellTimeout != 0) {
        if (m_photocellTimeout < 400 || m_photocellTimeout > 10000)
            m_photocellTimeout = 400;
        if (m_photocellTimeout < m_photocellSeparation)
            m_photocellTimeout = m_photocellSeparation;
    }
    if (m_photocellSeparation < 20 || m_photocellSeparation > 2000)
        m_photocellSeparation = 20;
}

// --- Children -------------------------------------------------------------------------

void CDMTrack::UpdateActiveLists(const CBaseTimeline& timeline)
{
    if ((timeline.m_flags & CBaseTimeline::kFlagLapCounter) != 0) {
        ((timeline.m_flags & CBaseTimeline::kFlagInPit) != 0 ? m_activePit : m_activeCourse).push_back(timeline.m_id);
        return;
    }
    // Removed from both lists, because the pit flag may have changed since the timeline was added
    // and no longer tells which list holds it.
    std::erase(m_activeCourse, timeline.m_id);
    std::erase(m_activePit, timeline.m_id);
}

// The track takes over the timeline. One that had the same id is deleted, so pointers to it must
// not be used after this call.
void CDMTrack::InsertTimeline(CDMTimeline* timeline)
{
    DeleteReplaced(m_timelinesById.SetAt(timeline->m_id, timeline), timeline);
    UpdateActiveLists(*timeline);
}

void CDMTrack::InsertSection(CDMSection* section)
{
    DeleteReplaced(m_sectionsById.SetAt(section->m_uniqueId, section), section);
}

void CDMTrack::InsertTrackRecord(CDMTrackRecord* record)
{
    DeleteReplaced(m_trackRecordsById.SetAt(record->m_id, record), record);
    // Keeps the next id above every record in the map: inserting record 12 while the next id is 5
    // moves it to 13. TRACK_RECORD_ADD relies on this for a free id.
    if (record->m_id >= m_nextRecordId)
        m_nextRecordId = record->m_id + 1;
}

// Numbers the timelines from 0 without gaps, course before pit. Course timelines 4 and 9, both
// with order 2, and pit timeline 5 with order 0 come out as 4, 9, 5 with the orders 0, 1, 2.
void CDMTrack::RenumberTimelines(bool broadcast)
{
    std::vector<CBaseTimeline*> timelines = Children(m_timelinesById);
    std::sort(timelines.begin(), timelines.end(), [](const CBaseTimeline* a, const CBaseTimeline* b) {
        const bool pitA = (a->m_flags & CBaseTimeline::kFlagInPit) != 0;
        const bool pitB = (b->m_flags & CBaseTimeline::kFlagInPit) != 0;
        if (pitA != pitB)
            return !pitA;
        if (a->m_order != b->m_order)
            return a->m_order < b->m_order;
        // Equal orders are decided by id, so the result does not depend on how std::sort treats
        // equal elements.
        return a->m_id < b->m_id;
    });
    for (size_t i = 0; i < timelines.size(); ++i) {
        const auto order = static_cast<uint8_t>(i);
        // Timelines already in place are passed over, so clients hear only of those that moved.
        if (timelines[i]->m_order == order)
            continue;
        timelines[i]->m_order = order;
        if (broadcast)
            BroadcastChild(TIMELINE_MODIFY, *timelines[i]);
    }
}

void CDMTrack::OrderLapSequence()
{
    const std::vector<CBaseTimeline*> timelines = Children(m_timelinesById);
    CTimelineOrder order;
    order.BuildFromTimelines({timelines.begin(), timelines.end()});
    // A sequence that does not pass the check leaves the orders from RenumberTimelines and the
    // position mark as they are.
    if (order.Check() != ReorderStatus::Ok)
        return;
    order.Reorder();
    for (const TimelineOrderEntry& e : order.sequence)
        if (CBaseTimeline* timeline = m_timelinesById.Lookup(e.id)) {
            timeline->m_order = e.order;
            timeline->m_overallOrder = e.sequencePosition;
        }
    m_intermediatePositions = 1;
}

// Puts best-lap sections first, then sorts by the order of the entry timeline and, where that is
// equal, of the exit timeline. A section whose timeline is not found comes before one whose
// timeline is. The timeline orders have to be settled before this runs.
void CDMTrack::RenumberSections(bool broadcast)
{
    const auto before = [this](const CBaseSection* a, const CBaseSection* b) {
        const bool bestA = a->IsBestLap();
        const bool bestB = b->IsBestLap();
        if (bestA != bestB)
            return bestA;
        const CBaseTimeline* entryA = GetTimeline(a->m_entryTimelineId);
        const CBaseTimeline* entryB = GetTimeline(b->m_entryTimelineId);
        // Also true when neither entry timeline is found, so both pointers below are null in no
        // case.
        if (entryA == entryB)
            return a->m_order < b->m_order;
        if (entryA == nullptr || entryB == nullptr)
            return entryA == nullptr;
        if (entryA->m_order != entryB->m_order)
            return entryA->m_order < entryB->m_order;
        const CBaseTimeline* exitA = GetTimeline(a->m_exitTimelineId);
        const CBaseTimeline* exitB = GetTimeline(b->m_exitTimelineId);
        if (exitA == exitB)
            return a->m_order < b->m_order;
        if (exitA == nullptr || exitB == nullptr)
            return exitA == nullptr;
        if (exitA->m_order != exitB->m_order)
            return exitA->m_order < exitB->m_order;
        return exitA->m_id < exitB->m_id;
    };
    // The comparison need not be a strict weak order (equal entries compare by section order,
    // others by timeline order): an insertion sort stays within the list whatever it answers.
    std::vector<CBaseSection*> sections = Children(m_sectionsById);
    for (size_t i = 1; i < sections.size(); ++i) {
        for (size_t j = i; j > 0 && before(sections[j], sections[j - 1]); --j)
            std::swap(sections[j], sections[j - 1]);
    }
    // Orders are written only after the sort, because the comparison itself reads them.
    for (size_t i = 0; i < sections.size(); ++i) {
        const auto order = static_cast<uint8_t>(i);
        if (sections[i]->m_order == order)
            continue;
        sections[i]->m_order = order;
        if (broadcast)
            BroadcastChild(SECTION_MODIFY, *sections[i]);
    }
}

// This and the next method give the message form of the children; the stored record uses
// WriteTimelineRecord and WriteSectionRecord instead. Track records have one form for both.
void CDMTrack::WriteTimelines(CTTBuffer& buffer) const { WriteChildren(buffer, m_timelinesById); }

void CDMTrack::WriteSections(CTTBuffer& buffer) const { WriteChildren(buffer, m_sectionsById); }

void CDMTrack::WriteTrackRecords(CTTBuffer& buffer) const { WriteChildren(buffer, m_trackRecordsById); }

// --- Messages -------------------------------------------------------------------------

void CDMTrack::BroadcastChild(uint16_t type, CTTObject& child) const
{
    CMessage message(type, 0, 0, 0);
    // The track's id comes first, then the child's form with its own id, so a receiver can find
    // both.
    message.Write(m_id);
    child.Serialize(message, false);
    m_owner.Broadcast(message);
}

void CDMTrack::BroadcastId(uint16_t type, uint32_t id, bool byte) const
{
    CMessage message(type, 0, 0, 0);
    message.Write(m_id);
    // Section ids travel as one byte and the others as four, matching what OnMessage reads.
    if (byte)
        message.Write(static_cast<uint8_t>(id));
    else
        message.Write(id);
    m_owner.Broadcast(message);
}

void CDMTrack::OnMessage(CMessage& message)
{
    const uint16_t type = message.GetType();
    uint32_t id = 0;
    // Relies on the section message types being consecutive numbers, with SECTION_ADD the lowest
    // and SECTION_DELETE the highest.
    if (type >= SECTION_ADD && type <= SECTION_DELETE) {
        uint8_t uniqueId = 0;
        message.Read(uniqueId);
        id = uniqueId;
    } else {
        message.Read(id);
    }
    if (message.IsReadFailed())
        return;
    switch (type) {
    case TIMELINE_ADD: {
        auto timeline = std::make_unique<CDMTimeline>();
        timeline->m_id = id;
        timeline->Serialize(message, true);
        if (message.IsReadFailed())
            return;
        const auto count = static_cast<unsigned>(m_timelinesById.GetCount());
        if (timeline->m_order > count)
            timeline->m_order = static_cast<uint8_t>(count - 1);
        // The map owns the timeline after the insert, and the plain pointer stays good for the
        // broadcast.
        CDMTimeline* added = timeline.release();
        InsertTimeline(added);
        BroadcastChild(TIMELINE_ADD, *added);
        break;
    }
    case TIMELINE_MODIFY: {
        CBaseTimeline* timeline = m_timelinesById.Lookup(id);
        // An unknown id or a short body ends the message here, with no change and nothing
        // broadcast.
        if (timeline == nullptr || !ReadOver(*timeline, message))
            return;
        UpdateActiveLists(*timeline);
        BroadcastChild(TIMELINE_MODIFY, *timeline);
        break;
    }
    case TIMELINE_DELETE: {
        // This pointer owns the timeline from here on and frees it at the end of the case, after
        // the active lists have been updated from it.
        std::unique_ptr<CBaseTimeline> timeline(m_timelinesById.Lookup(id));
        if (timeline == nullptr)
            return;
        m_timelinesById.RemoveKey(id);
        // Without the lap counter flag UpdateActiveLists takes its removing branch, which clears
        // the id from both lists.
        timeline->m_flags &= static_cast<uint8_t>(~CBaseTimeline::kFlagLapCounter);
        UpdateActiveLists(*timeline);
        BroadcastId(TIMELINE_DELETE, id, false);
        // Closes the gap that is left: after deleting order 1 of 0, 1, 2, the last timeline
        // becomes 1 and is broadcast as modified, after the delete message.
        RenumberTimelines(true);
        break;
    }
    case SECTION_ADD: {
        auto section = std::make_unique<CDMSection>();
        section->m_uniqueId = static_cast<uint8_t>(id);
        section->Serialize(message, true);
        if (message.IsReadFailed())
            return;
        CDMSection* added = section.release();
        InsertSection(added);
        BroadcastChild(SECTION_ADD, *added);
        break;
    }
    case SECTION_MODIFY: {
        CBaseSection* section = m_sectionsById.Lookup(id);
        if (section == nullptr || !ReadOver(*section, message))
            return;
        BroadcastChild(SECTION_MODIFY, *section);
        break;
    }
    case SECTION_DELETE: {
        std::unique_ptr<CBaseSection> section(m_sectionsById.Lookup(id));
        if (section == nullptr)
            return;
        m_sectionsById.RemoveKey(id);
        BroadcastId(SECTION_DELETE, id, true);
        break;
    }
    case TRACK_RECORD_ADD: {
        auto record = std::make_unique<CDMTrackRecord>();
        // The id in the message is not used for a new record. The track assigns the next one, and
        // the broadcast tells the clients which it was.
        record->m_id = m_nextRecordId;
        record->Serialize(message, true);
        if (message.IsReadFailed())
            return;
        CDMTrackRecord* added = record.release();
        InsertTrackRecord(added);
        BroadcastChild(TRACK_RECORD_ADD, *added);
        // The record cases return instead of breaking, because track records have no influence on
        // the order of sections.
        return;
    }
    case TRACK_RECORD_MODIFY: {
        CBaseTrackRecord* record = m_trackRecordsById.Lookup(id);
        if (record != nullptr && ReadOver(*record, message))
            BroadcastChild(TRACK_RECORD_MODIFY, *record);
        return;
    }
    case TRACK_RECORD_DELETE: {
        std::unique_ptr<CBaseTrackRecord> record(m_trackRecordsById.Lookup(id));
        if (record == nullptr)
            return;
        m_trackRecordsById.RemoveKey(id);
        BroadcastId(TRACK_RECORD_DELETE, id, false);
        return;
    }
    default:
        return;
    }
    // Every timeline and section change may move sections.
    RenumberSections(true);
}

// --- The record -----------------------------------------------------------------------

bool CDMTrack::Read(CTTBuffer& buffer, uint32_t version, const CDMFieldList* trackFields)
{
    // Older layouts are read elsewhere, so the code below can rely on one field order for the
    // track itself.
    if (version < kFirstRecordVersion)
        return ReadOldRecord(buffer, version, trackFields);
    uint32_t reserved = 0;
    uint16_t reserved16 = 0;
    std::string units;
    buffer.Read(m_id).Read(reserved).Read(m_flags).ReadText(m_name).ReadText(m_venue);
    fieldio::ReadDouble(buffer, m_length);
    fieldio::ReadDouble(buffer, m_remoteStartLength);
    buffer.Read(m_photocellSeparation)
        .Read(m_photocellTimeout)
        .Read(reserved16)
        .Read(reserved16)
        .Read(m_decimals)
        .ReadText(units)
        .ReadText(m_pictureFile)
        .ReadText(m_layoutFile)
        .Read(reserved);
    listio::ReadTexts(buffer, m_fieldValues);
    if (buffer.IsReadFailed())
        return false;
    // A unit given as text is carried over into the flag. Write stores an empty text, so from then
    // on the flag alone holds the unit.
    if (units == "Miles")
        m_flags |= kFlagMiles;
    if (trackFields != nullptr)
        FitValues(*trackFields);
    // Only the track's own texts are converted here; timelines, sections and track records convert
    // theirs as they are read.
    if (version < kUtf8DataVersion)
        ConvertToUtf8(version);
    const auto insertTimeline = [this](CDMTimeline* timeline) { InsertTimeline(timeline); };
    if (!ReadTrackChildren<CDMTimeline>(
            buffer, [&](CDMTimeline& timeline) { return ReadTimelineRecord(buffer, version, timeline); },
            insertTimeline))
        return false;
    // Numbered before the lap sequence is built and before the sections are read, since both work
    // from the timeline orders. Nothing is broadcast during a load.
    RenumberTimelines(false);
    OrderLapSequence();
    const auto insertSection = [this](CDMSection* section) { InsertSection(section); };
    if (!ReadTrackChildren<CDMSection>(
            buffer, [&](CDMSection& section) { return section.ReadRecord(buffer, version); }, insertSection))
        return false;
    RenumberSections(false);
    return ReadTrackRecords(buffer, version);
}

void CDMTrack::ConvertToUtf8(uint32_t version)
{
    // The log line carries the track's id, so the id has to be read before this is called.
    LogConversionToUtf8(m_owner, "Track", version, m_id);
    for (std::string* text : {&m_name, &m_venue, &m_pictureFile, &m_layoutFile})
        ConvertTextToUtf8(*text);
    ConvertTextsToUtf8(m_fieldValues);
}

bool CDMTrack::ReadTrackRecords(CTTBuffer& buffer, uint32_t version)
{
    return ReadTrackChildren<CDMTrackRecord>(
        buffer, [&](CDMTrackRecord& record) { return record.ReadRecord(buffer, version); },
        [this](CDMTrackRecord* record) { InsertTrackRecord(record); });
    return !buffer.IsReadFailed();
}

// Writes the fields in the order in which Read takes them. The zeros and the empty text fill
// places that Read still steps over, so leaving one out would shift everything behind it.
void CDMTrack::Write(CTTBuffer& buffer) const
{
    buffer.Write(m_id).Write(static_cast<uint32_t>(0)).Write(m_flags).WriteText(m_name).WriteText(m_venue);
    fieldio::WriteDouble(buffer, m_length);
    fieldio::WriteDouble(buffer, m_remoteStartLength);
    buffer.Write(m_photocellSeparation)
        .Write(m_photocellTimeout)
        .Write(static_cast<uint16_t>(0))
        .Write(static_cast<uint16_t>(0))
        .Write(m_decimals)
        .WriteText(std::string())
        .WriteText(m_pictureFile)
        .WriteText(m_layoutFile)
        // The timeline records hold no lap positions, so the order mark is not kept either: the
        // load gives both again.
        .Write(static_cast<uint32_t>(0));
    listio::WriteTexts(buffer, m_fieldValues);
    const std::vector<CBaseTimeline*> timelines = Children(m_timelinesById);
    buffer.Write(static_cast<uint32_t>(timelines.size()));
    for (const CBaseTimeline* timeline : timelines)
        WriteTimelineRecord(buffer, *timeline);
    const std::vector<CBaseSection*> sections = Children(m_sectionsById);
    buffer.Write(static_cast<uint32_t>(sections.size()));
    for (const CBaseSection* section : sections)
        WriteSectionRecord(buffer, *section);
    // The records go out in their Serialize form with the id first, as CDMTrackRecord::ReadRecord
    // expects.
    WriteChildren(buffer, m_trackRecordsById);
}

}  // namespace ravelo
