#pragma once
// An entry of the service manager's country list: numeric code, ISO codes and names (176 bytes).
//
// Threads: none; objects live in their tables on the thread that pumps the SDK object.

#include <cstddef>
#include <cstdint>

#include "sdk/core/TTObject.h"

namespace quelto {

struct SCountryBlock {
    uint32_t numcode;
    char iso[3];
    char name[80];
    char printablename[80];
    char iso3[9];
};
static_assert(sizeof(SCountryBlock) == 176 && offsetof(SCountryBlock, iso3) == 167);

class CCountry final : public CTTObject {
public:
    CCountry(uint32_t systemSetupId, uint32_t numcode);
    // u32 none, u32 numeric code, the block; reading takes the block, its code included.
    void Serialize(CTTBuffer& buffer, bool read) override;
    // By mask: 0x1 "numcode", 0x2 "iso", 0x4 "name", 0x8 "printablename", 0x10 "iso3"; reading
    // takes nothing.
    void SerializeParameters(CParameters& parameters, bool read) override;

    uint32_t GetIndexKey() const { return m_block.numcode; }

    SCountryBlock m_block{};
};

}  // namespace quelto
