#pragma once

#include "framework/data/BaseTrackRecord.h"

namespace ravelo {

// A track record of a concrete track.
class CTrackRecord : public CBaseTrackRecord {
public:
    CTrackRecord() = default;
};

}  // namespace ravelo
