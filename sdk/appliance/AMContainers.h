#pragma once
// The application manager's tables: competitors and system setups (editable, owned by CAMComm),
// log items and client sessions (owned by a CAMEventData), each an instance of the table templates
// with the module's subscription; and the two hand-made ones, time zones and database information.
//
// Threads: the thread that pumps the SDK object; nothing is locked.

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "sdk/appliance/AMObservers.h"
#include "sdk/objects/ModifyContainer.h"
#include "sdk/objects/NotifyingContainer.h"

namespace quelto {

inline constexpr uint16_t kAMModule = 0x10;

// A table of module 0x10: no setup filter, the subscription body with setup id none.
template <class Base>
class CAMTable : public Base {
public:
    using Base::Base;

    // The module's addressing (destination 0x10).
    void Configure(CMessageSink* sink, uint32_t connectionId, uint32_t contextId, uint32_t version)
    {
        this->SetConnection(sink, connectionId, contextId, version);
        this->m_destinationModule = kAMModule;
    }
    // Records the wish; sends when the request state changes, a sink is there and the module is
    // connected. A stop that goes out empties the table and forgets what it asked.
    bool Subscribe(bool on, bool connected)
    {
        this->m_wanted = on;
        if (on == this->m_subscribed || this->m_sink == nullptr || !connected)
            return false;
        this->m_subscribed = on;
        this->SendRequest(this->m_baseId, on, kNoSetup);
        if (!on)
            this->Clear(true);
        return true;
    }
    // At a greeting: a wanted list not asked for yet is asked for.
    void Resubscribe()
    {
        if (this->m_wanted)
            Subscribe(true, true);
    }
};

// A table of module 0x10 that tells its owner's slot of its kind.
template <class Base, class Owner, auto Slot>
class CAMNotifyingTable : public CNotifyingContainer<CAMTable<Base>, Owner, Slot> {
public:
    using CNotifyingContainer<CAMTable<Base>, Owner, Slot>::CNotifyingContainer;
};

class CCompetitorContainer final
    : public CAMNotifyingTable<CModifyContainer<uint32_t, CAMCompetitor, CAMModifyCompetitor>, CAMCommObserver,
                               &CAMCommObserver::OnCompetitorsChanged> {
public:
    static constexpr uint32_t kBaseId = 0x100031;

    explicit CCompetitorContainer(CAMCommObserver& owner);
    ~CCompetitorContainer() override;

    // The indexes follow the change before the owner hears of it.
    void NotifyChanges(uint32_t kind, uint32_t requestId) override;

    CAMCompetitor* FindByGuid(const char* guid) const;
    CAMCompetitor* FindTransponderOwner(uint32_t transponder) const;
    size_t GetGuidIndexSize() const { return m_byGuid.size(); }
    size_t GetTransponderIndexSize() const { return m_byTransponder.size(); }

private:
    // What the indexes hold of one competitor, so that a change re-keys and a deletion drops them
    // even when the batch brought other values.
    struct SIndexed {
        std::string guid;
        uint32_t numbers[2] = {kUnsetId, kUnsetId};
    };

    void Index(CAMCompetitor* competitor);
    void DropTransponders(CAMCompetitor* competitor, SIndexed& indexed);
    // Its entries moved to its present numbers and GUID.
    void Reindex(CAMCompetitor* competitor);
    void UpdateIndexes(uint32_t kind, const CCursorVector<CAMCompetitor>& list);

    std::unordered_map<std::string, CAMCompetitor*> m_byGuid;
    std::unordered_map<uint32_t, CAMCompetitor*> m_byTransponder;
    std::unordered_map<const CAMCompetitor*, SIndexed> m_indexed;
};

class CSystemSetupContainer final
    : public CAMNotifyingTable<CModifyContainer<uint32_t, CAMSystemSetup, CAMModifySystemSetup>, CAMCommObserver,
                               &CAMCommObserver::OnSystemSetupsChanged> {
public:
    static constexpr uint32_t kBaseId = 0x100009;
    static constexpr uint32_t kListMessage = 0x100018;

    explicit CSystemSetupContainer(CAMCommObserver& owner);
    // 0x100018: a list handed to the owner and not kept; one that does not fit its body is dropped.
    void OnSetupList(CMessage& message);
};

class CClientSessionContainer final
    : public CAMNotifyingTable<CZTLContainer<uint32_t, CAMClientSession>, CAMEventDataObserver,
                               &CAMEventDataObserver::OnClientSessionsChanged> {
public:
    static constexpr uint32_t kBaseId = 0x100025;
    explicit CClientSessionContainer(CAMEventDataObserver& owner) : CAMNotifyingTable(owner, kBaseId, "client-session")
    {
    }
};

class CLogContainer final : public CAMNotifyingTable<CZTLContainer<uint32_t, CLog>, CAMEventDataObserver,
                                                     &CAMEventDataObserver::OnLogsChanged> {
public:
    static constexpr uint32_t kBaseId = 0x100020;
    explicit CLogContainer(CAMEventDataObserver& owner) : CAMNotifyingTable(owner, kBaseId, "log-item") {}
};

// The appliance's time zones by name, fetched once a greeting.
class CTimezoneContainer {
public:
    static constexpr uint32_t kListMessage = 0x100004;

