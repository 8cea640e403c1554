#pragma once

#include "framework/data/Notification.h"

namespace ravelo {

class CBaseModule;
class CData;

// The result manager's notification: relays the data manager's new (277) and changed (278)
// notifications to both client lists. Used only on the result manager's thread.
class CRMNotification : public CNotification {
public:
    CRMNotification(CBaseModule* module, CData* data);

protected:
    void OnAdded(int ctx1, int ctx2) override;
    void OnModified(int ctx1, int ctx2) override;
};

}  // namespace ravelo
