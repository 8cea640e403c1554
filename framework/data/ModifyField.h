#pragma once

#include <cstdint>

#include "framework/data/BaseField.h"

namespace ravelo {

// Change copy of a custom field. A field has no id: the copy remembers the
// list it came from and its place there, which travel in front of the field
// when it is committed.
class CModifyField : public CBaseField {
public:
    static constexpr int32_t kNoIndex = -1;

    CModifyField() = default;
    // The field's own data; type and index stay as they are.
    CModifyField& operator=(const CBaseField& source)
    {
        CBaseField::operator=(source);
        return *this;
    }

    uint32_t m_fieldType = 0;    // 0 to 3
    int32_t m_index = kNoIndex;  // place in the list of that type
};

}  // namespace ravelo
