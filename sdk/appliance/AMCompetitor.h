#pragma once
// A competitor of the appliance's database ("competitor"): GUID, number, names, class and up to
// three transponders; and its edit handle.
//
// Threads: none; objects live in their tables on the thread that pumps the SDK object.

#include "sdk/appliance/AMListObject.h"
#include "sdk/appliance/AMRecords.h"

namespace quelto {

class CAMCompetitor : public CAMListObject<ZEV::CCompetitor, CAMCompetitor> {
public:
    static constexpr uint32_t kLegacyBlockSize = 200;
    // The C interface's JSON: every field but the extras.
    static constexpr uint64_t kJsonMask = 0xFFFFF7FF;
    static constexpr uint64_t kExtrasBit = 0x800;
    static constexpr uint32_t kMainFlag = 0x1;
    static constexpr uint32_t kBackupFlag = 0x2;
    static constexpr uint32_t kRFFlag = 0x4;

    CAMCompetitor(uint32_t systemSetupId = kUnsetId, uint32_t id = kUnsetId);

    // The layout of module versions up to 0x100000A: no RF transponder (reading keeps it).
    void SerializeLegacy(CTTBuffer& buffer, bool read) override;
    void SerializeParameters(CParameters& parameters, bool read) override;

    static std::span<const STextMember> Texts();
    void WriteTail(CTTBuffer&) {}
    bool ReadTail(CTTBuffer&) { return true; }

    static bool IsSet(uint32_t transponder) { return transponder != 0 && transponder != kUnsetId; }
    bool HasMainTransponder() const { return IsSet(m_block.maintransponder); }
    bool HasBackupTransponder() const { return IsSet(m_block.backuptransponder); }
    bool HasRFTransponder() const { return IsSet(m_block.rftransponder); }
    bool UsesMain() const { return (m_block.flags & kMainFlag) != 0; }
    bool UsesBackup() const { return (m_block.flags & kBackupFlag) != 0; }
    bool UsesRF() const { return (m_block.flags & kRFFlag) != 0; }
    uint64_t GetJsonMask() const { return kJsonMask; }
};

using CAMModifyCompetitor = CAMModifyObject<CAMCompetitor, ZEV::CModifyCompetitor>;

}  // namespace quelto
