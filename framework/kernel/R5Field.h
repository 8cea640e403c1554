#pragma once

#include <cstdint>

#include "framework/kernel/TTBuffer.h"

namespace ravelo {

// One tagged field of an R5 record: its data is an ordinary buffer, written
// and read with the buffer's operations.
class CR5Field : public CTTBuffer {
public:
    static constexpr uint8_t kNoTag = 255;

    explicit CR5Field(uint8_t tag = kNoTag) : CTTBuffer(32), m_tag(tag) {}

    uint8_t GetTag() const { return m_tag; }
    void SetTag(uint8_t tag) { m_tag = tag; }

private:
    uint8_t m_tag;
};

}  // namespace ravelo
