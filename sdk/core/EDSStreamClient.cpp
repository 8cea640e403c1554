#include "sdk/core/EDSStreamClient.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include <netinet/in.h>

#include "sdk/core/Clocks.h"
#include "sdk/core/Package.h"
#include "sdk/core/SdkLog.h"
#include "sdk/core/StreamTimeouts.h"

namespace quelto {

CEDSStreamClient::CEDSStreamClient(CZTLSocketInterface& socket, uint32_t clientKind, std::string clientName)
    : m_socket(&socket), m_clientKind(clientKind), m_clientName(std::move(clientName))
{
}

CEDSStreamClient::~CEDSStreamClient() = default;

CMessage* CEDSStreamClient::NewEvent(uint32_t n) const
{
    auto* event = new CMessage(n);
    event->SetConnectionId(m_socket->GetSocketId());
    return event;
}

void CEDSStreamClient::Post(CMessage* event) { m_socket->PostToOwner(event); }

void CEDSStreamClient::SetState(int32_t state, bool post, uint32_t error, const std::string& why)
{
    if (state != m_state)
        m_stateSince = MonotonicMicroseconds();
    m_state = state;
    if (!post)
        return;
    CMessage* event = NewEvent(STREAM_EVENT_STATE);
    event->Write(static_cast<uint32_t>(state));
    if (error != 0)
        event->Write(error).Write(why);
    Post(event);
}

namespace {

// The socket's own error where it has one, else the given one; its text after the given text.
std::pair<uint32_t, std::string> SocketFailure(const CZTLSocketInterface& socket, int fallback, const char* what)
{
    const int error = socket.GetLastError() > 0 ? socket.GetLastError() : fallback;
    return {static_cast<uint32_t>(error), std::string(what) + ": " + std::strerror(error)};
}

}  // namespace

void CEDSStreamClient::OnTryOpen(CZTLSocketInterface&) { SetState(STREAM_STATE_CONNECTING, true); }

void CEDSStreamClient::OnOpened(CZTLSocketInterface& socket)
{
    // Over plain TCP the protocol never starts.
    if (!socket.IsSecure())
        return;
    CMessage* hello = NewStreamMessage(STREAM_HELLO);
    hello->Write(CQueltoSDKPackage::kVersion);
    Write(hello);
}

void CEDSStreamClient::OnFailed(CZTLSocketInterface& socket)
{
    WriteSdkLog("[SDK] EDS connection failed [%u].\n", socket.GetSocketId());
    if (m_aborted) {
        Reset();
        return;
    }
    if (m_state == STREAM_STATE_INITIAL || m_state == STREAM_STATE_CONNECTING) {
        // A failed name look-up leaves the resolver's (negative) code.
        const auto [error, why] =
            socket.GetLastError() < 0
                ? std::pair<uint32_t, std::string>(EHOSTUNREACH, "The appliance's host name was not found")
                : SocketFailure(socket, ECONNREFUSED, "The connection to the appliance failed");
        SetState(STREAM_STATE_CONNECT_FAILED, true, error, why);
        SetState(STREAM_STATE_INITIAL, false);
    }
    Reset();
}

void CEDSStreamClient::OnClosed(CZTLSocketInterface& socket)
{
    WriteSdkLog("[SDK] EDS connection closed [%u].\n", socket.GetSocketId());
    if (m_aborted) {
        Reset();
        return;
    }
    switch (m_state) {
    case STREAM_STATE_CONNECTING: {
        const auto [error, why] =
            SocketFailure(socket, ECONNRESET, "The appliance closed the connection before its hello");
        SetState(STREAM_STATE_CONNECT_FAILED, true, error, why);
        break;
    }
    case STREAM_STATE_STREAMING:
    case STREAM_STATE_STALLED:
    case STREAM_STATE_LOST: {
        if (!m_lostWhy.empty()) {
            SetState(STREAM_STATE_LOST, true, ETIMEDOUT, m_lostWhy);
            m_lostWhy.clear();
            break;
        }
        const auto [error, why] = SocketFailure(socket, ECONNRESET, "The connection to the appliance was lost");
        SetState(STREAM_STATE_LOST, true, error, why);
        break;
    }
    case STREAM_STATE_DISCONNECT_FORCED:
    case STREAM_STATE_CLOSED_BY_SERVER:
        SetState(STREAM_STATE_INITIAL, true);
        break;
    case STREAM_STATE_AUTHENTICATING: {
        const auto [error, why] =
            SocketFailure(socket, ECONNRESET, "The appliance closed the connection during the login");
        SetState(STREAM_STATE_AUTHENTICATION_FAILED, true, error, why);
        SetState(STREAM_STATE_INITIAL, false);
        break;
    }
    default:
        break;
    }
    Reset();
}

void CEDSStreamClient::Reset()
{
    m_inProgress.reset();
    m_readingHeader = true;
    m_writeAt = 0;
    m_missing = 0;
    m_sessionId = 0;
    m_clockOffset = 0;
    m_roundTrip = 0;
    m_largestQueued = 0;
}

bool CEDSStreamClient::Setup(int64_t clockOffset, const std::string& host, const std::string& user,
                             const std::string& password)
{
    m_host = host;
    m_user = user;
    m_password = password;
    m_validFrom = INT64_MAX;
    m_validUntil = INT64_MAX;
    m_clockOffset = clockOffset;
    if (m_state == STREAM_STATE_INITIAL) {
        CMessage* leap = NewEvent(STREAM_EVENT_LEAP_SECONDS);
        leap->Write(int64_t{1167264036000000}).Write(uint8_t{17}).Write(uint8_t{18});
        Post(leap);
        CMessage* clock = NewEvent(STREAM_EVENT_CLOCK);
        clock->Write(int64_t{0}).Write(uint8_t{0}).Write(clockOffset).Write(uint32_t{0});
        Post(clock);
    }
    return true;
}

void CEDSStreamClient::OnData(CZTLSocketInterface&, CMessage* chunk)
{
    std::unique_ptr<CMessage> owned(chunk);
    const uint8_t* bytes = owned->GetBody();
    uint32_t left = owned->GetBodyLength();
    while (left > 0 && !m_aborted) {
        if (!m_inProgress) {
            m_inProgress = std::make_unique<CMessage>();
            m_inProgress->SetTimestamp(owned->GetTimestamp());
            m_readingHeader = true;
            m_writeAt = 0;
            m_missing = CMessage::kHeaderLength;
        }
        const uint32_t n = std::min(left, m_missing);
        if (m_readingHeader)
            std::memcpy(m_inProgress->GetData() + m_writeAt, bytes, n);
        else
            std::memcpy(m_inProgress->BodyRoom(m_writeAt, n), bytes, n);
        bytes += n;
        left -= n;
        m_writeAt += n;
        m_missing -= n;
        if (m_missing > 0)
            continue;
        if (m_readingHeader) {
            const uint32_t length = m_inProgress->GetBodyLength();
            // A hello once logged in ends the connection before its body is read or inflated,
            // so a peer cannot make the client expand hello after hello.
            const bool loggedIn = m_state == STREAM_STATE_STREAMING || m_state == STREAM_STATE_STALLED;
            if (loggedIn && m_inProgress->GetId() == STREAM_HELLO) {
                m_inProgress.reset();
                WriteSdkLog("[SDK] Unexpected hello, connection aborted [%u].\n", m_socket->GetSocketId());
                m_socket->Abort();
                return;
            }
            // No body beyond the cap is taken: it ends the connection like a body that does not
            // expand. Below it the buffer grows as the bytes come.
            if (!m_inProgress->ExpectBody(length)) {
                m_inProgress.reset();
                WriteSdkLog("[SDK] Error occurred, connection aborted [%u].\n", m_socket->GetSocketId());
                m_socket->Abort();
                return;
            }
            m_readingHeader = false;
            m_writeAt = 0;
            m_missing = length;
            if (length > 0)
                continue;
        }
        if (!FinishBody())
            return;
    }
}

bool CEDSStreamClient::FinishBody()
{
    std::unique_ptr<CMessage> complete = std::move(m_inProgress);
    if (!complete->Decompress()) {
        complete.reset();
        WriteSdkLog("[SDK] Error occurred, connection aborted [%u].\n", m_socket->GetSocketId());
        m_socket->Abort();
        return false;
    }
    complete->Rewind();
    Dispatch(complete.release());
    return true;
}

void CEDSStreamClient::Dispatch(CMessage* message)
{
    std::unique_ptr<CMessage> owned(message);
    m_lastReceived = MonotonicMicroseconds();
    if (m_state == STREAM_STATE_STALLED)
        SetState(STREAM_STATE_STREAMING, true);
    m_unansweredTime = 0;
    const uint16_t module = static_cast<uint16_t>(owned->GetId() >> 16);
    owned->SetSource(module, owned->GetSourceAddress());
    if (module != kStreamModule) {
        // The context a message is for travels in its word 36; the wrapper names it in word 28 and
        // the message itself keeps it for the module clients.
        const uint32_t context = owned->GetSourceAddress();
        owned->PushHeader(STREAM_EVENT_DATA);
        owned->SetConnectionId(m_socket->GetSocketId());
        owned->SetClientId(context);
        owned->SetSource(owned->GetSourceModule(), 0);
        Post(owned.release());
        return;
    }
    if (owned->GetVersion() != kStreamVersion)
        return;
    HandleControl(*owned);
}

CMessage* CEDSStreamClient::NewStreamMessage(uint32_t id) const
{
    auto* message = new CMessage(id, kStreamModule, 0, kStreamVersion);
    message->SetSessionId(m_sessionId);
    return message;
}

void CEDSStreamClient::Write(CMessage* message) { m_socket->Send(message, true); }

void CEDSStreamClient::SendApplication(CMessage* request)
{
    std::unique_ptr<CMessage> owned(request);
    const uint32_t context = owned->GetClientId();
    owned->PopHeader();
    owned->SetSource(owned->GetSourceModule(), context);
    owned->SetSessionId(m_sessionId);
    m_socket->Send(owned.release(), true);
}

void CEDSStreamClient::SendBind(CMessage& request)
{
    uint8_t bind = 0;
    uint32_t context = 0;
    uint8_t block[kClientBlockSize] = {};
    request.Read(bind).Read(context).ReadBlock(block, sizeof block);
    if (request.IsReadFailed())
        return;
    CMessage* message = NewStreamMessage(STREAM_SERVICE_BIND);
    message->Write(bind).Write(context).WriteBlock(block, sizeof block);
    Write(message);
}

void CEDSStreamClient::AbortQuietly()
{
    m_aborted = true;
    m_socket->Abort();
}

void CEDSStreamClient::EndAttempt(const char* why, uint32_t error)
{
    WriteSdkLog("[SDK] %s, connection aborted [%u].\n", why, m_socket->GetSocketId());
    SetState(STREAM_STATE_CONNECT_FAILED, true, error, why);
    SetState(STREAM_STATE_INITIAL, false);
    AbortQuietly();
}

void CEDSStreamClient::Tick(int64_t now, uint64_t queuedBytes)
{
    if (m_aborted)
        return;
    const SStreamTimeouts limits = GetStreamTimeouts();
    if (m_state == STREAM_STATE_CONNECTING && now - m_stateSince >= limits.hello)
        return EndAttempt("No hello from the appliance in time", ETIMEDOUT);
    if (m_state == STREAM_STATE_AUTHENTICATING && now - m_stateSince >= limits.login)
        return EndAttempt("No answer to the login in time", ETIMEDOUT);
    if ((m_state == STREAM_STATE_STREAMING || m_state == STREAM_STATE_STALLED) &&
        now - m_lastReceived >= limits.silence) {
        // Closed like a lost stream: state 7, and the stream layer connects again.
        WriteSdkLog("[SDK] Nothing received for %lld ms, connection aborted [%u].\n",
                    static_cast<long long>((now - m_lastReceived) / 1000), m_socket->GetSocketId());
        m_lostWhy = "Nothing received from the appliance for " + std::to_string((now - m_lastReceived) / 1000) + " ms";
        m_socket->Abort();
        return;
    }
    m_largestQueued = std::max(m_largestQueued, queuedBytes);
    const int64_t since = now - m_lastCycle;
    if (since < 5000000 && since > -5000000)
        return;
    m_lastCycle = now;
    if (m_state == STREAM_STATE_STREAMING)
        SendStatus(queuedBytes, m_largestQueued);
    if (m_state == STREAM_STATE_STREAMING || m_state == STREAM_STATE_STALLED) {
        SendTimeRequest(now);
        ++m_unansweredTime;
    }
    if (m_state == STREAM_STATE_STREAMING && m_unansweredTime > 2)
        SetState(STREAM_STATE_STALLED, true);
}

}  // namespace quelto
