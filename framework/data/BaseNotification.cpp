/*
 * Carries a notification either as a keyed row, where the mask picks the keys to write, or as a
 * buffer record. The buffer holds the whole flag byte, while the row holds just the seen mark, so
 * the deleted flag does not travel in a row.
 */
#include "framework/data/BaseNotification.h"

#include "framework/data/FieldIo.h"
#include "framework/kernel/Parameters.h"
#include "framework/kernel/TTBuffer.h"

namespace ravelo {

CBaseNotification::CBaseNotification() = default;

CBaseNotification::~CBaseNotification() = default;

// Touches bit 0x02 alone: clearing it in 0x03 leaves 0x01, still deleted.
void CBaseNotification::SetSeen(bool seen)
{
    if (seen)
        m_flags |= kFlagSeen;
    else
        m_flags &= static_cast<uint8_t>(~kFlagSeen);
}

void CBaseNotification::SerializeRow(CParameters& row, bool read, uint32_t mask)
{
    // Reading does not consult the mask.
    if (read) {
        fieldio::ReadRow(row, "id", m_id);
        fieldio::ReadRow(row, "datetime", m_dateTime);
        fieldio::ReadRow(row, "text", m_text);
        std::string seen;
        SetSeen(row.GetString("seen", seen) && seen == "y");
        return;
    }
    if (mask & kRowId)
        row.SetUInt("id", m_id);
    if (mask & kRowDateTime)
        row.SetUInt("datetime", m_dateTime);
    if (mask & kRowText)
        row.SetString("text", m_text);
    if (mask & kRowSeen)
        row.SetString("seen", IsSeen() ? "y" : "n");
}

void CBaseNotification::Serialize(CTTBuffer& buffer, bool read)
{
    if (read) {
        buffer.Read(m_flags).Read(m_dateTime).ReadText(m_text);
        return;
    }
    buffer.Write(m_id).Write(m_flags).Write(m_dateTime).WriteText(m_text);
}

}  // namespace ravelo
