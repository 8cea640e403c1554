/*
 * Takes in the clients of a feed and puts a copy of each record text into their queues, which the
 * server thread sends later. OnAccept and the module thread's methods walk the same client list,
 * so both sides hold m_clientLock. An owner that holds new clients calls BeginJoin, resends its
 * state through SendToAll, then calls EndJoin; in between, m_joining narrows SendToAll to the
 * newcomers.
 */
#include "server/feeds/TCPIPServer.h"

#include <chrono>
#include <thread>

#include "framework/kernel/BaseModule.h"
#include "platform/Socket.h"
#include "server/feeds/TCPIPSocket.h"

namespace ravelo {

uint32_t FeedListenAddress(CBaseModule& module)
{
    std::string text;
    module.GetSetting("ListenAddress", text, "");
    if (text.empty())
        return 0;
    if (const std::optional<uint32_t> address = platform::ParseIpAddress(text))
        return *address;
    module.WriteLog("feedaddress",
                    "ListenAddress \"" + text + "\" is no IPv4 address: the feeds listen on every address", 50, 0);
    return 0;
}

CTCPIPServer::CTCPIPServer(CTTLogWriter* module, std::string name, int clientLimit, int acceptThrottle)
    : CBaseTCPIPServer(module, std::move(name), clientLimit), m_acceptThrottle(acceptThrottle)
{
}

// The thread must end before the derived part goes away.
CTCPIPServer::~CTCPIPServer() { Stop(); }

void CTCPIPServer::OnAccept()
{
    CBaseTCPIPSocket* client =
        AcceptClient([this](SocketHandle handle, uint32_t address, std::unique_ptr<WindowsSocketInterface> calls) {
            return std::make_unique<CTCPIPSocket>(handle, address, GetName(), GetLog(), std::move(calls));
        });
    if (client == nullptr)
        return;
    {
        std::lock_guard<std::mutex> lock(m_clientLock);
        size_t fromAddress = 0;
        CBaseTCPIPSocket* oldest = nullptr;
        for (const auto& other : m_clients)
            if (other->GetAddress() == client->GetAddress() && other->IsOpen()) {
                ++fromAddress;
                if (oldest == nullptr)
                    oldest = other.get();
            }
        // The first open match in list order counts as the oldest. With eight clients open from
        // one address, a ninth raises the count to 9 and the first is marked closed.
        if (fromAddress > kMaxClientsPerAddress && oldest != nullptr && oldest != client) {
            oldest->Log("More than " + std::to_string(kMaxClientsPerAddress) +
                        " clients from one address: closing the oldest");
            oldest->MarkClosed();
        }
    }
    // A throttle of 0 must leave here, before the modulo divides by it. With 5, the pause comes at
    // 5, 10 and 15 clients, outside the lock so that SendToAll does not wait for it.
    if (m_acceptThrottle <= 0)
        return;
    if (GetClientCount() % static_cast<size_t>(m_acceptThrottle) == 0)
        std::this_thread::sleep_for(std::chrono::seconds(1));
}

void CTCPIPServer::SendToAll(const std::string& text)
{
    {
        std::lock_guard<std::mutex> lock(m_clientLock);
        if (m_clients.empty())
            return;
        for (const auto& client : m_clients) {
            // The mark is only looked at here; BeginJoin takes it.
            if (m_holdNewClients && client->IsNew())
                continue;
            auto* feedClient = dynamic_cast<CTCPIPSocket*>(client.get());
            if (feedClient != nullptr && (!m_joining || feedClient->IsJoining()))
                feedClient->Enqueue(text);
        }
    }
    Wake();
}

bool CTCPIPServer::BeginJoin()
{
    std::lock_guard<std::mutex> lock(m_clientLock);
    bool any = false;
    for (const auto& client : m_clients) {
        auto* feedClient = dynamic_cast<CTCPIPSocket*>(client.get());
        if (feedClient != nullptr && feedClient->TakeNewFlag()) {
            feedClient->SetJoining(true);
            any = true;
        }
    }
    // A client accepted after this loop keeps its mark for the next BeginJoin and gets nothing
    // from the running join.
    m_joining = any;
    return any;
}

void CTCPIPServer::EndJoin()
{
    std::lock_guard<std::mutex> lock(m_clientLock);
    for (const auto& client : m_clients)
        if (auto* feedClient = dynamic_cast<CTCPIPSocket*>(client.get()))
            feedClient->SetJoining(false);
    m_joining = false;
}

}  // namespace ravelo
