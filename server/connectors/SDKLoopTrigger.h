#pragma once
// A loop trigger of the appliance as message 313 carries it.

#include <cstdint>

#include "QueltoSDK.h"
#include "framework/views/DMRecords.h"

namespace ravelo {

class CSDKLoopTrigger : public CDMLoopTrigger {
public:
    // timelineId: that of the live decoder of the trigger's loop, 0xFFFFFFFF when there is none.
    CSDKLoopTrigger(const kor_looptrigger& trigger, uint32_t timelineId);
};

}  // namespace ravelo
