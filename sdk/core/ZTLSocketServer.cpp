/*
 * Runs a libevent loop on a thread of its own and keeps TCP connections, plain or TLS, on it. A
 * request enters through Push, which queues it and activates the wake event; the loop then drains
 * the queue through HandleMessage into the delegate. Messages go back through PostToOwner, which
 * shifts their id and sets their destination. Sockets live in m_sockets and leave it through
 * RemoveSocket, reached from a close, a failed or repeated open, the timer's sweep or OnStop. When
 * the loop cannot be built, Run serves the queue by waiting on it instead.
 */
#include "sdk/core/ZTLSocketServer.h"

#include <csignal>
#include <mutex>
#include <vector>

#include <event2/dns.h>
#include <event2/event.h>
#include <event2/thread.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <pthread.h>

#include "platform/NetworkIdentity.h"
#include "platform/Overrides.h"
#include "sdk/core/Clocks.h"
#include "sdk/core/SdkLog.h"

namespace quelto {

namespace {

void InitialiseOnce()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Must come before any event base is created: a base made without locking could not take
        // event_active from another thread, which Push and RequestExit rely on.
        evthread_use_pthreads();
        OPENSSL_init_ssl(0, nullptr);
    });
}

// Returning 0 ends the handshake. The refusal is first passed to the socket stored in the TLS
// object's extra data, so that it can tell why; with no socket there, the certificate is refused
// all the same.
int VerifyCallback(int ok, X509_STORE_CTX* store)
{
    if (ok == 1)
        return ok;
    auto* tls = static_cast<SSL*>(X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
    auto* socket =
        tls != nullptr ? static_cast<CZTLSocket*>(SSL_get_ex_data(tls, CZTLSocketServer::TlsSocketIndex())) : nullptr;
    if (socket == nullptr)
        return 0;
    const int code = X509_STORE_CTX_get_error(store);
    socket->CertificateRefused(code, X509_verify_cert_error_string(code));
    return 0;
}

}  // namespace

int CZTLSocketServer::TlsSocketIndex()
{
    // The static is initialised once even with several threads, so storing and reading the socket
    // pointer use the same slot.
    static const int index = [] {
        InitialiseOnce();
        return SSL_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
    }();
    return index;
}

int32_t LocalAddressFingerprint()
{
    std::vector<ravelo::platform::NetworkInterface> interfaces;
    std::string error;
    if (!ravelo::platform::ListInterfaces(interfaces, error)) {
        WriteSdkLog("[SDK] Local addresses not read (interface list): %s\n", error.c_str());
        return -1;
    }
    std::string hostName;
    std::string fullName;
    std::optional<uint32_t> address;
    // Comes before the empty-list test, so 0 means the host's address is known but no interface is
    // listed, while an unreadable host gives -1 in either case.
    if (!ravelo::platform::ReadHostNames(hostName, fullName, address, error) || !address)
        return -1;
    if (interfaces.empty())
        return 0;
    for (const auto& i : interfaces)
        if (i.address == *address)
            return static_cast<int32_t>(i.address);
    // The cast keeps the bits: an address held as 0xC0A80001 comes back as -1062731775.
    // CheckResolver compares results for equality, so the sign has no meaning.
    return static_cast<int32_t>(interfaces.back().address);
}

CZTLSocketServer::CZTLSocketServer(CZTLMessageQueue& owner, CZTLSocketServerDelegate* delegate,
                                   uint16_t destinationModule, uint32_t baseId)
    : CZTLMessageThread(&owner, "quelto sockets"),
      m_owner(owner),
      m_delegate(delegate),
      m_destinationModule(destinationModule),
      m_baseId(baseId)
{
    InitialiseOnce();
    // The package's instance number is 0 in the SDK.
    OpenSharedTime(false, 0);
}

CZTLSocketServer::~CZTLSocketServer()
{
    // The loop has to be told to end before Stop. Both happen while this class's members and its
    // overrides of Run and OnStop still exist.
    RequestExit();
    Stop();
    if (m_tlsContext != nullptr)
        SSL_CTX_free(m_tlsContext);
}

void CZTLSocketServer::RequestExit()
{
    // Set before the wake-up, because WakeCallback reads the flag when it runs; in the other order
    // it could see false and leave the loop running.
    m_exit.store(true);
    std::lock_guard<std::mutex> guard(m_wakeLock);
    if (m_wake != nullptr)
        event_active(m_wake, EV_TIMEOUT, 0);
}

