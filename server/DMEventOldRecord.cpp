// The event records of data versions below 0x03030000.

#include "framework/data/ListIo.h"
#include "framework/kernel/TTBuffer.h"
#include "server/DMCompetitorContainer.h"
#include "server/DMEvent.h"
#include "server/DMFieldList.h"
#include "server/DMTextConversion.h"

namespace ravelo {

namespace {

// From it on the track and parent ids follow the flags, and the competitors are in the record.
constexpr uint32_t kFirstCompetitorsInRecordVersion = 0x02000000;
// Event ids of the versions below it count from 0 and track ids from 0; from it on they are kept.
constexpr uint32_t kFirstKeptIdVersion = 0x03000000;
// Records of the oldest layout hold a parent id only from it on.
constexpr uint32_t kFirstOldParentVersion = 0x01050000;

}  // namespace

bool CDMEvent::ReadOldRecord(CTTBuffer& buffer, uint32_t version, const CDMFieldList* eventFields)
{
    uint32_t skipped = 0;
    const bool withCompetitors = version >= kFirstCompetitorsInRecordVersion;
    const bool keptIds = version >= kFirstKeptIdVersion;
    bool parentRead = true;
    buffer.Read(m_id).Read(skipped).Read(m_flags);
    if (withCompetitors) {
        buffer.Read(m_trackId).Read(m_parentId).ReadText(m_name).ReadText(m_shortName);
        if (keptIds)
            buffer.ReadText(m_description);
        buffer.Read(m_startDate);
        if (keptIds)
            buffer.Read(m_endDate);
        else
            m_endDate = m_startDate;
        buffer.Read(skipped);
    } else {
        m_flags &= kFlagDeleted;
        buffer.ReadText(m_name).ReadText(m_shortName).Read(m_startDate);
        m_endDate = m_startDate;
        buffer.Read(skipped).Read(m_trackId);
        parentRead = version >= kFirstOldParentVersion;
        if (parentRead)
            buffer.Read(m_parentId);
    }
    listio::ReadTexts(buffer, m_textLines);
    if (buffer.IsReadFailed())
        return false;

    // The oldest events name their track where a root event names no parent.
    if (!withCompetitors && parentRead && m_parentId == kNone)
        m_parentId = m_trackId;
    if (keptIds) {
        SetId(m_id);
        if (m_parentId != kNone)
            m_parentId |= kEventIdBit;
    } else {
        SetId(m_id + 1);
        if (m_parentId != kNone)
            m_parentId = (m_parentId | kEventIdBit) + 1;
    }
    if (eventFields != nullptr)
        eventFields->FitValues(m_textLines);

    if (withCompetitors) {
        // The competitors move to the object store with the next save, before the list file is
        // written and the older file goes.
        TakeOverChildren();
        if (!GetCompetitors()->Load(buffer, version))
            return false;
    }
    if (!keptIds)
        ++m_trackId;
    // Every older record is below 5.0.0.
    ConvertToUtf8(version);
    return true;
}

}  // namespace ravelo
