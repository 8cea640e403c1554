#include "framework/data/ModifyCompetitor.h"

namespace ravelo {

CModifyCompetitor& CModifyCompetitor::operator=(const CBaseCompetitor& source)
{
    if (this == &source)
        return *this;
    m_id = source.m_id;
    m_flags = source.m_flags;
    m_number = source.m_number;
    m_class = source.m_class;
    m_firstName = source.m_firstName;
    m_lastName = source.m_lastName;
    m_name = source.GetDriverDisplayName(kFullName);
    m_tla = source.m_tla;
    m_registration = source.m_registration;
    m_driverRegistration = source.m_driverRegistration;
    m_startPosition = source.m_startPosition;
    m_status = source.m_status;
    m_points = source.m_points;
    m_comment = source.m_comment;
    m_gridComment = source.m_gridComment;
    m_selectedMainTransponderIndex = source.m_selectedMainTransponderIndex;
    m_additional = source.m_additional;
    m_drivers = source.m_drivers;
    m_correctionTotalTime = source.m_correctionTotalTime;
    m_correctionBestLapTime = source.m_correctionBestLapTime;
    m_correctionLaps = source.m_correctionLaps;
    m_correctionPoints = source.m_correctionPoints;
    m_correctionPosition = source.m_correctionPosition;
    m_minimumLapTime = source.m_minimumLapTime;
    m_transponders = source.m_transponders;
    return *this;
}

} // namespace ravelo