void CZTLSocketServer::Push(CMessage* message)
{
    // Queued first, so the drain started by the wake-up finds the message. While m_wake is null
    // the message waits in the queue for OnStart's activation or for Run's loopless path.
    CZTLMessageThread::Push(message);
    std::lock_guard<std::mutex> guard(m_wakeLock);
    if (m_wake != nullptr)
        event_active(m_wake, EV_TIMEOUT, 0);
}

void CZTLSocketServer::OnStart()
{
    // Writes to a socket the peer has closed must fail, not end the program.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);

    // Each failure below undoes what was built and leaves m_base null, which is how Run knows that
    // there is no loop.
    m_base = event_base_new();
    if (m_base == nullptr) {
        WriteLog("SLthreadstarterror", LOG_ERROR, 0, "Failed to start socket server (event-base-new)");
        return;
    }
    m_resolver = evdns_base_new(m_base, EVDNS_BASE_INITIALIZE_NAMESERVERS);
    if (m_resolver == nullptr) {
        event_base_free(m_base);
        m_base = nullptr;
        WriteLog("SLthreadstarterror", LOG_ERROR, 0, "Failed to start socket server (evdns-base-new)");
        return;
    }
    // The baseline that CheckResolver later compares with to notice a changed local address.
    m_fingerprint = LocalAddressFingerprint();
    WriteSdkLog("[SDK] Number of name-servers: %u\n", static_cast<unsigned>(evdns_base_count_nameservers(m_resolver)));
    // Without a descriptor or a timeout this event fires only through event_active. It stays in a
    // local until the setup has succeeded, so other threads cannot reach an event that the failure
    // path frees.
    event* wake = event_new(m_base, -1, 0, WakeCallback, this);
    m_timer = event_new(m_base, -1, EV_PERSIST, TimerCallback, this);
    if (wake == nullptr || m_timer == nullptr) {
        if (wake != nullptr)
            event_free(wake);
        if (m_timer != nullptr)
            event_free(m_timer);
        m_timer = nullptr;
        evdns_base_free(m_resolver, 1);
        m_resolver = nullptr;
        event_base_free(m_base);
        m_base = nullptr;
        WriteLog("SLthreadstarterror", LOG_ERROR, 0, "Failed to start socket server (event-new)");
        return;
    }
    const timeval second{1, 0};
    event_add(m_timer, &second);
    WriteLog("SLthreadstart", LOG_DBG3, 0, "Socket server started");
    std::lock_guard<std::mutex> guard(m_wakeLock);
    m_wake = wake;
    // Requests queued before the start.
    event_active(m_wake, EV_TIMEOUT, 0);
}

void CZTLSocketServer::OnStop()
{
    // The ids are copied because RemoveSocket erases from the map being walked. Sockets go first,
    // while the loop and resolver they can reach through the server still exist.
    std::vector<uint32_t> ids;
    for (const auto& [id, socket] : m_sockets)
        ids.push_back(id);
    for (uint32_t id : ids)
        RemoveSocket(id);
    if (m_resolver != nullptr) {
        // The resolver's own free closes each name-server socket before it takes the socket out
        // of the loop, so the loop would touch a number another thread may already have been
        // given again; clearing the name servers first takes them out, then closes them.
        evdns_base_clear_nameservers_and_suspend(m_resolver);
        evdns_base_free(m_resolver, 1);
    }
    m_resolver = nullptr;
    if (m_timer != nullptr)
        event_free(m_timer);
    m_timer = nullptr;
    {
        // Under the lock another thread either activates the event before it is freed or finds
        // null afterwards.
        std::lock_guard<std::mutex> guard(m_wakeLock);
        if (m_wake != nullptr)
            event_free(m_wake);
        m_wake = nullptr;
    }
    if (m_base != nullptr)
        event_base_free(m_base);
    m_base = nullptr;
    WriteLog("SLthreadstop", LOG_DBG3, 0, "Socket server stopped");
}

void CZTLSocketServer::Run()
{
    if (m_base == nullptr || m_loopExited) {
        // Without a loop requests are handled as they come, waiting on the queue in between.
        RunQueued();
        // The limit is a point in time, 100 ms ahead: at 5000000 the wait ends by 5100000, and Run
        // returns to its caller.
        WaitNotEmpty(MonotonicMicroseconds() + 100000);
        return;
    }
    event_base_dispatch(m_base);
    // True after event_base_loopexit. From then on Run takes the queue path above, so requests
    // arriving before the thread stops are still handled without entering the loop again.
    m_loopExited = event_base_got_exit(m_base) != 0;
}

