#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/data/BaseSection.h"
#include "framework/data/BaseTimeline.h"
#include "framework/data/BaseTrack.h"
#include "framework/data/BaseTrackRecord.h"
#include "framework/kernel/TTBuffer.h"

namespace ravelo {

class CDMFieldList;
class CDMOwner;
class CMessage;
class CTTBuffer;

class CDMTimeline : public CBaseTimeline {
public:
    ~CDMTimeline() override = default;

    // One timeline of the layouts below 0x03020000; returns its old index, or nothing when the
    // record is cut short.
    std::optional<uint8_t> ReadOldRecord(CTTBuffer& buffer, uint32_t version);
};

class CDMSection : public CBaseSection {
public:
    ~CDMSection() override = default;

    // The section record in the form of the version; false when cut short.
    bool ReadRecord(CTTBuffer& buffer, uint32_t version);
};

class CDMTrackRecord : public CBaseTrackRecord {
public:
    ~CDMTrackRecord() override = default;

    // u32 id and the buffer form; false when cut short.
    bool ReadRecord(CTTBuffer& buffer, uint32_t version);
};

// A u32 count and that many children of a track record: each is read by readOne (false when cut
// short) and handed to insert. False when the children are not whole.
template <class T, class ReadOne, class Insert>
bool ReadTrackChildren(CTTBuffer& buffer, ReadOne readOne, Insert insert)
{
    uint32_t count = 0;
    buffer.Read(count);
    if (count > buffer.GetRemaining())
        return false;
    for (uint32_t i = 0; i < count && !buffer.IsReadFailed(); ++i) {
        const uint32_t before = buffer.GetPosition();
        auto child = std::make_unique<T>();
        if (!readOne(*child) || buffer.GetPosition() == before)
            return false;
        insert(child.release());
    }
    return !buffer.IsReadFailed();
}

// The data manager's track with its timelines, sections and track records. It applies the
// messages 35 to 43 and broadcasts each, keeps the sections in their canonical order (message 39
// for every section whose order changes) and, for the runs, the lists of active timelines: a
// lap-counting timeline (flag 0x02) stands in the pit list when it lies in the pit (0x04), else
// in the course list, once more after every change that leaves it active.
//
// Record of "Tracks.data": u32 id, u32 0, u8 flags, name, venue, f64 length, f64 remote-start
// length, u32 photocell separation, u32 photocell time-out, u16 0, u16 0, u8 decimals, units
// (written empty), picture file, layout file, u32 intermediate positions, u32 n + n values, then
// the timelines (u32 id, u8 flags, name, short name, u8 order, f64 distance, f64 x, f64 y), the
// sections (u8 id, u8 flags, name, short name, f64 length, u32 entry, u32 exit, u8 order, i64 stop
// time-out) and the track records (their buffer forms), each counted, in id order.
//
// Used only on the data manager's thread.
class CDMTrack : public CBaseTrack {
public:
    // The first version whose record this reader knows; older ones have layouts of their own.
    static constexpr uint32_t kFirstRecordVersion = 0x03020000;

    explicit CDMTrack(CDMOwner& owner);
    ~CDMTrack() override;

    // Records older than kFirstRecordVersion go to ReadOldRecord. False when cut short.
    bool Read(CTTBuffer& buffer, uint32_t version, const CDMFieldList* trackFields);
    // The layouts below kFirstRecordVersion: ids grow by one, timelines are renamed and placed,
    // the layout and picture files are the defaults.
    bool ReadOldRecord(CTTBuffer& buffer, uint32_t version, const CDMFieldList* trackFields);
    void Write(CTTBuffer& buffer) const;
    // The track's own texts of a record below 5.0.0 become UTF-8 (logged); its children convert
    // their texts as they are read.
    void ConvertToUtf8(uint32_t version);

    // Messages 35 to 43, the read position after the track id; no reply.
    void OnMessage(CMessage& message);
    // Time-out 0 stays; any other is 400 to 10000 (else 400) and not below the separation; the
    // separation is 20 to 2000 (else 20).
    void ValidatePhotocell();

    const std::vector<uint32_t>& ActiveTimelines(bool pit) const { return pit ? m_activePit : m_activeCourse; }

    // Without messages, for the readers and conversions.
    void InsertTimeline(CDMTimeline* timeline);
    void InsertSection(CDMSection* section);
    void InsertTrackRecord(CDMTrackRecord* record);
    // Broadcasts 36 for every timeline whose order changed when broadcast is set: the clients
    // keep the orders they were told.
    void RenumberTimelines(bool broadcast);
    // Broadcasts 39 for every section whose order changed when broadcast is set.
    void RenumberSections(bool broadcast);
    // At load: the stored timelines hold no lap positions, so the timeline check gives them (and
    // the order mark) again, as the consoles' check gave them before; a track that fails the
    // check keeps them unknown for the consoles' check to report.
    void OrderLapSequence();

    // The full data set's children: u32 count and each child's buffer form, in id order.
    void WriteTimelines(CTTBuffer& buffer) const;
    void WriteSections(CTTBuffer& buffer) const;
    void WriteTrackRecords(CTTBuffer& buffer) const;

    // The custom-field values.
    void AppendValue(const std::string& text) { m_fieldValues.push_back(text); }
    void RemoveValue(int index);
    void FitValues(const CDMFieldList& fields);

    // Takes the track's own settings (not its children) from a track read from a message.
    void CopySettings(const CBaseTrack& other);

private:
    // The track records of a record: u32 count and each in its stored form.
    bool ReadTrackRecords(CTTBuffer& buffer, uint32_t version);
    void UpdateActiveLists(const CBaseTimeline& timeline);
    // A message that starts with the track id and the child's buffer form.
    void BroadcastChild(uint16_t type, CTTObject& child) const;
    void BroadcastId(uint16_t type, uint32_t id, bool byte) const;

    CDMOwner& m_owner;
    std::vector<uint32_t> m_activeCourse;
    std::vector<uint32_t> m_activePit;
    uint32_t m_nextRecordId = 0;
};

}  // namespace ravelo
