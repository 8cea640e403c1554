#pragma once
// What a C caller holds for one appliance: the handle (`CKORClientObserver`, a context with the
// handle-level callbacks) and the connection behind it (`CKORClientConnection`, which numbers its
// handles from 1 and tells each of them its states).
//
// Threads: the thread that pumps the SDK object; callbacks run inside its pump.

#include <array>
#include <cstdint>
#include <memory>

#include "QueltoSDK.h"
#include "sdk/api/HandleTable.h"
#include "sdk/api/KORConnection.h"
#include "sdk/api/KOREventDataObserver.h"
#include "sdk/core/BaseSDK.h"
#include "sdk/hardware/KORResendDataContainer.h"

namespace quelto {

class CKORClientObserver;

// The part of a handle its module adapters call.
class CKORClientDelegate {
public:
    virtual ~CKORClientDelegate() = default;
    virtual void OnSystemSetupSwitched(uint32_t setupId) = 0;
    virtual bool IsApplicationManagerBound() const = 0;
    virtual uint32_t GetCurrentSystemSetupId() const = 0;
    virtual bool IsCurrentSystemSetupActive() const = 0;
};

class CKORClientConnection final : public CKORConnection {
public:
    explicit CKORClientConnection(void* callerContext);
    ~CKORClientConnection() override;

    uint32_t TakeContextId() { return m_nextContextId++; }
    void* GetCallerContext() const { return m_callerContext; }
    // kor_handle_dealloc: the handle and what hangs on it name nothing from now on and hear
    // nothing more; it leaves the table (unbound when online) and is deleted once no callback
    // is on the stack. The last handle gone closes the stream for good.
    void ReleaseHandle(CKORClientObserver& handle);

protected:
    void OnConnectedChanged(bool online) override;
    void OnConnectionStateChanged(int32_t state) override;

private:
    class CServiceAdapter;

    void* m_callerContext;
    uint32_t m_nextContextId = 1;
    std::unique_ptr<CServiceAdapter> m_serviceAdapter;
};

class CKORClientObserver final : public CKORContext, public CKORClientDelegate {
public:
    CKORClientObserver(uint32_t contextId, CKORClientConnection* connection, CBaseMessageQueue* sdkQueue,
                       void* callerContext);
    ~CKORClientObserver() override;

    // Null for a handle that names no live appliance handle.
    static CKORClientObserver* FromHandle(kor_handle* handle)
    {
        return CHandleTable::Find<CKORClientObserver>(handle, EHandleKind::APPLIANCE);
    }
    kor_handle* GetHandle() const { return reinterpret_cast<kor_handle*>(m_handle); }
    // Its handle and those of its event-data and resend handles name nothing from now on, and no
    // callback of theirs is called again.
    void Retire();
    CKORClientConnection* GetClientConnection() const { return m_connection; }
    // The SDK object its connection is registered with; null before.
    CBaseSDK* Sdk() const { return m_connection == nullptr ? nullptr : m_connection->GetSdk(); }

    void NotifyConnect(bool online) override;
    void NotifyConnectionState(int32_t state) override;
    void NotifyTimeSync(bool synced, int64_t clockOffset, uint32_t syncSource) override;

    // A chart image of the graphics manager, to the picture callback.
    void OnChartImage(const CGMChartImage& image);
    void OnSystemSetupSwitched(uint32_t setupId) override;
    bool IsApplicationManagerBound() const override;
    uint32_t GetCurrentSystemSetupId() const override;
    bool IsCurrentSystemSetupActive() const override { return IsCurrentSystemSetup(); }

    // The track solution's sequence segment whose segment's bitmask holds the point: the
    // rectangle is half-open (x from its x up to but not including x + width, likewise y), so
    // the column and row past the mask are outside; null without one or before the AM is bound.
    CTMSequenceSegment* SequenceSegmentAt(uint32_t trackSolutionId, uint32_t x, uint32_t y);

    // The sector's length from the track model; 0 when it is not found.
    int64_t GetSectorLength(uint32_t sectorId);

    // -- the current system setup's picture ---------------------------------------------------
    const kor_systemsetuppicture* GetPicture();
    // The held block of the current setup's picture (requested when not held), or null.
    const CDataBlock* GetPictureBlock();
    void SetPictureData(const void* data, uint32_t length);
    void SetPictureSubscribed(bool on) { m_pictureSubscribed = on; }

