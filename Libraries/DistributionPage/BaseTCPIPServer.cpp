/*
 * Runs a listening socket and its clients on one thread. Start launches ThreadMain, which opens
 * the listener and stays in RunLoop; a pass there waits on the sockets and the wake handle, drops
 * dead clients, accepts at most one connection and lets clients with queued data write. Stop
 * clears m_running before it signals m_wake, so the woken loop sees that it has to end. The client
 * list is shared with other threads under m_clientLock; clients that leave it are moved out under
 * the lock and destroyed after its release.
 */
#include "Libraries/DistributionPage/BaseTCPIPServer.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string>

#include "framework/kernel/DebugPrint.h"
#include "framework/kernel/TTBuffer.h"
#include "framework/kernel/TTLogWriter.h"
#include "framework/kernel/TextConversion.h"
#include "platform/SocketPoll.h"
#include "platform/ThreadName.h"

namespace ravelo {

namespace {

// A pass waits this long when nothing happens; queueing and Stop wake it
// at once, so this only bounds an idle server's wake-ups.
constexpr int64_t kIdleWaitMicroseconds = 500000;
constexpr int kBacklog = 10;
// Bytes a client may have sent that one pass reads and drops.
constexpr size_t kDiscardPerPass = 16384;

}  // namespace

CBaseTCPIPServer::CBaseTCPIPServer(CTTLogWriter* log, std::string name, int maxClients)
    : m_log(log), m_name(std::move(name)), m_maxClients(maxClients)
{
}

CBaseTCPIPServer::~CBaseTCPIPServer()
{
    // A derived part is already destroyed here, so virtual calls reach this class's versions; a
    // derived server that needs its own OnClientsRemoved has to call Stop in its own destructor.
    Stop();
    DeleteSockets();
}

void CBaseTCPIPServer::LogLine(const char* key, const std::string& text, uint8_t priority)
{
    if (m_log != nullptr)
        m_log->WriteLog(key, text, priority, 0);
}

void CBaseTCPIPServer::Start(uint16_t port)
{
    m_port.store(port);
    LogLine("tcpserverstart", FormatText("Starting TCP/IP server (port %d)", static_cast<int>(port)), 100);
    if (m_running.load()) {
        DebugPrint("Listen socket already initialized");
        return;
    }
    // A thread that ended by itself, after a failed listener or wait, is still joinable, and
    // assigning to a joinable std::thread ends the program.
    if (m_thread.joinable())
        m_thread.join();
    m_wake.Reset();
    // Set before the thread exists, because RunLoop tests it at once; set by the new thread, it
    // could undo a Stop that came first and leave that Stop waiting in join.
    m_running.store(true);
    m_thread = std::thread([this] { ThreadMain(); });
}

void CBaseTCPIPServer::Stop()
{
    // The exchange lets only the call that ended a run log the stop. The join below does not
    // depend on it, since a thread that ended by itself must be joined too.
    const bool wasRunning = m_running.exchange(false);
    m_wake.Signal();
    if (m_thread.joinable())
        m_thread.join();
    if (wasRunning)
        LogLine("tcpserverstop", FormatText("Stopping TCP/IP server (port %d)", static_cast<int>(m_port.load())), 100);
}

void CBaseTCPIPServer::ThreadMain()
{
    platform::SetCurrentThreadName("tcp " + std::to_string(m_port.load()));
    if (!OpenListener()) {
        // Lets IsRunning show the failure and a later Start try again.
        m_running.store(false);
        return;
    }
    m_listening.store(true);
    // An exception that left the thread's function would end the whole process.
    try {
        RunLoop();
    } catch (...) {
        DebugPrint("Error: TCP/IP server %s ended by an exception\r\n", m_name.c_str());
    }
    m_running.store(false);
    DeleteSockets();
    CloseListener();
}

bool CBaseTCPIPServer::OpenListener()
{
    if (m_listener != platform::kNoSocket) {
        DebugPrint("Listen socket already initialized");
        return false;
    }
    // Reports to the log and the debug output and always gives false, so that a failing step can
    // return its result directly.
    auto fail = [this](const char* format, int code) {
        const std::string text = FormatText(format, code);
        LogLine("tcpserver", text, 0);
        DebugPrint("%s\r\n", text.c_str());
        return false;
    };
    Expected<SocketHandle> s = m_calls.CreateSocket();
    if (!s)
        return fail("Socket initialization failed: %d", s.error().code);
    if (Expected<void> bound = m_calls.Listen(*s, m_address.load(), m_port.load(), kBacklog); !bound) {
        // The socket is not yet in m_listener, so nothing else would close it.
        m_calls.Close(*s);
        // Binding and listening are one call here; a port in use fails the bind.
        return fail(bound.error().code == EADDRINUSE || bound.error().code == EACCES ? "Socket binding failed: %d"
                                                                                     : "Socket listing failed: %d",
                    bound.error().code);
    }
    m_listener = *s;
    // Asked of the socket because m_port may be 0: m_port then stays 0 while this holds the port
    // the system picked.
    m_listeningPort.store(m_calls.LocalPort(m_listener));
    return true;
}

void CBaseTCPIPServer::RunLoop()
{
    platform::CSocketPoll poll;
    std::vector<SPolled> polled;
    while (m_running.load()) {
        poll.Clear();
        polled.clear();
        const bool taking = IsTakingConnections();
        // The 0 is only a placeholder and may be the index of another socket, so the test after
        // the wait checks taking first.
        const size_t listenerIndex = taking ? poll.Add(m_listener, true, false) : 0;
        const size_t wakeIndex = poll.Add(m_wake.Handle(), true, false);
        {
            // Held while the set is built but not during the wait, so that senders can queue
            // meanwhile. The plain pointers in polled outlive the lock because, while the loop
            // runs, clients are removed on this thread.
            std::lock_guard<std::mutex> lock(m_clientLock);
            // Writability is asked for only with data queued; a socket with room in its send
            // buffer is writable at once and would make the loop spin.
            for (const auto& client : m_clients)
                polled.push_back({client.get(), poll.Add(client->GetHandle(), true, !client->IsIdle())});
        }
        Expected<int> ready = poll.Wait(kIdleWaitMicroseconds);
        // A failed wait ends the server: ThreadMain then drops the clients and closes the
        // listener.
        if (!ready) {
            DebugPrint("Error: select % d\r\n", ready.error().code);
            break;
        }
        // A quiet pass too looks for clients that stalled.
        if (poll.IsReadable(wakeIndex))
            m_wake.Reset();
        // Goes before OnAccept, so that the places of dead clients are free again for the limit,
        // and before the writes, which skip the entries cleared here.
        CloseDeadSockets(poll, polled);
        if (taking && poll.IsReadable(listenerIndex))
            OnAccept();
        std::lock_guard<std::mutex> lock(m_clientLock);
        for (const SPolled& entry : polled) {
            if (entry.client == nullptr || entry.client->IsIdle())
                continue;
            if (poll.IsWritable(entry.index))
                entry.client->Write();
        }
    }
    m_listening.store(false);
    m_listeningPort.store(0);
}

// Dead means marked closed, failed in the poll, stalled or disconnected, tested in that order;
// only the last test has to read from the socket.
bool CBaseTCPIPServer::IsDeadSocket(CBaseTCPIPSocket& client, const platform::CSocketPoll& poll, size_t index)
{
    const int handle = client.GetHandle();
    if (!client.IsOpen()) {
        DebugPrint("Socket %d marked as closed\r\n", handle);
        return true;
    }
    if (poll.HasFailed(index)) {
        DebugPrint("Error: Socket %d marked with an error flag\r\n", handle);
        return true;
    }
    if (client.HasStalled(std::chrono::steady_clock::now()))
        return true;
    if (!poll.IsReadable(index))
        return false;
    // What a client sends is read and dropped, so that it cannot keep the
    // socket readable and the loop spinning; a closed peer reads as 0.
    char scrap[4096];
    // The limit keeps a client that sends without pause from holding the thread. With full reads
    // of 4096 bytes the loop ends after four; whatever is left waits for the next pass, and the
    // client stays.
    for (size_t taken = 0; taken < kDiscardPerPass;) {
        Expected<size_t> got = m_calls.Receive(handle, scrap, sizeof scrap);
        if (!got && got.error().code == EAGAIN)
            return false;
        if (!got || *got == 0) {
            DebugPrint("Warning: Socket %d detected as disconnected\r\n", handle);
            return true;
        }
        taken += *got;
    }
    return false;
}

void CBaseTCPIPServer::CloseDeadSockets(const platform::CSocketPoll& poll, std::vector<SPolled>& polled)
{
    // Declared outside the locked block, so that the clients are destroyed on return, after
    // OnClientsRemoved has seen them and without making senders wait for the lock.
    std::vector<std::unique_ptr<CBaseTCPIPSocket>> dead;
    {
        std::lock_guard<std::mutex> lock(m_clientLock);
        for (SPolled& entry : polled) {
            // A client still waiting for its snapshot goes too when its peer has gone; the
            // owner hears of it below.
            if (!IsDeadSocket(*entry.client, poll, entry.index))
                continue;
            for (auto it = m_clients.begin(); it != m_clients.end(); ++it)
                if (it->get() == entry.client) {
                    dead.push_back(std::move(*it));
                    // The erase invalidates the iterator, so the search has to end here.
                    m_clients.erase(it);
                    break;
                }
            entry.client = nullptr;
        }
    }
    if (!dead.empty()) {
        DebugPrint("Closing %d socket(s)\r\n", static_cast<int>(dead.size()));
        OnClientsRemoved(dead);
    }
}

void CBaseTCPIPServer::OnAccept()
{
    // The factory chooses the class of the client, so a derived server can supply its own and
    // still use the accept steps of AcceptClient.
    AcceptClient([this](SocketHandle handle, uint32_t address, std::unique_ptr<WindowsSocketInterface> calls) {
        return std::make_unique<CBaseTCPIPSocket>(handle, address, m_name, m_log, std::move(calls));
    });
}

CBaseTCPIPSocket* CBaseTCPIPServer::AcceptClient(const ClientFactory& make)
{
    Expected<SAcceptedSocket> accepted = m_calls.Accept(m_listener);
    if (!accepted)
        return nullptr;
    {
        std::lock_guard<std::mutex> lock(m_clientLock);
        // With m_maxClients 3, a list of 3 still passes and grows to 4; at 4 the next connection
        // is refused.
        if (m_clients.size() > static_cast<size_t>(m_maxClients)) {
            // Refused connections are closed at once; left open they would
            // each hold a descriptor for good.
            m_calls.Close(accepted->handle);
            return nullptr;
        }
    }
    char address[32];
    FormatIpAddress(address, sizeof address, accepted->address);
    LogLine("connectionaccept",
            FormatText("Accepting connection (handle=0x%X, IP=%s) to %s", static_cast<unsigned>(accepted->handle),
                       address, m_name.c_str()),
            100);
    m_calls.SetOption(accepted->handle, ESocketOption::kKeepAlive, false);
    m_calls.SetOption(accepted->handle, ESocketOption::kLinger, false);
    std::lock_guard<std::mutex> lock(m_clientLock);
    // The factory runs under the client-list lock, which is not recursive, so it must not call
    // methods of this server that take it.
    m_clients.push_back(make(accepted->handle, accepted->address, std::make_unique<WindowsSocket>()));
    // The list keeps ownership; the pointer is good until the client is removed.
    return m_clients.back().get();
}

void CBaseTCPIPServer::CloseListener()
{
    m_calls.Close(m_listener);
    m_listener = platform::kNoSocket;
}

void CBaseTCPIPServer::DeleteSockets()
{
    std::vector<std::unique_ptr<CBaseTCPIPSocket>> gone;
    {
        std::lock_guard<std::mutex> lock(m_clientLock);
        // The swap empties the list under the lock, while the clients are destroyed on return,
        // outside it.
        gone.swap(m_clients);
    }
    if (!gone.empty())
        OnClientsRemoved(gone);
}

size_t CBaseTCPIPServer::GetClientCount()
{
    std::lock_guard<std::mutex> lock(m_clientLock);
    return m_clients.size();
}

std::vector<SocketHandle> CBaseTCPIPServer::GetSocketHandles()
{
    std::lock_guard<std::mutex> lock(m_clientLock);
    std::vector<SocketHandle> handles;
    for (const auto& client : m_clients)
        handles.push_back(client->GetHandle());
    return handles;
}

void CBaseTCPIPServer::WriteStatus(CTTBuffer& out)
{
    // One lock for the count and the records, so that the count matches the records that follow.
    std::lock_guard<std::mutex> lock(m_clientLock);
    out.Write(static_cast<uint32_t>(m_clients.size()));
    for (const auto& client : m_clients)
        client->Serialize(out);
}

std::optional<uint32_t> CBaseTCPIPServer::FindSocketAddress(SocketHandle handle)
{
    std::lock_guard<std::mutex> lock(m_clientLock);
    for (const auto& client : m_clients)
        if (client->GetHandle() == handle)
            return client->GetAddress();
    return std::nullopt;
}

bool CBaseTCPIPServer::CheckNewClient()
{
    std::lock_guard<std::mutex> lock(m_clientLock);
    bool any = false;
    for (const auto& client : m_clients)
        any = client->TakeNewFlag() || any;
    return any;
}

}  // namespace ravelo
