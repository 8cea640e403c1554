/*
 * Starts a speed record with both second times unset; AfterRead later derives the local one from
 * UTC.
 */
#include "sdk/objects/HMRFTransponderSpeedInfo.h"

namespace quelto {

CHMRFTransponderSpeedInfo::CHMRFTransponderSpeedInfo(uint32_t systemSetupId, uint32_t id)
    : CHMEventObject("rftransponderspeedinfo", systemSetupId, id)
{
    m_block.utctime2 = kUnsetTime;
    m_block.timeofday2 = kUnsetTime;
}

}  // namespace quelto
