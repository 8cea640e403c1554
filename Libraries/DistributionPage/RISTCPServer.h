#pragma once
// The app feed's server: takes connections only once its owner opens it, makes a CRISSocket of
// each, tells its observers of every client it accepts and removes, and queues the same bytes
// for every client (SendToAll) or one (SendTo). Senders only queue, so a client that stops
// reading holds up neither them nor the other clients.
//
// Threads: observers and accepting are set on the owner's thread; the sends come from any
// thread; the observers are called on the server thread without the client-list lock.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "Libraries/DistributionPage/BaseTCPIPServer.h"
#include "Libraries/DistributionPage/RISObserver.h"
#include "Libraries/DistributionPage/RISSocket.h"

namespace ravelo {

class CRISTCPServer : public CBaseTCPIPServer {
public:
    CRISTCPServer(CTTLogWriter* log, std::string name, int maxClients);
    // Forgets the observers, then stops.
    ~CRISTCPServer() override;

    void OnAccept() override;

    void AddObserver(CRISObserver* observer);
    void RemoveObserver(CRISObserver* observer);
    // Opens or closes accepting; closed, connections wait in the listen queue.
    void SetAccepting(bool accepting);
    bool IsAccepting() const { return m_accepting.load(); }

    // Queues the message for every client that takes data.
    void SendToAll(const std::vector<uint8_t>& message);
    // Queues it for the client while the list holds it; otherwise nothing.
    void SendTo(const std::vector<uint8_t>& message, CRISSocket* client);

protected:
    bool IsTakingConnections() const override { return m_accepting.load(); }
    void OnClientsRemoved(const std::vector<std::unique_ptr<CBaseTCPIPSocket>>& gone) override;

private:
    std::vector<CRISObserver*> Observers();

    std::atomic<bool> m_accepting{false};
    // Guards m_observers; never held while calling them.
    std::mutex m_observerLock;
    std::vector<CRISObserver*> m_observers;  // not owned
};

}  // namespace ravelo
