// The control protocol of module 0x25 on the client's side: hello, login, description, clock,
// leap seconds, status and the appliance's reports.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include <netinet/in.h>

#include "platform/NetworkIdentity.h"
#include "platform/SystemInfo.h"
#include "sdk/core/Clocks.h"
#include "sdk/core/EDSStreamClient.h"
#include "sdk/core/LoginScramble.h"
#include "sdk/core/Package.h"
#include "sdk/core/SdkLog.h"

namespace quelto {

namespace {

// The previous processor sample of this process, shared by all connections.
std::mutex g_loadLock;
ravelo::platform::SProcessorTimes g_lastTimes;

uint32_t ProcessorLoad()
{
    ravelo::platform::SProcessorTimes now;
    ravelo::platform::ReadProcessorTimes(now);
    std::lock_guard<std::mutex> guard(g_loadLock);
    const uint64_t idle = now.idle - g_lastTimes.idle;
    const uint64_t total = (now.kernel - g_lastTimes.kernel) + (now.user - g_lastTimes.user);
    g_lastTimes = now;
    return total == 0 ? 0 : static_cast<uint32_t>((total - idle) * 100 / total);
}

uint32_t MemoryLoad()
{
    ravelo::platform::SMemoryStatus status;
    return ravelo::platform::ReadMemoryStatus(status) ? status.load : 0;
}

void PutWord16(uint8_t* at, uint16_t value)
{
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

uint16_t Word16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | at[1] << 8); }

}  // namespace

uint16_t CEDSStreamClient::ApplyOldApplianceRule(uint16_t level, uint32_t version, uint8_t flag)
{
    if (flag < 2 && version < 0x4000000 && level > 90)
        return 90;
    return level;
}

bool CEDSStreamClient::OldAppliance() const { return m_applianceFlag < 2 && m_applianceVersion < 0x4000000; }

void CEDSStreamClient::ClockOfTimeReply(int64_t t1, int64_t applianceTime, int64_t t4, int64_t& roundTrip,
                                        int64_t& offset)
{
    // The send time comes back from the appliance and its own time is the appliance's word: both
    // are outside values, so the arithmetic wraps; absurd times give an absurd figure, never an
    // overflow.
    roundTrip = static_cast<int64_t>(static_cast<uint64_t>(t4) - static_cast<uint64_t>(t1));
    offset = static_cast<int64_t>(static_cast<uint64_t>(applianceTime) - static_cast<uint64_t>(roundTrip / 2) -
                                  static_cast<uint64_t>(t1));
}

std::string CEDSStreamClient::OsDescription()
{
    char name[65] = {};
    char release[65] = {};
    if (!ravelo::platform::ReadKernelRelease(name, sizeof name, release, sizeof release))
        return "Linux";
    // The patch level is the third number of the release ("6.1.0-18-amd64" has 0).
    unsigned major = 0;
    unsigned minor = 0;
    unsigned patch = 0;
    std::sscanf(release, "%u.%u.%u", &major, &minor, &patch);
    char text[192];
    FormatBoundedArgs(text, sizeof text, "%s %s (build %u)", name, release, patch);
    return text;
}

std::vector<uint8_t> CEDSStreamClient::LoginRecord() const
{
    std::string computer = ravelo::platform::LocalHostName();
    if (computer.size() > 63)
        computer.resize(63);
    CTTBuffer record;
    record.Write(m_user)
        .Write(m_password)
        .Write(m_clientName)
        .Write(computer)
        .Write(OsDescription())
        .Write(CQueltoSDKPackage::kVersion)
        .Write(m_clientKind)
        .Write(uint64_t{0});
    return std::vector<uint8_t>(record.GetBody(), record.GetBody() + record.GetBodyLength());
}

void CEDSStreamClient::SendLogin()
{
    if (!m_user.empty()) {
        const std::vector<uint8_t> record = LoginRecord();
        const std::vector<uint8_t> body = ScrambleLogin(record.data(), record.size(), LoginKey());
        CMessage* login = NewStreamMessage(STREAM_LOGIN);
        login->WriteBlock(body.data(), body.size());
        Write(login);
    } else {
        Write(NewStreamMessage(STREAM_DESCRIPTION));
    }
    SetState(STREAM_STATE_AUTHENTICATING, true);
}

void CEDSStreamClient::SendTimeRequest(int64_t now)
{
    CMessage* request = NewStreamMessage(STREAM_TIME);
    request->Write(now).Write(now + m_clockOffset).Write(m_roundTrip);
    Write(request);
}

