/*
 * Moves one track record to and from a row of named values or a buffer. The row read ignores the
 * mask and includes the id, whereas the buffer read expects the id to have been taken off already.
 */
#include "framework/data/BaseTrackRecord.h"

#include "framework/data/FieldIo.h"
#include "framework/kernel/Parameters.h"
#include "framework/kernel/TTBuffer.h"

namespace ravelo {

CBaseTrackRecord::CBaseTrackRecord() = default;

CBaseTrackRecord::~CBaseTrackRecord() = default;

void CBaseTrackRecord::SerializeRow(CParameters& row, bool read, uint32_t mask)
{
    if (read) {
        fieldio::ReadRow(row, "id", m_id);
        fieldio::ReadRow(row, "class", m_class);
        fieldio::ReadRow(row, "laptime", m_lapTime);
        fieldio::ReadRow(row, "date", m_date);
        fieldio::ReadRow(row, "comment", m_comment);
        return;
    }
    // Mask 0x6 (0x2 + 0x4) writes class and lap time only; an unset time goes out as the kNoTime
    // value, not as a gap.
    if (mask & kRowId)
        row.SetUInt("id", m_id);
    if (mask & kRowClass)
        row.SetString("class", m_class);
    if (mask & kRowLapTime)
        row.SetInt64("laptime", m_lapTime);
    if (mask & kRowDate)
        row.SetInt64("date", m_date);
    if (mask & kRowComment)
        row.SetString("comment", m_comment);
}

void CBaseTrackRecord::Serialize(CTTBuffer& buffer, bool read)
{
    if (read) {
        buffer.Read(m_flags).ReadText(m_class).Read(m_lapTime).Read(m_date).ReadText(m_comment);
        return;
    }
    // Lap time and date are both int64_t, so their order must stay the same in both branches.
    buffer.Write(m_id).Write(m_flags).WriteText(m_class).Write(m_lapTime).Write(m_date).WriteText(m_comment);
}

}  // namespace ravelo
