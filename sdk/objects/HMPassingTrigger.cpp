/*
 * Supplies the type name, field table and transponder id reading for passing triggers, leaving the
 * binary form to the base class. The table does not read "transponderid", because its text can
 * only be interpreted with a transponder type; AfterNamedRead fills it in from the flags.
 */
#include "sdk/objects/HMPassingTrigger.h"

namespace quelto {

namespace {

// In the named writer's order; "transponderid" is read by AfterNamedRead.
constexpr SRecordField kFields[] = {
    QUELTO_FIELD(kor_passingtrigger, id, UInt32, 0x4, true),
    QUELTO_FIELD(kor_passingtrigger, systemsetupid, UInt32, 0x8, true),
    QUELTO_FIELD(kor_passingtrigger, loopid, UInt32, 0x10, true),
    QUELTO_FIELD(kor_passingtrigger, flags, UInt32, 0x80, true),
    QUELTO_FIELD(kor_passingtrigger, transponderid, UInt32, 0x20, false),
    QUELTO_FIELD(kor_passingtrigger, transpondershortid, UInt32, 0x40, true),
    QUELTO_FIELD(kor_passingtrigger, utctime, Int64, 0x1, true),
    QUELTO_FIELD(kor_passingtrigger, timeofday, Int64, 0x2, true),
    QUELTO_FIELD(kor_passingtrigger, type, UInt8, 0x100, true),
};

}  // namespace

CHMPassingTrigger::CHMPassingTrigger(uint32_t systemSetupId, uint32_t id)
    : CHMEventObject("passingtrigger", systemSetupId, id)
{
}

std::span<const SRecordField> CHMPassingTrigger::Fields() { return kFields; }

void CHMPassingTrigger::AfterNamedRead(const CParameters& parameters)
{
    // The type sits in the low byte of flags, unlike a passing, which keeps it in the top byte:
    // 0x0203 gives type 3.
    ReadTransponderId(parameters, "transponderid", static_cast<uint32_t>(m_block.flags & 0xFF), m_block.transponderid);
}

}  // namespace quelto
