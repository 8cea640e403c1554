#include "framework/data/ModifyRun.h"

namespace ravelo {

CModifyRun& CModifyRun::operator=(const CBaseRun& source)
{
    if (this == &source)
        return *this;
    CopySettingsFrom(source);
    m_id = source.m_id;
    m_flags = source.m_flags;  // all of them, the active and has-results bits too
    m_uploaded = source.m_uploaded;
    m_resultStatus = source.m_resultStatus;
    m_parameters = source.m_parameters;
    m_namedBlocks = source.m_namedBlocks;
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

}  // namespace ravelo
