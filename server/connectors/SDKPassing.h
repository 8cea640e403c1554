#pragma once
// A passing of the appliance as the system keeps it, bound to the configured decoder of its loop.

#include <cstdint>

#include "QueltoSDK.h"
#include "framework/data/BasePassing.h"

namespace ravelo {

class CDMDecoder;

class CSDKPassing : public CBasePassing {
public:
    // Bit 9 of the appliance passing's flags: a passing the appliance calculated.
    static constexpr uint32_t kFlagCalculated = 1u << 9;
    // Bit 10: resent from the appliance's memory.
    static constexpr uint32_t kFlagResent = 1u << 10;

    CSDKPassing() = default;
    explicit CSDKPassing(const kor_passing& passing) { Fill(passing); }

    void Fill(const kor_passing& passing);
    // The decoder's key and timeline, and the noise the passing carries.
    void ApplyDecoder(const CDMDecoder& decoder, uint8_t noise);

    // The appliance's strength (hundredths of dB, signed) on the system's scale.
    static uint16_t StrengthOf(uint16_t applianceStrength);

    // The loop of the appliance event the passing came from.
    uint32_t m_loopId = 0;
};

}  // namespace ravelo
