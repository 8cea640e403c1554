#include "server/connectors/N6LinkConnector.h"

#include <chrono>
#include <exception>
#include <random>
#include <vector>

#include "framework/kernel/BaseModule.h"
#include "framework/kernel/DebugPrint.h"
#include "framework/kernel/Message.h"
#include "platform/ProcessInfo.h"
#include "server/connectors/N6LinkJson.h"
#include "server/connectors/WsClient.h"

namespace ravelo {

namespace {

constexpr uint16_t kNormalClosure = 1000;
constexpr auto kRetryPause = std::chrono::milliseconds(1000);

unsigned ThreadId() { return platform::CurrentThreadId(); }

int64_t NewMark()
{
    std::random_device device;
    return (static_cast<int64_t>(device()) << 32) ^ static_cast<int64_t>(device()) ^ 0x4E364C4Bll;
}

CMessage* MarkedMessage(uint16_t type, int64_t mark)
{
    auto* message = new CMessage(type, 0, 0, 0);
    message->SetContext(mark);
    return message;
}

}  // namespace

std::string N6LinkUrl(const std::string& host)
{
    // Only the host varies: the port is fixed.
    if (host.empty())
        return {};
    for (const char c : host)
        if (c == ':' || c == '/' || c == '?' || c == '#' || c == '@' || static_cast<unsigned char>(c) <= ' ')
            return {};
    return "ws://" + host + ":" + N6LinkConnector::kPort;
}

N6LinkConnector::N6LinkConnector(CBaseModule* owner) : m_owner(owner), m_mark(NewMark()) {}

N6LinkConnector::~N6LinkConnector()
{
    if (!m_thread.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopRequested = true;
    }
    m_changed.notify_all();
    EndThread();
}

CMessage* N6LinkConnector::NewHandover(uint16_t type) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return MarkedMessage(type, m_mark);
}

CMessage* N6LinkConnector::NewLinkHandover(uint16_t type) const { return MarkedMessage(type, m_linkMark); }

bool N6LinkConnector::IsOwnMessage(const CMessage& message) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return message.GetContext() == m_mark;
}

void N6LinkConnector::Hand(CMessage* message) { m_owner->PostToSelf(message); }

void N6LinkConnector::Log(const char* text) { m_owner->WriteLog(kLogKey, text, kLogPriority, 0); }

uint32_t N6LinkConnector::GetState() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_state;
}

bool N6LinkConnector::IsStopRequested() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_stopRequested;
}

void N6LinkConnector::Connect(SConnectRequest request)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        request.KeepStoredPassword(m_hostName, m_hostAddress, m_userName, m_password);
        m_hostName = request.hostName;
        m_hostAddress = request.hostAddress;
        m_userName = request.userName;
        m_password = request.password;
        m_requestMaster = request.requestMaster;
        m_allowN6ServerChanges = request.allowN6ServerChanges != 0 ? 1 : 0;
    }
    Start();
}

// The messages are handed under the lock, so that the owner sees the states in the order they were
// taken even when Stop and the connection thread change the state at the same time.
void N6LinkConnector::SetState(uint32_t state, bool fromLink)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Once a stop is requested only Stop itself sets the state: a late success must not follow 6.
    if (fromLink && m_stopRequested)
        return;
    const uint32_t old = m_state;
    m_state = state;
    const int64_t mark = fromLink ? m_linkMark : m_mark;
    if ((state == kStreaming) != (old == kStreaming)) {
        SConnectionRecord record;
        if (state == kStreaming) {
            record.hostName = m_hostName;
            record.hostAddress = m_hostAddress;
            record.userName = m_userName;
            record.connected = 1;
            record.allowN6ServerChanges = m_allowN6ServerChanges;
        }
        CMessage* message = MarkedMessage(N6_LINK_CONNECTION, mark);
        record.Write(*message);
        Hand(message);
    }
    CMessage* message = MarkedMessage(N6_LINK_STATE, mark);
    message->Write(state);
    Hand(message);
}

void N6LinkConnector::Start()
{
    if (m_thread.joinable()) {
        // A set request here comes from a refusal: that thread ends by itself and is waited for.
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopRequested = true;
        }
        m_changed.notify_all();
        m_client->Close(kNormalClosure, "");
        EndThread();
    }
    m_client.reset();
    CWsClient::SHandlers handlers;
    handlers.onOpen = [this] { OnWsOpen(); };
    handlers.onClose = [this](const CWsClient::SEnd& end) { OnWsClose(end.remoteCode, end.localCode, end.text); };
    handlers.onFail = [this](const CWsClient::SEnd& end) { OnWsFail(end.remoteCode, end.localCode, end.text); };
    handlers.onMessage = [this](const std::string& payload) { OnWsMessage(payload); };
    handlers.onLog = [](const std::string& line) { DebugPrint("%s\r\n", line.c_str()); };
    m_client = std::make_unique<CWsClient>(std::move(handlers), CWsClient::SLimits{});
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopRequested = false;
        m_threadEnded = false;
        m_mark = NewMark();
        m_linkMark = m_mark;
    }
    m_thread = std::thread(&N6LinkConnector::RunWsThread, this);
}

