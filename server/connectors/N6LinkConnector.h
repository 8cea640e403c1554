#pragma once
// The N6 link: a websocket client of an N6 timing server ("ws://" + host name + ":23456"). Its
// connection thread connects, answers the server's challenge with a SHA-256 proof of the password,
// asks for the track configuration, subscribes to geotriggers, answers pings and reconnects a second
// after the link drops. It never touches decoders or clients: what the server says reaches the
// owner module as kernel messages 8204 to 8207, queued on the owner's own thread.
//
// The peer speaks only plain ws: the proof travels unencrypted (see README.md).
//
// Threads: Connect, Start, Stop and GetState run on the owner's module thread. The connection
// thread runs RunWsThread and, inside the client's loop, the websocket handlers. m_mutex guards the
// state, the stop request, the owner's mark and the connection settings; it is never held while
// waiting for the thread, running the loop or sending.

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "server/connectors/DecoderRecords.h"

namespace ravelo {

class CBaseModule;
class CMessage;
class CWsClient;
class N6LinkJson;

// Kernel messages from the connector to its owner.
inline constexpr uint16_t N6_LINK_GEOTRIGGER = 8204;     // u32 geoline, u32 id, string name, u64 time
inline constexpr uint16_t N6_LINK_STATE = 8205;          // u32 state
inline constexpr uint16_t N6_LINK_CONNECTION = 8206;     // connection record
inline constexpr uint16_t N6_LINK_CONFIGURATION = 8207;  // u32 count, per line u32 id, string name, string type

// "ws://" + host + ":23456"; empty when the host text would change more of the URL than its host
// (a port, a path, a query, user details) or is empty.
std::string N6LinkUrl(const std::string& host);

class N6LinkConnector {
public:
    // Link states, numbered as the appliance connection's.
    enum EState : uint32_t {
        kIdle = 0,
        kConnecting = 1,
        kConnectFailed = 2,
        kAuthenticating = 3,
        kAuthenticationFailed = 4,
        kStreaming = 5,
        kStopped = 6,
        kReconnecting = 7,
    };
    static constexpr const char* kPort = "23456";
    static constexpr const char* kLogKey = "n6linkconnector";
    static constexpr uint8_t kLogPriority = 50;
    // How long Stop and Start let a closing connection end by itself before they stop its loop.
    static constexpr int kCloseGraceMs = 500;

    // owner: receives log items and the handed-over messages; not owned.
    explicit N6LinkConnector(CBaseModule* owner);
    // Stops the link.
    ~N6LinkConnector();
    N6LinkConnector(const N6LinkConnector&) = delete;
    N6LinkConnector& operator=(const N6LinkConnector&) = delete;

    // Keeps the settings of a connect request (an empty password to the same host and user keeps
    // the stored one), then Start.
    void Connect(SConnectRequest request);
    // Ends a running connection thread (waiting for it), then starts a new one.
    void Start();
    // Ends the link and its thread; state 6. Returns at once when a stop is under way.
    void Stop();
    uint32_t GetState() const;

    // A message for the owner, marked as this connector's own: the owner takes 8204 to 8207 only
    // when IsOwnMessage holds. Start and Stop begin a new mark, so whatever an ended connection
    // handed over and the owner has not taken yet is dropped: its track configuration would bring
    // back the lines that a disconnect forgot.
    CMessage* NewHandover(uint16_t type) const;
    bool IsOwnMessage(const CMessage& message) const;

private:
    // fromLink: a change of the connection thread, dropped once a stop is requested.
    void SetState(uint32_t state, bool fromLink = true);
    void RunWsThread();
    // url empty: every attempt fails as a connection the library cannot make.
    void RunAttempts(const std::string& url);
    // Waits for the connection thread's end; after the grace time the loop is stopped.
    void EndThread();
    // False when the stop request came during the pause.
    bool PauseBeforeRetry();
    bool IsStopRequested() const;

    void OnWsOpen();
    void OnWsClose(int remoteCode, int localCode, const std::string& text);
    void OnWsFail(int remoteCode, int localCode, const std::string& text);
    void OnWsMessage(const std::string& payload);
    void OnAuthenticationAnswer();
    void OnWelcome();
    void OnTrackConfiguration();
    void OnGeoTrigger();
    void Refuse();
    void SendText(const std::string& text);
    // A message of the connection thread for the owner, with the thread's mark.
    CMessage* NewLinkHandover(uint16_t type) const;
    void Hand(CMessage* message);
    void Log(const char* text);

    CBaseModule* m_owner;
    // The context of the connection thread's handovers: set by Start before the thread starts.
    int64_t m_linkMark = 0;
    std::unique_ptr<CWsClient> m_client;  // replaced by Start; the loop thread uses it while it runs
    std::unique_ptr<N6LinkJson> m_json;   // the connection thread's
    std::thread m_thread;

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;  // stop requested, thread ended
    // Guarded by m_mutex:
    std::string m_hostName;
    std::string m_hostAddress;
    std::string m_userName;
    std::string m_password;
    uint8_t m_requestMaster = 0;
    uint8_t m_allowN6ServerChanges = 0;
    uint32_t m_state = kIdle;
    int64_t m_mark;  // the context of the handovers that the owner takes
    bool m_stopRequested = false;
    bool m_threadEnded = true;
};

}  // namespace ravelo
