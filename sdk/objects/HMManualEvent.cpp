#include "sdk/objects/HMManualEvent.h"

namespace quelto {

namespace {

// In the named writer's order.
constexpr SRecordField kFields[] = {
    QUELTO_FIELD(kor_manualevent, id, UInt32, 0x4, true),
    QUELTO_FIELD(kor_manualevent, systemsetupid, UInt32, 0x8, true),
    QUELTO_FIELD(kor_manualevent, flags, UInt32, 0x10, true),
    QUELTO_FIELD(kor_manualevent, userflags, UInt32, 0x20, true),
    QUELTO_FIELD(kor_manualevent, userdata, Int64, 0x40, true),
    QUELTO_FIELD(kor_manualevent, utctime, Int64, 0x1, true),
    QUELTO_FIELD(kor_manualevent, timeofday, Int64, 0x2, false),
};

}  // namespace

CHMManualEvent::CHMManualEvent(uint32_t systemSetupId, uint32_t id) : CHMEventObject("manualevent", systemSetupId, id)
{
    m_block.utctime = kUnsetTime;
}

std::span<const SRecordField> CHMManualEvent::Fields() { return kFields; }

}  // namespace quelto
