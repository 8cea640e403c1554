#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "sdk/core/StreamProtocol.h"
#include "sdk/core/ZTLSocket.h"

namespace quelto {

// The client end of one appliance stream: reassembles messages from the socket's bytes, runs the
// control protocol of module 0x25 (hello, login, clock, status) and reports everything to the SDK
// as stream events; application messages pass both ways. A received body beyond 64 MiB, or one
// that does not expand, aborts the connection. Each step has its time (StreamTimeouts.h): no hello
// in time, no answer to the login in time or a stream that brings no message for the silence time
// ends the connection; so do a malformed hello and a refused login. One hello counts per
// connection; one that comes once logged in ends it on its header, before its body is read.
//
// Threads: the socket-server thread only. Owned by the stream server delegate; never owns its
// socket, whose delegate pointer names it while both live.
class CEDSStreamClient : public CZTLSocketDelegate {
public:
    CEDSStreamClient(CZTLSocketInterface& socket, uint32_t clientKind, std::string clientName);
    ~CEDSStreamClient() override;

    void OnTryOpen(CZTLSocketInterface& socket) override;
    void OnOpened(CZTLSocketInterface& socket) override;
    void OnFailed(CZTLSocketInterface& socket) override;
    void OnSSLFailed(CZTLSocketInterface& socket, int32_t code, const char* text) override {}
    void OnClosed(CZTLSocketInterface& socket) override;
    void OnData(CZTLSocketInterface& socket, CMessage* message) override;

    bool Setup(int64_t clockOffset, const std::string& host, const std::string& user, const std::string& password);
    // Once a second: the steps' time-outs, then the 5-second cycle of status reports and time
    // requests. now is MonotonicMicroseconds.
    void Tick(int64_t now, uint64_t queuedBytes);
    // Drops a message in progress and clears session, clock and backlog; state and hello stay.
    void Reset();

    int32_t GetState() const { return m_state; }
    // A failure state carries the error number and what happened (0 and empty for the others).
    void SetState(int32_t state, bool post, uint32_t error = 0, const std::string& why = {});
    // Request 21's body (bind flag, context id, client block) as the service-bind message.
    void SendBind(CMessage& request);
    // Request 28: the application message under its wrapper; takes it.
    void SendApplication(CMessage* request);
    void SendLogin();
    void SendTimeRequest(int64_t now);
    void SendStatus(uint64_t queuedBytes, uint64_t largestQueuedBytes);

    // The rule for appliances older than 4.0.0 (hello flag below 2): a user level above 90 is
    // taken as 90.
    static uint16_t ApplyOldApplianceRule(uint16_t level, uint32_t version, uint8_t flag);
    // Round trip and offset of a time reply: t1 the echoed send time, T the appliance time, t4 the
    // reply's receive time.
    static void ClockOfTimeReply(int64_t t1, int64_t applianceTime, int64_t t4, int64_t& roundTrip, int64_t& offset);
    // "Linux <release> (build <patch>)".
    static std::string OsDescription();
    // A value list (u32 count, then u32 key and i64 value each), as the appliance and the value-list
    // event carry it; a count beyond the bytes left ends at the first entry that is not there.
    static std::map<uint32_t, int64_t> ReadValueList(CTTBuffer& buffer);
    // The login record before the scramble.
    std::vector<uint8_t> LoginRecord() const;

private:
    void Post(CMessage* event);
    CMessage* NewEvent(uint32_t n) const;
    CMessage* NewStreamMessage(uint32_t id) const;
    void Write(CMessage* message);
    void Dispatch(CMessage* message);
    bool FinishBody();
    void HandleControl(CMessage& message);
    void OnHello(CMessage& message);
    void OnLoginResult(CMessage& message);
    void OnDescription(CMessage& message);
    void OnTimeReply(CMessage& message);
    void OnLeapSeconds(CMessage& message);
    void OnServiceBound(CMessage& message);
    void OnForcedClose(CMessage& message);
    void OnConnectionInfo(CMessage& message);
    void OnModuleStopped(CMessage& message);
    void OnValueList(CMessage& message);
    bool OldAppliance() const;
    // Reports the attempt failed (2, then a silent 0) and aborts the socket.
    void EndAttempt(const char* why, uint32_t error);
    // Aborts the socket; the close that follows changes no state.
    void AbortQuietly();

    CZTLSocketInterface* m_socket;
    uint32_t m_clientKind;
    std::string m_clientName;
    std::string m_host;
    std::string m_user;
    std::string m_password;
    int32_t m_state = STREAM_STATE_INITIAL;
    uint32_t m_sessionId = 0;
    std::string m_applianceName;
    uint64_t m_applianceMac = 0;
    uint32_t m_applianceVersion = 0;
    uint8_t m_applianceFlag = 0;
    std::array<uint8_t, kAccountBlockSize> m_account{};
    int64_t m_validFrom = INT64_MAX;
    int64_t m_validUntil = INT64_MAX;
    int64_t m_clockOffset = 0;
    int64_t m_roundTrip = 0;
    uint64_t m_largestQueued = 0;
    int64_t m_lastCycle = 0;
    int32_t m_unansweredTime = 0;
    // When the state last changed and when the last whole message came (MonotonicMicroseconds).
    int64_t m_stateSince = 0;
    int64_t m_lastReceived = 0;
    bool m_helloSeen = false;
    bool m_extraHelloLogged = false;
    // Set once this client ended its socket itself: the close that follows is not a state change.
    bool m_aborted = false;
    // Why this client ended a stream it lost, for the state that follows.
    std::string m_lostWhy;
    // Reassembly: the message in progress, whether its header is being read, where the next bytes
    // go and how many are missing.
    std::unique_ptr<CMessage> m_inProgress;
    bool m_readingHeader = true;
    uint32_t m_writeAt = 0;
    uint32_t m_missing = 0;
};

}  // namespace quelto