void N6LinkConnector::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopRequested = true;
        // From here the owner takes only the stop's own messages.
        m_mark = NewMark();
    }
    m_changed.notify_all();
    DebugPrint("[0x%04X] Stop() --> Shutdown initiated\r\n", ThreadId());
    Log("Shutdown initiated");
    if (m_client != nullptr)
        m_client->Close(kNormalClosure, "");
    SetState(kStopped, false);
    EndThread();
    DebugPrint("[0x%04X] Stop() --> Shutdown complete\r\n", ThreadId());
    Log("Shutdown complete");
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stopRequested = false;
}

void N6LinkConnector::EndThread()
{
    if (!m_thread.joinable())
        return;
    bool ended = false;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        ended = m_changed.wait_for(lock, std::chrono::milliseconds(kCloseGraceMs), [this] { return m_threadEnded; });
    }
    // A connection that neither closes nor fails in time (a peer that does not answer the close,
    // an attempt that succeeds late) must not hold the module: its loop is stopped.
    if (!ended)
        m_client->Stop();
    m_thread.join();
}

bool N6LinkConnector::PauseBeforeRetry()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return !m_changed.wait_for(lock, kRetryPause, [this] { return m_stopRequested; });
}

void N6LinkConnector::RunWsThread()
{
    DebugPrint("[0x%04X] RunWsThread() --> BEGIN\r\n", ThreadId());
    Log("Connection thread started");
    std::string url;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        url = N6LinkUrl(m_hostName);
    }
    m_json = std::make_unique<N6LinkJson>();
    const char* failure = nullptr;
    try {
        RunAttempts(url);
    } catch (const CWsError& e) {
        DebugPrint("[0x%04X] RunWsThread() failed: %s\r\n", ThreadId(), e.what());
        failure = "Websocket exception";
    } catch (const std::exception& e) {
        DebugPrint("[0x%04X] RunWsThread() failed: %s\r\n", ThreadId(), e.what());
        failure = "Standard exception";
    }
    if (failure != nullptr) {
        Log(failure);
        // The link is down until the next Connect: clients must not go on seeing its last state.
        SetState(kConnectFailed);
    }
    DebugPrint("[0x%04X] RunWsThread() --> END\r\n", ThreadId());
    Log("Connection thread stopped");
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stopRequested = false;
    m_threadEnded = true;
    m_changed.notify_all();
}

void N6LinkConnector::RunAttempts(const std::string& url)
{
    for (bool first = true;; first = false) {
        SetState(first ? kConnecting : kReconnecting);
        if (IsStopRequested())
            return;
        const CWsClient::SFailure failure =
            url.empty() ? CWsClient::SFailure{-1, "the host name does not form a valid URL"} : m_client->Connect(url);
        if (failure.code != 0)
            DebugPrint("RunWsThread() --> get_connection() error: %s\n", failure.text.c_str());
        else
            m_client->Run();
        if (IsStopRequested() || !PauseBeforeRetry())
            return;
    }
}

// --- Websocket handlers (connection thread) ----------------------------------------

void N6LinkConnector::OnWsOpen()
{
    Log("Connection opened");
    // A stop that came while the attempt was under way ends the late connection at once.
    if (IsStopRequested())
        m_client->Close(kNormalClosure, "");
}

void N6LinkConnector::OnWsClose(int remoteCode, int localCode, const std::string& text)
{
    DebugPrint("[0x%04X] OnWsClose() --> [Remote %d, Local: %d]: %s\r\n", ThreadId(), remoteCode, localCode,
               text.c_str());
    Log("Connection closed");
}

void N6LinkConnector::OnWsFail(int remoteCode, int localCode, const std::string& text)
{
    DebugPrint("[0x%04X] OnWsFail() --> [Remote %d, Local: %d]: %s\r\n", ThreadId(), remoteCode, localCode,
               text.c_str());
    Log("Connection failure");
    const uint32_t state = GetState();
    if (state == kReconnecting || state == kConnecting)
        SetState(kConnectFailed);
}

void N6LinkConnector::SendText(const std::string& text)
{
    const CWsClient::SFailure failure = m_client->Send(text);
    if (failure.code == 0)
        return;
    DebugPrint("[0x%04X] OnWsMessage() --> [Code %d]: %s\r\n", ThreadId(), failure.code, failure.text.c_str());
    Log("Data send failure");
}