void CZTLSocketServer::WakeCallback(int, short, void* context)
{
    auto* self = static_cast<CZTLSocketServer*>(context);
    // Drained before the exit flag is read, so requests queued ahead of RequestExit are handled
    // before the loop ends.
    self->RunQueued();
    if (self->m_exit.load())
        event_base_loopexit(self->m_base, nullptr);
}

// The message is used up here, by the delegate or by the delete, so null is returned and the
// caller has nothing left to free.
CMessage* CZTLSocketServer::HandleMessage(CMessage* message)
{
    if (m_delegate != nullptr)
        m_delegate->HandleRequest(*this, message);
    else
        delete message;
    return nullptr;
}

void CZTLSocketServer::TimerCallback(int, short, void* context) { static_cast<CZTLSocketServer*>(context)->Tick(); }

void CZTLSocketServer::Tick()
{
    const int64_t now = MonotonicMicroseconds();
    if (m_delegate != nullptr)
        m_delegate->OnTimer(*this, now, m_owner.GetQueuedBytes());
    // Sockets that are neither connecting nor connected are collected first and removed after the
    // walk, since erasing the current entry would break the iteration. The delegate's timer work
    // comes earlier, so a socket that ends during it goes in the same tick.
    std::vector<uint32_t> done;
    for (const auto& [id, socket] : m_sockets) {
        if (socket->IsConnecting() || socket->IsConnected())
            continue;
        if (socket->GetLastError() != 0)
            WriteLog("socketcloseerr", LOG_DBG1, id, "Closing and removing socket %s err: %d",
                     socket->GetAddressText().c_str(), socket->GetLastError());
        done.push_back(id);
    }
    for (uint32_t id : done)
        RemoveSocket(id);
}

void CZTLSocketServer::RemoveSocket(uint32_t id)
{
    const auto found = m_sockets.find(id);
    if (found == m_sockets.end())
        return;
    // The delegate is told while the socket is still alive; the erase then destroys it. The
    // iterator is used again after the call, so the delegate must leave this id in place.
    if (m_delegate != nullptr)
        m_delegate->OnSocketRemoved(*this, *found->second);
    m_sockets.erase(found);
}

bool CZTLSocketServer::AnySocketConnecting() const
{
    for (const auto& [id, socket] : m_sockets)
        if (socket->IsConnecting())
            return true;
    return false;
}

void CZTLSocketServer::CheckResolver()
{
    // A connecting socket may have a lookup pending in the resolver, so replacing it waits for a
    // later call with no attempt under way.
    if (m_base == nullptr || AnySocketConnecting())
        return;
    const int32_t fingerprint = LocalAddressFingerprint();
    if (fingerprint != m_fingerprint) {
        if (m_resolver != nullptr)
            evdns_base_free(m_resolver, 1);
        m_resolver = evdns_base_new(m_base, EVDNS_BASE_INITIALIZE_NAMESERVERS);
        const unsigned count =
            m_resolver != nullptr ? static_cast<unsigned>(evdns_base_count_nameservers(m_resolver)) : 0;
        WriteLog("SLthreaddnsreinitialize", LOG_INFO, 0, "DNS reinitialized. Number of name-servers: %u", count);
        WriteSdkLog("[SDK] DNS reinitialized. Number of name-servers: %u\n", count);
    }
    m_fingerprint = fingerprint;
}

// The returned pointer belongs to m_sockets and is good until RemoveSocket runs for the id. Null
// means that a live connection already has the id or that Connect failed. A finished socket under
// the same id is removed first, so the delegate sees the old one go before the new one is created.
CZTLSocketInterface* CZTLSocketServer::OpenConnection(uint32_t id, bool secure, const std::string& host, uint16_t port)
{
    const auto existing = m_sockets.find(id);
    if (existing != m_sockets.end()) {
        if (existing->second->IsConnecting() || existing->second->IsConnected()) {
            WriteSdkLog(
                "Connection-open (%u, %s, %u) called, but there's already a connection in progress. Skipping...\n", id,
                host.c_str(), static_cast<unsigned>(port));
            return nullptr;
        }
        RemoveSocket(id);
    }
    auto socket = std::make_unique<CZTLSocket>(id, *this, secure ? NewTls() : nullptr);
    CZTLSocket* raw = socket.get();
    if (m_delegate != nullptr)
        m_delegate->OnSocketCreated(*this, *raw);
    CheckResolver();
    // In the map before connecting: an attempt may end inside Connect and its socket is swept then.
    m_sockets[id] = std::move(socket);
    if (!raw->Connect(host, port)) {
        RemoveSocket(id);
        return nullptr;
    }
    return raw;
}

