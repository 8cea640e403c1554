#pragma once
// The application-manager part of an event-data handle: the appliance's log items and client
// sessions of a time range, delivered under the handle's event-data id (the context id of the
// messages), told to the one observer the handle registers.
//
// Clearing it while it notifies (a callback that pumps the SDK object into a reset) is a client
// programming error that ends the process. Threads: the thread that pumps the SDK object.

#include <cstdint>

#include "sdk/appliance/AMContainers.h"

namespace quelto {

class CAMEventData;

class CAMEventData final : public CAMEventDataObserver {
public:
    static constexpr uint32_t kHighestVersion = 0x100000A;

    CAMEventData(uint32_t eventDataId, CMessageSink* sink);
    ~CAMEventData() override;
    CAMEventData(const CAMEventData&) = delete;
    CAMEventData& operator=(const CAMEventData&) = delete;

    // The handle's range and filter; ignored while it notifies.
    void Configure(int64_t begin, int64_t end, const CParameters& parameters);
    // The addressing of a greeting (version capped at 0x100000A); both lists cleared, forgetting.
    void Connect(CMessageSink* sink, uint32_t connectionId, uint32_t peerVersion);
    // Wanted lists not asked for yet are asked for (enabled handles only).
    void Resubscribe();
    // Both lists emptied; ends the process while the handle notifies.
    void Clear(bool forget);
    // At deletion: wanted lists are stopped (and, when asked for, unsubscribed).
    void Unsubscribe(bool connected);
    // 0x100020 to 0x100023 and 0x100025 to 0x100028; the caller keeps the message.
    void Dispatch(CMessage& message);

    bool AddObserver(CAMEventDataObserver* observer);
    bool RemoveObserver(CAMEventDataObserver* observer);

    // Marks a list wanted (or not) and subscribes it when connected.
    bool SubscribeLogs(bool on, bool connected);
    bool SubscribeClientSessions(bool on, bool connected);

    void OnClientSessionsChanged(uint32_t kind, uint32_t requestId,
                                 const CCursorVector<CAMClientSession>& sessions) override;
    void OnLogsChanged(uint32_t kind, uint32_t requestId, const CCursorVector<CLog>& logs) override;

    uint32_t GetId() const { return m_id; }
    bool IsBusy() const { return m_busy; }
    void SetBusy(bool busy) { m_busy = busy; }
    bool IsEnabled() const { return m_enabled; }
    void SetUserLevel(int32_t level) { m_userLevel = level; }
    CLogContainer& Logs() { return m_logs; }
    CClientSessionContainer& ClientSessions() { return m_sessions; }

private:
    void CheckNotBusy() const;

    uint32_t m_id;
    CMessageSink* m_sink;
    bool m_busy = false;
    bool m_enabled = false;
    int32_t m_userLevel = 100;
    int64_t m_begin = kOpenTime;
    int64_t m_end = kOpenTime;
    CParameters m_parameters;
    CAMEventDataObserver* m_observer = nullptr;
    CClientSessionContainer m_sessions;
    CLogContainer m_logs;
};

}  // namespace quelto
