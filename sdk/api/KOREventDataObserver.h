#pragma once
// An event-data handle of the C interface: one window (begin, end, request keys) on an appliance's
// event streams, owning one event-data client per manager (application, beacon, hardware) made for
// it alone and registered with each as their observer. The caller subscribes kind by kind; the
// kind numbers map onto the hardware manager's request numbers and the beacon manager's kinds.
//
// Threads: the thread that pumps the SDK object; callbacks run inside its pump. Releasing a handle
// from inside its own notification is a client programming error that ends the process.

#include <array>
#include <cstdint>

#include "QueltoSDK.h"
#include "sdk/api/HandleTable.h"
#include "sdk/appliance/AMEventData.h"
#include "sdk/appliance/BMEventData.h"
#include "sdk/core/Parameters.h"
#include "sdk/hardware/HMEventData.h"

namespace quelto {

class CKORClientObserver;

class CKOREventDataObserver final : public CAMEventDataObserver,
                                    public CBMEventDataObserver,
                                    public CHMEventDataObserver {
public:
    static constexpr int64_t kNotSet = INT64_MAX;
    static constexpr uint32_t kLastKind = 17;
    // The callback slot of the beacon logs, after the kinds'.
    static constexpr uint32_t kBeaconLogSlot = kLastKind + 1;

    // Makes the three event-data clients on the owner's managers, hands them the window and
    // registers with them.
    CKOREventDataObserver(CKORClientObserver* owner, int64_t begin, int64_t end, const CParameters& parameters,
                          void* context);
    ~CKOREventDataObserver() override;
    CKOREventDataObserver(const CKOREventDataObserver&) = delete;
    CKOREventDataObserver& operator=(const CKOREventDataObserver&) = delete;

    // Null for a handle that names no live event-data handle.
    static CKOREventDataObserver* FromHandle(kor_eventdata_handle* handle)
    {
        return CHandleTable::Find<CKOREventDataObserver>(handle, EHandleKind::EVENT_DATA);
    }
    kor_eventdata_handle* GetHandle() const { return reinterpret_cast<kor_eventdata_handle*>(m_handle); }
    // The handle names nothing from now on and its callbacks are not called again.
    void Retire();

    bool Subscribe(uint32_t kind, bool on, uint32_t requestWord, bool caching);
    bool IsAllowed(uint32_t kind, uint32_t access) const;
    bool IsDataAvailable(uint32_t kind) const;
    void Commit(uint32_t requestId);
    void Rollback();

    // The caller's callback of a kind (its form as the kind's registration export gives it).
    void SetCallback(uint32_t kind, void* callback) { m_callbacks.at(kind) = callback; }
    void* GetCallback(uint32_t kind) const { return m_callbacks.at(kind); }

    // -- the notifications handed to the callbacks ------------------------------------------------
    void OnCANMessages(uint32_t kind, uint32_t requestId, CCursorVector<CHMCANMessage>& list) override;
    void OnIOEvents(uint32_t kind, uint32_t requestId, CCursorVector<CHMIOEvent>& list) override;
    void OnPassings(uint32_t kind, uint32_t requestId, CCursorVector<CHMPassing>& list) override;
    void OnRFTransponderGPSInfos(uint32_t kind, uint32_t requestId,
                                 CCursorVector<CHMRFTransponderGPSInfo>& list) override;
    void OnDriverInfos(uint32_t kind, uint32_t requestId, CCursorVector<CHMDriverInfo>& list) override;
    void OnManualEvents(uint32_t kind, uint32_t requestId, CCursorVector<CHMManualEvent>& list) override;
    void OnPassingTriggers(uint32_t kind, uint32_t requestId, CCursorVector<CHMPassingTrigger>& list) override;
    void OnTransponderActivities(uint32_t kind, uint32_t requestId, CCursorVector<CTransponderActivity>& list) override;
    void OnRFTransponderSpeedInfos(uint32_t kind, uint32_t requestId,
                                   CCursorVector<CHMRFTransponderSpeedInfo>& list) override;
    void OnBeaconDownloadStatus(uint32_t kind, uint32_t requestId,
                                const CCursorVector<CBMBeaconDownloadStatus>& list) override;
    void OnBeaconDownloadTrigger(uint32_t kind, uint32_t requestId,
                                 const CCursorVector<CBMBeaconDownloadTrigger>& list) override;
    void OnBeaconLogs(uint32_t kind, uint32_t requestId, const CCursorVector<CBMBeaconLog>& list) override;
    void OnCurrentDeviceStatus(uint32_t kind, CHMDeviceStatus* record) override;
    void OnCurrentIOStatus(uint32_t kind, CHMIOStatus* record) override;
    void OnCurrentLoopStatus(uint32_t kind, CHMLoopStatus* record) override;
    void OnCurrentLoopTrigger(uint32_t kind, CHMLoopTrigger* record) override;
    void OnCurrentTransponderStatus(uint32_t kind, CHMTransponderStatus* record) override;

    // True while one of the three clients delivers a notification, or one of the callbacks runs
    // (a "cleared" callback of an unsubscribe among them).
    bool IsNotifying() const;
    // The clients removed from their managers (cancelling what they asked for) and destroyed.
    void ReleaseEventData();

    CKORClientObserver* GetOwner() const { return m_owner; }
    int64_t GetBeginTime() const { return m_begin; }
    int64_t GetEndTime() const { return m_end; }
    const CParameters& GetParameters() const { return m_parameters; }
    void* GetContext() const { return m_context; }
    CAMEventData* AMEventData() const { return m_amEventData; }
    CBMEventData* BMEventData() const { return m_bmEventData; }
    CHMEventData* HMEventData() const { return m_hmEventData; }

private:
    // The list form: the records that pass, in batch order; whether to call with none left.
    template <class List, class Pass>
    void DeliverList(uint32_t slot, uint32_t kind, const List& list, Pass passes, bool callEmpty);
    template <class Object>
    void DeliverOne(uint32_t slot, uint32_t kind, Object* record);

    // Counts the callbacks on the stack while one runs.
    class CDelivering;

    const uintptr_t m_handle = CHandleTable::Add(EHandleKind::EVENT_DATA, this);
    int m_delivering = 0;
    CKORClientObserver* m_owner;
    int64_t m_begin;
    int64_t m_end;
    CParameters m_parameters;
    CAMEventData* m_amEventData = nullptr;  // owned by the application-manager client
    CHMEventData* m_hmEventData = nullptr;  // owned by the hardware-manager client
    CBMEventData* m_bmEventData = nullptr;  // owned by the beacon-manager client
    void* m_context;
    std::array<void*, kBeaconLogSlot + 1> m_callbacks{};
};

}  // namespace quelto
