#pragma once
// The SDK's client of an appliance's service manager (module 0x11, version 0x1000000). It belongs
// to the stream connection, not to an appliance context: the connection hands it module 0x11's
// messages addressed to itself. It mirrors countries, services, service devices, service users,
// subscriptions and appliance users, receives the module's read-only data blocks, commits pending
// edits of the five editable kinds and tells its observers (32 at most) of every change.
//
// Not greeted (connection id -1) until 0x110001; 0x110002, 0x110003, the module's stop and a
// forced disconnect bring it back there, with the data cleared. Wanted lists, observers and
// pending edits survive that.
//
// Threads: the thread that pumps the SDK object; observers are called synchronously.

#include <array>
#include <cstdint>
#include <vector>

#include "sdk/appliance/ApplianceUser.h"
#include "sdk/appliance/Country.h"
#include "sdk/appliance/KORService.h"
#include "sdk/core/DataBlockContainer.h"
#include "sdk/objects/ModifyContainer.h"
#include "sdk/objects/NotifyingContainer.h"

namespace quelto {

class CServiceComm;

// Empty defaults; an observer unregisters when destroyed.
class CServiceCommObserver : public CDataBlockObserver {
public:
    CServiceCommObserver() = default;
    CServiceCommObserver(const CServiceCommObserver&) = delete;
    CServiceCommObserver& operator=(const CServiceCommObserver&) = delete;
    ~CServiceCommObserver() override;

    virtual void OnReady() {}
    virtual void OnReset() {}
    virtual void OnRestart() {}
    // The user and the service users live for the call only.
    virtual void OnUserServicesReceived(uint32_t, const CApplianceUser&, const std::vector<CKORServiceUser*>&) {}
    virtual void OnCountriesChanged(uint32_t, uint32_t, const CCursorVector<CCountry>&) {}
    virtual void OnServicesChanged(uint32_t, uint32_t, const CCursorVector<CKORService>&) {}
    virtual void OnServiceDevicesChanged(uint32_t, uint32_t, const CCursorVector<CKORServiceDevice>&) {}
    virtual void OnServiceUsersChanged(uint32_t, uint32_t, const CCursorVector<CKORServiceUser>&) {}
    void OnDataBlocksChanged(uint32_t, uint32_t, const std::vector<CDataBlock*>&) override {}
    virtual void OnSubscriptionsChanged(uint32_t, uint32_t, const CCursorVector<CSubscription>&) {}
    virtual void OnUsersChanged(uint32_t, uint32_t, const CCursorVector<CApplianceUser>&) {}

    // Registers with comm unless registered already.
    void AttachTo(CServiceComm& comm);
    void ForgetComm(const CServiceComm* comm);
    CServiceComm* GetComm() const { return m_comm; }

private:
    friend class CServiceComm;
    CServiceComm* m_comm = nullptr;
};

inline constexpr uint16_t kSMModule = 0x11;
inline constexpr uint32_t kSMVersion = 0x1000000;

// A table of module 0x11: tells the comm's slot of its kind; asks for its list once wanted and
// greeted. An added object of an id already held takes the held one's place, which is freed after
// the notification, so that no id stands twice.
template <class Base, auto Slot>
class CSMTable : public CNotifyingContainer<Base, CServiceCommObserver, Slot> {
public:
    using Element = typename Base::Element;
    using CNotifyingContainer<Base, CServiceCommObserver, Slot>::CNotifyingContainer;

    // Marks the list wanted and asks for it unless asked already; true when a request went out.
    bool SubscribeList()
    {
        this->m_wanted = true;
        return RequestIfWanted();
    }
    bool RequestIfWanted()
    {
        if (!this->m_wanted || this->m_subscribed || this->m_sink == nullptr)
            return false;
        this->m_subscribed = true;
        this->SendRequest(this->m_baseId, true, kNoSetup);
        return true;
    }
    // The four batches; false for another id.
    bool HandleListMessage(CMessage& message)
    {
        if (message.GetId() != this->m_baseId + 1)
            return this->HandleBatch(message);
        AddReplacing(message);
        return true;
    }

private:
    void AddReplacing(CMessage& message)
    {
        std::vector<typename Base::SIncoming> incoming;
        if (!this->ReadBatch(message, incoming))
            return;
        typename Base::CNotifyScope scope(*this);
        std::vector<std::unique_ptr<Element>> replaced;
        for (auto& in : incoming) {
            Element* item = in.item.release();
            const auto key = Base::KeyOf(*item);
            Element* held = this->m_index.Find(key);
            if (held != nullptr && this->m_items.Replace(held, item)) {
                this->m_changes.Remove(held);
                replaced.emplace_back(held);
            } else {
                this->m_items.Push(item);
            }
            this->m_index.Set(key, item);
            this->m_changes.Push(item);
        }
        if (!this->m_changes.IsEmpty())
            this->NotifyChanges(1, message.GetRequestId());
        this->m_changes.Clear();
    }
};

using CCountryContainer = CSMTable<CZTLContainer<uint32_t, CCountry>, &CServiceCommObserver::OnCountriesChanged>;
using CKORServiceContainer =
    CSMTable<CModifyContainer<uint32_t, CKORService, CModifyKORService>, &CServiceCommObserver::OnServicesChanged>;
using CKORServiceDeviceContainer = CSMTable<CModifyContainer<uint32_t, CKORServiceDevice, CModifyKORServiceDevice>,
                                            &CServiceCommObserver::OnServiceDevicesChanged>;
using CKORServiceUserContainer = CSMTable<CModifyContainer<uint32_t, CKORServiceUser, CModifyKORServiceUser>,
                                          &CServiceCommObserver::OnServiceUsersChanged>;
using CSubscriptionContainer = CSMTable<CModifyContainer<uint32_t, CSubscription, CModifySubscription>,
                                        &CServiceCommObserver::OnSubscriptionsChanged>;
using CUserContainer =
    CSMTable<CModifyContainer<uint32_t, CApplianceUser, CSMModifyUser>, &CServiceCommObserver::OnUsersChanged>;

class CServiceComm final : public CServiceCommObserver, private CMessageSink {
public:
    static constexpr size_t kObserverSlots = 32;
    static constexpr uint32_t kGreeting = 0x110001;
    static constexpr uint32_t kModuleReset = 0x110002;
    static constexpr uint32_t kRestart = 0x110003;
    static constexpr uint32_t kCountries = 0x110004;
    static constexpr uint32_t kUserServices = 0x110005;
    static constexpr uint32_t kUsers = 0x110060;
    static constexpr uint32_t kServices = 0x110064;
    static constexpr uint32_t kServiceUsers = 0x110068;
    static constexpr uint32_t kServiceDevices = 0x11006C;
    static constexpr uint32_t kSubscriptions = 0x110070;

