/*
 * Defines the named fields of a transponder group and passes its type name and ids to the base
 * class. The rows use bits 0x1 to 0x10, and the extras take the next one, 0x20.
 */
#include "sdk/objects/HMTransponderGroup.h"

#include <cstddef>

namespace quelto {

namespace {

// In the named writer's order.
constexpr SRecordField kFields[] = {
    QUELTO_FIELD(kor_transpondergroup, id, UInt32, 0x1, false),
    QUELTO_FIELD(kor_transpondergroup, systemsetupid, UInt32, 0x2, false),
    QUELTO_FIELD(kor_transpondergroup, flags, UInt32, 0x4, true),
    QUELTO_FIELD(kor_transpondergroup, name, Text, 0x8, true),
    QUELTO_FIELD(kor_transpondergroup, description, Text, 0x10, true),
};

}  // namespace

CHMTransponderGroup::CHMTransponderGroup(uint32_t systemSetupId, uint32_t id)
    : CHMConfigObject("transpondergroup", systemSetupId, id)
{
}

std::span<const SRecordField> CHMTransponderGroup::Fields() { return kFields; }

}  // namespace quelto
