#pragma once
// A TCP server on one port with one thread of its own (the server thread):
// it listens, accepts, removes dead clients and lets each client send what
// it has queued. Start, Stop, the status and the client count are called
// from the owner's thread; senders of derived servers queue from any thread
// under the client-list lock and wake the server thread.
//
// Lock order: the client-list lock before a client's own lock; no path
// takes them the other way.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Libraries/DistributionPage/BaseTCPIPSocket.h"
#include "Libraries/DistributionPage/WindowsSocket.h"
#include "platform/Socket.h"
#include "platform/SocketPoll.h"

namespace ravelo {

class CTTBuffer;
class CTTLogWriter;

class CBaseTCPIPServer {
public:
    // A server holds at most maxClients + 1 clients: the test at accept
    // refuses a connection only while the list holds more than maxClients.
    CBaseTCPIPServer(CTTLogWriter* log, std::string name, int maxClients);
    // Stops the thread and destroys every client.
    virtual ~CBaseTCPIPServer();
    CBaseTCPIPServer(const CBaseTCPIPServer&) = delete;
    CBaseTCPIPServer& operator=(const CBaseTCPIPServer&) = delete;

    // On the server thread, when the listening socket is readable.
    virtual void OnAccept();

    // Logs the start and starts the server thread on port (0: a port the
    // system picks, see GetListeningPort). A start while the thread runs
    // changes nothing.
    void Start(uint16_t port);
    // The address to listen on (network byte order), 0 for every address of
    // this computer (the default); taken at the next Start.
    void SetListenAddress(uint32_t address) { m_address.store(address); }
    // Ends the thread, which destroys its clients and closes the listener;
    // returns when that is done. Nothing happens while not running.
    void Stop();

    // The thread runs (from Start until Stop or a failed listener).
    bool IsRunning() const { return m_running.load(); }
    // The listening socket is open.
    bool IsListening() const { return m_listening.load(); }
    uint16_t GetPort() const { return m_port.load(); }
    // The port the listener is bound to; 0 while not listening.
    uint16_t GetListeningPort() const { return m_listeningPort.load(); }
    const std::string& GetName() const { return m_name; }

    size_t GetClientCount();
    std::vector<SocketHandle> GetSocketHandles();
    // The address (network byte order) of the client with the handle; nothing when none has it.
    std::optional<uint32_t> FindSocketAddress(SocketHandle handle);
    // u32 number of clients, then each client's Serialize.
    void WriteStatus(CTTBuffer& out);
    // True when a client was accepted since the previous check.
    bool CheckNewClient();

protected:
    using ClientFactory = std::function<std::unique_ptr<CBaseTCPIPSocket>(SocketHandle, uint32_t,
                                                                          std::unique_ptr<WindowsSocketInterface>)>;

    // The accept step: takes one waiting connection, closes it at once when
    // the list is over the limit, otherwise sets its options and appends the
    // client that make builds. The new client, or null.
    CBaseTCPIPSocket* AcceptClient(const ClientFactory& make);
    // On the server thread: whether the listener is watched; a server that takes no connections
    // now leaves them waiting in the listen queue (and its pass does not spin on them).
    virtual bool IsTakingConnections() const { return true; }
    // On the server thread, without the client-list lock: the clients have left the list and
    // are destroyed after the call.
    virtual void OnClientsRemoved(const std::vector<std::unique_ptr<CBaseTCPIPSocket>>& /*gone*/) {}
    // Lets the server thread look at the clients' queues now.
    void Wake() { m_wake.Signal(); }
    CTTLogWriter* GetLog() const { return m_log; }

    // Guards m_clients.
    std::mutex m_clientLock;
    std::vector<std::unique_ptr<CBaseTCPIPSocket>> m_clients;

private:
    struct SPolled {
        CBaseTCPIPSocket* client;
        size_t index;
    };

    void ThreadMain();
    bool OpenListener();
    void RunLoop();
    // Removes and destroys the dead clients; their entries lose the client.
    void CloseDeadSockets(const platform::CSocketPoll& poll, std::vector<SPolled>& polled);
    bool IsDeadSocket(CBaseTCPIPSocket& client, const platform::CSocketPoll& poll, size_t index);
    void CloseListener();
    void DeleteSockets();
    void LogLine(const char* key, const std::string& text, uint8_t priority);

    CTTLogWriter* m_log;
    std::string m_name;
    std::atomic<uint32_t> m_address{0};
    int m_maxClients;
    std::atomic<uint16_t> m_port{0};
    std::atomic<uint16_t> m_listeningPort{0};
    std::atomic<bool> m_listening{false};
    std::atomic<bool> m_running{false};
    SocketHandle m_listener = platform::kNoSocket;  // server thread only
    WindowsSocket m_calls;
    platform::CSocketWake m_wake;
    // Start and Stop come from the owner's thread only.
    std::thread m_thread;
};

}  // namespace ravelo
