/*
 * Defines the named fields of an RF transponder and the state a fresh one starts in, including a
 * label made from its id. The short id has mask 0, which no field mask can select for writing.
 */
#include "sdk/objects/HMRFTransponder.h"

#include "sdk/core/SdkLog.h"

#include <cstddef>

namespace quelto {

namespace {

// In the named writer's order; the short id is read, never written.
constexpr SRecordField kFields[] = {
    QUELTO_FIELD(kor_rftransponder, id, UInt32, 0x1, false),
    QUELTO_FIELD(kor_rftransponder, systemsetupid, UInt32, 0x2, false),
    QUELTO_FIELD(kor_rftransponder, label, Text, 0x10, true),
    QUELTO_FIELD(kor_rftransponder, flags, UInt32, 0x4, false),
    QUELTO_FIELD(kor_rftransponder, statusflags, UInt32, 0x8, false),
    QUELTO_FIELD(kor_rftransponder, lastactivitydate, UInt32, 0x20, true),
    QUELTO_FIELD(kor_rftransponder, shortid, UInt32, 0, true),
};

}  // namespace

CHMRFTransponder::CHMRFTransponder(uint32_t systemSetupId, uint32_t id)
    : CHMConfigObject("rftransponder", systemSetupId, id)
{
    m_block.shortid = kUnsetId;
    m_block.statusflags = 0x0000FFF0;
    m_block.lastactivitydate = kUnsetId;
    // Ids 0 and kUnsetId name no transponder, so the label is not filled for them; id 1234 gets
    // the label "1234".
    if (id != 0 && id != kUnsetId)
        FormatBoundedArgs(m_block.label, sizeof m_block.label, "%u", id);
}

std::span<const SRecordField> CHMRFTransponder::Fields() { return kFields; }

}  // namespace quelto
