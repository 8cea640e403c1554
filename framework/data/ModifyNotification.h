#pragma once

#include "framework/data/BaseNotification.h"

namespace ravelo {

// Change copy of a notification.
class CModifyNotification : public CBaseNotification {
public:
    CModifyNotification() = default;
    CModifyNotification& operator=(const CBaseNotification& source)
    {
        CBaseNotification::operator=(source);
        return *this;
    }
};

}  // namespace ravelo
