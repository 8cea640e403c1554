#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "sdk/core/EDSClient.h"
#include "sdk/core/EDSSocketLayer.h"
#include "sdk/core/Message.h"
#include "sdk/core/SMAvailableAppliance.h"
#include "sdk/core/StreamProtocol.h"
#include "sdk/core/TTLogWriter.h"

namespace quelto {

// The SDK's side of one appliance connection: asks the socket thread to connect, disconnect, bind
// and send (requests of the socket layer), and turns the stream events of its connection id into
// state, appliance data, clock data and calls of the hooks below. It is also the clock of what
// belongs to the connection: the appliance's time scale with its offset and leap seconds.
//
// Threads: the thread that pumps the SDK, only; the socket thread is reached by requests.
class CEDSStreamConnection : public CTTLogWriter {
public:
    CEDSStreamConnection();
    ~CEDSStreamConnection() override;
    CEDSStreamConnection(const CEDSStreamConnection&) = delete;
    CEDSStreamConnection& operator=(const CEDSStreamConnection&) = delete;

    // Stores the layer and takes its next connection id, which it returns.
    uint32_t Attach(CEDSSocketLayer& layer);
    // Null texts count as empty. False without a socket layer.
    bool Connect(const char* host, uint16_t port, const char* user, const char* password);
    void Reconnect();
    // Ends the re-connecting; the stream reports 8 when it was logged in or logging in.
    bool Disconnect();
    // Ends the stream in whatever state it is, for good: no re-connect follows until the next
    // Connect. For a connection that nobody holds any more.
    void Close();
    bool IsClosed() const { return m_closed; }
    bool BindService(bool bind, CEDSClient& client);
    // Take the message (deleted without a socket layer).
    void SendToContext(CEDSClient& client, CMessage* message);
    void Send(CMessage* message);

    // n = message id less the base. The caller keeps the event's message.
    virtual void HandleStreamEvent(uint32_t n, CMessage& message);
    // Takes the message.
    virtual void HandleStreamData(uint32_t n, CMessage* message);

    uint32_t GetConnectionId() const { return m_connectionId; }
    CEDSSocketLayer* GetSocketLayer() const { return m_layer; }
    const std::string& GetHost() const { return m_host; }
    uint16_t GetPort() const { return m_port; }
    const std::string& GetUser() const { return m_user; }
    const std::string& GetApplianceName() const { return m_applianceName; }
    uint32_t GetApplianceAddress() const { return m_applianceAddress; }
    uint64_t GetMac() const { return m_mac; }
    uint32_t GetApplianceVersion() const { return m_applianceVersion; }
    uint8_t GetApplianceFlag() const { return m_applianceFlag; }
    const uint8_t* GetAccount() const { return m_account->data(); }
    int32_t GetState() const { return m_state; }
    bool IsStreaming() const { return m_streaming; }
    bool IsAutoReconnect() const { return m_autoReconnect; }
    bool IsConnected() const;
    bool IsAuthenticated() const;
    int64_t GetLeapSwitchTime() const { return m_leapSwitch; }
    uint8_t GetLeapSecondsBefore() const { return m_leapBefore; }
    uint8_t GetLeapSecondsAfter() const { return m_leapAfter; }
    int64_t GetClockOffset() const { return m_clockOffset; }
    uint32_t GetSyncSource() const { return m_syncSource; }

    bool IsSynced() override { return m_synced; }
    int64_t GetUTC() override;
    int64_t MonotonicToUTC(int64_t monotonic) override;
    int64_t GetGPS() override;
    uint32_t GetUTCSyncSource() override { return m_syncSource; }
    int64_t GpsToUtc(int64_t applianceTime) override;
    int64_t UtcToGps(int64_t utc) override;
    void OutputLogItem(CLogItem&) override {}

    static const char* StateText(int32_t state);
    static const char* ServerCloseReasonText(uint32_t code);
    // "%u.%u.%u" of the top byte, the next byte and the low 16 bits.
    static std::string VersionText(uint32_t version);
    // The six low bytes, most significant first, as "00-11-22-33-44-55".
    static std::string MacText(uint64_t mac);

protected:
    virtual void ResetLogin();
    virtual void OnLoggedIn() {}
    virtual void OnOnlineChanged() {}
    virtual void OnStateChanged() {}
    // With 0 when a synced connection stops streaming.
    virtual void OnClockSync(int64_t roundTrip) {}
    virtual void OnLeapSeconds() {}
    virtual void OnValueList(const std::map<uint32_t, int64_t>& values) {}
    virtual void OnApplianceDescription(const std::string& versionText, CSMAvailableAppliance& appliance) {}
    virtual void OnConnectionInfo(CEDSConnectionInfo& info) {}
    virtual void OnServerClose(uint32_t reason, uint32_t value, const std::string& text) {}
    // A failure state (connect failed, authentication failed, lost): its error number and what
    // happened; before OnStateChanged.
    virtual void OnFailure(uint32_t error, const std::string& text) {}
    virtual void OnModuleStopped(uint32_t contextId, uint16_t module) = 0;
    // The handlers own the messages.
    virtual void OnConnectionMessage(CMessage* message) = 0;
    virtual void OnContextMessage(uint32_t contextId, CMessage* message) = 0;
    virtual void OnServiceBound(uint32_t contextId, uint32_t service, uint16_t level, int64_t receiveTime) = 0;

private:
    void OnStateEvent(CMessage& message);
    void OnEstablished(CMessage& message);
    void OnClock(CMessage& message);
    void OnServerCloseEvent(CMessage& message);

    uint32_t m_connectionId = 0xFFFFFFFF;
    CEDSSocketLayer* m_layer = nullptr;  // not owned
    std::string m_host;
    uint16_t m_port = 0;
    std::string m_user;
    std::string m_password;
    std::string m_applianceName;
    uint32_t m_applianceAddress = 0;
    uint64_t m_mac = 0x7FFFFFFFFFFFFFFF;
    uint32_t m_applianceVersion = 0;
    uint8_t m_applianceFlag = 0;
    int64_t m_validFrom = INT64_MAX;
    int64_t m_validUntil = INT64_MAX;
    std::unique_ptr<std::array<uint8_t, kAccountBlockSize>> m_account;
    int32_t m_state = STREAM_STATE_INITIAL;
    bool m_streaming = false;
    bool m_autoReconnect = false;
    bool m_closed = false;
    bool m_synced = false;
    int64_t m_clockOffset = 0;
    uint32_t m_syncSource = 0;
    uint32_t m_clockEvents = 0;
    int64_t m_leapSwitch = 0;
    uint8_t m_leapBefore = 0;
    uint8_t m_leapAfter = 0;
};

}  // namespace quelto
