#pragma once
// The containers of the operating-system manager's client: the three keyed lists (core dumps,
// backups, firmware; the last two with a status record each), the appliance's status and the
// time-synchronisation records. Each reports through its client's slot of its kind, which the
// client forwards to its observers.
//
// Subscriptions: "wanted" once asked for, "requested" while one went out; a reset that forgets
// clears requested, so the next greeting sends every wanted one again. Without a sink nothing is
// sent and requested stays clear.
//
// Threads: the thread that pumps the SDK object.

#include <memory>

#include "sdk/appliance/OSCommObserver.h"
#include "sdk/core/Message.h"
#include "sdk/core/SdkLog.h"
#include "sdk/objects/ZTLContainer.h"

namespace quelto {

// The record a message carries, read into a copy of the one held (or a new one) and kept only
// when the body holds all of it; otherwise one log line and nothing changes. False then.
template <class T>
bool ReadHeldRecord(std::unique_ptr<T>& held, CMessage& message)
{
    message.Rewind();
    T incoming = held ? *held : T{};
    incoming.Serialize(message, true);
    if (message.IsReadFailed()) {
        WriteSdkLog("[SDK] The message 0x%08X does not hold its '%s' record; it is dropped.\n", message.GetId(),
                    incoming.GetTypeName());
        return false;
    }
    if (held)
        *held = incoming;
    else
        held = std::make_unique<T>(incoming);
    return true;
}

// A status or time-sync subscription of module 2: u32 setup -1, the open window, u32 0, u8 1 and
// an empty parameter set. False without a sink.
bool SendRecordSubscription(CMessageSink* sink, uint32_t connectionId, uint32_t messageId);

// One keyed list of module 2: objects kept and indexed by id, no setup filter, no limit.
template <class T>
class COSListContainer : public CZTLContainer<uint32_t, T> {
    using Base = CZTLContainer<uint32_t, T>;

public:
    using Notify = void (COSCommObserver::*)(uint32_t, uint32_t, CCursorVector<T>&);

    COSListContainer(uint32_t baseId, const char* typeName, COSCommObserver& client, Notify notify)
        : Base(baseId, typeName), m_client(client), m_notify(notify)
    {
    }

    void NotifyChanges(uint32_t kind, uint32_t requestId) override
    {
        CCursorVector<T> list = this->ReportedList(kind);
        (m_client.*m_notify)(kind, requestId, list);
    }
    // The whole list as kind 0, request id 0, once the full load has come.
    void ReplayTo(COSCommObserver& observer)
    {
        Base::ReplayTo([&](CCursorVector<T>& list) { (observer.*m_notify)(0, 0, list); });
    }
    void Configure(CMessageSink* sink, uint32_t connectionId)
    {
        this->SetConnection(sink, connectionId, 0, kOSManagerVersion, kOSManagerModule);
    }
    // Marks the list wanted; sends its subscription unless one went out already.
    bool Subscribe()
    {
        this->m_wanted = true;
        return Resubscribe();
    }
    // The greeting's step: a wanted list not requested since the last reset asks again.
    bool Resubscribe()
    {
        if (!this->m_wanted || this->m_subscribed || !this->HasSink())
            return false;
        this->m_subscribed = true;
        this->SendRequest(this->m_baseId, true, kNoSetup);
        return true;
    }

protected:
    COSCommObserver& m_client;
    Notify m_notify;
};

class CCoreDumpContainer : public COSListContainer<COSCoreDump> {
public:
    explicit CCoreDumpContainer(COSCommObserver& client);
};

// A list with a status record of its own, subscribed under statusId; clearing drops the status
// after the list.
template <class T, class TStatus>
class COSStatusListContainer : public COSListContainer<T> {
    using Base = COSListContainer<T>;

public:
    using StatusNotify = void (COSCommObserver::*)(uint32_t, TStatus*);

    COSStatusListContainer(uint32_t baseId, const char* typeName, COSCommObserver& client, typename Base::Notify notify,
                           uint32_t statusId, StatusNotify statusNotify)
        : Base(baseId, typeName, client, notify), m_statusId(statusId), m_statusNotify(statusNotify)
    {
    }

protected:
    void ClearTable(bool forget) override
    {
        Base::ClearTable(forget);
        if (m_status) {
            (this->m_client.*m_statusNotify)(4, nullptr);
            m_status.reset();
        }
        if (forget)
            m_statusRequested = false;
    }

public:
    // The status subscription: the list's request body under the status id.
    bool SubscribeStatus()
    {
        m_statusWanted = true;
        return ResubscribeStatus();
    }
    bool ResubscribeStatus()
    {
        if (!m_statusWanted || m_statusRequested || !this->HasSink())
            return false;
        m_statusRequested = true;
        this->SendRequest(m_statusId, true, kNoSetup);
        return true;
    }
    // Kind 1 for the first status, 2 for every later one, updated in place.
    void OnStatus(CMessage& message)
    {
        const uint32_t kind = m_status ? 2 : 1;
        if (ReadHeldRecord(m_status, message))
            (this->m_client.*m_statusNotify)(kind, m_status.get());
    }

