#include "sdk/objects/HMIOStatus.h"

namespace quelto {

namespace {

// In the named writer's order.
constexpr SRecordField kFields[] = {
    QUELTO_FIELD(kor_iostatus, id, UInt32, 0x8, true),
    QUELTO_FIELD(kor_iostatus, systemsetupid, UInt32, 0x10, true),
    QUELTO_FIELD(kor_iostatus, deviceid, Int64, 0x1, true),
    QUELTO_FIELD(kor_iostatus, ioterminalid, UInt32, 0x20, true),
    QUELTO_FIELD(kor_iostatus, utctime, Int64, 0x2, true),
    QUELTO_FIELD(kor_iostatus, timeofday, Int64, 0x4, true),
    QUELTO_FIELD(kor_iostatus, flags, UInt32, 0x40, true),
    QUELTO_FIELD(kor_iostatus, analog_in, UInt32, 0x200, true),
    QUELTO_FIELD(kor_iostatus, analog_out, UInt32, 0x400, true),
    QUELTO_FIELD(kor_iostatus, input, UInt8, 0x80, true),
    QUELTO_FIELD(kor_iostatus, output, UInt32, 0x100, true),
};

}  // namespace

CHMIOStatus::CHMIOStatus(uint32_t systemSetupId, uint32_t id) : CHMEventObject("iostatus", systemSetupId, id)
{
    m_block.deviceid = kUnsetTime;
}

std::span<const SRecordField> CHMIOStatus::Fields() { return kFields; }

}  // namespace quelto
