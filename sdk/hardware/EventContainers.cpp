#include "sdk/hardware/EventContainers.h"

#include <memory>

namespace quelto {

void CCANMessageContainer::OnBoxDiagnostics(CMessage& message)
{
    message.Rewind();
    CCANMessageBoxDiagnostics read;
    read.Serialize(message, true);
    if (message.IsReadFailed()) {
        WriteSdkLog("[SDK] The CAN message-box diagnostics do not fit their message; they are dropped.\n");
        return;
    }
    const uint32_t kind = m_boxDiagnostics ? 2 : 1;
    if (!m_boxDiagnostics)
        m_boxDiagnostics = std::make_unique<CCANMessageBoxDiagnostics>();
    *m_boxDiagnostics = read;
    m_owner->OnCANMessageBoxDiagnostics(kind, m_boxDiagnostics.get());
}

void CCANMessageContainer::ClearTable(bool forgetSetup)
{
    CEventContainer::ClearTable(forgetSetup);
    m_queued.DeleteAll();
    if (m_boxDiagnostics) {
        m_owner->OnCANMessageBoxDiagnostics(4, nullptr);
        m_boxDiagnostics.reset();
    }
    if (forgetSetup)
        m_boxSubscribed = false;
}

bool CCANMessageContainer::HandleBatch(CMessage& message)
{
    if (message.GetId() == m_baseId)
        OnAllData(message);
    else if (message.GetId() == m_baseId + 2)
        OnChanged(message);
    else
        return CEventContainer::HandleBatch(message);
    return true;
}

// The queue waits for a full list that is read; a dropped one leaves it waiting.
void CCANMessageContainer::OnAllData(CMessage& message)
{
    OnFullLoad(message);
    if (!m_allData)
        return;
    CCursorVector<CMessage> queued = m_queued;
    m_queued.Clear();
    for (CMessage* changed : queued)
        OnItemsChanged(*changed);
    queued.DeleteAll();
}

void CCANMessageContainer::OnChanged(CMessage& message)
{
    if (m_allData) {
        OnItemsChanged(message);
    } else if (m_subscribed) {
        auto copy =
            std::make_unique<CMessage>(message.GetId(), message.GetDestinationModule(), 0, message.GetVersion());
        copy->Assign(message);
        copy->SetId(message.GetId());
        m_queued.Push(copy.release());
    }
}

bool CCANMessageContainer::SubscribeBoxDiagnostics(bool on, bool ready, uint32_t setupId)
{
    m_boxWanted = on;
    if (on == m_boxSubscribed || !ready || setupId == kNoSetup)
        return false;
    m_boxSubscribed = on;
    SendRequest(kBoxDiagnosticsId, on, setupId);
    return true;
}

void CDriverInfoContainer::UpdateCurrent(uint32_t, CCursorVector<CHMDriverInfo>& copy)
{
    for (CHMDriverInfo* item : copy) {
        const uint32_t key = SDriverInfoCurrent::KeyOf(*item);
        CHMDriverInfo* record = FindCurrent(key);
        if (item->m_block.utcendtime == kOpenTime) {
            const uint32_t note = record != nullptr ? 2 : 1;
            if (record == nullptr)
                record = Store(key, *item);
            *record = *item;
            m_owner->OnCurrentDriverInfo(note, record);
        } else if (record != nullptr && record->m_block.id == item->m_block.id) {
            std::unique_ptr<CHMDriverInfo> ended = Take(key);
            m_owner->OnCurrentDriverInfo(3, ended.get());
        }
    }
}

CCursorVector<CHMLoopTrigger>* CLoopTriggerContainer::FindByLoop(uint32_t loopId)
{
    auto at = m_loops.find(loopId);
    return at == m_loops.end() ? nullptr : &at->second;
}

CHMLoopTrigger* CLoopTriggerContainer::GetCurrentHead(uint32_t loopId)
{
    if (loopId == kAllLoops)
        return CCurrentStateContainer::GetCurrentHead();
    CCursorVector<CHMLoopTrigger>* list = FindByLoop(loopId);
    return list == nullptr ? nullptr : list->GetHead();
}

CHMLoopTrigger* CLoopTriggerContainer::GetCurrentNext(uint32_t loopId)
{
    if (loopId == kAllLoops)
        return CCurrentStateContainer::GetCurrentNext();
    CCursorVector<CHMLoopTrigger>* list = FindByLoop(loopId);
    return list == nullptr ? nullptr : list->GetNext();
}

// A record is made once per key, so its loop lists it once without a look.
void CLoopTriggerContainer::OnRecordCreated(CHMLoopTrigger* record) { m_loops[record->m_block.loopid].Push(record); }

}  // namespace quelto
