#pragma once
// The timeline check on a console's track: built from the track, and its orders and lap positions
// written back to the server.

#include <string>

#include "framework/data/TimelineOrder.h"

namespace ravelo {

class CData;
class CTrack;

// The status text of a code; empty for 0 and for codes without a text.
std::string GetReorderStatusText(ReorderStatus status);

class CTimelineOrderChecker : public CTimelineOrder {
public:
    // Empties the checker for a null track. The track's walk cursor moves.
    void Build(CTrack* track);
    // Each timeline of the sequence that the track still holds takes its order and lap position;
    // the timeline changes are sent and the track's order mark becomes `ordered`.
    void WriteBack(CData& data, CTrack& track, bool ordered) const;
};

}  // namespace ravelo
