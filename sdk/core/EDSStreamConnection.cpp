#include "sdk/core/EDSStreamConnection.h"

#include <openssl/crypto.h>

#include <cstdio>

#include "sdk/core/Clocks.h"
#include "sdk/core/SdkLog.h"
#include "sdk/core/TTTime.h"
#include "sdk/core/TextHelpers.h"

namespace quelto {

namespace {

constexpr int64_t kMaxRoundTrip = 1000000;
constexpr const char* kDashLine = "[SDK] ------------------------------------------------\n";

const char* SourceText(uint32_t source)
{
    switch (source) {
    case 0:
        return "RTC";
    case 1:
        return "GPS";
    case 2:
        return "NTP";
    default:
        return "None";
    }
}

}  // namespace

CEDSStreamConnection::CEDSStreamConnection() : m_account(std::make_unique<std::array<uint8_t, kAccountBlockSize>>())
{
    m_account->fill(0);
}

CEDSStreamConnection::~CEDSStreamConnection() { OPENSSL_cleanse(m_account->data(), m_account->size()); }

const char* CEDSStreamConnection::StateText(int32_t state)
{
    static const char* const kTexts[] = {
        "initial",   "trying to connect",   "connect failed", "trying to authenticate", "authentication failed",
        "streaming", "-stopped- streaming", "auto-reconnect", "disconnect forced",      "disconnect forced by server"};
    if (state < 0 || state > STREAM_STATE_CLOSED_BY_SERVER)
        return "";
    return kTexts[state];
}

const char* CEDSStreamConnection::ServerCloseReasonText(uint32_t code)
{
    switch (code) {
    case 0:
        return "";
    case 1:
        return "The maximum number of allowed connections has been reached";
    case 2:
        return "The version of the SDK client is too old";
    case 3:
        return "The server the client is trying to connect to, is under maintenance";
    case 4:
        return "The account used for authentication is disabled";
    default:
        return "The reason is unknown";
    }
}

std::string CEDSStreamConnection::VersionText(uint32_t version)
{
    char text[32];
    FormatBoundedArgs(text, sizeof text, "%u.%u.%u", version >> 24, (version >> 16) & 0xFF, version & 0xFFFF);
    return text;
}

std::string CEDSStreamConnection::MacText(uint64_t mac)
{
    char text[32];
    FormatBoundedArgs(text, sizeof text, "%02X-%02X-%02X-%02X-%02X-%02X", static_cast<unsigned>((mac >> 40) & 0xFF),
                      static_cast<unsigned>((mac >> 32) & 0xFF), static_cast<unsigned>((mac >> 24) & 0xFF),
                      static_cast<unsigned>((mac >> 16) & 0xFF), static_cast<unsigned>((mac >> 8) & 0xFF),
                      static_cast<unsigned>(mac & 0xFF));
    return text;
}

uint32_t CEDSStreamConnection::Attach(CEDSSocketLayer& layer)
{
    m_layer = &layer;
    m_connectionId = layer.NextConnectionId();
    return m_connectionId;
}

bool CEDSStreamConnection::Connect(const char* host, uint16_t port, const char* user, const char* password)
{
    if (m_layer == nullptr)
        return false;
    m_host = host != nullptr ? host : "";
    m_port = port;
    m_user = user != nullptr ? user : "";
    m_password = password != nullptr ? password : "";
    m_closed = false;
    if (!m_user.empty())
        WriteSdkLog("[SDK] Connect(%s, %s:%u) called [%u].\n", m_user.c_str(), m_host.c_str(), m_port, m_connectionId);
    else
        WriteSdkLog("[SDK] Connect(%s:%u) called [%u].\n", m_host.c_str(), m_port, m_connectionId);
    m_layer->PostConnect(m_connectionId, m_host, m_port, m_user, m_password);
    return true;
}

void CEDSStreamConnection::Reconnect()
{
    if (m_layer == nullptr || m_closed)
        return;
    WriteSdkLog("[SDK] Re-connect(%s:%u) called [%u].\n", m_host.c_str(), m_port, m_connectionId);
    m_layer->PostConnect(m_connectionId, m_host, m_port, m_user, m_password);
}

bool CEDSStreamConnection::Disconnect()
{
    m_autoReconnect = false;
    if (m_layer != nullptr)
        m_layer->PostDisconnect(m_connectionId);
    WriteSdkLog("[SDK] Disconnect() called [%u].\n", m_connectionId);
    return true;
}

void CEDSStreamConnection::Close()
{
    m_autoReconnect = false;
    m_closed = true;
    if (m_layer != nullptr)
        m_layer->PostClose(m_connectionId);
    WriteSdkLog("[SDK] Close() called [%u].\n", m_connectionId);
}

bool CEDSStreamConnection::BindService(bool bind, CEDSClient& client)
{
    if (m_layer == nullptr)
        return false;
    m_layer->PostBind(m_connectionId, bind, client);
    return true;
}

void CEDSStreamConnection::SendToContext(CEDSClient& client, CMessage* message)
{
    if (m_layer == nullptr) {
        delete message;
        return;
    }
    m_layer->PostSend(message, m_connectionId, client.GetContextId());
}

void CEDSStreamConnection::Send(CMessage* message)
{
    if (m_layer == nullptr) {
        delete message;
        return;
    }
    m_layer->PostSend(message, m_connectionId, 0);
}

bool CEDSStreamConnection::IsConnected() const { return m_state == STREAM_STATE_AUTHENTICATING || IsAuthenticated(); }

bool CEDSStreamConnection::IsAuthenticated() const
{
    return m_state == STREAM_STATE_STREAMING || m_state == STREAM_STATE_STALLED;
}

int64_t CEDSStreamConnection::GetUTC() { return MonotonicToUTC(MonotonicMicroseconds()); }

int64_t CEDSStreamConnection::MonotonicToUTC(int64_t monotonic)
{
    return GpsToUtc(WrappingAdd(monotonic, m_clockOffset));
}

int64_t CEDSStreamConnection::GetGPS() { return WrappingAdd(MonotonicMicroseconds(), m_clockOffset); }

int64_t CEDSStreamConnection::GpsToUtc(int64_t applianceTime)
{
    const int64_t leap = applianceTime >= m_leapSwitch ? m_leapAfter : m_leapBefore;
    return WrappingAdd(applianceTime, kApplianceEpoch - leap * 1000000);
}

int64_t CEDSStreamConnection::UtcToGps(int64_t utc)
{
    const int64_t t0 = WrappingAdd(utc, -kApplianceEpoch);
    const int64_t leap = WrappingAdd(t0, int64_t{m_leapBefore} * 1000000) >= m_leapSwitch ? m_leapAfter : m_leapBefore;
    return WrappingAdd(t0, leap * 1000000);
}

void CEDSStreamConnection::ResetLogin() { m_account->fill(0); }

void CEDSStreamConnection::HandleStreamEvent(uint32_t n, CMessage& message)
{
    switch (n) {
    case STREAM_EVENT_STATE:
        return OnStateEvent(message);
    case STREAM_EVENT_ESTABLISHED:
        return OnEstablished(message);
    case STREAM_EVENT_CLOCK:
        return OnClock(message);
    case STREAM_EVENT_LEAP_SECONDS:
        message.Read(m_leapSwitch).Read(m_leapBefore).Read(m_leapAfter);
        OnLeapSeconds();
        return;
    case STREAM_EVENT_DESCRIPTION: {
        std::string versionText;
        CSMAvailableAppliance appliance;
        message.Read(versionText).Skip(8);
        appliance.Serialize(message, true);
        OnApplianceDescription(versionText, appliance);
        return;
    }
    case STREAM_EVENT_CONNECTION_INFO: {
        uint32_t id = 0;
        message.Read(id);
        CEDSConnectionInfo info(id);
        info.Serialize(message, true);
        OnConnectionInfo(info);
        return;
    }
    case STREAM_EVENT_SERVICE_BOUND: {
        uint32_t context = 0;
        uint32_t service = 0;
        uint16_t level = 0;
        message.Read(context).Read(service).Read(level);
        WriteSdkLog("[SDK] KOR-service bound [%u] ID:%u, Service:%u, Level:%u\n", m_connectionId, context, service,
                    level);
        OnServiceBound(context, service, level, message.GetTimestamp());
        return;
    }
    case STREAM_EVENT_SERVER_CLOSE:
        return OnServerCloseEvent(message);
    case STREAM_EVENT_MODULE_STOPPED: {
        uint32_t context = 0;
        uint16_t module = 0;
        message.Read(context).Read(module);
        OnModuleStopped(context, module);
        return;
    }
    case STREAM_EVENT_VALUE_LIST:
        OnValueList(CEDSStreamClient::ReadValueList(message));
        return;
    default:
        WriteSdkLog("[SDK] EDS stream-layer received an unknown message (0x%08X)\n", message.GetId());
    }
}

void CEDSStreamConnection::OnStateEvent(CMessage& message)
{
    uint32_t state = 0;
    message.Read(state);
    uint32_t error = 0;
    std::string why;
    message.Read(error).Read(why);
    m_state = static_cast<int32_t>(state);
    WriteSdkLog("[SDK] connection-state: %s\n", StateText(m_state));
    if (!message.IsReadFailed() && error != 0)
        OnFailure(error, why);
    bool streaming = m_streaming;
    if (m_state == STREAM_STATE_STREAMING)
        streaming = true;
    else if (m_state == STREAM_STATE_CONNECT_FAILED || m_state == STREAM_STATE_LOST ||
             m_state == STREAM_STATE_DISCONNECT_FORCED || m_state == STREAM_STATE_CLOSED_BY_SERVER)
        streaming = false;
    if (streaming != m_streaming) {
        m_streaming = streaming;
        OnOnlineChanged();
        if (!streaming && m_synced) {
            m_synced = false;
            OnClockSync(0);
        }
    }
    OnStateChanged();
    if (m_state == STREAM_STATE_LOST) {
        m_autoReconnect = !m_closed;
    } else if (m_autoReconnect && m_state == STREAM_STATE_CONNECT_FAILED) {
        // A failed re-connect attempt waits for the next pass.
        m_state = STREAM_STATE_LOST;
        OnStateChanged();
    } else if (m_state != STREAM_STATE_CONNECTING) {
        m_autoReconnect = false;
    }
}

void CEDSStreamConnection::OnEstablished(CMessage& message)
{
    uint32_t protocol = 0;
    message.Read(m_applianceName)
        .Read(m_applianceAddress)
        .Read(m_mac)
        .Read(m_applianceVersion)
        .Read(m_applianceFlag)
        .Read(protocol)
        .Read(m_validFrom)
        .Read(m_validUntil);
    message.ReadBlock(m_account->data(), m_account->size());
    OnLoggedIn();
    WriteSdkLog("%s", kDashLine);
    WriteSdkLog("[SDK] EDS-connection established [%u]\n", m_connectionId);
    WriteSdkLog("%s", kDashLine);
    WriteSdkLog("[SDK] Protocol version : %s (server)\n", VersionText(protocol).c_str());
    WriteSdkLog("[SDK] Appliance name   : %s\n", m_applianceName.c_str());
    WriteSdkLog("[SDK] MAC-address      : %s\n", MacText(m_mac).c_str());
    if (m_applianceVersion != 0)
        WriteSdkLog("[SDK] Version          : %s\n", VersionText(m_applianceVersion).c_str());
}

void CEDSStreamConnection::OnClock(CMessage& message)
{
    int64_t roundTrip = 0;
    uint8_t synced = 0;
    int64_t offset = 0;
    uint32_t source = 0;
    message.Read(roundTrip);
    if (roundTrip >= kMaxRoundTrip) {
        WriteSdkLog("[SDK] Clock-sync failed. Round-trip time %0.0f is too large (> 1000ms).\n",
                    static_cast<double>(roundTrip) / 1000.0);
        return;
    }
    message.Read(synced).Read(offset).Read(source);
    m_synced = synced == 1;
    m_clockOffset = offset;
    m_syncSource = source;
    OnClockSync(roundTrip);
    if (m_clockEvents++ % 6 == 0)
        WriteSdkLog("[SDK] Clock sync [UTC: %s, RTT: %0.3f ms, Source: %s]\n", TimeAsString(GetUTC(), false, 4).c_str(),
                    static_cast<double>(roundTrip) / 1000.0, SourceText(source));
}

void CEDSStreamConnection::OnServerCloseEvent(CMessage& message)
{
    uint32_t value = 0;
    std::string text;
    uint32_t reason = 0;
    message.Read(value).Read(text).Read(reason);
    WriteSdkLog("[SDK] Server forced a connection close [%u]. Reason: %s (%s)\n", m_connectionId,
                ServerCloseReasonText(reason), text.c_str());
    m_state = STREAM_STATE_CLOSED_BY_SERVER;
    OnServerClose(reason, value, text);
    OnStateChanged();
    if (m_layer != nullptr)
        m_layer->PostDisconnect(m_connectionId);
}

void CEDSStreamConnection::HandleStreamData(uint32_t n, CMessage* message)
{
    std::unique_ptr<CMessage> owned(message);
    if (n != STREAM_EVENT_DATA) {
        WriteSdkLog("[SDK] EDS stream-layer received an unknown message (0x%08X)\n", owned->GetId());
        return;
    }
    const uint32_t context = owned->GetClientId();
    owned->PopHeader();
    owned->Rewind();
    if (context != 0)
        OnContextMessage(context, owned.release());
    else
        OnConnectionMessage(owned.release());
}

}  // namespace quelto