void CEDSStreamClient::SendStatus(uint64_t queuedBytes, uint64_t largestQueuedBytes)
{
    CMessage* status = NewStreamMessage(STREAM_STATUS);
    status->Write(queuedBytes).Write(largestQueuedBytes).Write(ProcessorLoad()).Write(MemoryLoad());
    Write(status);
}

void CEDSStreamClient::HandleControl(CMessage& message)
{
    switch (message.GetId()) {
    case STREAM_HELLO:
        return OnHello(message);
    case STREAM_LOGIN:
        return OnLoginResult(message);
    case STREAM_DESCRIPTION:
        return OnDescription(message);
    case STREAM_TIME:
        return OnTimeReply(message);
    case STREAM_LEAP_SECONDS:
        return OnLeapSeconds(message);
    case STREAM_SERVICE_BIND:
        return OnServiceBound(message);
    case STREAM_FORCED_CLOSE:
        return OnForcedClose(message);
    case STREAM_CHALLENGE:
        return;  // answered by nothing
    case STREAM_CONNECTION_INFO:
        return OnConnectionInfo(message);
    case STREAM_MODULE_STOPPED:
        return OnModuleStopped(message);
    case STREAM_VALUE_LIST:
        return OnValueList(message);
    default:
        WriteSdkLog("[SDK] Unknown message [0x%08X] received.\n", message.GetId());
    }
}

void CEDSStreamClient::OnHello(CMessage& message)
{
    // One hello opens one login; later ones would log in again each time.
    if (m_helloSeen) {
        if (!m_extraHelloLogged)
            WriteSdkLog("[SDK] Unexpected hello ignored [%u].\n", m_socket->GetSocketId());
        m_extraHelloLogged = true;
        return;
    }
    m_helloSeen = true;
    std::string name;
    uint64_t mac = 0;
    uint32_t version = 0;
    uint8_t flag = 0;
    message.Read(name).Read(mac);
    if (!message.AtEnd())
        message.Read(version);
    if (!message.AtEnd())
        message.Read(flag);
    if (message.IsReadFailed())
        return EndAttempt("Malformed hello", EPROTO);
    m_sessionId = message.GetSessionId();
    m_applianceName = std::move(name);
    m_applianceMac = mac;
    m_applianceVersion = version;
    m_applianceFlag = flag;
    SendLogin();
}

void CEDSStreamClient::OnLoginResult(CMessage& message)
{
    // Only the login sent on this connection is answered; a description-only connection has none.
    if (m_state != STREAM_STATE_AUTHENTICATING || m_user.empty())
        return;
    uint8_t result = 0;
    uint32_t unused = 0;
    message.Read(result).Read(unused);
    if (result != 1) {
        // The attempt ends here, so that the next connect or disconnect finds no socket in the way.
        SetState(STREAM_STATE_AUTHENTICATION_FAILED, true, EACCES, "The appliance refused the login");
        SetState(STREAM_STATE_INITIAL, false);
        AbortQuietly();
        return;
    }
    m_sessionId = message.GetSessionId();
    m_lastCycle = 0;
    message.ReadBlock(m_account.data(), m_account.size());
    // The password stays here: no one above the stream needs it.
    std::fill_n(m_account.begin() + kAccountPasswordOffset, kAccountPasswordSize, uint8_t{0});
    if (OldAppliance())
        PutWord16(m_account.data() + 4,
                  ApplyOldApplianceRule(Word16(m_account.data() + 4), m_applianceVersion, m_applianceFlag));
    Write(NewStreamMessage(STREAM_LEAP_SECONDS));
    Write(NewStreamMessage(STREAM_DESCRIPTION));
    m_state = STREAM_STATE_STREAMING;
    CMessage* established = NewEvent(STREAM_EVENT_ESTABLISHED);
    const sockaddr_storage& peer = m_socket->GetAddress();
    const uint32_t address = peer.ss_family == AF_INET ? reinterpret_cast<const sockaddr_in&>(peer).sin_addr.s_addr : 0;
    established->Write(m_applianceName)
        .Write(address)
        .Write(m_applianceMac)
        .Write(m_applianceVersion)
        .Write(m_applianceFlag)
        .Write(message.GetVersion())
        .Write(m_validFrom)
        .Write(m_validUntil)
        .WriteBlock(m_account.data(), m_account.size());
    Post(established);
    SetState(STREAM_STATE_STREAMING, true);
}