    TStatus* GetStatus() const { return m_status.get(); }
    bool IsStatusWanted() const { return m_statusWanted; }
    bool IsStatusRequested() const { return m_statusRequested; }

private:
    uint32_t m_statusId;
    StatusNotify m_statusNotify;
    std::unique_ptr<TStatus> m_status;
    bool m_statusWanted = false;
    bool m_statusRequested = false;
};

class CBackupContainer : public COSStatusListContainer<COSBackup, COSBackupStatus> {
public:
    explicit CBackupContainer(COSCommObserver& client);
};

class CFirmwareContainer : public COSStatusListContainer<COSFirmware, COSFirmwareStatus> {
public:
    explicit CFirmwareContainer(COSCommObserver& client);
};

// The appliance's status record (0x20064).
class CApplianceContainer {
public:
    explicit CApplianceContainer(COSCommObserver& client) : m_client(client) {}
    CApplianceContainer(const CApplianceContainer&) = delete;
    CApplianceContainer& operator=(const CApplianceContainer&) = delete;
    virtual ~CApplianceContainer() = default;

    void Configure(CMessageSink* sink, uint32_t connectionId)
    {
        m_sink = sink;
        m_connectionId = connectionId;
    }
    bool SubscribeApplianceStatus();
    bool Resubscribe();
    void OnApplianceStatus(CMessage& message);
    // Reports kind 4 when a status was held; requested is forgotten, wanted stays.
    void Clear();

    COSApplianceStatus* GetStatus() const { return m_status.get(); }
    bool IsWanted() const { return m_wanted; }
    bool IsRequested() const { return m_requested; }

private:
    COSCommObserver& m_client;
    CMessageSink* m_sink = nullptr;
    uint32_t m_connectionId = 0xFFFFFFFF;
    std::unique_ptr<COSApplianceStatus> m_status;
    bool m_wanted = false;
    bool m_requested = false;
};

// The time-synchronisation records: the UTC sync source (0x20034, changed by 0x20035), its
// information, GPS and NTP (each present from its first message) and the leap seconds (always
// present; a clear reports it but keeps its content).
class CTimeContainer {
public:
    explicit CTimeContainer(COSCommObserver& client) : m_client(client) {}
    CTimeContainer(const CTimeContainer&) = delete;
    CTimeContainer& operator=(const CTimeContainer&) = delete;
    virtual ~CTimeContainer() = default;

    void Configure(CMessageSink* sink, uint32_t connectionId)
    {
        m_sink = sink;
        m_connectionId = connectionId;
    }

    void OnTimeSync(CMessage& message);
    void OnTimeSyncInfo(CMessage& message);
    void OnGPSInfo(CMessage& message);
    void OnNTPInfo(CMessage& message);
    void OnLeapSeconds(CMessage& message);

    bool SubscribeTimeSync() { return Subscribe(m_timeSyncMarks, 0x20034, true); }
    bool SubscribeTimeSyncInfo() { return Subscribe(m_infoMarks, 0x20051, true); }
    bool SubscribeGPSInfo() { return Subscribe(m_gpsMarks, 0x20052, true); }
    bool SubscribeNTPInfo() { return Subscribe(m_ntpMarks, 0x20053, true); }
    // The greeting's step, in the order source, information, GPS, NTP.
    void Resubscribe();

    // Sends 0x20035 with the 8-byte setting; the held record changes only when the module answers.
    // False when there is no sink (the message is not built).
    bool SetUTCSyncSource(uint8_t option, uint32_t source);
    void Clear();

    COSTimeSync* GetTimeSync() const { return m_timeSync.get(); }
    COSTimeSyncInfo* GetTimeSyncInfo() const { return m_info.get(); }
    COSGPSInfo* GetGPSInfo() const { return m_gps.get(); }
    COSNTPInfo* GetNTPInfo() const { return m_ntp.get(); }
    COSLeapSecondsInfo& GetLeapSeconds() { return m_leapSeconds; }

private:
    struct SMarks {
        bool wanted = false;
        bool requested = false;
    };
    bool Subscribe(SMarks& marks, uint32_t messageId, bool want);
    template <class T>
    void OnRecord(std::unique_ptr<T>& held, CMessage& message, void (COSCommObserver::*notify)(uint32_t, T*));

    COSCommObserver& m_client;
    CMessageSink* m_sink = nullptr;
    uint32_t m_connectionId = 0xFFFFFFFF;
    std::unique_ptr<COSTimeSync> m_timeSync;
    std::unique_ptr<COSTimeSyncInfo> m_info;
    std::unique_ptr<COSGPSInfo> m_gps;
    std::unique_ptr<COSNTPInfo> m_ntp;
    COSLeapSecondsInfo m_leapSeconds;
    SMarks m_timeSyncMarks;
    SMarks m_infoMarks;
    SMarks m_gpsMarks;
    SMarks m_ntpMarks;
};

}  // namespace quelto
