#pragma once
// The event containers of the hardware manager's event-data client: the table templates with the
// owner that hears every change (one list notification per kind), the results of item requests and,
// for the six kinds with a current-state request, that request.
//
// Threads: the thread that pumps the SDK object.

#include <cstdint>
#include <vector>

#include "sdk/hardware/HMEventDataObserver.h"
#include "sdk/objects/ModifyContainer.h"

namespace quelto {

// Base: a CZTLContainer or CModifyContainer of the kind; Notify: the owner's list notification.
template <class Base, auto Notify>
class CEventContainer : public Base {
public:
    using T = typename Base::Element;

    // currentId: the id of the current-state request, 0 for none; clearOnCurrentStop: whether
    // switching that request off empties the container.
    CEventContainer(CHMEventDataObserver* owner, uint32_t baseId, const char* typeName, uint32_t currentId = 0,
                    bool clearOnCurrentStop = false)
        : Base(baseId, typeName), m_owner(owner), m_currentId(currentId), m_clearOnCurrentStop(clearOnCurrentStop)
    {
    }

    void ClearTable(bool forgetSetup) override
    {
        Base::ClearTable(forgetSetup);
        if (m_currentId == 0)
            return;
        ClearCurrent();
        if (forgetSetup)
            m_currentSubscribed = false;
    }

    void NotifyChanges(uint32_t kind, uint32_t requestId) override
    {
        if (kind == 4) {
            ReportCleared();
            CCursorVector<T> empty;
            (m_owner->*Notify)(4, requestId, empty);
            ClearCurrent();
            return;
        }
        CCursorVector<T> copy = this->ReportedList(kind);
        UpdateCurrent(kind, copy);
        (m_owner->*Notify)(kind, requestId, copy);
    }

    void ReplayTo(CHMEventDataObserver& observer)
    {
        Base::ReplayTo([&](CCursorVector<T>& list) { (observer.*Notify)(0, 0, list); });
    }

    // The current-state request; its setup id goes into the body and is not kept.
    bool SubscribeCurrent(bool on, bool ready, uint32_t setupId)
    {
        m_currentWanted = on;
        if (m_currentId == 0 || on == m_currentSubscribed || setupId == kNoSetup || !ready)
            return false;
        m_currentSubscribed = on;
        this->SendRequest(m_currentId, on, setupId);
        if (!on && m_clearOnCurrentStop)
            this->Clear(true);
        return true;
    }
    // The batches of the kind (base id + 0 to + 3; a reply under the current-state id is a full
    // load); false for another id. The caller keeps the message.
    bool HandleBatch(CMessage& message)
    {
        if (m_currentId != 0 && message.GetId() == m_currentId) {
            this->OnFullLoad(message);
            return true;
        }
        return Base::HandleBatch(message);
    }

    uint32_t GetCurrentId() const { return m_currentId; }
    bool IsCurrentWanted() const { return m_currentWanted; }
    bool IsCurrentSubscribed() const { return m_currentSubscribed; }

protected:
    // Record notification (4, null) ahead of the list notification of a clear.
    virtual void ReportCleared() {}
    // The current state from the reported copy, before the list notification.
    virtual void UpdateCurrent(uint32_t, CCursorVector<T>&) {}
    virtual void ClearCurrent() {}

    // u32 count and the items (no setup filter, nothing kept) to the owner as (0, request id, list).
    template <auto ItemsNotify>
    void RelayRequestItems(CMessage& message)
    {
        std::vector<typename Base::SIncoming> incoming;
        if (!this->ReadBatch(message, incoming))
            return;
        CCursorVector<T> list;
        for (auto& in : incoming)
            list.Push(in.item.get());
        (m_owner->*ItemsNotify)(0, message.GetRequestId(), list);
    }
    template <auto EndNotify>
    void RelayRequestEnd(CMessage& message)
    {
        uint32_t first = 0, second = 0;
        message.Rewind();
        message.Read(first).Read(second);
        (m_owner->*EndNotify)(0, message.GetRequestId(), first, second);
    }

    CHMEventDataObserver* m_owner;
    uint32_t m_currentId;
    bool m_clearOnCurrentStop;
    bool m_currentWanted = false;
    bool m_currentSubscribed = false;
};

template <class T>
using CEventTable = CZTLContainer<uint32_t, T>;

}  // namespace quelto
