#pragma once
// The TCP server of a feed: every client gets every record. SendToAll runs
// on the feed's module thread and only queues; the server thread (see
// CBaseTCPIPServer) accepts and sends.
//
// A server that holds new clients sends a client nothing until its owner
// has seen it (CheckNewClient took its mark), so that the first thing the
// client reads is the owner's resend of everything, not a live record that
// leans on records it never got. Only an owner that checks for new clients
// on its timer may hold them.

#include <string>

#include "Libraries/DistributionPage/BaseTCPIPServer.h"

namespace ravelo {

class CBaseModule;

// The address the feeds of the module listen on (network byte order): its setting
// "ListenAddress", a dotted IPv4 address; missing or empty, every address of this computer (0).
// Text that is no address is logged and also gives every address.
uint32_t FeedListenAddress(CBaseModule& module);

class CTCPIPServer : public CBaseTCPIPServer {
public:
    // Clients from one address at the same time, as on the kernel port: a newcomer past it closes
    // the oldest of its address, so that silent connections from one place lock out nobody else.
    static constexpr size_t kMaxClientsPerAddress = 8;

    // acceptThrottle > 0: a pause of one second after every accepted client
    // that makes the number of clients a multiple of it.
    CTCPIPServer(CTTLogWriter* module, std::string name, int clientLimit, int acceptThrottle);
    ~CTCPIPServer() override;

    void OnAccept() override;
    // A copy of the text for every client (only the joining ones between
    // BeginJoin and EndJoin); nothing is written here.
    void SendToAll(const std::string& text);
    // Takes the mark of every held new client and makes it a joining one:
    // the texts sent until EndJoin go to the joining clients alone. False,
    // and no join, when no client was new.
    bool BeginJoin();
    // The joining clients get every text from now on.
    void EndJoin();
    // Set before Start; off by default.
    void HoldNewClients(bool hold) { m_holdNewClients = hold; }

private:
    int m_acceptThrottle;
    bool m_holdNewClients = false;
    // Module thread only.
    bool m_joining = false;
};

}  // namespace ravelo
