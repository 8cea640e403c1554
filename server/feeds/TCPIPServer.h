#pragma once
// The TCP server of a feed: every client gets every record. SendToAll runs
// on the feed's module thread and only queues; the server thread (see
// CBaseTCPIPServer) accepts and sends.

#include <string>

#include "Libraries/DistributionPage/BaseTCPIPServer.h"

namespace ravelo {

class CTCPIPServer : public CBaseTCPIPServer {
public:
    // acceptThrottle > 0: a pause of one second after every accepted client
    // that makes the number of clients a multiple of it.
    CTCPIPServer(CTTLogWriter* module, std::string name, int clientLimit, int acceptThrottle);
    ~CTCPIPServer() override;

    void OnAccept() override;
    // A copy of the text for every client; nothing is written here.
    void SendToAll(const std::string& text);

private:
    int m_acceptThrottle;
};

}  // namespace ravelo
