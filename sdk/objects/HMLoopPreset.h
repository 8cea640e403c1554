#pragma once
// A loop preset ("looppreset"): read-only for callers, shared by every system setup, so it has no
// system-setup member, no extras and no edit handle.

#include "sdk/core/TTObject.h"
#include "sdk/objects/ZEVRecords.h"

namespace quelto {

class CHMLoopPreset final : public ZEV::CLoopPreset, public CTTObject {
public:
    // The system-setup id is ignored.
    CHMLoopPreset(uint32_t systemSetupId, uint32_t id);

    // u32 0xFFFFFFFF in the place of the system-setup id, the id, the block; reading keeps the id.
    void Serialize(CTTBuffer& buffer, bool read) override;
    void SerializeParameters(CParameters& parameters, bool read) override;
};

}  // namespace quelto
