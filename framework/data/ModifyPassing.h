#pragma once

#include "framework/data/BasePassing.h"

namespace ravelo {

// Change copy of a passing; starts as passing 0.
class CModifyPassing : public CBasePassing {
public:
    CModifyPassing() = default;
    // Every field but the reserved word of the buffer form.
    CModifyPassing& operator=(const CBasePassing& source)
    {
        if (this == &source)
            return *this;
        const uint32_t reserved = m_reserved;
        const char* typeName = m_typeName;
        CBasePassing::operator=(source);
        m_reserved = reserved;
        m_typeName = typeName;
        return *this;
    }
};

}  // namespace ravelo
