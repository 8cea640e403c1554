#pragma once

#include "framework/data/BaseAnnouncement.h"

namespace ravelo {

// Change copy of an announcement, held by the change set of an announcement
// container.
class CModifyAnnouncement : public CBaseAnnouncement {
public:
    CModifyAnnouncement() = default;
    CModifyAnnouncement& operator=(const CBaseAnnouncement& source)
    {
        CBaseAnnouncement::operator=(source);
        return *this;
    }
};

}  // namespace ravelo
