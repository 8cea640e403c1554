#pragma once
// The event-data client's containers, one per kind of event data (ids and names as the hardware
// manager streams them). Each is an instance of the table templates; the kinds with a current
// state keep it as CCurrentStateContainer says, the passing container is in PassingContainer.h.
//
// Threads: the thread that pumps the SDK object.

#include <cstdint>
#include <map>
#include <memory>

#include "sdk/hardware/CurrentStateContainer.h"

namespace quelto {

using Obs = CHMEventDataObserver;

// Device statuses by device id, I/O statuses by I/O terminal, loop statuses by loop, transponder
// statuses by transponder: newest report, from full loads and added batches (the I/O and loop
// statuses also from changed ones).
struct SDeviceStatusCurrent {
    using Key = int64_t;
    static Key KeyOf(const CHMDeviceStatus& s) { return s.m_block.deviceid; }
    static constexpr auto kRecord = &Obs::OnCurrentDeviceStatus;
    static constexpr uint32_t kKinds = 0b011;
    static constexpr uint32_t kFullLoadNew = 1;
};
struct SIOStatusCurrent {
    using Key = uint32_t;
    static Key KeyOf(const CHMIOStatus& s) { return s.m_block.ioterminalid; }
    static constexpr auto kRecord = &Obs::OnCurrentIOStatus;
    static constexpr uint32_t kKinds = 0b111;
    static constexpr uint32_t kFullLoadNew = 1;
};
struct SLoopStatusCurrent {
    using Key = uint32_t;
    static Key KeyOf(const CHMLoopStatus& s) { return s.m_block.loopid; }
    static constexpr auto kRecord = &Obs::OnCurrentLoopStatus;
    static constexpr uint32_t kKinds = 0b111;
    static constexpr uint32_t kFullLoadNew = 1;
};
struct STransponderStatusCurrent {
    using Key = uint32_t;
    static Key KeyOf(const CHMTransponderStatus& s) { return s.m_block.transponderid; }
    static constexpr auto kRecord = &Obs::OnCurrentTransponderStatus;
    static constexpr uint32_t kKinds = 0b011;
    static constexpr uint32_t kFullLoadNew = 0;
};
// Loop id in the high half, trigger id in the low half: walked loop by loop, trigger by trigger.
struct SLoopTriggerCurrent {
    using Key = uint64_t;
    static Key KeyOf(const CHMLoopTrigger& t) { return (uint64_t{t.m_block.loopid} << 32) | t.m_block.triggerid; }
    static constexpr auto kRecord = &Obs::OnCurrentLoopTrigger;
    static constexpr uint32_t kKinds = 0b011;
    static constexpr uint32_t kFullLoadNew = 1;
};
struct SDriverInfoCurrent {
    using Key = uint32_t;
    static Key KeyOf(const CHMDriverInfo& d) { return d.m_block.transponderid; }
    static constexpr auto kRecord = &Obs::OnCurrentDriverInfo;
    static constexpr uint32_t kKinds = 0b1111;
    static constexpr uint32_t kFullLoadNew = 1;
};

// Changed batches that come after the subscription but before the full list wait for it and are
// applied after it, in arrival order. The message box's diagnostics are one record with a request
// of their own.
class CCANMessageContainer final
    : public CEventContainer<CModifyContainer<uint32_t, CHMCANMessage, CHMModifyCANMessage>, &Obs::OnCANMessages> {
public:
    static constexpr uint32_t kBoxDiagnosticsId = 0x3012A;

    explicit CCANMessageContainer(Obs* owner) : CEventContainer(owner, 0x3004A, "CAN message") {}
    ~CCANMessageContainer() override { m_queued.DeleteAll(); }

    // 0x3004A and 0x3004C here, the new and deleted batches as every table takes them.
    bool HandleBatch(CMessage& message);
    void OnAllData(CMessage& message);
    void OnChanged(CMessage& message);
    // 0x3012A: the one record of the message box, made on its first arrival; a record that does
    // not fit is dropped.
    void OnBoxDiagnostics(CMessage& message);
    bool SubscribeBoxDiagnostics(bool on, bool ready, uint32_t setupId);
    CCANMessageBoxDiagnostics* GetBoxDiagnostics() const { return m_boxDiagnostics.get(); }
    bool IsBoxDiagnosticsWanted() const { return m_boxWanted; }
    bool IsBoxDiagnosticsSubscribed() const { return m_boxSubscribed; }
    uint32_t GetQueuedCount() const { return m_queued.GetCount(); }

protected:
    // The template's, then the box record (reported cleared).
    void ClearTable(bool forgetSetup) override;

private:
    CCursorVector<CMessage> m_queued;
    std::unique_ptr<CCANMessageBoxDiagnostics> m_boxDiagnostics;
    bool m_boxWanted = false;
    bool m_boxSubscribed = false;
};

class CDateActivityContainer final : public CEventContainer<CEventTable<CDateActivity>, &Obs::OnDateActivities> {
public:
    explicit CDateActivityContainer(Obs* owner) : CEventContainer(owner, 0x30104, "date-activity") {}
};

class CDeviceStatusContainer final
    : public CCurrentStateContainer<CEventTable<CHMDeviceStatus>, &Obs::OnDeviceStatuses, SDeviceStatusCurrent> {
public:
    explicit CDeviceStatusContainer(Obs* owner)
        : CCurrentStateContainer(owner, 0x30120, "device-status", 0x30124, false)
    {
    }
    void RemoveCurrent(int64_t deviceId)
    {
        RemoveCurrentWhere([&](const CHMDeviceStatus& s) { return s.m_block.deviceid == deviceId; });
    }
    // 0x3006D and 0x3006C.
    void OnRequestItems(CMessage& message) { RelayRequestItems<&Obs::OnDeviceStatusRequestItems>(message); }
    void OnRequestEnd(CMessage& message) { RelayRequestEnd<&Obs::OnDeviceStatusRequestEnd>(message); }
};

// The open assignment per transponder: a report without an end opens (or updates) it, one with an
// end and the same id closes it.
class CDriverInfoContainer final
    : public CCurrentStateContainer<CEventTable<CHMDriverInfo>, &Obs::OnDriverInfos, SDriverInfoCurrent> {
public:
    explicit CDriverInfoContainer(Obs* owner) : CCurrentStateContainer(owner, 0x3001A, "driver-info") {}

protected:
    void UpdateCurrent(uint32_t, CCursorVector<CHMDriverInfo>& copy) override;
};

class CIOEventContainer final : public CEventContainer<CEventTable<CHMIOEvent>, &Obs::OnIOEvents> {
public:
    explicit CIOEventContainer(Obs* owner) : CEventContainer(owner, 0x3000A, "I/O-event") {}
    // 0x3006B and 0x3006A.
    void OnRequestItems(CMessage& message) { RelayRequestItems<&Obs::OnIOEventRequestItems>(message); }
    void OnRequestEnd(CMessage& message) { RelayRequestEnd<&Obs::OnIOEventRequestEnd>(message); }
};

class CIOStatusContainer final
    : public CCurrentStateContainer<CEventTable<CHMIOStatus>, &Obs::OnIOStatuses, SIOStatusCurrent> {
public:
    explicit CIOStatusContainer(Obs* owner) : CCurrentStateContainer(owner, 0x3000E, "I/O-status", 0x30063, true) {}
    // Every terminal of the device.
    void RemoveCurrent(int64_t deviceId)
    {
        RemoveCurrentWhere([&](const CHMIOStatus& s) { return s.m_block.deviceid == deviceId; });
    }
};

class CLoopTriggerContainer final
    : public CCurrentStateContainer<CEventTable<CHMLoopTrigger>, &Obs::OnLoopTriggers, SLoopTriggerCurrent> {
public:
    static constexpr uint32_t kAllLoops = 0xFFFFFFFF;

    explicit CLoopTriggerContainer(Obs* owner) : CCurrentStateContainer(owner, 0x3002A, "loop-trigger") {}

    // The loop's current records in the order they were created, or null.
    CCursorVector<CHMLoopTrigger>* FindByLoop(uint32_t loopId);
    // kAllLoops walks every loop in key order; another id that loop's list. Next takes the id
    // the walk began with.
    CHMLoopTrigger* GetCurrentHead(uint32_t loopId);
    CHMLoopTrigger* GetCurrentNext(uint32_t loopId);

protected:
    void OnRecordCreated(CHMLoopTrigger* record) override;
    void OnCurrentCleared() override { m_loops.clear(); }

private:
    std::map<uint32_t, CCursorVector<CHMLoopTrigger>> m_loops;
};

class CLoopStatusContainer final
    : public CCurrentStateContainer<CEventTable<CHMLoopStatus>, &Obs::OnLoopStatuses, SLoopStatusCurrent> {
public:
    explicit CLoopStatusContainer(Obs* owner) : CCurrentStateContainer(owner, 0x30016, "Loop-status", 0x3005E, true) {}
    void RemoveCurrent(uint32_t loopId)
    {
        RemoveCurrentWhere([&](const CHMLoopStatus& s) { return s.m_block.loopid == loopId; });
    }
};

class CManualEventContainer final
    : public CEventContainer<CModifyContainer<uint32_t, CHMManualEvent, CHMModifyManualEvent>, &Obs::OnManualEvents> {
public:
    explicit CManualEventContainer(Obs* owner) : CEventContainer(owner, 0x3002E, "manual-event") {}
};

class CPassingTriggerContainer final : public CEventContainer<CEventTable<CHMPassingTrigger>, &Obs::OnPassingTriggers> {
public:
    explicit CPassingTriggerContainer(Obs* owner) : CEventContainer(owner, 0x30108, "passingtrigger") {}
};

class CRFTransponderGPSInfoContainer final
    : public CEventContainer<CEventTable<CHMRFTransponderGPSInfo>, &Obs::OnRFTransponderGPSInfos> {
public:
    explicit CRFTransponderGPSInfoContainer(Obs* owner)
        : CEventContainer(owner, 0x3020C, "rftranspondergpsinfo", 0x30210, false)
    {
    }
};

class CRFTransponderSpeedInfoContainer final
    : public CEventContainer<CEventTable<CHMRFTransponderSpeedInfo>, &Obs::OnRFTransponderSpeedInfos> {
public:
    explicit CRFTransponderSpeedInfoContainer(Obs* owner)
        : CEventContainer(owner, 0x30215, "rftransponderspeedinfo", 0x30219, false)
    {
    }
};

class CTransponderActivityContainer final
    : public CEventContainer<CModifyContainer<uint32_t, CTransponderActivity, CModifyTransponderActivity>,
                             &Obs::OnTransponderActivities> {
public:
    explicit CTransponderActivityContainer(Obs* owner) : CEventContainer(owner, 0x30100, "transponder-activity") {}
};

class CTransponderStatusContainer final
    : public CCurrentStateContainer<CEventTable<CHMTransponderStatus>, &Obs::OnTransponderStatuses,
                                    STransponderStatusCurrent> {
public:
    explicit CTransponderStatusContainer(Obs* owner)
        : CCurrentStateContainer(owner, 0x30046, "transponder-status", 0x30062, true)
    {
    }
};

}  // namespace quelto
