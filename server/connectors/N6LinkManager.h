#pragma once
// Module 3 of the server when passings come from an N6 timing server: it answers the link's part of
// the decoder-manager protocol, turns every timing line of the server's track configuration into a
// decoder, and every geotrigger on a line that a client has put on a timeline into a passing
// (message 80) for all subscribers.
//
// Thread: the module's container thread for everything, the connector's messages 8204 to 8207
// included (the connector queues them on this module). The maps and the subscribers are touched
// by this thread only. Connect (294) and disconnect (295) hold this thread while the connector
// waits for its connection thread.

#include <cstdint>
#include <map>
#include <memory>

#include "framework/kernel/ModuleDescriptor.h"
#include "server/connectors/DecoderManagerModule.h"

namespace ravelo {

class N6LinkConnector;
class N6LinkDecoder;

class N6LinkManager : public CDecoderManagerModule {
public:
    N6LinkManager();
    // Stops the link before anything is freed.
    ~N6LinkManager() override;

    CMessage* HandleMessage(CMessage* msg) override;
    void OnInitialize() override;
    // Stops the link and agrees.
    bool OnShutdownRequested() override;

    N6LinkConnector& Connector() { return *m_connector; }
    int GetDecoderCount() const { return static_cast<int>(m_decoders.size()); }
    int GetActiveDecoderCount() const { return static_cast<int>(m_activeDecoders.size()); }

private:
    CMessage* OnDecoderList(CMessage& request);
    CMessage* UpdateDecoder(CMessage& request);
    CMessage* OnConnectionRecordRequest(CMessage& request);
    CMessage* OnStateRequest(CMessage& request);
    CMessage* Connect(CMessage& request);
    CMessage* Disconnect(CMessage& request);
    CMessage* OnNewPassing(CMessage& message);
    CMessage* OnLinkState(CMessage& message);
    CMessage* OnConnectionRecord(CMessage& message);
    CMessage* OnTrackConfiguration(CMessage& message);

    std::unique_ptr<N6LinkConnector> m_connector;
    // One decoder per line id of the configurations since the last disconnect.
    std::map<uint32_t, std::unique_ptr<N6LinkDecoder>> m_decoders;
    // Copies of the decoders that a client put on a timeline; geotriggers match these only.
    std::map<uint32_t, std::unique_ptr<N6LinkDecoder>> m_activeDecoders;
};

CBaseModule* CreateN6LinkManagerModule();
ModuleDescriptor GetN6LinkManagerModule();

}  // namespace ravelo
