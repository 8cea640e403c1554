/*
 * Copies an appliance loop trigger into the record for clients and scales its raw values.
 */
#include "server/connectors/SDKLoopTrigger.h"

namespace ravelo {

CSDKLoopTrigger::CSDKLoopTrigger(const kor_looptrigger& trigger, uint32_t timelineId)
{
    m_utcTime = trigger.utctime;
    m_secondTime = trigger.timeofday;
    m_id = trigger.id;
    m_systemSetupId = trigger.systemsetupid;
    m_triggerId = trigger.triggerid;
    m_loopId = trigger.loopid;
    // The cast restores the sign before scaling: 65336 is read as -200 and gives -2.0.
    m_strength = static_cast<int16_t>(trigger.strength) / 100.0;
    m_temperature = static_cast<int16_t>(trigger.temperature) / 10.0;
    m_flags = trigger.flags;
    m_timelineId = timelineId;
}

}  // namespace ravelo
