/*
 * Reads and writes the stored record of a competitor and copies one competitor's identity to
 * another. Read hands versions before the current layout to ReadOldRecord; otherwise it takes the
 * fields in the fixed order in which Write puts them, then tidies the lists and renews the name.
 * The record carries neither field tags nor its version, so the caller must pass the version it
 * was stored with.
 */
#include "server/DMCompetitor.h"

#include <algorithm>

#include "framework/data/FieldIo.h"
#include "framework/data/ListIo.h"
#include "framework/kernel/TTBuffer.h"
#include "server/DMFieldList.h"

namespace ravelo {

CDMCompetitor::CDMCompetitor(uint32_t id)
{
    m_id = id;
    m_flags = kFlagHidden;
}

void CDMCompetitor::CopyFrom(const CBaseCompetitor& other, bool withTransponders)
{
    if (this == &other)
        return;
    // Asked to leave the transponders out: they are assigned below as whole values, together with
    // the drivers.
    CBaseCompetitor::CopyFrom(other, false);
    if (withTransponders) {
        m_transponders = other.m_transponders;
        m_drivers = other.m_drivers;
    }
}

bool CDMCompetitor::Read(CTTBuffer& buffer, uint32_t version, const CDMFieldList* fields)
{
    if (version < kFirstCurrentVersion)
        return ReadOldRecord(buffer, version, fields);
    buffer.Read(m_id).ReadText(m_registration).ReadText(m_comment);
    listio::ReadValues(buffer, m_transponders);
    listio::ReadTexts(buffer, m_drivers);
    listio::ReadTexts(buffer, m_additional);
    buffer.Read(m_flags)
        .ReadText(m_number)
        .ReadText(m_class)
        .Read(m_startPosition)
        .ReadText(m_gridComment)
        .Read(m_status)
        .ReadText(m_driverRegistration)
        .ReadText(m_firstName)
        .ReadText(m_lastName);
    fieldio::ReadDouble(buffer, m_points);
    buffer.Read(m_selectedMainTransponderIndex)
        .ReadText(m_tla)
        .Read(m_correctionTotalTime)
        .Read(m_correctionLaps)
        .Read(m_correctionBestLapTime);
    fieldio::ReadDouble(buffer, m_correctionPoints);
    buffer.Read(m_correctionPosition).Read(m_minimumLapTime);
    // One test covers the reads above; on false the competitor may be half filled and is to be
    // dropped.
    if (buffer.IsReadFailed())
        return false;
    std::erase(m_transponders, 0u);
    if (fields != nullptr)
        fields->FitValues(m_additional);
    UpdateName();
    return true;
}

// A change of field order or width here needs the same change in Read and a new data version, with
// the present layout kept for older records; otherwise stored records are read shifted.
void CDMCompetitor::Write(CTTBuffer& buffer) const
{
    buffer.Write(m_id).WriteText(m_registration).WriteText(m_comment);
    listio::WriteValues(buffer, m_transponders);
    listio::WriteTexts(buffer, m_drivers);
    listio::WriteTexts(buffer, m_additional);
    buffer.Write(m_flags)
        .WriteText(m_number)
        .WriteText(m_class)
        .Write(m_startPosition)
        .WriteText(m_gridComment)
        .Write(m_status)
        .WriteText(m_driverRegistration)
        .WriteText(m_firstName)
        .WriteText(m_lastName);
    fieldio::WriteDouble(buffer, m_points);
    buffer.Write(m_selectedMainTransponderIndex)
        .WriteText(m_tla)
        .Write(m_correctionTotalTime)
        .Write(m_correctionLaps)
        .Write(m_correctionBestLapTime);
    fieldio::WriteDouble(buffer, m_correctionPoints);
    buffer.Write(m_correctionPosition).Write(m_minimumLapTime);
}

}  // namespace ravelo
