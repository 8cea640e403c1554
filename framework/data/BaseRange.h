#pragma once

#include <cstdint>

#include "framework/kernel/TTObject.h"

namespace ravelo {

class CParameters;
class CTTBuffer;

// A range of passing ids that belongs to a run; addressed by its position in
// the run's list, it has no id of its own.
class CBaseRange : public CTTObject {
public:
    CBaseRange() = default;
    ~CBaseRange() override;
    CBaseRange(const CBaseRange&) = default;
    CBaseRange& operator=(const CBaseRange&) = default;

    // A range has no row form.
    void SerializeRow(CParameters& row, bool read, uint32_t mask) override {}
    // begin, end, value: u32 each, 12 bytes, both directions.
    void Serialize(CTTBuffer& buffer, bool read) override;

    // begin <= id <= end compared as unsigned, so an open end (-1) takes
    // every later id.
    bool Contains(uint32_t id) const;

    int32_t m_begin = -1;
    int32_t m_end = -1;    // -1 = open
    uint32_t m_value = 0;  // carried unchanged
};

}  // namespace ravelo
