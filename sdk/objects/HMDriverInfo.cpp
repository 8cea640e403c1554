#include "sdk/objects/HMDriverInfo.h"

namespace quelto {

namespace {

// In the named writer's order.
constexpr SRecordField kFields[] = {
    QUELTO_FIELD(kor_driverinfo, id, UInt32, 0x1, true),
    QUELTO_FIELD(kor_driverinfo, systemsetupid, UInt32, 0x2, true),
    QUELTO_FIELD(kor_driverinfo, utcbegintime, Int64, 0x4, true),
    QUELTO_FIELD(kor_driverinfo, utcendtime, Int64, 0x8, true),
    QUELTO_FIELD(kor_driverinfo, transponderid, UInt32, 0x10, true),
    QUELTO_FIELD(kor_driverinfo, driverid, UInt32, 0x20, true),
    QUELTO_FIELD(kor_driverinfo, flags, UInt32, 0x40, true),
};

}  // namespace

CHMDriverInfo::CHMDriverInfo(uint32_t systemSetupId, uint32_t id) : CHMEventObject("driverinfo", systemSetupId, id)
{
    m_block.utcbegintime = kUnsetTime;
    m_block.utcendtime = kUnsetTime;
    m_block.transponderid = kUnsetId;
    m_block.driverid = kUnsetId;
}

std::span<const SRecordField> CHMDriverInfo::Fields() { return kFields; }

}  // namespace quelto
