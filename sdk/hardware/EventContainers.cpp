#include "sdk/hardware/EventContainers.h"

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

void CLoopTriggerContainer::OnRecordStored(CHMLoopTrigger* record)
{
    CCursorVector<CHMLoopTrigger>& list = m_loops[record->m_block.loopid];
    if (!list.Contains(record))
        list.Push(record);
}

}  // namespace quelto
