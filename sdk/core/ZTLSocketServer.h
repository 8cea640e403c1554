#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "sdk/core/ZTLMessageThread.h"
#include "sdk/core/ZTLSocket.h"

struct event;
struct event_base;
struct evdns_base;
struct ssl_ctx_st;

namespace quelto {

class CZTLSocketServer;

class CZTLSocketServerInterface {
public:
    virtual ~CZTLSocketServerInterface() = default;
    virtual CZTLSocketInterface* OpenConnection(uint32_t id, bool secure, const std::string& host, uint16_t port) = 0;
    virtual bool CloseConnection(uint32_t id) = 0;
    // The shared time base's appliance time minus the monotonic clock, in microseconds.
    virtual int64_t GetClockOffset() = 0;
    virtual void PostToOwner(CMessage* message) = 0;
};

// What the server's user does with requests and socket life; on the socket-server thread.
class CZTLSocketServerDelegate {
public:
    virtual ~CZTLSocketServerDelegate() = default;
    // Takes the message.
    virtual void HandleRequest(CZTLSocketServer& server, CMessage* message) = 0;
    virtual void OnSocketCreated(CZTLSocketServer& server, CZTLSocketInterface& socket) = 0;
    virtual void OnSocketRemoved(CZTLSocketServer& server, CZTLSocketInterface& socket) = 0;
    virtual void OnTimer(CZTLSocketServer& server, int64_t now, uint64_t ownerQueuedBytes) = 0;
};

// The socket-server thread: one libevent loop with every TCP connection and its TLS session, the
// asynchronous resolver and a one-second timer. Other threads only Push requests (the wake-up event
// drains them on the loop); events go to the owner queue as base id + n.
//
// Threads: everything but Push, the constructor and the destructor runs on its own thread
// ("quelto sockets"). m_wakeLock guards m_wake against its removal while another thread wakes the
// loop.
class CZTLSocketServer : public CZTLSocketServerInterface, public CZTLMessageThread, public CZTLSocketDelegate {
public:
    CZTLSocketServer(CZTLMessageQueue& owner, CZTLSocketServerDelegate* delegate, uint16_t destinationModule,
                     uint32_t baseId);
    ~CZTLSocketServer() override;

    CZTLSocketInterface* OpenConnection(uint32_t id, bool secure, const std::string& host, uint16_t port) override;
    bool CloseConnection(uint32_t id) override;
    int64_t GetClockOffset() override;
    void PostToOwner(CMessage* message) override;

    void Push(CMessage* message) override;
    void OnStart() override;
    void OnStop() override;
    void Run() override;
    CMessage* HandleMessage(CMessage* message) override;

    // The server's own close handling (CloseConnection): a log line and event base + 5.
    void OnTryOpen(CZTLSocketInterface&) override {}
    void OnOpened(CZTLSocketInterface&) override {}
    void OnFailed(CZTLSocketInterface&) override {}
    void OnSSLFailed(CZTLSocketInterface&, int32_t, const char*) override {}
    void OnClosed(CZTLSocketInterface& socket) override;
    void OnData(CZTLSocketInterface&, CMessage* message) override { delete message; }

    CZTLMessageQueue& GetOwner() { return m_owner; }
    uint32_t GetBaseId() const { return m_baseId; }
    uint16_t GetDestinationModule() const { return m_destinationModule; }
    event_base* GetEventBase() const { return m_base; }
    evdns_base* GetResolver() const { return m_resolver; }
    bool AnySocketConnecting() const;
    // Index of the socket pointer in a TLS object's extra data.
    static int TlsSocketIndex();

    // Asks the loop to end; the thread then waits for Stop.
    void RequestExit();

private:
    static void WakeCallback(int, short, void* context);
    static void TimerCallback(int, short, void* context);
    void Tick();
    void CheckResolver();
    ssl_st* NewTls();
    void ConfigureTls();
    void RemoveSocket(uint32_t id);

    CZTLMessageQueue& m_owner;
    CZTLSocketServerDelegate* m_delegate;
    uint16_t m_destinationModule;
    uint32_t m_baseId;
    event_base* m_base = nullptr;
    evdns_base* m_resolver = nullptr;
    std::mutex m_wakeLock;
    event* m_wake = nullptr;
    event* m_timer = nullptr;
    int32_t m_fingerprint = -1;
    bool m_loopExited = false;
    std::atomic<bool> m_exit{false};
    ssl_ctx_st* m_tlsContext = nullptr;
    std::map<uint32_t, std::unique_ptr<CZTLSocket>> m_sockets;
};

// The local-address fingerprint: the host name's IPv4 address as found in the interface list (else
// the last interface's, 0 without any); −1 when the list or the host cannot be read.
int32_t LocalAddressFingerprint();

}  // namespace quelto