    explicit CTimezoneContainer(CAMCommObserver& owner) : m_owner(owner) {}
    virtual ~CTimezoneContainer() = default;
    CTimezoneContainer(const CTimezoneContainer&) = delete;
    CTimezoneContainer& operator=(const CTimezoneContainer&) = delete;

    void Configure(CMessageSink* sink, uint32_t connectionId, uint32_t version);
    // Sends 0x100004 once (until a clear that forgets); false when nothing went out.
    bool RequestList();
    // 0x100004: the list replaced, the zones in message order to the owner (kind 0). A list that
    // does not fit its body is dropped with a log line and the held one stays.
    void OnListMessage(CMessage& message);
    void Clear(bool forget);

    CAMTimezone* GetHead();
    CAMTimezone* GetNext();
    uint32_t GetCount() const { return static_cast<uint32_t>(m_zones.size()); }
    CAMTimezone* FindByName(const char* name);
    // The offset at a UTC time of the zone of that name; 0 when there is none.
    int64_t GetCorrection(const char* name, int64_t utcTime);
    bool IsRequested() const { return m_requested; }

private:
    CAMCommObserver& m_owner;
    CMessageSink* m_sink = nullptr;
    uint16_t m_module = 0;
    uint32_t m_connectionId = kUnsetId;
    uint32_t m_version = kUnsetId;
    bool m_requested = false;
    CAMTimezone* m_found = nullptr;
    std::string m_foundName;
    bool m_foundValid = false;
    std::map<std::string, std::unique_ptr<CAMTimezone>> m_zones;
    std::map<std::string, std::unique_ptr<CAMTimezone>>::iterator m_cursor = m_zones.end();
};

// The appliance's database information and index status.
class CDatabaseContainer {
public:
    static constexpr uint32_t kInfoMessage = 0x100100;
    static constexpr uint32_t kIndexStatusMessage = 0x100101;

    explicit CDatabaseContainer(CAMCommObserver& owner) : m_owner(owner) {}
    virtual ~CDatabaseContainer() = default;
    CDatabaseContainer(const CDatabaseContainer&) = delete;
    CDatabaseContainer& operator=(const CDatabaseContainer&) = delete;

    void Configure(CMessageSink* sink, uint32_t connectionId, uint32_t version);
    bool Subscribe(bool on, bool connected);
    void OnInfoMessage(CMessage& message);
    void OnIndexStatusMessage(CMessage& message);
    void Clear(bool forget);

    bool IsWanted() const { return m_wanted; }
    bool IsSubscribed() const { return m_subscribed; }
    CAMDatabaseInfo* FindInfo(uint32_t id) const;
    const CAMDatabaseIndexStatus* GetIndexStatus() const { return m_status.get(); }

private:
    CAMCommObserver& m_owner;
    CMessageSink* m_sink = nullptr;
    uint32_t m_connectionId = kUnsetId;
    uint32_t m_version = kUnsetId;
    bool m_wanted = false;
    bool m_subscribed = false;
    std::map<uint32_t, std::unique_ptr<CAMDatabaseInfo>> m_infos;
    std::unique_ptr<CAMDatabaseIndexStatus> m_status;
};

}  // namespace quelto
