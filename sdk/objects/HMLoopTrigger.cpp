#include "sdk/objects/HMLoopTrigger.h"

namespace quelto {

namespace {

// In the named writer's order.
constexpr SRecordField kFields[] = {
    QUELTO_FIELD(kor_looptrigger, id, UInt32, 0x4, true),
    QUELTO_FIELD(kor_looptrigger, systemsetupid, UInt32, 0x10, true),
    QUELTO_FIELD(kor_looptrigger, loopid, UInt32, 0x20, true),
    QUELTO_FIELD(kor_looptrigger, triggerid, UInt32, 0x8, true),
    QUELTO_FIELD(kor_looptrigger, utctime, Int64, 0x1, true),
    QUELTO_FIELD(kor_looptrigger, strength, UInt16, 0x40, true),
    QUELTO_FIELD(kor_looptrigger, temperature, UInt16, 0x80, true),
    QUELTO_FIELD(kor_looptrigger, flags, UInt16, 0x100, true),
};

}  // namespace

CHMLoopTrigger::CHMLoopTrigger(uint32_t systemSetupId, uint32_t id) : CHMEventObject("looptrigger", systemSetupId, id)
{
    m_block.temperature = 0xFFFF;
}

std::span<const SRecordField> CHMLoopTrigger::Fields() { return kFields; }

}  // namespace quelto
