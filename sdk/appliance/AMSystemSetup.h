#pragma once
// A system setup of the appliance ("systemsetup"): the configuration set every module client
// subscribes to, with its time zone and mirror master; and its edit handle.
//
// Threads: none; objects live in their tables on the thread that pumps the SDK object.

#include "sdk/appliance/AMListObject.h"
#include "sdk/appliance/AMRecords.h"

namespace quelto {

class CAMSystemSetup : public CAMListObject<ZEV::CSystemSetup, CAMSystemSetup> {
public:
    static constexpr uint32_t kLegacyBlockSize = 352;
    // The C interface's JSON: no status flags, replayer times, master-connection state or extras
    // (and so never the master password).
    static constexpr uint64_t kJsonMask = 0xFFFFFFFFFFFF317F;
    static constexpr uint64_t kExtrasBit = 0x8000;
    static constexpr uint32_t kActiveFlag = 0x1;

    // The setup id of the key words is not used: a system setup belongs to no other setup.
    CAMSystemSetup(uint32_t systemSetupId = kUnsetId, uint32_t id = kUnsetId);

    // Description, time zone, mirror master, sync input, mode, replayer times and user data back to
    // their defaults; the ids, flags, hashes, spare text, database id and validity stay.
    virtual void ResetToDefaults();
    // The layout of module versions up to 0x100000A: no GPS image hash (reading keeps it).
    virtual void SerializeLegacy(CTTBuffer& buffer, bool read);
    void SerializeParameters(CParameters& parameters, bool read) override;

    static std::span<const STextMember> Texts();
    void WriteTail(CTTBuffer& buffer);
    // The trailing byte field: u32 length and that many bytes, passed over; false when it does not fit.
    bool ReadTail(CTTBuffer& buffer);

    bool IsActive() const { return (m_block.flags & kActiveFlag) != 0; }
    uint64_t GetJsonMask() const { return kJsonMask; }
};

using CAMModifySystemSetup = CAMModifyObject<CAMSystemSetup, ZEV::CModifySystemSetup>;

}  // namespace quelto
