/*
 * Sends a new or changed notification, serialized in full, to both client lists of the result
 * manager; it keeps no subscribers and no state of its own beyond the base class.
 */
#include "server/results/RMNotification.h"

#include "framework/data/DataMessages.h"
#include "framework/kernel/Message.h"
#include "server/results/RMRelay.h"

namespace ravelo {

CRMNotification::CRMNotification(CBaseModule* module, CData* data) : CNotification(module, data) {}

void CRMNotification::OnAdded(int ctx1, int ctx2)
{
    RelayToClients(m_module, NOTIFICATION_ADD, false, ctx1, ctx2, [this](CMessage& m) { Serialize(m, false); });
}

void CRMNotification::OnModified(int ctx1, int ctx2)
{
    RelayToClients(m_module, NOTIFICATION_MODIFY, false, ctx1, ctx2, [this](CMessage& m) { Serialize(m, false); });
}

}  // namespace ravelo
