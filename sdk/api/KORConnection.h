#pragma once
// An appliance connection with its contexts: the table of contexts (an ordered map by context id
// with a one-entry look-up cache), what the stream's events do to them (login, clock, leap
// seconds, states, server close, module stops, service bindings) and the routing of appliance
// messages to the context they name. The connection owns the service-manager client: what the
// appliance addresses to the connection itself goes there, and a forced disconnect resets it with
// the login. The close reason of the last server close is kept for the handle's error calls.
//
// Threads: the thread that pumps the SDK object; nothing is locked.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "sdk/api/ServerContext.h"
#include "sdk/appliance/ServiceComm.h"
#include "sdk/core/SDKConnection.h"

namespace quelto {

class CKORConnection : public CSDKConnection {
public:
    static constexpr uint32_t kUserNameOffset = 6;
    static constexpr uint32_t kUserNameSize = 255;

    CKORConnection();
    ~CKORConnection() override;

    // Registers the context under its id; null (and the context freed) when the id is 0 or taken.
    CKORContext* AddContext(std::unique_ptr<CKORContext> context);
    // Unbinds (when online) and deletes the context; false when it is not registered.
    bool RemoveContext(CKORContext* context);
    // Unbinds (when online) and unregisters the context, which the caller then owns; null when it
    // is not registered.
    std::unique_ptr<CKORContext> TakeContext(CKORContext* context);
    CKORContext* FindContext(uint32_t contextId);
    bool HasContexts() const { return !m_contexts.empty(); }
    // Calls f for every context in id order. The callbacks f leads to may add or release
    // contexts: the walk goes over the ids as they were and looks each up again.
    template <class F>
    void ForEachContext(F&& f)
    {
        std::vector<uint32_t> ids;
        ids.reserve(m_contexts.size());
        for (const auto& entry : m_contexts)
            ids.push_back(entry.first);
        for (uint32_t id : ids)
            if (CKORContext* context = FindContext(id))
                f(*context);
    }
    CServiceComm& ServiceComm() { return m_serviceComm; }
    CBaseMessageQueue& ServiceQueue() { return m_serviceQueue; }

    // The service-manager client's edits first, then every context's.
    virtual void CommitChanges(uint32_t requestId);
    virtual void RollbackChanges();

    uint32_t GetErrorNumber() const { return m_errorNumber; }
    const std::string& GetErrorText() const { return m_errorText; }
    // States 3, 5 and 6.
    bool IsOnline() const;

protected:
    void ResetLogin() override;
    void OnLoggedIn() override;
    void OnOnlineChanged() override;
    void OnStateChanged() override;
    void OnClockSync(int64_t roundTrip) override;
    void OnLeapSeconds() override;
    void OnServerClose(uint32_t reason, uint32_t value, const std::string& text) override;
    void OnFailure(uint32_t error, const std::string& text) override;
    void OnModuleStopped(uint32_t contextId, uint16_t module) override;
    void OnConnectionMessage(CMessage* message) override;
    void OnContextMessage(uint32_t contextId, CMessage* message) override;
    void OnServiceBound(uint32_t contextId, uint32_t service, uint16_t level, int64_t receiveTime) override;

    virtual void OnConnectedChanged(bool online) = 0;
    virtual void OnConnectionStateChanged(int32_t state) = 0;

private:
    // The service-manager client's sending queue: module 0x11 over the stream as context 0,
    // destination 0xFFFF back to this connection through the SDK object's queue; anything else is
    // dropped.
    class CServiceQueue final : public CBaseMessageQueue {
    public:
        explicit CServiceQueue(CKORConnection& connection) : m_connection(connection) {}
        void Push(CMessage* message) override;
        uint64_t GetQueuedBytes() override { return 0; }

    private:
        CKORConnection& m_connection;
    };

    std::string UserName() const;

    std::map<uint32_t, std::unique_ptr<CKORContext>> m_contexts;
    CKORContext* m_lastFound = nullptr;
    uint32_t m_errorNumber = 0;
    std::string m_errorText;
    CServiceQueue m_serviceQueue{*this};
    CServiceComm m_serviceComm{&m_serviceQueue};
};

}  // namespace quelto
