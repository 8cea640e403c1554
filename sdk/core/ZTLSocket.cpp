#include "sdk/core/ZTLSocket.h"

#include <cstring>

#include <arpa/inet.h>
#include <event2/buffer.h>
#include <event2/bufferevent.h>
#include <event2/bufferevent_ssl.h>
#include <event2/dns.h>
#include <event2/event.h>
#include <event2/util.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/ssl.h>

#include "sdk/core/Clocks.h"
#include "sdk/core/SdkLog.h"
#include "sdk/core/ZTLSocketServer.h"

namespace quelto {

namespace {
// Received bytes are handed up in pieces of at most this size, so one read never makes a huge
// message.
constexpr size_t kMaxChunk = 1u << 20;
}  // namespace

CZTLSocket::CZTLSocket(uint32_t id, CZTLSocketServer& server, ssl_st* tls) : m_id(id), m_server(server), m_tls(tls)
{
    if (m_tls != nullptr)
        SSL_set_ex_data(m_tls, CZTLSocketServer::TlsSocketIndex(), this);
}

CZTLSocket::~CZTLSocket()
{
    if (m_pending != nullptr) {
        evdns_getaddrinfo_request* pending = m_pending;
        m_pending = nullptr;
        evdns_getaddrinfo_cancel(pending);
    }
    if (m_tls != nullptr) {
        SSL_set_ex_data(m_tls, CZTLSocketServer::TlsSocketIndex(), nullptr);
        if (m_event != nullptr) {
            // The close notification goes out without waiting for the peer's.
            SSL_set_shutdown(m_tls, SSL_RECEIVED_SHUTDOWN);
            SSL_shutdown(m_tls);
        } else {
            SSL_free(m_tls);
        }
    }
    FreeEvent();
}

void CZTLSocket::FreeEvent()
{
    if (m_event != nullptr) {
        bufferevent_free(m_event);  // closes the socket and frees the TLS object
        m_event = nullptr;
    }
}

std::string CZTLSocket::GetAddressText() const
{
    char text[INET6_ADDRSTRLEN] = {};
    char out[INET6_ADDRSTRLEN + 16];
    if (m_address.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(m_address);
        ::inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
        std::snprintf(out, sizeof out, "%s:%d", text, ntohs(v4.sin_port));
        return out;
    }
    if (m_address.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(m_address);
        ::inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
        std::snprintf(out, sizeof out, "[%s]:%d", text, ntohs(v6.sin6_port));
        return out;
    }
    return {};
}

void CZTLSocket::PostToOwner(CMessage* message)
{
    message->SetId(message->GetId() + m_server.GetBaseId());
    message->SetDestination(m_server.GetDestinationModule());
    m_server.GetOwner().Push(message);
}

void CZTLSocket::Send(CMessage* message, bool withHeader)
{
    std::unique_ptr<CMessage> owned(message);
    const uint32_t length = owned->GetBodyLength() + (withHeader ? CMessage::kHeaderLength : 0);
    if (length == 0 || m_connected == 0 || m_event == nullptr)
        return;
    const void* from = withHeader ? owned->GetData() : owned->GetBody();
    if (bufferevent_write(m_event, from, length) != 0)
        WriteSdkLog("Error adding data to buffer (%u, len=%u)\n", m_id, length);
}

void CZTLSocket::Abort()
{
    const bool connected = m_connected != 0;
    const bool connecting = m_connecting != 0;
    m_connected = 0;
    m_connecting = 0;
    if (m_event != nullptr)
        bufferevent_disable(m_event, EV_READ);
    if (m_delegate == nullptr)
        return;
    if (connected)
        m_delegate->OnClosed(*this);
    else if (connecting)
        m_delegate->OnFailed(*this);
}

bool CZTLSocket::ResolvesAtOnce(const std::string& host)
{
    auto endsWith = [&](const char* tail) {
        const size_t n = std::strlen(tail);
        return host.size() >= n && host.compare(host.size() - n, n, tail) == 0;
    };
    return host.size() >= 8 && (endsWith(".local") || endsWith(".local."));
}

void CZTLSocket::Failed()
{
    m_connecting = 0;
    if (m_delegate != nullptr)
        m_delegate->OnFailed(*this);
}

bool CZTLSocket::Connect(const std::string& host, uint16_t port)
{
    const int options = BEV_OPT_CLOSE_ON_FREE | BEV_OPT_DEFER_CALLBACKS;
    event_base* base = m_server.GetEventBase();
    if (base == nullptr) {
        Failed();
        return false;
    }
    if (m_tls != nullptr)
        m_event = bufferevent_openssl_socket_new(base, -1, m_tls, BUFFEREVENT_SSL_CONNECTING, options);
    else
        m_event = bufferevent_socket_new(base, -1, options);
    if (m_event == nullptr) {
        Failed();
        return false;
    }
    bufferevent_setcb(m_event, ReadCallback, nullptr, EventCallback, this);
    bufferevent_enable(m_event, EV_READ | EV_WRITE);

    const std::string service = std::to_string(port);
    evutil_addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    if (ResolvesAtOnce(host)) {
        evutil_addrinfo* addresses = nullptr;
        const int result = evutil_getaddrinfo(host.c_str(), service.c_str(), &hints, &addresses);
        Resolved(result, addresses);
    } else {
        // The callback may run before this returns (numeric hosts, the hosts file).
        evdns_getaddrinfo_request* request =
            evdns_getaddrinfo(m_server.GetResolver(), host.c_str(), service.c_str(), &hints, ResolvedCallback, this);
        m_pending = request;
    }
    return m_event != nullptr;
}

void CZTLSocket::ResolvedCallback(int result, addrinfo* addresses, void* context)
{
    if (result == EVUTIL_EAI_CANCEL) {
        // The socket is being deleted.
        if (addresses != nullptr)
            evutil_freeaddrinfo(addresses);
        return;
    }
    static_cast<CZTLSocket*>(context)->Resolved(result, addresses);
}

void CZTLSocket::Resolved(int result, addrinfo* addresses)
{
    m_pending = nullptr;
    if (result != 0 || addresses == nullptr) {
        m_lastError = result;
        m_connecting = 0;
        WriteSdkLog("[SDK] DNS error on socket %u: %s\n", m_id, evutil_gai_strerror(result));
        if (addresses != nullptr)
            evutil_freeaddrinfo(addresses);
        if (m_delegate != nullptr)
            m_delegate->OnFailed(*this);
        return;
    }
    std::memset(&m_address, 0, sizeof m_address);
    std::memcpy(&m_address, addresses->ai_addr,
                addresses->ai_addrlen < sizeof m_address ? addresses->ai_addrlen : sizeof m_address);
    const auto length = static_cast<int>(addresses->ai_addrlen);
    evutil_freeaddrinfo(addresses);
    if (bufferevent_socket_connect(m_event, reinterpret_cast<sockaddr*>(&m_address), length) == 0) {
        if (m_delegate != nullptr)
            m_delegate->OnTryOpen(*this);
        return;
    }
    m_connecting = 0;
    if (m_tls != nullptr)
        SSL_set_ex_data(m_tls, CZTLSocketServer::TlsSocketIndex(), nullptr);
    FreeEvent();
    m_tls = nullptr;
    if (m_delegate != nullptr)
        m_delegate->OnFailed(*this);
}

void CZTLSocket::ReadCallback(bufferevent* event, void* context)
{
    auto* self = static_cast<CZTLSocket*>(context);
    evbuffer* input = bufferevent_get_input(event);
    while (evbuffer_get_length(input) > 0) {
        const size_t n = evbuffer_get_length(input) < kMaxChunk ? evbuffer_get_length(input) : kMaxChunk;
        // After an abort nothing more goes up.
        if (self->m_connected == 0 || self->m_delegate == nullptr) {
            evbuffer_drain(input, n);
            continue;
        }
        auto* message = new CMessage(0);
        message->SetClientId(self->m_id);
        message->SetTimestamp(MonotonicMicroseconds());
        evbuffer_remove(input, message->Reset(static_cast<uint32_t>(n), true), n);
        self->m_delegate->OnData(*self, message);
    }
}

void CZTLSocket::EventCallback(bufferevent* event, short what, void* context)
{
    auto* self = static_cast<CZTLSocket*>(context);
    if ((what & BEV_EVENT_ERROR) != 0)
        self->m_lastError = EVUTIL_SOCKET_ERROR();
    if ((what & (BEV_EVENT_EOF | BEV_EVENT_ERROR)) != 0) {
        const bool wasConnected = self->m_connected != 0;
        const bool wasConnecting = self->m_connecting != 0;
        self->m_connected = 0;
        self->m_connecting = 0;
        if (!wasConnected && !wasConnecting)
            return;
        if (self->m_delegate == nullptr)
            return;
        // A connection that never came up failed, unless the peer's certificate was refused (that
        // is reported, and the connection then closes).
        const bool failed = (what & BEV_EVENT_TIMEOUT) != 0 || (wasConnecting && !self->m_certificateRefused);
        if (failed)
            self->m_delegate->OnFailed(*self);
        else
            self->m_delegate->OnClosed(*self);
        return;
    }
    if ((what & BEV_EVENT_CONNECTED) != 0) {
        self->m_connecting = 0;
        self->m_connected = 1;
        const evutil_socket_t fd = bufferevent_getfd(event);
        int on = 1;
        if (::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) != 0)
            WriteSdkLog("setsockopt(TCP_NODELAY) failed for 0x%X, err=%d [%u]\r\n", static_cast<unsigned>(fd),
                        EVUTIL_SOCKET_ERROR(), self->m_id);
        if (self->m_delegate != nullptr)
            self->m_delegate->OnOpened(*self);
    }
}

void CZTLSocket::CertificateRefused(int32_t code, const char* text)
{
    m_certificateRefused = true;
    if (m_delegate != nullptr)
        m_delegate->OnSSLFailed(*this, code, text);
}

}  // namespace quelto
