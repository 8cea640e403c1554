#pragma once
// The body of a lap row as module 5 sends it to a result-manager client (new row, changed rows,
// all rows), written by the scripted module-5 stand-ins of the feed tests.

#include "framework/kernel/TTBuffer.h"
#include "framework/views/RMLapViewRow.h"

namespace ravelo::test {

// The fields in the order CRMLapViewRow::ReadServerBody reads them; the key is not part of it.
inline void WriteLapRowServerBody(CTTBuffer& m, const SRMLapRowFields& f)
{
    m.Write(f.m_competitorId).Write(f.m_transponder).Write(f.m_driverIndex).Write(f.m_backupTransponder);
    m.Write(f.m_spare).Write(f.m_flags).Write(f.m_lapCount).Write(f.m_lead).Write(f.m_lapTime);
    m.Write(f.m_passingTime).Write(f.m_backupPassingTime).Write(f.m_elapsedTime).Write(f.m_photocellTime);
    m.Write(f.m_timeA).Write(f.m_timeB).Write(f.m_marker).Write(f.m_hits).Write(f.m_strength).Write(f.m_noise);
}

}  // namespace ravelo::test