    // The per-kind notifications of the object kinds (0 to 18) and of the time zones (which
    // have no kind number), as the family casts them.
    static constexpr uint32_t kKinds = 19;
    static constexpr uint32_t kTimezoneSlot = kKinds;
    void SetKindCallback(uint32_t kind, void* callback) { m_kindCallbacks.at(kind) = callback; }
    void* GetKindCallback(uint32_t kind) const { return m_kindCallbacks.at(kind); }
    void* GetCallerContext() const { return m_callerContext; }

    // -- the event-data and resend handles made on it, owned, in allocation order -------------------
    CKOREventDataObserver* AddEventDataHandle(std::unique_ptr<CKOREventDataObserver> eventData);
    // False when it is not in the list; otherwise released and destroyed (the process ends when
    // it is notifying: the caller freed it from inside its own callback).
    bool RemoveEventDataHandle(CKOREventDataObserver* eventData);
    kor_resend_handle* AddResendHandle(std::unique_ptr<CKORResendDataContainer> resend);
    // Null for a handle that names no resend handle of this one's.
    CKORResendDataContainer* FindResendHandle(kor_resend_handle* resend) const;
    bool RemoveResendHandle(kor_resend_handle* resend);

    kor_connect_callback connectCallback = nullptr;
    kor_connectionstate_callback stateCallback = nullptr;
    kor_timesync_callback timeSyncCallback = nullptr;
    kor_systemsetup_switched_callback switchedCallback = nullptr;
    kor_systemsetuppicture_callback pictureCallback = nullptr;

private:
    class CAMAdapter;
    class CBMAdapter;
    class CHMAdapter;
    class CGMAdapter;
    class CMMAdapter;
    class COSAdapter;
    class CTMAdapter;
    // The current setup's record with a picture hash of 32 characters, or null.
    const CAMSystemSetup* PictureSetup() const;

    struct SResend {
        uintptr_t handle;
        std::unique_ptr<CKORResendDataContainer> resend;
    };

    const uintptr_t m_handle = CHandleTable::Add(EHandleKind::APPLIANCE, this);
    bool m_retired = false;
    void* m_callerContext;
    CKORClientConnection* m_connection;  // not owned
    std::unique_ptr<CAMAdapter> m_amAdapter;
    std::unique_ptr<CBMAdapter> m_bmAdapter;
    std::unique_ptr<CHMAdapter> m_hmAdapter;
    std::unique_ptr<CGMAdapter> m_gmAdapter;
    std::unique_ptr<CMMAdapter> m_mmAdapter;
    std::unique_ptr<COSAdapter> m_osAdapter;
    std::unique_ptr<CTMAdapter> m_tmAdapter;
    std::vector<std::unique_ptr<CKOREventDataObserver>> m_eventDataHandles;
    std::vector<SResend> m_resendHandles;
    bool m_pictureSubscribed = false;
    std::array<void*, kKinds + 1> m_kindCallbacks{};
    // Kept per handle: two SDK objects pumped on two threads never share them.
    kor_systemsetuppicture m_askedPicture{};
};

// What an export on a handle does first: it looks the handle up and opens the SDK object's call
// scope for the call, so that a handle a callback of the call releases is deleted only once the
// outermost call has returned.
class CHandleCall {
public:
    explicit CHandleCall(CKORClientObserver* handle)
        : m_handle(handle), m_scope(handle == nullptr ? nullptr : handle->Sdk())
    {
    }
    explicit CHandleCall(kor_handle* handle) : CHandleCall(CKORClientObserver::FromHandle(handle)) {}
    explicit CHandleCall(kor_eventdata_handle* eventData)
        : CHandleCall(CKOREventDataObserver::FromHandle(eventData) == nullptr
                          ? nullptr
                          : CKOREventDataObserver::FromHandle(eventData)->GetOwner())
    {
    }
    CHandleCall(const CHandleCall&) = delete;
    CHandleCall& operator=(const CHandleCall&) = delete;

    // Null for a handle that names no live appliance handle (or event data of one).
    CKORClientObserver* Get() const { return m_handle; }

private:
    CKORClientObserver* m_handle;
    CBaseSDK::CCallScope m_scope;
};

}  // namespace quelto