    // queue (not owned) takes every request; without one requests are dropped unsent.
    explicit CServiceComm(CBaseMessageQueue* queue);
    ~CServiceComm() override;

    // Takes the message over; returns 0.
    int OnMessage(CMessage* message);
    // A message addressed to the connection itself: module 0x11's at its version here, the rest
    // logged and dropped. Takes the message over.
    void OnConnectionMessage(CMessage* message);
    void OnModuleStopped();
    // Forgets the module and clears the data (a forced disconnect).
    void Reset();
    // Services, service devices, service users, subscriptions, users; each as the last of its batch.
    bool CommitChanges(uint32_t requestId);
    void DiscardChanges();
    // Null is ignored.
    void SetDataBlockCache(CDataBlockCacheDelegate* cache) { m_dataBlocks.SetBlockCache(cache); }

    bool AddObserver(CServiceCommObserver* observer);
    bool RemoveObserver(CServiceCommObserver* observer);
    // Every list whose full load is there, kind 0, to one observer (not registered by this).
    void ReplayTo(CServiceCommObserver& observer);

    // Relayed to every observer.
    void OnCountriesChanged(uint32_t kind, uint32_t requestId, const CCursorVector<CCountry>& list) override;
    void OnServicesChanged(uint32_t kind, uint32_t requestId, const CCursorVector<CKORService>& list) override;
    void OnServiceDevicesChanged(uint32_t kind, uint32_t requestId,
                                 const CCursorVector<CKORServiceDevice>& list) override;
    void OnServiceUsersChanged(uint32_t kind, uint32_t requestId, const CCursorVector<CKORServiceUser>& list) override;
    void OnDataBlocksChanged(uint32_t kind, uint32_t requestId, const std::vector<CDataBlock*>& blocks) override;
    void OnSubscriptionsChanged(uint32_t kind, uint32_t requestId, const CCursorVector<CSubscription>& list) override;
    void OnUsersChanged(uint32_t kind, uint32_t requestId, const CCursorVector<CApplianceUser>& list) override;

    int32_t GetConnectionId() const { return m_connectionId; }
    CCountryContainer& Countries() { return m_countries; }
    CKORServiceContainer& Services() { return m_services; }
    CKORServiceDeviceContainer& ServiceDevices() { return m_serviceDevices; }
    CKORServiceUserContainer& ServiceUsers() { return m_serviceUsers; }
    CSubscriptionContainer& Subscriptions() { return m_subscriptions; }
    CUserContainer& Users() { return m_users; }

private:
    void SendMessage(CMessage* message) override;
    void OnGreeting(const CMessage& message);
    void OnUserWithServices(CMessage& message);
    void Bind();
    // Each table in the order countries, services, service devices, service users,
    // subscriptions, users.
    template <class F>
    void ForEachTable(F&& call);
    template <class F>
    void Broadcast(F&& call);

    CBaseMessageQueue* m_queue;
    std::array<CServiceCommObserver*, kObserverSlots> m_observers{};
    int32_t m_connectionId = -1;
    CRODataBlockMemoryCache m_memoryCache;
    CCountryContainer m_countries{*this, kCountries, "country"};
    CKORServiceContainer m_services{*this, kServices, "kor-service"};
    CKORServiceDeviceContainer m_serviceDevices{*this, kServiceDevices, "kor-service-device"};
    CKORServiceUserContainer m_serviceUsers{*this, kServiceUsers, "kor-service-user"};
    CRODataBlockContainer m_dataBlocks{0, *this, m_memoryCache};
    CSubscriptionContainer m_subscriptions{*this, kSubscriptions, "subscription"};
    CUserContainer m_users{*this, kUsers, "user"};
    bool m_dataBlocksHeld = false;
};

}  // namespace quelto