bool CZTLSocketServer::CloseConnection(uint32_t id)
{
    const auto found = m_sockets.find(id);
    if (found == m_sockets.end())
        return false;
    // Reads the socket's id and address, so it has to precede the removal. An unknown id posts
    // nothing.
    OnClosed(*found->second);
    RemoveSocket(id);
    return true;
}

void CZTLSocketServer::OnClosed(CZTLSocketInterface& socket)
{
    WriteLog("SLclosed", LOG_DBG2, socket.GetSocketId(), "Connection closed %s%s", socket.GetAddressText().c_str(),
             socket.IsSecure() ? " (secure)" : "");
    // The 5 is relative: with a base id of 1000 the owner receives 1005. The socket id travels
    // both in the body and as the connection id.
    auto* event = new CMessage(5);
    event->Write(socket.GetSocketId());
    event->SetConnectionId(socket.GetSocketId());
    PostToOwner(event);
}

int64_t CZTLSocketServer::GetClockOffset()
{
    STimeSpec now;
    MonotonicClockGetTime(1, now);
    // Both clocks are brought to microseconds: 12 s and 345678000 ns become 12345678, which is
    // subtracted from the shared time.
    return GetGPS() - (now.seconds * 1000000 + now.nanoseconds / 1000);
}

void CZTLSocketServer::PostToOwner(CMessage* message)
{
    // The base is added in place, so a message must arrive with its relative id and pass through
    // here once.
    message->SetId(message->GetId() + m_baseId);
    message->SetDestination(m_destinationModule);
    NotifyOwner(message);
}

// Runs at the first secure connection. Without a readable anchor the context is still kept, so the
// file is not looked for again and peer certificates fail verification.
void CZTLSocketServer::ConfigureTls()
{
    m_tlsContext = SSL_CTX_new(TLS_client_method());
    if (m_tlsContext == nullptr)
        return;
    // Capped at 1.2, so that only the appliance's suites are offered (TLS 1.3 would add its own).
    SSL_CTX_set_max_proto_version(m_tlsContext, TLS1_2_VERSION);
    if (SSL_CTX_set_cipher_list(m_tlsContext, "RC4-SHA:AES128-SHA") != 1)
        WriteSdkLog("Error: failed to select SSL cipher.\n");
    SSL_CTX_set_timeout(m_tlsContext, 300);
    SSL_CTX_set_verify(m_tlsContext, SSL_VERIFY_PEER, VerifyCallback);
    // The one trust anchor is a setting: no certificate is built in.
    const auto file = ravelo::platform::EnvironmentValue(ravelo::platform::kEnvQueltoCaFile);
    if (!file) {
        WriteSdkLog("[SDK] No CA certificate (QUELTO_CA_FILE is not set): no appliance can be verified.\n");
        return;
    }
    BIO* input = BIO_new_file(file->c_str(), "r");
    X509* anchor = input != nullptr ? PEM_read_bio_X509(input, nullptr, nullptr, nullptr) : nullptr;
    if (input != nullptr)
        BIO_free(input);
    if (anchor == nullptr) {
        WriteSdkLog("Error: failed to get public CA certificate.\n");
        return;
    }
    if (X509_STORE_add_cert(SSL_CTX_get_cert_store(m_tlsContext), anchor) != 1)
        WriteSdkLog("Error: failed to add public CA certificate.\n");
    // The store holds its own reference, so this one is released whether or not the add succeeded.
    X509_free(anchor);
}

ssl_st* CZTLSocketServer::NewTls()
{
    if (m_tlsContext == nullptr)
        ConfigureTls();
    // Each TLS object holds a reference to the context, so the context outlives the server's own
    // release for as long as a session needs it.
    return m_tlsContext != nullptr ? SSL_new(m_tlsContext) : nullptr;
}

}  // namespace quelto
