#include "sdk/objects/HMIOEvent.h"

namespace quelto {

namespace {

// In the named writer's order.
constexpr SRecordField kFields[] = {
    QUELTO_FIELD(kor_ioevent, id, UInt32, 0x20, true),     QUELTO_FIELD(kor_ioevent, systemsetupid, UInt32, 0x8, true),
    QUELTO_FIELD(kor_ioevent, deviceid, Int64, 0x1, true), QUELTO_FIELD(kor_ioevent, ioterminalid, UInt32, 0x10, true),
    QUELTO_FIELD(kor_ioevent, utctime, Int64, 0x2, true),  QUELTO_FIELD(kor_ioevent, timeofday, Int64, 0x4, true),
    QUELTO_FIELD(kor_ioevent, flags, UInt32, 0x40, true),
};

}  // namespace

CHMIOEvent::CHMIOEvent(uint32_t systemSetupId, uint32_t id) : CHMEventObject("ioevent", systemSetupId, id)
{
    m_block.deviceid = kUnsetTime;
}

std::span<const SRecordField> CHMIOEvent::Fields() { return kFields; }

}  // namespace quelto
