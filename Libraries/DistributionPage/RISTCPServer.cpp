#include "Libraries/DistributionPage/RISTCPServer.h"

#include <algorithm>

namespace ravelo {

CRISTCPServer::CRISTCPServer(CTTLogWriter* log, std::string name, int maxClients)
    : CBaseTCPIPServer(log, std::move(name), maxClients)
{
}

CRISTCPServer::~CRISTCPServer()
{
    {
        std::lock_guard<std::mutex> lock(m_observerLock);
        m_observers.clear();
    }
    // The thread ends while this class is whole: its clean-up calls OnClientsRemoved.
    Stop();
}

void CRISTCPServer::AddObserver(CRISObserver* observer)
{
    std::lock_guard<std::mutex> lock(m_observerLock);
    if (std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end())
        m_observers.push_back(observer);
}

void CRISTCPServer::RemoveObserver(CRISObserver* observer)
{
    std::lock_guard<std::mutex> lock(m_observerLock);
    std::erase(m_observers, observer);
}

std::vector<CRISObserver*> CRISTCPServer::Observers()
{
    std::lock_guard<std::mutex> lock(m_observerLock);
    return m_observers;
}

void CRISTCPServer::SetAccepting(bool accepting)
{
    m_accepting.store(accepting);
    Wake();
}

void CRISTCPServer::OnAccept()
{
    if (!m_accepting.load())
        return;
    CBaseTCPIPSocket* accepted =
        AcceptClient([this](SocketHandle handle, uint32_t address, std::unique_ptr<WindowsSocketInterface> calls) {
            return std::make_unique<CRISSocket>(handle, address, GetName(), GetLog(), std::move(calls));
        });
    if (accepted == nullptr)
        return;
    // The client stays alive until the server thread, this one, removes it.
    auto* client = static_cast<CRISSocket*>(accepted);
    for (CRISObserver* observer : Observers())
        observer->OnNewClient(client);
}

void CRISTCPServer::OnClientsRemoved(const std::vector<std::unique_ptr<CBaseTCPIPSocket>>& gone)
{
    const std::vector<CRISObserver*> observers = Observers();
    for (const auto& client : gone)
        for (CRISObserver* observer : observers)
            observer->OnClientRemoved(static_cast<CRISSocket*>(client.get()));
}

void CRISTCPServer::SendToAll(const std::vector<uint8_t>& message)
{
    if (message.empty())
        return;
    {
        std::lock_guard<std::mutex> lock(m_clientLock);
        for (const auto& client : m_clients)
            static_cast<CRISSocket*>(client.get())->Queue(message);
    }
    Wake();
}

void CRISTCPServer::SendTo(const std::vector<uint8_t>& message, CRISSocket* client)
{
    if (message.empty() || client == nullptr)
        return;
    {
        std::lock_guard<std::mutex> lock(m_clientLock);
        const auto held = std::find_if(m_clients.begin(), m_clients.end(), [&](const auto& c) {
            return c.get() == client && c->GetHandle() == client->GetHandle();
        });
        if (held == m_clients.end())
            return;
        client->Queue(message);
    }
    Wake();
}

}  // namespace ravelo
