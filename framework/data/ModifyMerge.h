#pragma once

#include "framework/data/BaseMerge.h"

namespace ravelo {

// Change copy of a merge: id, flags, event id, name, kind, option, parameters
// and run ids. Rows, announcements, track and event stay with the shared merge.
class CModifyMerge : public CBaseMerge {
public:
    CModifyMerge() = default;
    CModifyMerge& operator=(const CBaseMerge& source)
    {
        CBaseMerge::operator=(source);
        return *this;
    }
};

}  // namespace ravelo
