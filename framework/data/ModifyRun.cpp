#include "framework/data/ModifyRun.h"

namespace ravelo {

CModifyRun& CModifyRun::operator=(const CBaseRun& source)
{
    if (this == &source)
        return *this;
    m_id = source.m_id;
    m_flags = source.m_flags;
    m_eventId = source.m_eventId;
    m_name = source.m_name;
    m_dateTime = source.m_dateTime;
    m_finishMethod = source.m_finishMethod;
    m_raceDistance = source.m_raceDistance;
    m_raceTime = source.m_raceTime;
    m_minimumLapTime = source.m_minimumLapTime;
    m_type = source.m_type;
    m_shortName = source.m_shortName;
    m_qualificationType = source.m_qualificationType;
    m_qualificationValue = source.m_qualificationValue;
    m_spare = source.m_spare;
    m_uploaded = source.m_uploaded;
    m_resultStatus = source.m_resultStatus;
    m_fieldValues = source.m_fieldValues;
    m_parameters = source.m_parameters;
    m_namedBlocks = source.m_namedBlocks;
    m_ignoredTimelines = source.m_ignoredTimelines;
    // New ranges of our own: the source keeps its objects.
    m_ranges.RemoveAll();
    CObjectVector<CBaseRange> ranges = source.m_ranges;
    for (CBaseRange* range = ranges.GetFirst(); range != nullptr; range = ranges.GetNext()) {
        auto* copy = new CBaseRange;
        copy->m_begin = range->m_begin;
        copy->m_end = range->m_end;
        copy->m_value = range->m_value;
        m_ranges.Add(copy);
    }
    return *this;
}

} // namespace ravelo
