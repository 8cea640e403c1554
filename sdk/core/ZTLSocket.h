#pragma once

#include <cstdint>
#include <string>

#include <sys/socket.h>

#include "sdk/core/Message.h"

struct bufferevent;
struct evdns_getaddrinfo_request;
struct addrinfo;
struct ssl_st;

namespace quelto {

class CBaseMessageQueue;
class CZTLSocketInterface;
class CZTLSocketServer;

// Callbacks of one socket, on the socket-server thread.
class CZTLSocketDelegate {
public:
    virtual ~CZTLSocketDelegate() = default;
    virtual void OnTryOpen(CZTLSocketInterface& socket) = 0;
    virtual void OnOpened(CZTLSocketInterface& socket) = 0;
    virtual void OnFailed(CZTLSocketInterface& socket) = 0;
    virtual void OnSSLFailed(CZTLSocketInterface& socket, int32_t code, const char* text) = 0;
    virtual void OnClosed(CZTLSocketInterface& socket) = 0;
    // Takes the message: id 0, word 28 the socket id, the receive time stamped.
    virtual void OnData(CZTLSocketInterface& socket, CMessage* message) = 0;
};

class CZTLSocketInterface {
public:
    virtual ~CZTLSocketInterface() = default;
    virtual uint32_t GetSocketId() const = 0;
    // "%s:%d" for IPv4, "[%s]:%d" for IPv6, empty for others.
    virtual std::string GetAddressText() const = 0;
    virtual int32_t GetLastError() const = 0;
    virtual const sockaddr_storage& GetAddress() const = 0;
    virtual bool IsSecure() const = 0;
    virtual void SetDelegate(CZTLSocketDelegate* delegate) = 0;
    // id + base id, word 40 the destination module, word 32 0; into the owner queue.
    virtual void PostToOwner(CMessage* message) = 0;
    // Takes the message; writes the body (with the 48-byte header first when withHeader).
    virtual void Send(CMessage* message, bool withHeader) = 0;
    // Reports OnClosed (connected) or OnFailed (connecting) and clears both; the next timer sweep
    // removes the socket.
    virtual void Abort() = 0;
};

// One TCP connection, TLS when it has a TLS object, with its buffered event and address.
// Threads: the socket-server thread only.
class CZTLSocket : public CZTLSocketInterface {
public:
    CZTLSocket(uint32_t id, CZTLSocketServer& server, ssl_st* tls);
    ~CZTLSocket() override;
    CZTLSocket(const CZTLSocket&) = delete;
    CZTLSocket& operator=(const CZTLSocket&) = delete;

    uint32_t GetSocketId() const override { return m_id; }
    std::string GetAddressText() const override;
    int32_t GetLastError() const override { return m_lastError; }
    const sockaddr_storage& GetAddress() const override { return m_address; }
    bool IsSecure() const override { return m_tls != nullptr; }
    void SetDelegate(CZTLSocketDelegate* delegate) override { m_delegate = delegate; }
    CZTLSocketDelegate* GetDelegate() const { return m_delegate; }
    void PostToOwner(CMessage* message) override;
    void Send(CMessage* message, bool withHeader) override;
    void Abort() override;

    // Starts resolving and connecting; false only when the attempt ended before it returned and the
    // buffered event is gone.
    bool Connect(const std::string& host, uint16_t port);
    bool IsConnecting() const { return m_connecting != 0; }
    bool IsConnected() const { return m_connected != 0; }

    // Hosts resolved at once by the system resolver: at least 8 characters ending in ".local" or
    // ".local." (byte compare); all others go to the asynchronous resolver.
    static bool ResolvesAtOnce(const std::string& host);

    // The verification of the peer's certificate failed (OnSSLFailed); the handshake then fails.
    void CertificateRefused(int32_t code, const char* text);

private:
    static void ReadCallback(bufferevent* event, void* context);
    static void EventCallback(bufferevent* event, short what, void* context);
    static void ResolvedCallback(int result, addrinfo* addresses, void* context);
    void Resolved(int result, addrinfo* addresses);
    void FreeEvent();
    void Failed();

    uint32_t m_id;
    CZTLSocketServer& m_server;
    CZTLSocketDelegate* m_delegate = nullptr;
    bufferevent* m_event = nullptr;
    evdns_getaddrinfo_request* m_pending = nullptr;
    ssl_st* m_tls;  // owned by m_event once that exists
    sockaddr_storage m_address{};
    uint8_t m_connecting = 1;
    uint8_t m_connected = 0;
    int32_t m_lastError = 0;
    bool m_certificateRefused = false;
};

}  // namespace quelto
