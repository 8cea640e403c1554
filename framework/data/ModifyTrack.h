#pragma once

#include "framework/data/BaseTrack.h"

namespace ravelo {

// Change copy of a track: the track's own fields, never its children.
class CModifyTrack : public CBaseTrack {
public:
    CModifyTrack() = default;
    CModifyTrack& operator=(const CBaseTrack& source);
};

}  // namespace ravelo
