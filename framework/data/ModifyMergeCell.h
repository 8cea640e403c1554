#pragma once

#include "framework/data/BaseMergeCell.h"

namespace ravelo {

// Change copy of a merge cell: every field, the text included.
class CModifyMergeCell : public CBaseMergeCell {
public:
    CModifyMergeCell() = default;
    CModifyMergeCell& operator=(const CBaseMergeCell& source)
    {
        if (this != &source)
            CBaseMergeCell::operator=(source);
        return *this;
    }
};

}  // namespace ravelo
