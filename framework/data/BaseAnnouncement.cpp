/*
 * Converts an announcement to and from a named-field row and a sequential buffer, whose reads must
 * follow the order of the writes.
 */
#include "framework/data/BaseAnnouncement.h"

#include "framework/data/FieldIo.h"
#include "framework/kernel/Parameters.h"
#include "framework/kernel/TTBuffer.h"

namespace ravelo {

CBaseAnnouncement::CBaseAnnouncement() = default;

CBaseAnnouncement::~CBaseAnnouncement() = default;

void CBaseAnnouncement::SerializeRow(CParameters& row, bool read, uint32_t mask)
{
    // The mask counts only for writing; a read tries all three fields.
    if (read) {
        fieldio::ReadRow(row, "id", m_id);
        fieldio::ReadRow(row, "timestamp", m_timestamp);
        fieldio::ReadRow(row, "text", m_text);
        return;
    }
    // A mask of 0x5, for example, writes id and text but no timestamp.
    if (mask & kRowId)
        row.SetUInt("id", m_id);
    if (mask & kRowTimestamp)
        row.SetInt64("timestamp", m_timestamp);
    if (mask & kRowText)
        row.SetString("text", m_text);
}

void CBaseAnnouncement::Serialize(CTTBuffer& buffer, bool read)
{
    if (read) {
        buffer.Read(m_timestamp).Read(m_flags).ReadText(m_text);
        return;
    }
    buffer.Write(m_id).Write(m_timestamp).Write(m_flags).WriteText(m_text);
}

}  // namespace ravelo
