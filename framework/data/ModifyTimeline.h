#pragma once

#include "framework/data/BaseTimeline.h"

namespace ravelo {

// Change copy of a timeline.
class CModifyTimeline : public CBaseTimeline {
public:
    CModifyTimeline() = default;
    CModifyTimeline& operator=(const CBaseTimeline& source)
    {
        if (this != &source)
            CBaseTimeline::operator=(source);
        return *this;
    }
};

}  // namespace ravelo
