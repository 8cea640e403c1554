#pragma once
// The beacon manager's tables: the download configurations (editable, owned by CBMComm), the
// download statuses and triggers of an event-data handle (instances of the table templates), and
// its beacon logs by trigger.
//
// Threads: the thread that pumps the SDK object; nothing is locked.

#include <cstdint>
#include <map>
#include <memory>

#include "sdk/appliance/BMObservers.h"
#include "sdk/objects/ModifyContainer.h"

namespace quelto {

inline constexpr uint16_t kBMModule = 0x29;
inline constexpr uint32_t kBMVersion = 0x1000006;

// A table of module 0x29 that tells its owner's slot of its kind (Slot, a member of Owner).
template <class Base, class Owner, auto Slot>
class CBMNotifyingTable : public Base {
public:
    CBMNotifyingTable(Owner& owner, uint32_t baseId, const char* typeName) : Base(baseId, typeName), m_owner(owner) {}
    void NotifyChanges(uint32_t kind, uint32_t requestId) override
    {
        (m_owner.*Slot)(kind, requestId, this->ReportedList(kind));
    }
    // The held records (empty when nothing is kept) to one new observer, once the full load is there.
    void NotifyNewObserver(Owner& observer)
    {
        Base::ReplayTo([&](const auto& list) { (observer.*Slot)(0, 0, list); });
    }
    void SetRequestTarget(CMessageSink* sink, uint32_t connectionId, uint32_t contextId)
    {
        this->SetConnection(sink, connectionId, contextId, kBMVersion, kBMModule);
    }

private:
    Owner& m_owner;
};

// Indexed, kept, filtered by the subscribed setup.
class CBDConfigContainer final
    : public CBMNotifyingTable<CModifyContainer<uint32_t, CBMBeaconDownloadConfig, CBMModifyBeaconDownloadConfig>,
                               CBMCommObserver, &CBMCommObserver::OnBeaconDownloadConfigs> {
public:
    static constexpr uint32_t kBaseId = 0x290006;
    explicit CBDConfigContainer(CBMCommObserver& owner) : CBMNotifyingTable(owner, kBaseId, "beacon-download config") {}
};

// 0x29000A full load, + 1 added, + 2 changed, + 3 removed.
class CBDStatusContainer final
    : public CBMNotifyingTable<CZTLContainer<uint32_t, CBMBeaconDownloadStatus>, CBMEventDataObserver,
                               &CBMEventDataObserver::OnBeaconDownloadStatus> {
public:
    static constexpr uint32_t kBaseId = 0x29000A;
    explicit CBDStatusContainer(CBMEventDataObserver& owner)
        : CBMNotifyingTable(owner, kBaseId, "beacon-download status")
    {
    }
};

// 0x29000E full load, + 1 added, 0x290011 removed (which only an indexed table takes notice of).
class CBDTriggerContainer final
    : public CBMNotifyingTable<CZTLContainer<uint32_t, CBMBeaconDownloadTrigger>, CBMEventDataObserver,
                               &CBMEventDataObserver::OnBeaconDownloadTrigger> {
public:
    static constexpr uint32_t kBaseId = 0x29000E;
    static constexpr uint32_t kRemoved = 0x290011;
    explicit CBDTriggerContainer(CBMEventDataObserver& owner)
        : CBMNotifyingTable(owner, kBaseId, "beacon-download trigger")
    {
    }
};

// Beacon logs by trigger id, then by log id; requested per trigger (0x290012), answered and
// updated (0x290012, 0x290013). Logs are not filtered by setup.
class CBDLogContainer {
public:
    static constexpr uint32_t kRequest = 0x290012;
    static constexpr uint32_t kUpdate = 0x290013;

    explicit CBDLogContainer(CBMEventDataObserver& owner) : m_owner(owner) {}
    ~CBDLogContainer();
    CBDLogContainer(const CBDLogContainer&) = delete;
    CBDLogContainer& operator=(const CBDLogContainer&) = delete;

    void SetRequestTarget(CMessageSink* sink, uint32_t connectionId, uint32_t contextId);
    // Refused with a log line without a setup or once logs of the trigger are held.
    bool RequestLogs(uint32_t setupId, uint32_t triggerId);
    // The caller keeps the message. A body whose items do not all fit is dropped with a log line.
    void OnLogsReply(CMessage& message);
    void OnLogsUpdate(CMessage& message);
    // Always tells the owner (kind 4, request id 0xFFFFFFFF).
    void Clear();

    CBMBeaconLog* FindLog(uint32_t triggerId, uint32_t logId) const;
    // In ascending log id, through the trigger's cursor.
    CBMBeaconLog* GetFirstLog(uint32_t triggerId);
    CBMBeaconLog* GetNextLog(uint32_t triggerId);
    uint32_t GetLogCount(uint32_t triggerId) const;

private:
    struct SLogList {
        std::map<uint32_t, std::unique_ptr<CBMBeaconLog>> logs;
        std::map<uint32_t, std::unique_ptr<CBMBeaconLog>>::iterator cursor = logs.end();
    };
    // Reads every item, or none; then applies them. onlyNew lists the logs created.
    void Apply(CMessage& message, uint32_t kind, bool onlyNew);

    CBMEventDataObserver& m_owner;
    CMessageSink* m_sink = nullptr;
    uint32_t m_connectionId = kUnsetId;
    uint32_t m_contextId = 0;
    std::map<uint32_t, SLogList> m_byTrigger;
};

}  // namespace quelto
