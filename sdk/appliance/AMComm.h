#pragma once
// The SDK's client of an appliance's application manager (module 0x10, versions 0x100000A and
// 0x100000B): system setups (the one subscribed, the one the appliance runs), competitors, time
// zones, database information, data blocks and the event data of the handles; the user's rights
// over edits; every change told to the registered observers.
//
// Not greeted (connection id -1, every edit refused) until the module's greeting 0x100001; a reset,
// a restart, the module going or the connection dropping bring it back there.
//
// Threads: the thread that pumps the SDK object; observers are called synchronously and may call
// back in.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "sdk/appliance/AMContainers.h"
#include "sdk/appliance/AMEventData.h"
#include "sdk/core/DataBlockContainer.h"

namespace quelto {

class CAMComm;

// Kinds and accesses of IsAllowed.
enum EAMKind : uint32_t { AM_COMPETITORS = 1, AM_DATABASE = 2, AM_KIND_3 = 3, AM_SYSTEM_SETUPS = 4 };
enum EAMAccess : uint32_t { AM_READ = 0, AM_INSERT = 1, AM_UPDATE = 2, AM_DELETE = 3 };

class CAMComm final : public CAMCommObserver {
public:
    static constexpr uint16_t kModule = kAMModule;
    static constexpr uint32_t kLowestVersion = 0x100000A;
    static constexpr uint32_t kHighestVersion = 0x100000B;
    static constexpr size_t kObserverSlots = 32;
    static constexpr uint32_t kGreeting = 0x100001;
    static constexpr uint32_t kModuleReset = 0x100002;
    static constexpr uint32_t kRestart = 0x100003;
    static constexpr uint32_t kSubscribeSetup = 0x100007;

    explicit CAMComm(CMessageSink* sink);
    ~CAMComm() override;
    CAMComm(const CAMComm&) = delete;
    CAMComm& operator=(const CAMComm&) = delete;

    // Whether a message of this module and version is the comm's to handle.
    static bool Accepts(const CMessage& message);
    // Takes the message over.
    void OnMessage(CMessage* message);
    // The context's module-down event.
    void OnModuleStopped();
    void Reset(bool forgetSetup);
    void SetUserLevel(int32_t level);
    void SetSink(CMessageSink* sink) { m_sink = sink; }

    // Competitors with the final flag, data blocks, then system setups with the final flag.
    void CommitChanges(uint32_t requestId);
    void DiscardChanges();

    // A setup asked for while another request is pending is subscribed once that reply comes.
    void SubscribeSystemSetup(int32_t setupId);
    bool SubscribeKind(bool on, uint32_t type);
    bool IsAllowed(uint32_t type, uint32_t access) const;
    bool AddObserver(CAMCommObserver* observer);
    bool RemoveObserver(CAMCommObserver* observer);

    CAMEventData* CreateEventData();
    bool DeleteEventData(uint32_t eventDataId);
    CAMEventData* FindEventData(uint32_t eventDataId) const;

    CAMModifyCompetitor* InsertCompetitor(const char* guid);
    CAMModifyCompetitor* UpdateCompetitor(const char* guid);
    bool DeleteCompetitor(const char* guid);
    CAMModifyCompetitor* FindCompetitorModify(const ZEV::CModifyCompetitor* record);
    CAMCompetitor* FindCompetitor(uint32_t id) const { return m_competitors.Find(id); }
    CAMCompetitor* FindCompetitorByGuid(const char* guid) const { return m_competitors.FindByGuid(guid); }
    CAMCompetitor* FindTransponderOwner(uint32_t transponder) const;
    bool AreCompetitorsAvailable() const { return m_competitors.IsAllDataReceived(); }

