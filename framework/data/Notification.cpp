/*
 * Turns the followed module's notification messages into the object's state, then runs the class's
 * hook and after it the subject, so observers meet an object already updated.
 */
#include "framework/data/Notification.h"

#include "framework/data/Data.h"
#include "framework/data/DataMessages.h"
#include "framework/data/ObjectMessages.h"
#include "framework/kernel/Message.h"

namespace ravelo {

CNotification::CNotification(CBaseModule* module, CData* data) : m_module(module), m_data(data) {}

bool CNotification::ReadAdded(CMessage& message)
{
    Serialize(message, true);
    if (message.GetType() == DATA_FULL_SET)
        return false;
    OnAdded(ContextLow(message), ContextHigh(message));
    m_data->CNotificationsSubject::Notify(1, this, ContextLow(message), ContextHigh(message));
    return true;
}

void CNotification::ReadModified(CMessage& message)
{
    // Read into a copy of this object, so a cut message leaves the held one untouched and runs no
    // hook.
    CBaseNotification read(*this);
    read.Serialize(message, true);
    if (message.IsReadFailed())
        return;
    OnBeforeModify();
    // Taken before the assignment overwrites the flag, since ModifiedAction compares both states.
    const bool wasDeleted = IsDeleted();
    CBaseNotification::operator=(read);
    OnModified(ContextLow(message), ContextHigh(message));
    m_data->CNotificationsSubject::Notify(ModifiedAction(wasDeleted, IsDeleted()), this, ContextLow(message),
                                          ContextHigh(message));
}

}  // namespace ravelo
