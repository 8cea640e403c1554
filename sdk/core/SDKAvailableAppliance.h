#pragma once
// An entry of the SDK object's appliance list: the 288-byte record the application sees, filled
// from a DNS-SD service (its name's key, address, port and TXT values) or from the description an
// appliance sent to a verification.
//
// Threads: the thread that pumps the SDK object.

#include <cstdint>
#include <string>

#include "sdk/core/AvailableService.h"
#include "sdk/core/SMAvailableAppliance.h"

namespace quelto {

class CSDKAvailableAppliance final : public CSMAvailableAppliance {
public:
    // Offsets and flag bits of the record.
    static constexpr size_t kAddressOffset = 8;
    static constexpr size_t kModelOffset = 12;
    static constexpr size_t kBuildOffset = 16;
    static constexpr size_t kFlagsOffset = 20;
    static constexpr size_t kPortOffset = 24;
    static constexpr size_t kFullHostOffset = 26;
    static constexpr size_t kHostOffset = 90;
    static constexpr size_t kReleaseOffset = 122;
    static constexpr size_t kSystemOffset = 154;
    static constexpr size_t kTimeOffset = 218;
    static constexpr size_t kTypeOffset = 282;
    static constexpr uint32_t kCompatible = 1;
    static constexpr uint32_t kAnnounced = 2;
    static constexpr uint32_t kRelease = 4;
    static constexpr uint16_t kStreamPort = 443;

    // The version text of the appliances this SDK speaks with.
    static std::string CompatibleVersionText();
    // Type at most 1, SDK kind 1 or 2, and the version text that one.
    static bool IsCompatible(uint8_t type, uint32_t sdkKind, const std::string& versionText);

    // A DNS-SD fill: key, address, port (a held 443 stays), the TXT values present (one too long
    // for its field empties it), the announced bit, the release bit from "sts" and the compatible
    // bit from "typ" and "ver".
    void FillFromService(const CAvailableService& service, uint32_t sdkKind);
    // A verification fill: the appliance's record, with this entry's announced bit kept and the
    // compatible bit from the appliance's version text.
    void FillFromAppliance(const CSMAvailableAppliance& appliance, const std::string& versionText, uint32_t sdkKind);

    uint32_t GetFlags() const;
    uint8_t GetType() const { return m_record[kTypeOffset]; }

private:
    void SetFlags(uint32_t flags);
    void SetFlag(uint32_t bit, bool on);
    void PutText(size_t offset, size_t width, const std::string& text);
};

}  // namespace quelto
