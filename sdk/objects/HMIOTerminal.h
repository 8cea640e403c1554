#pragma once
// An I/O terminal of a system setup ("ioterminal"), and its edit handle.

#include "sdk/objects/HMConfigObject.h"

namespace quelto {

class CHMIOTerminal final : public CHMConfigObject<ZEV::CIOTerminal, CHMIOTerminal> {
public:
    // Also carries the per-input settings, the toggle periods and the wireless-input hold-off.
    static constexpr uint64_t kExtrasBit = 0x800;
    // The C interface's JSON: no "statusflags", no extras group.
    static constexpr uint64_t kJsonMask = 0xFFFFFFFFFFFFF7EF;
    static constexpr uint32_t kLegacyBlockSize = 112;

    CHMIOTerminal(uint32_t systemSetupId, uint32_t id);

    static std::span<const SRecordField> Fields();
    // The layout of protocol 0x1000042 and older: the key words, a 112-byte block up to the
    // coordinates and the two texts (reading keeps the periods, hold-offs and I/O flags), the extras.
    void SerializeLegacy(CTTBuffer& buffer, bool read) override;
    uint64_t GetJsonMask() const { return kJsonMask; }
};

using CHMModifyIOTerminal = CHMModifyObject<CHMIOTerminal>;

}  // namespace quelto
