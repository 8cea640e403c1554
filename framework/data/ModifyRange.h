#pragma once

#include <cstdint>

#include "framework/data/BaseRange.h"

namespace ravelo {

// Change copy of a run's range. The index (its place in the run's range
// list) travels in front of the range and is set by whoever makes the copy.
class CModifyRange : public CBaseRange {
public:
    CModifyRange() = default;
    CModifyRange& operator=(const CBaseRange& source)
    {
        if (this == &source)
            return *this;
        m_begin = source.m_begin;
        m_end = source.m_end;
        m_value = source.m_value;
        return *this;
    }

    int32_t m_index = -1;
};

}  // namespace ravelo