void N6LinkConnector::OnWsMessage(const std::string& payload)
{
    const Expected<uint32_t> id = m_json->GetMessageId(payload);
    if (!id) {
        DebugPrint("[0x%04X] OnWsMessage() --> Parse failure, cannot get the msg id\r\n", ThreadId());
        Log("Parse failure");
        return;
    }
    switch (*id) {
    case N6_MSG_GEOTRIGGER:
        OnGeoTrigger();
        break;
    case N6_MSG_WELCOME:
        OnWelcome();
        break;
    case N6_MSG_TRACK_CONFIGURATION:
        OnTrackConfiguration();
        break;
    case N6_MSG_ERROR:
        DebugPrint("[0x%04X] OnWsMessage() --> server says error\r\n", ThreadId());
        Log("Server error");
        break;
    case N6_MSG_AUTHENTICATE:
        OnAuthenticationAnswer();
        break;
    case N6_MSG_CLIENT_LIST:
        DebugPrint("[0x%04X] OnWsMessage() --> client list: %s\r\n", ThreadId(), payload.c_str());
        break;
    case N6_MSG_SUBSCRIBE:
        if (!m_json->ParseSubscribe()) {
            DebugPrint("[0x%04X] OnWsMessage() --> subscribe msg parse failure\r\n", ThreadId());
            Log("Subscribe message parse failure");
        }
        break;
    case N6_MSG_PING:
        if (m_json->IsPing()) {
            SendText("{\"server\":\"pong\"}");
        } else {
            DebugPrint("[0x%04X] OnWsMessage() --> ping msg parse failure\r\n", ThreadId());
            DebugPrint("[0x%04X] OnWsMessage() --> Ping message parse failure\r\n", ThreadId());
        }
        break;
    default:
        DebugPrint("[0x%04X] OnWsMessage() --> unknown: %s\r\n", ThreadId(), payload.c_str());
        break;
    }
}

void N6LinkConnector::OnGeoTrigger()
{
    const Expected<N6GeoTrigger> trigger = m_json->ParseGeoTrigger();
    if (!trigger) {
        DebugPrint("[0x%04X] OnWsMessage() --> geotrigger msg parse failure\r\n", ThreadId());
        Log("GeoTrigger message parse failure");
        return;
    }
    CMessage* message = NewLinkHandover(N6_LINK_GEOTRIGGER);
    message->Write(static_cast<uint32_t>(trigger->geoline))
        .Write(static_cast<uint32_t>(trigger->id))
        .WriteText(trigger->name)
        .Write(trigger->time);
    Hand(message);
}

void N6LinkConnector::OnWelcome()
{
    const Expected<std::string> token = m_json->ParseWelcome();
    if (!token) {
        DebugPrint("[0x%04X] OnWsMessage() --> welcome msg parse failure\r\n", ThreadId());
        Log("Welcome message parse failure");
        return;
    }
    std::string passwordHash;
    std::string userName;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        passwordHash = ComputeSha256Hex(m_password);
        userName = m_userName;
    }
    const std::string proof = ComputeSha256Hex(passwordHash + *token);
    SetState(kAuthenticating);
    SendText("{\"authenticate\":{\"clientname\":\"N6LinkConnector\",\"user\":\"" + JsonStringContents(userName) +
             "\",\"hash\":\"" + proof + "\"}}");
}

void N6LinkConnector::OnAuthenticationAnswer()
{
    const Expected<bool> authenticated = m_json->ParseAuthenticate();
    if (!authenticated) {
        DebugPrint("[0x%04X] OnWsMessage() --> authenticate msg parse failure\r\n", ThreadId());
        Log("Authentication message parse failure");
        Refuse();
        return;
    }
    if (!*authenticated) {
        Log("Authentication failed");
        Refuse();
        return;
    }
    Log("Authentication successful");
    SetState(kStreaming);
    SendText("{\"trackconfiguration\":{\"action\":\"get\"}}");
}

void N6LinkConnector::Refuse()
{
    SetState(kAuthenticationFailed);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopRequested = true;
    }
    m_client->Close(kNormalClosure, "");
}

void N6LinkConnector::OnTrackConfiguration()
{
    const Expected<std::vector<N6TrackLine>> lines = m_json->ParseTrackConfiguration();
    if (!lines) {
        DebugPrint("[0x%04X] OnWsMessage() --> trackconfig msg parse failure\r\n", ThreadId());
        Log("TrackConfig message parse failure");
        return;
    }
    CMessage* message = NewLinkHandover(N6_LINK_CONFIGURATION);
    message->Write(static_cast<uint32_t>(lines->size()));
    for (const N6TrackLine& line : *lines)
        message->Write(static_cast<uint32_t>(line.id)).WriteText(line.name).WriteText(line.type);
    Hand(message);
    SendText("{\"subscribe\":[\"geotrigger\"]}");
}

}  // namespace ravelo
