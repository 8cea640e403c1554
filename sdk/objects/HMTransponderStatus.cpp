/*
 * Defines the named fields of a transponder's status report and passes its type name and ids to
 * the base class. Every row carries kAlwaysWritten in place of a mask bit of its own, so a caller
 * cannot leave out single keys. The measured values are 8 bits wide except batteryinfo, which has
 * 16, and each row's type has to match its block member.
 */
#include "sdk/objects/HMTransponderStatus.h"

namespace quelto {

namespace {

// In the named writer's order.
constexpr SRecordField kFields[] = {
    QUELTO_FIELD(kor_transponderstatus, id, UInt32, kAlwaysWritten, true),
    QUELTO_FIELD(kor_transponderstatus, systemsetupid, UInt32, kAlwaysWritten, true),
    QUELTO_FIELD(kor_transponderstatus, loopid, UInt32, kAlwaysWritten, true),
    QUELTO_FIELD(kor_transponderstatus, utctime, Int64, kAlwaysWritten, true),
    QUELTO_FIELD(kor_transponderstatus, timeofday, Int64, kAlwaysWritten, true),
    QUELTO_FIELD(kor_transponderstatus, transponderid, UInt32, kAlwaysWritten, true),
    QUELTO_FIELD(kor_transponderstatus, transpondershortid, UInt32, kAlwaysWritten, true),
    QUELTO_FIELD(kor_transponderstatus, flags, UInt32, kAlwaysWritten, true),
    QUELTO_FIELD(kor_transponderstatus, batteryvoltage, UInt8, kAlwaysWritten, true),
    QUELTO_FIELD(kor_transponderstatus, batteryinfo, UInt16, kAlwaysWritten, true),
    QUELTO_FIELD(kor_transponderstatus, noise, UInt8, kAlwaysWritten, true),
    QUELTO_FIELD(kor_transponderstatus, strength, UInt8, kAlwaysWritten, true),
    QUELTO_FIELD(kor_transponderstatus, temperature, UInt8, kAlwaysWritten, true),
    QUELTO_FIELD(kor_transponderstatus, voltage, UInt8, kAlwaysWritten, true),
    QUELTO_FIELD(kor_transponderstatus, version, UInt8, kAlwaysWritten, true),
};

}  // namespace

// Presets no field of its own, so a fresh report holds what the base class puts in the block.
CHMTransponderStatus::CHMTransponderStatus(uint32_t systemSetupId, uint32_t id)
    : CHMEventObject("transponderstatus", systemSetupId, id)
{
}

std::span<const SRecordField> CHMTransponderStatus::Fields() { return kFields; }

}  // namespace quelto
