#pragma once
// How many transponders were active on one local date ("dateactivity"): a plain record whose binary
// read takes its keys from the block.

#include <cstdint>

#include "sdk/core/TTObject.h"

namespace quelto {

struct SDateActivity {
    int64_t utcbegintime;
    int64_t utcendtime;
    uint32_t id;
    uint32_t systemsetupid;
    uint32_t localdate;
    uint32_t transponderactivitycount;
    uint32_t flags;
    uint8_t reserved[4];
};
static_assert(sizeof(SDateActivity) == 40);

class CDateActivity final : public CTTObject {
public:
    CDateActivity(uint32_t systemSetupId, uint32_t id);

    // The key words, then the block; a block that does not fit leaves the record as it was.
    void Serialize(CTTBuffer& buffer, bool read) override;
    void SerializeParameters(CParameters& parameters, bool read) override;
    virtual uint32_t GetWireSize(uint32_t version) const;
    uint32_t GetId() const { return m_block.id; }

    SDateActivity m_block{};
};

}  // namespace quelto