    CAMModifySystemSetup* InsertSystemSetup(uint32_t setupId);
    CAMModifySystemSetup* UpdateSystemSetup(uint32_t setupId);
    bool DeleteSystemSetup(uint32_t setupId);
    CAMModifySystemSetup* FindSystemSetupModify(const ZEV::CModifySystemSetup* record);
    CAMSystemSetup* FindSystemSetup(uint32_t id) const { return m_setups.Find(id); }
    // The setup whose id is the subscribed one, once the list is there.
    CAMSystemSetup* GetSystemSetupInUse() const;
    // Its time-zone name, "UTC" without one.
    const char* GetTimezoneName() const;
    // The time-zone correction (microseconds) at a UTC time of the setup in use.
    int64_t GetTimezoneCorrection(int64_t utcTime);
    bool AreSystemSetupsAvailable() const { return m_setups.IsAllDataReceived(); }

    void SetDataBlockCache(CDataBlockCacheDelegate* cache) { m_blocks.SetBlockCache(cache); }

    CCompetitorContainer& Competitors() { return m_competitors; }
    CSystemSetupContainer& SystemSetups() { return m_setups; }
    CTimezoneContainer& Timezones() { return m_timezones; }
    CDatabaseContainer& Database() { return m_database; }
    CDataBlockContainer& DataBlocks() { return m_blocks; }

    int32_t GetConnectionId() const { return m_connectionId; }
    uint32_t GetPeerVersion() const { return m_peerVersion; }
    int32_t GetSubscribedSetupId() const { return m_subscribedSetupId; }
    bool IsSubscriptionPending() const { return m_subscriptionPending; }
    int32_t GetActiveSetupId() const { return m_activeSetupId; }
    int32_t GetUserLevel() const { return m_userLevel; }

    // The containers' notifications, forwarded to every observer.
    void OnCompetitorsChanged(uint32_t kind, uint32_t requestId, const CCursorVector<CAMCompetitor>& list) override;
    void OnDataBlocksChanged(uint32_t kind, uint32_t requestId, const std::vector<CDataBlock*>& blocks) override;
    void OnSystemSetupsChanged(uint32_t kind, uint32_t requestId, const CCursorVector<CAMSystemSetup>& list) override;
    void OnSystemSetupsReceived(uint32_t requestId, const std::vector<CAMSystemSetup*>& list) override;
    void OnTimezonesChanged(uint32_t kind, uint32_t requestId, const std::vector<CAMTimezone*>& list) override;
    void OnDatabaseIndexStatusChanged(uint32_t kind, uint32_t requestId, const CAMDatabaseIndexStatus* status) override;
    void OnDatabaseInfoReceived(uint32_t requestId) override;

private:
    // The data-block container's sender: the comm's sink.
    class CSinkQueue : public CBaseMessageQueue {
    public:
        explicit CSinkQueue(CAMComm& comm) : m_comm(comm) {}
        void Push(CMessage* message) override;
        uint64_t GetQueuedBytes() override { return 0; }

    private:
        CAMComm& m_comm;
    };

    void Greet(const CMessage& message);
    void RouteEventData(std::unique_ptr<CMessage> message);
    void ConnectEventData(CAMEventData& eventData);
    void SendSetupSubscription(int32_t setupId);
    bool Refuse(bool allowed, const char* text) const;
    bool Greeted() const { return m_connectionId != -1; }
    void LogNotImplemented(const CMessage& message) const;
    template <class F>
    void Broadcast(F&& call);

    CMessageSink* m_sink;
    CSinkQueue m_queue{*this};
    std::array<CAMCommObserver*, kObserverSlots> m_observers{};
    CDataBlockMemoryCache m_ownCache;
    int32_t m_userLevel = 100;
    int32_t m_connectionId = -1;
    uint32_t m_peerVersion = kUnsetId;
    int32_t m_subscribedSetupId = -1;
    bool m_subscriptionPending = false;
    int32_t m_wantedSetupId = -1;  // asked for while a request was pending
    int32_t m_activeSetupId = -1;
    bool m_blocksHeld = false;  // blocks were received since the last reset
    uint32_t m_nextEventDataId = 0;
    std::map<uint32_t, std::unique_ptr<CAMEventData>> m_eventData;
    CCompetitorContainer m_competitors{*this};
    CDatabaseContainer m_database{*this};
    CDataBlockContainer m_blocks{0, *this, m_ownCache};
    CSystemSetupContainer m_setups{*this};
    CTimezoneContainer m_timezones{*this};
};

}  // namespace quelto
