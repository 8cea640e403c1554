#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/kernel/ObjectVector.h"

namespace ravelo {

class CBaseModule;
class CMessage;

// One subscription: the subscriber's kernel address and three keys chosen by the list's owner.
// The same subscriber may hold several entries that differ in their keys.
class CClient {
public:
    CClient(uint16_t moduleId, uint32_t kernelId, int64_t computerId, int32_t key1, int32_t key2, int32_t key3)
        : m_moduleId(moduleId), m_kernelId(kernelId), m_computerId(computerId), m_key1(key1), m_key2(key2), m_key3(key3)
    {
    }

    bool IsAddress(uint16_t moduleId, uint32_t kernelId, int64_t computerId) const
    {
        return m_moduleId == moduleId && m_kernelId == kernelId && m_computerId == computerId;
    }
    bool HasKeys(int32_t key1, int32_t key2, int32_t key3) const
    {
        return m_key1 == key1 && m_key2 == key2 && m_key3 == key3;
    }
    // A new message of the template's type addressed to this subscriber, holding the template's
    // payload (shared, not copied), context and origin; the caller owns it.
    CMessage* CreateMessage(const CMessage& templateMessage) const;

    uint16_t GetModuleId() const { return m_moduleId; }
    uint32_t GetKernelId() const { return m_kernelId; }
    int64_t GetComputerId() const { return m_computerId; }
    int32_t GetKey1() const { return m_key1; }
    int32_t GetKey2() const { return m_key2; }
    int32_t GetKey3() const { return m_key3; }

private:
    uint16_t m_moduleId;
    uint32_t m_kernelId;
    int64_t m_computerId;
    int32_t m_key1;
    int32_t m_key2;
    int32_t m_key3;
};

// A server module's subscribers, in the order they subscribed, and the fan-out of one prepared
// message to every subscriber of a key set. Used only on the owner module's thread; no lock.
// A request's source address stands for the subscriber wherever an operation takes a message.
class CClientList {
public:
    explicit CClientList(CBaseModule* owner) : m_owner(owner) {}
    virtual ~CClientList();
    CClientList(const CClientList&) = delete;
    CClientList& operator=(const CClientList&) = delete;

    // The existing entry when there is one, else a new entry at the end.
    CClient* AddClient(const CMessage& request, int32_t key1, int32_t key2, int32_t key3);
    CClient* AddClientByAddress(uint16_t moduleId, uint32_t kernelId, int64_t computerId, int32_t key1, int32_t key2,
                                int32_t key3);
    CClient* FindClient(const CMessage& request, int32_t key1, int32_t key2, int32_t key3);
    CClient* FindClientByAddress(uint16_t moduleId, uint32_t kernelId, int64_t computerId, int32_t key1, int32_t key2,
                                 int32_t key3);
    // Entries with these keys, whatever their address.
    int CountClients(int32_t key1, int32_t key2, int32_t key3);
    // 1 when the entry was removed and deleted, 0 when there was none.
    int RemoveClient(const CMessage& request, int32_t key1, int32_t key2, int32_t key3);
    int RemoveClientByAddress(uint16_t moduleId, uint32_t kernelId, int64_t computerId, int32_t key1, int32_t key2,
                              int32_t key3);
    void RemoveAll();

    // The template to every entry with these keys, in list order, its payload written once and
    // shared by all; the template stays the caller's, unchanged.
    void SendToClients(const CMessage& templateMessage, int32_t key1, int32_t key2, int32_t key3);
    // The same, skipping entries whose address is the given one (normally the requester, who
    // gets the change as its reply).
    void SendToOtherClients(const CMessage& templateMessage, uint16_t moduleId, uint32_t kernelId, int64_t computerId,
                            int32_t key1, int32_t key2, int32_t key3);

    void WriteLog(const std::string& category, const std::string& text, uint8_t priority, uint32_t code);

    int GetCount() const { return m_entries.GetCount(); }
    // The entry at a place in list order; null past the end.
    CClient* GetAt(unsigned index) { return m_entries.GetAt(index); }

private:
    void Fanout(const CMessage& templateMessage, bool skipAddress, uint16_t moduleId, uint32_t kernelId,
                int64_t computerId, int32_t key1, int32_t key2, int32_t key3);

    CObjectVector<CClient> m_entries;  // owns
    CBaseModule* m_owner;
    std::vector<CClient> m_chosen;  // a fan-out's picks, kept for the room
};

}  // namespace ravelo
