#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "sdk/core/EDSStreamServerDelegate.h"
#include "sdk/core/TTObject.h"
#include "sdk/core/ZTLSocketLayer.h"

namespace quelto {

// The socket layer with the appliance stream's delegate, and the requests by which a stream
// connection drives its stream. Threads: the SDK's own thread; the requests only push.
class CEDSSocketLayer : public CZTLSocketLayer {
public:
    CEDSSocketLayer() = default;
    ~CEDSSocketLayer() override;

    // The SDK passes base id 0x100 and destination module 0.
    void Start(const std::string& clientName, CZTLMessageQueue& owner, uint16_t destinationModule, uint32_t baseId);

    void PostConnect(uint32_t connectionId, const std::string& host, uint16_t port, const std::string& user,
                     const std::string& password);
    void PostDisconnect(uint32_t connectionId);
    void PostClose(uint32_t connectionId);
    // The client record in its written form (u32 context id and the 24-byte client block).
    void PostBind(uint32_t connectionId, bool bind, CTTObject& client);
    // Takes the message: wrapped for the socket thread, which restores its header and sends it.
    void PostSend(CMessage* message, uint32_t connectionId, uint32_t contextId);

private:
    std::unique_ptr<CEDSStreamServerDelegate> m_delegate;
};

}  // namespace quelto
