/*
 * Fills a change copy of a track one field at a time instead of through the base assignment, so a
 * further field that a change must carry needs its own line here.
 */
#include "framework/data/ModifyTrack.h"

namespace ravelo {

CModifyTrack& CModifyTrack::operator=(const CBaseTrack& source)
{
    if (this == &source)
        return *this;
    m_id = source.m_id;
    m_flags = source.m_flags;
    m_name = source.m_name;
    m_venue = source.m_venue;
    m_length = source.m_length;
    m_remoteStartLength = source.m_remoteStartLength;
    m_photocellSeparation = source.m_photocellSeparation;
    m_photocellTimeout = source.m_photocellTimeout;
    m_decimals = source.m_decimals;
    m_layoutFile = source.m_layoutFile;
    m_pictureFile = source.m_pictureFile;
    m_fieldValues = source.m_fieldValues;
    m_intermediatePositions = source.m_intermediatePositions;
    return *this;
}

}  // namespace ravelo
