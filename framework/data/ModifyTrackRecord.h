#pragma once

#include "framework/data/BaseTrackRecord.h"

namespace ravelo {

// Change copy of a track record: every field.
class CModifyTrackRecord : public CBaseTrackRecord {
public:
    CModifyTrackRecord() = default;
    CModifyTrackRecord& operator=(const CBaseTrackRecord& source)
    {
        if (this != &source)
            CBaseTrackRecord::operator=(source);
        return *this;
    }
};

}  // namespace ravelo
