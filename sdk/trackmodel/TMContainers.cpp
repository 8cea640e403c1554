/*
 * Renews the sequence-segment table's snapshot ahead of each report, so a look-up made from within
 * the client's callback already searches the new contents.
 */
#include "sdk/trackmodel/TMContainers.h"

namespace quelto {

void CSequenceSegmentContainer::NotifyChanges(uint32_t kind, uint32_t requestId)
{
    m_snapshot.assign(m_items.begin(), m_items.end());
    CTMContainer::NotifyChanges(kind, requestId);
}

CTMSequenceSegment* CSequenceSegmentContainer::FindSequenceSegmentOf(uint32_t trackSolutionId, uint32_t segmentId) const
{
    // Until then a miss would prove nothing.
    if (!IsAllDataReceived())
        return nullptr;
    for (CTMSequenceSegment* part : m_snapshot)
        if (part != nullptr && part->m_block.tracksolutionid == trackSolutionId && part->m_block.segmentid == segmentId)
            return part;
    return nullptr;
}

}  // namespace quelto
