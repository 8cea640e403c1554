/*
 * Keeps subscriber entries, each an address plus three keys, and sends a prepared message to the
 * entries whose keys match. The operations that take a request unpack its source address and pass
 * it to their ByAddress counterparts, and both send operations end in Fanout. Walks of m_entries
 * use the list's single built-in cursor, so one walk must not start inside another.
 */
#include "server/ClientList.h"

#include <vector>

#include "framework/kernel/BaseModule.h"
#include "framework/kernel/Message.h"

namespace ravelo {

CMessage* CClient::CreateMessage(const CMessage& templateMessage) const
{
    return new CMessage(templateMessage, m_moduleId, m_kernelId, m_computerId);
}

CClientList::~CClientList() { m_entries.RemoveAll(); }

CClient* CClientList::AddClient(const CMessage& request, int32_t key1, int32_t key2, int32_t key3)
{
    return AddClientByAddress(request.GetSourceModule(), request.GetSourceKernel(), request.GetSourceComputer(), key1,
                              key2, key3);
}

CClient* CClientList::AddClientByAddress(uint16_t moduleId, uint32_t kernelId, int64_t computerId, int32_t key1,
                                         int32_t key2, int32_t key3)
{
    // Subscribing again with the same address and keys gives back the entry already held, so a
    // subscriber isn't sent the same change twice. With keys 1, 2, 3 held, asking for 1, 2, 4 from
    // the same address adds a second entry.
    if (CClient* existing = FindClientByAddress(moduleId, kernelId, computerId, key1, key2, key3))
        return existing;
    auto* client = new CClient(moduleId, kernelId, computerId, key1, key2, key3);
    m_entries.Add(client);
    return client;
}

CClient* CClientList::FindClient(const CMessage& request, int32_t key1, int32_t key2, int32_t key3)
{
    return FindClientByAddress(request.GetSourceModule(), request.GetSourceKernel(), request.GetSourceComputer(), key1,
                               key2, key3);
}

CClient* CClientList::FindClientByAddress(uint16_t moduleId, uint32_t kernelId, int64_t computerId, int32_t key1,
                                          int32_t key2, int32_t key3)
{
    for (CClient* c = m_entries.GetFirst(); c != nullptr; c = m_entries.GetNext())
        if (c->IsAddress(moduleId, kernelId, computerId) && c->HasKeys(key1, key2, key3))
            return c;
    return nullptr;
}

int CClientList::CountClients(int32_t key1, int32_t key2, int32_t key3)
{
    int count = 0;
    for (CClient* c = m_entries.GetFirst(); c != nullptr; c = m_entries.GetNext())
        if (c->HasKeys(key1, key2, key3))
            ++count;
    return count;
}

int CClientList::RemoveClient(const CMessage& request, int32_t key1, int32_t key2, int32_t key3)
{
    return RemoveClientByAddress(request.GetSourceModule(), request.GetSourceKernel(), request.GetSourceComputer(),
                                 key1, key2, key3);
}

int CClientList::RemoveClientByAddress(uint16_t moduleId, uint32_t kernelId, int64_t computerId, int32_t key1,
                                       int32_t key2, int32_t key3)
{
    CClient* found = FindClientByAddress(moduleId, kernelId, computerId, key1, key2, key3);
    if (found == nullptr)
        return 0;
    // The entry leaves the list before it is deleted, so no later walk meets a dead pointer.
    // Pointers to it obtained from AddClient or FindClient end here too.
    m_entries.Remove(found);
    delete found;
    return 1;
}

void CClientList::RemoveAll() { m_entries.RemoveAll(); }

void CClientList::SendToClients(const CMessage& templateMessage, int32_t key1, int32_t key2, int32_t key3)
{
    // The zeros are placeholders: with skipAddress false, Fanout never compares an address.
    Fanout(templateMessage, false, 0, 0, 0, key1, key2, key3);
}

void CClientList::SendToOtherClients(const CMessage& templateMessage, uint16_t moduleId, uint32_t kernelId,
                                     int64_t computerId, int32_t key1, int32_t key2, int32_t key3)
{
    Fanout(templateMessage, true, moduleId, kernelId, computerId, key1, key2, key3);
}

void CClientList::Fanout(const CMessage& templateMessage, bool skipAddress, uint16_t moduleId, uint32_t kernelId,
                         int64_t computerId, int32_t key1, int32_t key2, int32_t key3)
{
    // The subscribers are picked first and sent to afterwards: sending never runs inside the
    // walk, so nothing that the owner does while sending can disturb the list's cursor. The
    // payload is held once for all of them. The picks reuse the room of the last fan-out (a
    // fan-out from inside a send finds it taken and makes its own).
    std::vector<CClient> chosen = std::move(m_chosen);
    // Drops the previous picks but keeps their capacity.
    chosen.clear();
    for (CClient* c = m_entries.GetFirst(); c != nullptr; c = m_entries.GetNext()) {
        if (!c->HasKeys(key1, key2, key3))
            continue;
        if (skipAddress && c->IsAddress(moduleId, kernelId, computerId))
            continue;
        // Copies, not pointers: if sending to the first pick removes the second one's entry, the
        // second copy stays usable and is still sent its message.
        chosen.push_back(*c);
    }
    // Without an owner no message is created, so none is left without a taker.
    if (m_owner != nullptr)
        for (const CClient& client : chosen)
            m_owner->SendMessage(client.CreateMessage(templateMessage));
    // Hands the storage back for the next call. After a nested fan-out this replaces the vector
    // the inner one left.
    m_chosen = std::move(chosen);
}

void CClientList::WriteLog(const std::string& category, const std::string& text, uint8_t priority, uint32_t code)
{
    if (m_owner != nullptr)
        m_owner->WriteLog(category, text, priority, code);
}

}  // namespace ravelo
