#pragma once
// What the result side's data objects share when they pass a change on to the result manager's
// clients: the relay message, the broadcast through the module, the client list of one object
// and the synchronous request for an object's children.

#include <cstdint>
#include <functional>
#include <memory>

namespace ravelo {

class CBaseAnnouncementContainer;
class CBaseCompetitorContainer;
class CBaseModule;
class CClientList;
class CData;
class CMessage;
class CResultManager;

// The result manager behind a data object's module; null for any other module.
CResultManager* ResultManagerOf(CBaseModule* module);

// A relay of the given type with the change's two context values, addressed by the client
// lists; fill writes the payload.
std::unique_ptr<CMessage> NewRelay(uint16_t type, int ctx1, int ctx2, const std::function<void(CMessage&)>& fill);
// To the main client list only (mainOnly) or to both lists; nothing without a result manager.
void RelayToClients(CBaseModule* module, uint16_t type, bool mainOnly, int ctx1, int ctx2,
                    const std::function<void(CMessage&)>& fill);
// Every client of the result manager is reset; nothing without a result manager.
void ResetAllClients(CBaseModule* module);

// The subscribers of one event or run: the list exists from the first subscription to the
// departure of the last subscriber. On the result manager's thread.
class CRMSubscribers {
public:
    explicit CRMSubscribers(CBaseModule* module);
    ~CRMSubscribers();
    CRMSubscribers(const CRMSubscribers&) = delete;
    CRMSubscribers& operator=(const CRMSubscribers&) = delete;

    // The request's source; an entry already present stays the only one.
    void Add(const CMessage& request);
    // True when an entry was removed; the list is gone once its last entry left.
    bool Remove(const CMessage& request);
    bool RemoveByAddress(uint16_t moduleId, uint32_t kernelId, int64_t computerId);
    bool Exists() const { return m_clients != nullptr; }
    int GetCount() const;
    // A copy of the template to every subscriber; nothing without the list.
    void Send(const CMessage& templateMessage);

private:
    CBaseModule* m_module;  // not owned
    std::unique_ptr<CClientList> m_clients;
};

// The container's last change to the subscribers: 98 and 99 as one message with the owner id,
// the count and the competitors; 100 with the owner id, the count and the ids.
void RelayCompetitorChange(CRMSubscribers& subscribers, uint16_t type, uint32_t ownerId,
                           CBaseCompetitorContainer* container, int ctx1, int ctx2);
// 70 and 71 one message per announcement (owner id, announcement); 72 one per id.
void RelayAnnouncementChange(CRMSubscribers& subscribers, uint16_t type, uint32_t ownerId,
                             CBaseAnnouncementContainer* container, int ctx1, int ctx2);

// Sends the request for an owner's children (51 for events, 73 for runs) to the data module
// and waits for the reply, read up to the owner id it begins with. Without a reply the
// module logs it at priority 10 and the result is null.
std::unique_ptr<CMessage> RequestChildren(CBaseModule* module, const CData& data, uint16_t type, uint32_t ownerId);

}  // namespace ravelo
