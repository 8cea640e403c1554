/*
 * Defines the named fields of an RF base station group and passes its type name and ids to the
 * base class. Bits 0x1 to 0x80 are used here except 0x4, and the extras follow at 0x100, so a new
 * row must not take that bit.
 */
#include "sdk/objects/HMRFBaseStationGroup.h"

#include <cstddef>

namespace quelto {

namespace {

// In the named writer's order.
constexpr SRecordField kFields[] = {
    QUELTO_FIELD(kor_rfbasestationgroup, id, UInt32, 0x1, false),
    QUELTO_FIELD(kor_rfbasestationgroup, systemsetupid, UInt32, 0x2, false),
    QUELTO_FIELD(kor_rfbasestationgroup, name, Text, 0x10, true),
    QUELTO_FIELD(kor_rfbasestationgroup, description, Text, 0x20, true),
    QUELTO_FIELD(kor_rfbasestationgroup, flags, UInt32, 0x8, true),
    QUELTO_FIELD(kor_rfbasestationgroup, channelset, UInt8, 0x40, true),
    QUELTO_FIELD(kor_rfbasestationgroup, timeslicemode, UInt8, 0x80, true),
};

}  // namespace

CHMRFBaseStationGroup::CHMRFBaseStationGroup(uint32_t systemSetupId, uint32_t id)
    : CHMConfigObject("rfbasestationgroup", systemSetupId, id)
{
}

std::span<const SRecordField> CHMRFBaseStationGroup::Fields() { return kFields; }

}  // namespace quelto
