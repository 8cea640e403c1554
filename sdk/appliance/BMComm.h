#pragma once
// The SDK's client of an appliance's beacon manager (module 0x29, version 0x1000006): the
// beacon-download configurations of the one subscribed system setup, editable within the user's
// rights; manual downloads and their cancel; the beacon half of every event-data handle, whose
// messages it routes by their context id; every change told to the registered observers.
//
// Without connection (connection id -1) until the module's start 0x290001; a reset, a stop or the
// loss of the connection bring it back there.
//
// Threads: the thread that pumps the SDK object; observers are called synchronously and may call
// back in.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "sdk/appliance/BMEventData.h"
#include "sdk/objects/ObserverTable.h"

namespace quelto {

// Sub-kinds and accesses of IsAllowed.
enum EBMKind : int32_t { BM_CONFIGS = 1 };
enum EBMAccess : uint32_t { BM_READ = 0, BM_INSERT = 1, BM_UPDATE = 2, BM_DELETE = 3 };

class CBMComm final : public CBMCommObserver {
public:
    static constexpr size_t kObserverSlots = 16;
    static constexpr uint32_t kStarted = 0x290001;
    static constexpr uint32_t kReset = 0x290002;
    static constexpr uint32_t kStopping = 0x290003;
    static constexpr uint32_t kSubscribeSetup = 0x290004;
    static constexpr uint32_t kCancelDownload = 0x290013;
    static constexpr uint32_t kManualDownload = 0x290014;

    explicit CBMComm(CMessageSink* sink);
    ~CBMComm() override;
    CBMComm(const CBMComm&) = delete;
    CBMComm& operator=(const CBMComm&) = delete;

    // Whether a message is of this module and its one version.
    static bool Accepts(const CMessage& message);
    // Takes the message over; returns 0.
    int OnMessage(CMessage* message);
    // The context's module-stopped report.
    void HandleModuleReset();
    // The loss of the appliance connection: observers are not told.
    void OnConnectionLost();

    // A setup asked for while a request is pending is subscribed once that reply has come.
    void SubscribeSystemSetup(uint32_t setupId);
    bool SubscribeObjectData(bool subscribe, int32_t subKind);
    bool IsAllowed(int32_t subKind, uint32_t access) const;
    bool IsConfigDataAvailable() const { return m_configs.IsAllDataReceived(); }

    CBMModifyBeaconDownloadConfig* InsertBeaconDownloadConfig(uint32_t id);
    CBMModifyBeaconDownloadConfig* UpdateBeaconDownloadConfig(uint32_t id);
    bool DeleteBeaconDownloadConfig(uint32_t id);
    bool CancelBeaconDownload();
    bool StartManualBeaconDownload(uint32_t value, int64_t value2);
    void CommitChanges(uint32_t requestId) { m_configs.Commit(requestId, true); }
    void RollbackChanges() { m_configs.ClearModify(); }

    CBMEventData* CreateEventData();
    bool DeleteEventData(uint32_t eventDataId);
    CBMEventData* FindEventData(uint32_t eventDataId) const;

    void SetUserLevel(uint32_t level);
    bool AddObserver(CBMCommObserver* observer);
    bool RemoveObserver(CBMCommObserver* observer);

    // Relayed to every observer.
    void OnBeaconDownloadConfigs(uint32_t kind, uint32_t requestId,
                                 const CCursorVector<CBMBeaconDownloadConfig>& list) override;

    CBDConfigContainer& Configs() { return m_configs; }
    uint32_t GetConnectionId() const { return m_connectionId; }
    uint32_t GetSubscribedSetupId() const { return m_subscribedSetupId; }
    bool IsSetupRequestPending() const { return m_setupPending; }
    uint32_t GetUserLevel() const { return m_userLevel; }

private:
    void HandleModuleStarted(const CMessage& message);
    void HandleModuleStopping();
    void HandleSetupSubscribed(CMessage& message);
    void RouteEventData(std::unique_ptr<CMessage> message);
    void Disconnect(bool forgetSetup);
    std::unique_ptr<CMessage> NewRequest(uint32_t messageId) const;
    void Send(std::unique_ptr<CMessage> message);
    bool RequireSetup() const;
    template <class F>
    void Broadcast(F&& call);
    // By id, looked up again before each: a callback of one may release another.
    template <class F>
    void ForEachEventData(F&& f)
    {
        std::vector<uint32_t> ids;
        for (const auto& entry : m_eventData)
            ids.push_back(entry.first);
        for (uint32_t id : ids)
            if (CBMEventData* eventData = FindEventData(id))
                f(*eventData);
    }

    CMessageSink* m_sink;
    CObserverTable<CBMCommObserver, kObserverSlots> m_observers;
    uint32_t m_userLevel = 100;
    uint32_t m_connectionId = kUnsetId;
    uint32_t m_subscribedSetupId = kUnsetId;
    bool m_setupPending = false;
    uint32_t m_wantedSetupId = kUnsetId;  // asked for while a request was pending
    uint32_t m_nextEventDataId = 1;
    std::map<uint32_t, std::unique_ptr<CBMEventData>> m_eventData;
    CBDConfigContainer m_configs{*this};
};

}  // namespace quelto
