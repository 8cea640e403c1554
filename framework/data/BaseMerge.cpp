/*
 * Keeps a merge's definition, walks its run ids with a cursor stored in the object, and moves the
 * definition through a buffer. Assignment and reading both park the cursor at the end, so
 * GetNextRunId returns 0xFFFFFFFF until GetFirstRunId rewinds it.
 */
#include "framework/data/BaseMerge.h"

#include "framework/data/ListIo.h"
#include "framework/kernel/TTBuffer.h"

namespace ravelo {

CBaseMerge::CBaseMerge() = default;

CBaseMerge::~CBaseMerge()
{
    m_rowsById.Clear();
    m_rows.Clear();
    m_changedRows.Clear();
    m_deletedRows.Clear();
}

CBaseMerge& CBaseMerge::operator=(const CBaseMerge& other)
{
    if (this == &other)
        return *this;
    m_id = other.m_id;
    m_flags = other.m_flags;
    m_eventId = other.m_eventId;
    m_name = other.m_name;
    m_kind = other.m_kind;
    m_option = other.m_option;
    m_parameters = other.m_parameters;
    m_runIds = other.m_runIds;
    m_runCursor = m_runIds.size();
    return *this;
}

uint32_t CBaseMerge::GetFirstRunId()
{
    m_runCursor = 0;
    return GetNextRunId();
}

// Moves the shared member cursor, so a nested walk over the same merge disturbs the outer one.
// With run ids 7 and 9, the calls after a rewind give 7, 9, then 0xFFFFFFFF without moving
// further.
uint32_t CBaseMerge::GetNextRunId()
{
    if (m_runCursor >= m_runIds.size())
        return kNoId;
    return m_runIds[m_runCursor++];
}

std::string CBaseMerge::GetParameterString(const std::string& key) const
{
    std::string value;
    m_parameters.GetString(key, value);
    return value;
}

void CBaseMerge::Serialize(CTTBuffer& buffer, bool read)
{
    if (read) {
        buffer.Read(m_flags).Read(m_eventId).ReadText(m_name).Read(m_kind);
        listio::ReadValues(buffer, m_runIds);
        m_runCursor = m_runIds.size();
        m_parameters.Serialize(buffer, true);
        buffer.Read(m_option);
        return;
    }
    buffer.Write(m_id).Write(m_flags).Write(m_eventId).WriteText(m_name).Write(m_kind);
    listio::WriteValues(buffer, m_runIds);
    m_parameters.Write(buffer);
    buffer.Write(m_option);
}

}  // namespace ravelo
