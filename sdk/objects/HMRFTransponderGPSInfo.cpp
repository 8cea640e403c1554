/*
 * Starts a position record with its second time pair unset, until AfterRead derives the local one.
 */
#include "sdk/objects/HMRFTransponderGPSInfo.h"

namespace quelto {

CHMRFTransponderGPSInfo::CHMRFTransponderGPSInfo(uint32_t systemSetupId, uint32_t id)
    : CHMEventObject("rftranspondergpsinfo", systemSetupId, id)
{
    m_block.utctime2 = kUnsetTime;
    m_block.timeofday2 = kUnsetTime;
}

}  // namespace quelto
