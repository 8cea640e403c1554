#include "framework/data/ModifyCompetitor.h"

namespace ravelo {

CModifyCompetitor& CModifyCompetitor::operator=(const CBaseCompetitor& source)
{
    if (this == &source)
        return *this;
    // The identity as CopyFrom takes it; the transponders below keep their
    // kind bits, which CopyFrom drops.
    CopyFrom(source, false);
    m_id = source.m_id;
    m_flags = source.m_flags;
    m_startPosition = source.m_startPosition;
    m_status = source.m_status;
    m_points = source.m_points;
    m_comment = source.m_comment;
    m_gridComment = source.m_gridComment;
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

}  // namespace ravelo
