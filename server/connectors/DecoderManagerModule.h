#pragma once
// What every module 3 of the server shares: the subscribers of decoder data (16 and 17), the
// fan-out of a message to all of them and the removal of subscribers whose module went away.
//
// Thread: the module's own thread; no locks.

#include <cstdint>
#include <memory>

#include "framework/kernel/BaseModule.h"
#include "framework/kernel/ThreadCheck.h"

namespace ravelo {

class CClientList;

class CDecoderManagerModule : public CBaseModule {
public:
    static constexpr uint16_t kModuleId = 3;

    CDecoderManagerModule();
    ~CDecoderManagerModule() override;

    // A copy to every subscriber, in the order they subscribed; the message stays the caller's.
    void Broadcast(const CMessage& message);
    // Adopts msg and broadcasts it.
    void SendToClients(CMessage* msg, bool flag) override;
    // A subscriber whose module went away (active 0) is dropped; one that came up changes nothing.
    void OnModuleChanged(uint16_t moduleId, uint32_t kernelId, int64_t computerId, uint32_t active) override;

    int GetClientCount() const;

protected:
    // 16: the client's protocol word must be the one the records are written for: then reply 16 with
    // u32 0 and the host name. A client of another version gets 18 and is not entered, since it
    // could not read the broadcasts.
    CMessage* OnRegister(CMessage& request);
    // 17: the subscription ends; no reply.
    CMessage* OnUnregister(CMessage& request);
    // The not-implemented debug line; no reply.
    CMessage* OnUnknown(CMessage& request);

    [[no_unique_address]] CThreadCheck m_thread;  // the module's container thread

private:
    std::unique_ptr<CClientList> m_clients;
};

}  // namespace ravelo
