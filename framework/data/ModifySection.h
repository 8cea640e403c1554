#pragma once

#include "framework/data/BaseSection.h"

namespace ravelo {

// Change copy of a section: every field.
class CModifySection : public CBaseSection {
public:
    CModifySection() = default;
    CModifySection& operator=(const CBaseSection& source)
    {
        if (this != &source)
            CBaseSection::operator=(source);
        return *this;
    }
};

}  // namespace ravelo
