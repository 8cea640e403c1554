/*
 * Moves lap rows, timeline passings and section results out of a message buffer, writes rows back,
 * and answers questions about a row from its flags and linked competitor. The three readers fill a
 * copy, check the buffer once after the last field, and only then replace the object. The order
 * and width of the fields are the wire format, so both sides must change together.
 */
#include "framework/views/RMLapViewRow.h"

#include "framework/data/BaseCompetitor.h"
#include "framework/data/BasePassing.h"
#include "framework/kernel/TTBuffer.h"

namespace ravelo {

bool CRMLapViewRow::ReadServerBody(CTTBuffer& buffer)
{
    // Starting from the current fields keeps the row's key, which is not part of the body.
    SRMLapRowFields f = *this;
    buffer.Read(f.m_competitorId)
        .Read(f.m_transponder)
        .Read(f.m_driverIndex)
        .Read(f.m_backupTransponder)
        .Read(f.m_spare)
        .Read(f.m_flags)
        .Read(f.m_lapCount)
        .Read(f.m_lead)
        .Read(f.m_lapTime)
        .Read(f.m_passingTime)
        .Read(f.m_backupPassingTime)
        .Read(f.m_elapsedTime)
        .Read(f.m_photocellTime)
        .Read(f.m_timeA)
        .Read(f.m_timeB)
        .Read(f.m_marker)
        .Read(f.m_hits)
        .Read(f.m_strength)
        .Read(f.m_noise);
    if (buffer.IsReadFailed())
        return false;
    static_cast<SRMLapRowFields&>(*this) = f;
    return true;
}

void CRMLapViewRow::WriteClientForm(CTTBuffer& buffer) const
{
    // The key takes the four bytes the competitor id has in the server form, so the size stays 90.
    buffer.Write(m_key)
        .Write(m_transponder)
        .Write(m_driverIndex)
        .Write(m_backupTransponder)
        .Write(m_spare)
        .Write(m_flags)
        .Write(m_lapCount)
        .Write(m_lead)
        .Write(m_lapTime)
        .Write(m_passingTime)
        .Write(m_backupPassingTime)
        .Write(m_elapsedTime)
        .Write(m_photocellTime)
        .Write(m_timeA)
        .Write(m_timeB)
        .Write(m_marker)
        .Write(m_hits)
        .Write(m_strength)
        .Write(m_noise);
}

std::string CRMLapViewRow::GetDriverName() const
{
    return m_competitor != nullptr ? m_competitor->GetDriverDisplayName(m_driverIndex) : m_text;
}

std::string CRMLapViewRow::GetCompetitorNumber() const
{
    // A missing competitor counts as having no registration, so the pointer is followed only when
    // it is set.
    return HasNoRegistration() ? "??" : m_competitor->GetNumber();
}

bool CRMLapViewRow::HasNoRegistration() const
{
    return m_competitor == nullptr || m_competitor->GetRegistration().empty();
}

int CRMLapViewRow::GetTransponderKind() const { return GetLapRowLevel(m_flags); }

bool CRMLapViewRow::IsPhotocell() const
{
    const uint32_t kind = GetKind();
    return kind == kKindPhotocell1 || kind == kKindPhotocell2 || kind == kKindCamera;
}

void CRMLapViewRow::SetFlag(uint32_t colour, uint32_t type)
{
    // Replaces bits 16 to 21 and leaves the row kind alone: colour 2 with type 3 gives 0x20000 |
    // 0x180000 = 0x1A0000. Types 4 to 7 also set bit 21, which is kFlagNoFlagText.
    m_flags = (m_flags & ~(0x3Fu << 16)) | ((colour & 7u) << 16) | ((type & 7u) << 19);
}

bool CRMTimelinePassing::Read(CTTBuffer& buffer)
{
    // The copy carries m_clientTime through, as the wire has no such field.
    CRMTimelinePassing r = *this;
    for (uint32_t& v : r.m_values)
        buffer.Read(v);
    for (int64_t& t : r.m_times)
        buffer.Read(t);
    for (uint32_t& w : r.m_words)
        buffer.Read(w);
    for (uint16_t& s : r.m_shorts)
        buffer.Read(s);
    if (buffer.IsReadFailed())
        return false;
    *this = r;
    return true;
}

bool CRMSectionResult::Read(CTTBuffer& buffer)
{
    // The same holds for m_clientValue here; the wire part is 12 + 16 + 4 + 24 = 56 bytes.
    CRMSectionResult r = *this;
    for (uint32_t& id : r.m_ids)
        buffer.Read(id);
    buffer.Read(r.m_time).Read(r.m_value);
    for (uint16_t& s : r.m_shorts)
        buffer.Read(s);
    for (int64_t& t : r.m_times)
        buffer.Read(t);
    if (buffer.IsReadFailed())
        return false;
    *this = r;
    return true;
}

}  // namespace ravelo