void CEDSStreamClient::OnDescription(CMessage& message)
{
    uint8_t record[kApplianceRecordSize] = {};
    std::string version;
    message.Skip(8).ReadBlock(record, sizeof record).Read(version);
    // The connection's own host and peer address replace what the appliance says of itself.
    std::memset(record + 26, 0, 64);
    std::memcpy(record + 26, m_host.data(), m_host.size() < 63 ? m_host.size() : 63);
    const sockaddr_storage& peer = m_socket->GetAddress();
    if (peer.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(peer);
        std::memcpy(record + 8, &v4.sin_addr.s_addr, 4);
        PutWord16(record + 24, ntohs(v4.sin_port));
    }
    CMessage* event = NewEvent(STREAM_EVENT_DESCRIPTION);
    event->Write(version).WriteBlock(record, 8).WriteBlock(record, sizeof record);
    Post(event);
}

void CEDSStreamClient::OnTimeReply(CMessage& message)
{
    int64_t sent = 0;
    int64_t applianceTime = 0;
    uint32_t source = 0;
    message.Read(sent).Skip(8).Read(applianceTime).Read(source);
    ClockOfTimeReply(sent, applianceTime, message.GetTimestamp(), m_roundTrip, m_clockOffset);
    CMessage* event = NewEvent(STREAM_EVENT_CLOCK);
    event->Write(m_roundTrip).Write(uint8_t{1}).Write(m_clockOffset).Write(source);
    Post(event);
}

void CEDSStreamClient::OnLeapSeconds(CMessage& message)
{
    int64_t switchTime = 0;
    int64_t before = 0;
    int64_t after = 0;
    message.Read(switchTime).Read(before).Read(after);
    CMessage* event = NewEvent(STREAM_EVENT_LEAP_SECONDS);
    event->Write(switchTime).Write(static_cast<uint8_t>(before / 1000000)).Write(static_cast<uint8_t>(after / 1000000));
    Post(event);
}

void CEDSStreamClient::OnServiceBound(CMessage& message)
{
    uint32_t context = 0;
    uint32_t service = 0;
    uint16_t level = 0;
    message.Read(context).Read(service).Read(level);
    CMessage* event = NewEvent(STREAM_EVENT_SERVICE_BOUND);
    event->Write(context).Write(service).Write(ApplyOldApplianceRule(level, m_applianceVersion, m_applianceFlag));
    event->SetTimestamp(message.GetTimestamp());
    Post(event);
}

void CEDSStreamClient::OnForcedClose(CMessage& message)
{
    uint32_t value = 0;
    std::string text;
    uint32_t reason = 0;
    message.Read(value).Read(text).Read(reason);
    CMessage* event = NewEvent(STREAM_EVENT_SERVER_CLOSE);
    event->Write(value).Write(text).Write(reason);
    Post(event);
}

void CEDSStreamClient::OnConnectionInfo(CMessage& message)
{
    uint32_t id = 0;
    uint8_t record[kConnectionInfoSize] = {};
    message.Read(id).ReadBlock(record, sizeof record);
    CMessage* event = NewEvent(STREAM_EVENT_CONNECTION_INFO);
    event->Write(id).WriteBlock(record, sizeof record);
    Post(event);
}

void CEDSStreamClient::OnModuleStopped(CMessage& message)
{
    uint32_t context = 0;
    uint16_t module = 0;
    message.Read(context).Read(module);
    CMessage* event = NewEvent(STREAM_EVENT_MODULE_STOPPED);
    event->Write(context).Write(module);
    Post(event);
}

std::map<uint32_t, int64_t> CEDSStreamClient::ReadValueList(CTTBuffer& buffer)
{
    uint32_t count = 0;
    buffer.Read(count);
    std::map<uint32_t, int64_t> values;
    for (uint32_t i = 0; i < count && buffer.GetRemaining() >= 12; ++i) {
        uint32_t key = 0;
        int64_t value = 0;
        buffer.Read(key).Read(value);
        values[key] = value;
    }
    return values;
}

void CEDSStreamClient::OnValueList(CMessage& message)
{
    const std::map<uint32_t, int64_t> values = ReadValueList(message);
    CMessage* event = NewEvent(STREAM_EVENT_VALUE_LIST);
    event->Write(static_cast<uint32_t>(values.size()));
    for (const auto& [key, value] : values)
        event->Write(key).Write(value);
    Post(event);
}

}  // namespace quelto
