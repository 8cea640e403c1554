/*
 * Defines the named fields of a transponder and the state a fresh one starts in. Short id, group
 * and last activity begin as kUnsetId, which keeps "not known" apart from a value of 0.
 */
#include "sdk/objects/HMTransponder.h"

#include "sdk/appliance/TransponderText.h"

#include <cstddef>

namespace quelto {

namespace {

// In the named writer's order.
constexpr SRecordField kFields[] = {
    QUELTO_FIELD(kor_transponder, id, UInt32, 0x1, false),
    QUELTO_FIELD(kor_transponder, systemsetupid, UInt32, 0x2, false),
    QUELTO_FIELD(kor_transponder, shortid, UInt32, 0x4, true),
    QUELTO_FIELD(kor_transponder, groupid, UInt32, 0x20, true),
    QUELTO_FIELD(kor_transponder, label, Text, 0x10, true),
    QUELTO_FIELD(kor_transponder, flags, UInt32, 0x8, false),
    QUELTO_FIELD(kor_transponder, lastactivitydate, UInt32, 0x40, true),
};

}  // namespace

CHMTransponder::CHMTransponder(uint32_t systemSetupId, uint32_t id) : CHMConfigObject("transponder", systemSetupId, id)
{
    m_block.shortid = kUnsetId;
    m_block.groupid = kUnsetId;
    m_block.lastactivitydate = kUnsetId;
    // The label is derived from the id only here, so assigning m_block.id afterwards does not
    // renew it.
    TransponderToString(m_block.label, sizeof m_block.label, id, 0);
}

std::span<const SRecordField> CHMTransponder::Fields() { return kFields; }

}  // namespace quelto
