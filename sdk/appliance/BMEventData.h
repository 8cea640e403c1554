#pragma once
// The beacon-manager half of an event-data handle: the download statuses and triggers of the
// subscribed setup within the handle's time window, and the beacon logs asked for per trigger,
// delivered under the handle's event-data id (the context id of the messages) and told to the one
// observer the handle registers.
//
// Clearing it while it notifies (a callback that frees or resets its handle) is a client
// programming error that ends the process; a time-window change from a callback waits for the end
// of the message. Threads: the thread that pumps the SDK object.

#include <cstdint>

#include "sdk/appliance/BMContainers.h"

namespace quelto {

// Kinds of Subscribe and SetOptions.
enum EBMEventKind : uint32_t { BM_STATUS = 1, BM_TRIGGERS = 2 };

class CBMEventData final : public CBMEventDataObserver {
public:
    CBMEventData(uint32_t eventDataId, CMessageSink* sink);
    ~CBMEventData() override;
    CBMEventData(const CBMEventData&) = delete;
    CBMEventData& operator=(const CBMEventData&) = delete;

    void SetConnection(uint32_t connectionId);
    void SetOptions(uint32_t kind, bool indexed, bool keepItems, uint32_t subscriptionValue);
    bool Subscribe(bool subscribe, uint32_t kind);
    // Deferred to the end of the message while notifying.
    void SetTimeRange(int64_t begin, int64_t end, const CParameters& parameters);
    void SwitchSystemSetup(uint32_t setupId, bool subscribe);
    // Takes the message over; returns 0.
    int OnMessage(CMessage* message);
    // The messages of 0x29000A to 0x290013 with a handler; the caller keeps the message.
    void Dispatch(CMessage& message);
    // Ends the process while notifying.
    void Clear(bool forgetSetup);
    bool IsNotifying() const { return m_notifying; }

    bool AddObserver(CBMEventDataObserver* observer);
    bool RemoveObserver(CBMEventDataObserver* observer);

    void OnBeaconDownloadStatus(uint32_t kind, uint32_t requestId,
                                const CCursorVector<CBMBeaconDownloadStatus>& list) override;
    void OnBeaconDownloadTrigger(uint32_t kind, uint32_t requestId,
                                 const CCursorVector<CBMBeaconDownloadTrigger>& list) override;
    void OnBeaconLogs(uint32_t kind, uint32_t requestId, const CCursorVector<CBMBeaconLog>& list) override;

    bool RequestBeaconLogs(uint32_t triggerId) { return m_logs.RequestLogs(m_setupId, triggerId); }
    uint32_t GetId() const { return m_id; }
    uint32_t GetSetupId() const { return m_setupId; }
    void SetUserLevel(uint32_t level) { m_userLevel = level; }
    uint32_t GetUserLevel() const { return m_userLevel; }
    CBDStatusContainer& Statuses() { return m_status; }
    CBDTriggerContainer& Triggers() { return m_triggers; }
    CBDLogContainer& Logs() { return m_logs; }

private:
    void CheckNotNotifying() const;

    uint32_t m_id;
    CMessageSink* m_sink;
    CBMEventDataObserver* m_observer = nullptr;
    bool m_notifying = false;
    uint32_t m_setupId = kUnsetId;
    int64_t m_begin = kOpenTime;
    int64_t m_end = kOpenTime;
    CParameters m_parameters;
    bool m_windowSet = false;
    uint32_t m_userLevel = 100;
    bool m_windowPending = false;
    int64_t m_pendingBegin = kOpenTime;
    int64_t m_pendingEnd = kOpenTime;
    CParameters m_pendingParameters;
    CBDStatusContainer m_status{*this};
    CBDTriggerContainer m_triggers{*this};
    CBDLogContainer m_logs{*this};
};

}  // namespace quelto
