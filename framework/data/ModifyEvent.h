#pragma once

#include "framework/data/BaseEvent.h"

namespace ravelo {

// Change copy of an event: edited and committed instead of the shared event.
class CModifyEvent : public CBaseEvent {
public:
    CModifyEvent() = default;
    // Id, flags, texts, dates, track, parent and text lines; nobody observes
    // the copy and it holds no competitors.
    CModifyEvent& operator=(const CBaseEvent& source)
    {
        CBaseEvent::operator=(source);
        return *this;
    }
};

}  // namespace ravelo
